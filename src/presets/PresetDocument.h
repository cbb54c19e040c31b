// The preset document: its field tables, the safe reading of its text, and the state blob a host
// keeps in its project.
#pragma once

#include "presets/SafeFileRead.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <variant>

namespace Brimlark
{

constexpr const char* kPresetRootTag = "BrimlarkS2State";
constexpr const char* kPresetDocumentVersion = "1.0.0"; // written, never read
// Documents are a few hundred kilobytes at most; anything past this is not one of ours.
constexpr std::size_t kMaxPresetDocumentBytes = 16 * 1024 * 1024;
// Ours nest four deep (root, bus, unit...); the parser recurses, so deeper text is refused unread.
constexpr int kMaxPresetNesting = 32;
// Longer identity and name texts are cut to this many characters.
constexpr int kMaxPresetText = 1024;

// One attribute of a record: its name and the field it stores.
template <typename Record> struct DocumentField
{
    const char* name;
    std::variant<int Record::*, float Record::*, bool Record::*> member;
};

// Writes the fields in table order: ints and bools as integers, floats widened to double.
template <typename Record, typename Fields>
void writeFields (juce::XmlElement& element, const Record& record, const Fields& fields)
{
    for (const auto& f : fields)
    {
        if (auto* i = std::get_if<int Record::*> (&f.member))
            element.setAttribute (f.name, record.**i);
        else if (auto* r = std::get_if<float Record::*> (&f.member))
            element.setAttribute (f.name, (double) (record.**r));
        else
            element.setAttribute (f.name, record.*std::get<bool Record::*> (f.member) ? 1 : 0);
    }
}

// A real attribute: kept as it is when absent, not a finite number, or "nan"/"inf" text.
bool readReal (const juce::XmlElement& element, const char* name, float& field);

// Reads every field the element has; absent attributes and non-finite reals keep the field's
// current value, texts that are not numbers read 0.
template <typename Record, typename Fields>
void readFields (const juce::XmlElement& element, Record& record, const Fields& fields)
{
    for (const auto& f : fields)
    {
        if (! element.hasAttribute (f.name))
            continue;
        if (auto* i = std::get_if<int Record::*> (&f.member))
            record.** i = element.getIntAttribute (f.name);
        else if (auto* r = std::get_if<float Record::*> (&f.member))
            readReal (element, f.name, record.**r);
        else
            record.*std::get<bool Record::*> (f.member) = element.getBoolAttribute (f.name);
    }
}

// Parses document text, refusing what is too large or nested too deep to be ours before the
// parser sees it. Returns null for anything that is not well-formed XML.
std::unique_ptr<juce::XmlElement> parsePresetText (const juce::String& text);

// Reads a file's document; null when the file is missing, not a regular file, over the size cap
// or not XML. The second form also says which.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file, FileReadStatus& status);

// The host state: the document as single-line UTF-8 XML behind the framework's 8-byte header.
void writeStateBlob (const juce::XmlElement& document, juce::MemoryBlock& destination);
// The document in a state blob; null when the header, length or text is not sound.
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

// A text attribute, cut to kMaxPresetText characters.
juce::String readText (const juce::XmlElement& element, const char* name, const juce::String& fallback);

} // namespace Brimlark
