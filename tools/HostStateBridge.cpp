// The synth's own state blob inside what each plug-in format's host keeps.
#include "HostStateBridge.h"

#include "presets/PresetDocument.h"

namespace Brimlark::hostcheck
{
namespace
{
// The Turtle literal that holds the framework's LV2 state string: its start and end offsets.
juce::Range<int> lv2StateLiteral (const juce::String& turtle)
{
    // Takes the first "StateString>" key, then the first double quote after it and the next one
    // after that. For example, quotes at offsets 22 and 40 give the range 23 to 40, the text
    // between them. A missing key or quote gives an empty range.
    const int key = turtle.indexOf ("StateString>");
    if (key < 0)
        return {};
    const int open = turtle.indexOfChar (key, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    if (open < 0 || close < 0)
        return {};
    return { open + 1, close };
}

// Reads the plug-in's state bytes as text: the Turtle that the LV2 host writes.
juce::String turtleOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state.toString();
}
} // namespace

// Unpacks the synth's blob from the XML the VST3 host wraps its state in: the base64 text of the
// IComponent child. With no XML or no such child, the blob comes back empty.
juce::MemoryBlock blobFromVst3 (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock blob;
    if (xml != nullptr)
        if (const auto* component = xml->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());
    return blob;
}

void blobIntoVst3 (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    // Builds the same wrapper shape that blobFromVst3 unpacks.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (blob.toBase64Encoding());
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (state, data);
    plugin.setStateInformation (data.getData(), (int) data.getSize());
}

juce::MemoryBlock blobFromLv2 (juce::AudioPluginInstance& plugin)
{
    const auto turtle = turtleOf (plugin);
    const auto literal = lv2StateLiteral (turtle);
    juce::MemoryBlock blob;
    // An empty literal is treated like a missing one: both yield an empty blob.
    if (! literal.isEmpty())
        blob.fromBase64Encoding (turtle.substring (literal.getStart(), literal.getEnd()));
    return blob;
}

void blobIntoLv2 (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob)
{
    // Starts from the plug-in's current Turtle, so only the state literal changes. When no literal
    // is found, nothing is loaded.
    auto turtle = turtleOf (plugin);
    const auto literal = lv2StateLiteral (turtle);
    if (literal.isEmpty())
        return;
    // Swaps just the text between the quotes for the new base64.
    turtle = turtle.replaceSection (literal.getStart(), literal.getLength(), blob.toBase64Encoding());
    plugin.setStateInformation (turtle.toRawUTF8(), (int) turtle.getNumBytesAsUTF8());
}

juce::String documentOf (const juce::MemoryBlock& blob)
{
    // When readStateBlob gives no XML, the result is an empty string, which callers test before
    // comparing documents.
    const auto xml = readStateBlob (blob.getData(), (int) blob.getSize());
    return xml == nullptr ? juce::String() : xml->toString();
}

} // namespace Brimlark::hostcheck
