// Pack files: a root holding whole preset documents, read one preset at a time and written one
// preset at a time, so a pack of thousands of presets never stands in memory as one tree.
#pragma once

#include "presets/SafeFileRead.h"
#include "presets/XmlOutline.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace Brimlark
{

constexpr const char* kPackRootTag = "BrimlarkPresetPack";
constexpr const char* kPackVersion = "1.0.0"; // written, never read
// About six thousand presets of the usual size; a larger file is refused unread.
constexpr std::size_t kMaxPackFileBytes = 256 * 1024 * 1024;

// A pack's bytes with its outline: the root's attributes, and where each element inside it lies.
class PresetPackFile
{
public:
    // The root element with its attributes and no children.
    const juce::XmlElement& root() const noexcept { return *rootElement; }
    // Elements directly inside the root, presets or not.
    int size() const noexcept { return (int) children.size(); }
    // Element `index`, parsed on its own as a preset document's text is; null when it does not
    // parse (or is over the document size cap or nested too deep).
    std::unique_ptr<juce::XmlElement> element (int index) const;

    // A pack's bytes: null, with the reason, when they are not a complete pack (another root,
    // cut short, a type declaration, nesting deeper than a document's).
    static std::unique_ptr<PresetPackFile> fromBytes (juce::MemoryBlock bytes, FileReadStatus& status);

private:
    juce::MemoryBlock bytes;
    std::unique_ptr<juce::XmlElement> rootElement;
    std::vector<ByteSpan> children;
};

// Reads a pack file of at most kMaxPackFileBytes; null, with the reason, as above.
std::unique_ptr<PresetPackFile> readPresetPack (const juce::File& file, FileReadStatus& status);

// Writes a pack to `target` through writeFileSafely: `root`'s tag and attributes (its children are
// not written), then each document `nextPreset` hands out until it returns null, written as it
// comes. The bytes are those of the whole tree written in the framework's default text form.
bool writePresetPack (const juce::File& target, const juce::XmlElement& root,
                      const std::function<std::unique_ptr<juce::XmlElement>()>& nextPreset);

} // namespace Brimlark
