// Arbitrary bytes given to the processor as a host's state blob or as a preset document's text,
// then a few blocks played.
#include "fuzz/FuzzPresetInput.h"

#include "engine/OutputStage.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/PresetDocument.h"

namespace Brimlark
{
namespace
{
constexpr int kBlock = 128;
constexpr int kBlocks = 4;

// A chord through whatever sound was loaded; every sample must be finite and inside the clip.
bool playsSafely (BrimlarkAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (int b = 0; b < kBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (const int note : { 48, 60, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (b == kBlocks - 1)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                if (! (std::abs (buffer.getSample (ch, i)) <= kSoftClipKnee + kSoftClipRange))
                    return false;
    }
    return true;
}
} // namespace

bool fuzzStateInput (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor)
{
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) 1 << 24));

    // The same bytes behind a valid header reach the document reader.
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (data, size);
    out.writeByte (0);
    out.flush();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    return playsSafely (processor);
}

bool fuzzPresetDocument (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor)
{
    const auto text =
        juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (size_t) 1 << 24));
    if (const auto xml = parsePresetText (text))
        processor.loadPresetFromXml (*xml);
    return playsSafely (processor);
}

} // namespace Brimlark
