// The synth's own state blob inside what each plug-in format's host keeps: the VST3 component
// state inside the framework's VST3 host state, and the state string inside an LV2 host's Turtle.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Brimlark::hostcheck
{

// The synth's blob as a hosted VST3 instance keeps it; empty when it cannot be found.
juce::MemoryBlock blobFromVst3 (juce::AudioPluginInstance& plugin);
// Gives a hosted VST3 instance the synth's blob as its component state.
void blobIntoVst3 (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob);

// The same for a hosted LV2 instance, whose state is a Turtle document.
juce::MemoryBlock blobFromLv2 (juce::AudioPluginInstance& plugin);
void blobIntoLv2 (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob);

// The preset document a blob holds, as text ("" when it holds none).
juce::String documentOf (const juce::MemoryBlock& blob);

} // namespace Brimlark::hostcheck
