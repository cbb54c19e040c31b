// Arbitrary bytes played into the processor as live MIDI, or read as a MIDI file and played.
#include "fuzz/FuzzMidiInput.h"

#include "engine/OutputStage.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "render/RenderOptions.h"

#include <vector>

namespace Brimlark
{
namespace
{
constexpr std::array<int, 4> kBlockLengths { 1, 32, 64, 128 };
constexpr float kClipBound = kSoftClipKnee + kSoftClipRange;

struct FuzzControl
{
    bool asFile = false;
    bool alternateReader = false;
    bool embeddedSysexLength = false;
    int blockLength = 32;
    int messagesPerBlock = 1;

    static FuzzControl from (uint8_t byte) noexcept
    {
        FuzzControl c;
        c.asFile = (byte & 1) != 0;
        c.alternateReader = (byte & 2) != 0;
        c.embeddedSysexLength = (byte & 4) != 0;
        c.blockLength = kBlockLengths[(size_t) ((byte >> 3) & 3)];
        c.messagesPerBlock = 1 + (byte >> 5);
        return c;
    }
};

// Renders one block and reports whether every sample stayed finite and inside the clip.
bool renderBlock (BrimlarkAudioProcessor& processor, juce::MidiBuffer& midi, int blockLength)
{
    juce::AudioBuffer<float> buffer (2, blockLength);
    processor.processBlock (buffer, midi);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < blockLength; ++i)
            if (! (std::abs (buffer.getSample (ch, i)) <= kClipBound))
                return false;
    return true;
}

// Splits a live byte stream into messages the way a MIDI input port would.
std::vector<juce::MidiMessage> splitStream (const uint8_t* data, int size, const FuzzControl& control)
{
    std::vector<juce::MidiMessage> messages;
    juce::uint8 lastStatus = 0;
    for (int pos = 0; pos < size;)
    {
        int used = 0;
        if (control.alternateReader)
        {
            // The buffer's own length rule, as a host filling a MidiBuffer from raw bytes uses it.
            juce::MidiBuffer one;
            one.addEvent (data + pos, size - pos, 0);
            for (const auto metadata : one)
            {
                messages.push_back (metadata.getMessage());
                used = metadata.numBytes;
            }
        }
        else
        {
            juce::MidiMessage message (data + pos, size - pos, used, lastStatus, 0.0, control.embeddedSysexLength);
            if (message.getRawDataSize() > 0)
            {
                if (const auto status = message.getRawData()[0]; status >= 0x80 && status < 0xf0)
                    lastStatus = status;
                messages.push_back (message);
            }
        }
        pos += juce::jmax (1, used); // a data byte without a status before it is skipped
    }
    return messages;
}

// The bytes as a file; with `wrap` a header and one track chunk holding them come first.
juce::MemoryBlock fileImage (const uint8_t* data, int size, bool wrap)
{
    juce::MemoryOutputStream out;
    if (wrap)
    {
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian (1);  // format 1
        out.writeShortBigEndian (1);  // one track
        out.writeShortBigEndian (96); // ticks per quarter note
        out.write ("MTrk", 4);
        out.writeIntBigEndian (size);
    }
    out.write (data, (size_t) size);
    return out.getMemoryBlock();
}

std::vector<juce::MidiMessage> readAsFile (const uint8_t* data, int size, const FuzzControl& control)
{
    // One file per process, rewritten for every input and removed at exit.
    static const juce::TemporaryFile temporary (".mid");
    const auto& file = temporary.getFile();
    const auto image = fileImage (data, size, control.alternateReader);
    if (! file.replaceWithData (image.getData(), image.getSize()))
        return {};

    juce::String error;
    const auto sequence = readMidiFile (file, error);
    std::vector<juce::MidiMessage> messages;
    if (sequence.has_value())
        for (const auto* event : *sequence)
            messages.push_back (event->message);
    return messages;
}
} // namespace

void prepareFuzzProcessor (BrimlarkAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, kBlockLengths.back());
    processor.prepareToPlay (48000.0, kBlockLengths.back());
    for (auto& osc : processor.oscs)
        osc.enabled = true;
    processor.sub.enabled = true;
    processor.noise.enabled = true;
}

bool fuzzMidiInput (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor)
{
    if (data == nullptr || size == 0)
        return true;

    const auto control = FuzzControl::from (data[0]);
    const int payloadSize = (int) juce::jmin (size - 1, (size_t) (1 << 20));
    const auto messages = control.asFile ? readAsFile (data + 1, payloadSize, control)
                                         : splitStream (data + 1, payloadSize, control);

    // Bursts of messages per block; whatever is left when the block budget runs out goes into
    // the last block, then one more block lets the last events sound.
    bool sane = true;
    std::size_t next = 0;
    for (int block = 0; block < kMaxFuzzBlocks; ++block)
    {
        juce::MidiBuffer midi;
        const bool last = block >= kMaxFuzzBlocks - 2;
        for (int m = 0; next < messages.size() && (last || m < control.messagesPerBlock); ++m, ++next)
            midi.addEvent (messages[next], (int) ((next * 7) % (std::size_t) control.blockLength));
        sane = renderBlock (processor, midi, control.blockLength) && sane;
        if (next >= messages.size() && block > 0)
            break;
    }
    return sane;
}

} // namespace Brimlark
