// The preset document: its field tables, the safe reading of its text, and the state blob a host
// keeps in its project.
#include "presets/PresetDocument.h"

#include "presets/XmlOutline.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace Brimlark
{
namespace
{
constexpr juce::uint32 kStateBlobMagic = 0x21324356; // the framework's XML-in-binary header

// The deepest element nesting of a text, counted by its tags; stops counting past `limit`.
// Comments, processing instructions, declarations and CDATA do not nest.
int nestingDepth (const juce::String& text, int limit)
{
    int depth = 0, deepest = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        const auto c = *p;
        if (c == '/')
            depth = juce::jmax (0, depth - 1);
        else if (c != '!' && c != '?')
        {
            // An opening tag: it nests unless it closes itself.
            bool selfClosing = false;
            juce::juce_wchar previous = 0;
            while (! p.isEmpty() && *p != '>')
            {
                previous = *p;
                ++p;
            }
            selfClosing = previous == '/';
            if (! selfClosing)
                deepest = juce::jmax (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
    }
    return deepest;
}
} // namespace

bool readReal (const juce::XmlElement& element, const char* name, float& field)
{
    if (! element.hasAttribute (name))
        return false;
    const auto text = element.getStringAttribute (name).trim();
    if (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf"))
        return false;
    const double v = text.getDoubleValue();
    if (! std::isfinite (v) || std::abs (v) > (double) std::numeric_limits<float>::max())
        return false;
    field = (float) v;
    return true;
}

juce::String readText (const juce::XmlElement& element, const char* name, const juce::String& fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    return element.getStringAttribute (name).substring (0, kMaxPresetText);
}

std::unique_ptr<juce::XmlElement> parsePresetText (const juce::String& text)
{
    if ((std::size_t) text.getNumBytesAsUTF8() > kMaxPresetDocumentBytes)
        return nullptr;
    // The framework's parser takes a document cut short as far as it goes, and expands the
    // entities a document type declares; ours are whole and declare none.
    if (! isCompleteDocument (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return nullptr;
    if (nestingDepth (text, kMaxPresetNesting) > kMaxPresetNesting)
        return nullptr;
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    FileReadStatus status;
    return readPresetFile (file, status);
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file, FileReadStatus& status)
{
    juce::MemoryBlock bytes;
    status = readFileBytes (file, kMaxPresetDocumentBytes, bytes);
    if (status != FileReadStatus::ok)
        return nullptr;
    auto xml = parsePresetText (textFromFileBytes (bytes));
    if (xml == nullptr)
        status = FileReadStatus::notXml;
    return xml;
}

void writeStateBlob (const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    // The framework's own layout, so hosts and older builds read it as they always have.
    juce::AudioProcessor::copyXmlToBinary (document, destination);
}

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kStateBlobMagic)
        return nullptr;
    // The framework reads the length as a signed number: one with the top bit set is no blob.
    const auto length = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;
    const auto available = juce::jmin (length, (juce::int64) sizeInBytes - 8);
    if (available > (juce::int64) kMaxPresetDocumentBytes)
        return nullptr;
    const auto text = textFromUtf8 (reinterpret_cast<const char*> (bytes + 8), (std::size_t) available);
    return parsePresetText (text);
}

} // namespace Brimlark
