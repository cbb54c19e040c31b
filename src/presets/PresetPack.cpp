// Pack files: a root holding whole preset documents, read one preset at a time and written one
// preset at a time, so a pack of thousands of presets never stands in memory as one tree.
#include "presets/PresetPack.h"

#include "presets/PresetDocument.h"
#include "presets/SafeFileWrite.h"

#include <string_view>

namespace Brimlark
{
namespace
{
// The framework writes a child after its parent's start tag as a new line and two spaces; this
// placeholder child shows where.
constexpr std::string_view kPlaceholderLine = "\r\n  <x/>";
constexpr std::string_view kHolderEnd = "\r\n</x>\r\n";

std::string_view viewOf (const juce::MemoryOutputStream& out)
{
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

// A copy of `root`'s tag and attributes, without children.
std::unique_ptr<juce::XmlElement> shellOf (const juce::XmlElement& root)
{
    auto shell = std::make_unique<juce::XmlElement> (root.getTagName());
    for (int a = 0; a < root.getNumAttributes(); ++a)
        shell->setAttribute (root.getAttributeName (a), root.getAttributeValue (a));
    return shell;
}

// UTF-16 text (with its byte-order mark) as UTF-8, which the outline reads.
juce::MemoryBlock asUtf8 (juce::MemoryBlock bytes)
{
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    const bool utf16 = bytes.getSize() >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff));
    if (! utf16)
        return bytes;
    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

std::unique_ptr<juce::XmlElement> PresetPackFile::element (int index) const
{
    if (! juce::isPositiveAndBelow (index, size()))
        return nullptr;
    const auto span = children[(std::size_t) index];
    const auto* data = static_cast<const char*> (bytes.getData());
    if (span.end - span.begin > kMaxPresetDocumentBytes)
        return nullptr;
    return parsePresetText (textFromUtf8 (data + span.begin, span.end - span.begin));
}

std::unique_ptr<PresetPackFile> PresetPackFile::fromBytes (juce::MemoryBlock bytes, FileReadStatus& status)
{
    auto pack = std::unique_ptr<PresetPackFile> (new PresetPackFile());
    pack->bytes = asUtf8 (std::move (bytes));
    const auto* data = static_cast<const char*> (pack->bytes.getData());
    const auto size = pack->bytes.getSize();

    status = FileReadStatus::notXml;
    RootStartTag tag;
    if (findRootStartTag (data, size, tag) != OutlineStatus::ok)
        return nullptr;
    pack->rootElement = parseRootStartTag (data, tag);
    if (pack->rootElement == nullptr || ! pack->rootElement->hasTagName (kPackRootTag))
        return nullptr;
    if (listRootChildren (data, size, tag, pack->children) != OutlineStatus::ok)
        return nullptr;
    status = FileReadStatus::ok;
    return pack;
}

std::unique_ptr<PresetPackFile> readPresetPack (const juce::File& file, FileReadStatus& status)
{
    juce::MemoryBlock bytes;
    status = readFileBytes (file, kMaxPackFileBytes, bytes);
    if (status != FileReadStatus::ok)
        return nullptr;
    return PresetPackFile::fromBytes (std::move (bytes), status);
}

bool writePresetPack (const juce::File& target, const juce::XmlElement& root,
                      const std::function<std::unique_ptr<juce::XmlElement>()>& nextPreset)
{
    return writeFileSafely (target,
                            [&] (juce::OutputStream& out)
                            {
                                auto shell = shellOf (root);
                                auto preset = nextPreset();
                                if (preset == nullptr)
                                {
                                    // Without children the framework closes the root on itself.
                                    shell->writeTo (out);
                                    return true;
                                }

                                // The declaration and the root's start tag, and the end that follows the last child.
                                shell->createNewChildElement ("x");
                                juce::MemoryOutputStream frame;
                                shell->writeTo (frame);
                                const auto text = viewOf (frame);
                                const auto placeholder = text.rfind (kPlaceholderLine);
                                if (placeholder == std::string_view::npos)
                                    return false;
                                out.write (text.data(), placeholder);

                                for (; preset != nullptr; preset = nextPreset())
                                {
                                    // Written inside a holder element, the preset comes out indented as a child is.
                                    juce::XmlElement holder ("x");
                                    holder.addChildElement (preset.get());
                                    juce::MemoryOutputStream child;
                                    holder.writeTo (child, juce::XmlElement::TextFormat().withoutHeader());
                                    holder.removeChildElement (preset.get(), false);
                                    const auto childText = viewOf (child);
                                    if (childText.size() < 3 + kHolderEnd.size())
                                        return false;
                                    if (! out.write (childText.data() + 3, childText.size() - 3 - kHolderEnd.size()))
                                        return false;
                                }
                                const auto end = text.substr (placeholder + kPlaceholderLine.size());
                                return out.write (end.data(), end.size());
                            });
}

} // namespace Brimlark
