// A processor driven block by block whose sequencer note events are collected with the sample
// at which their block starts.
#pragma once

#include "plugin/ProcessorFixture.h"

#include <vector>

namespace Brimlark::testing
{

struct SequencedNote
{
    juce::int64 sample = 0; // start of the block the event belongs to
    bool on = true;
    int note = 0;
    int velocity = 0;
};

class SequencerFixture : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->seedRandomGenerators (1234);
        playHead.bpm = 120.0;
    }

    // Renders `numSamples` more in blocks of `blockSize`, delivering `events` (their samples counted
    // from the fixture's first block) in the blocks that hold them and collecting the sequencers'
    // note events; returns the audio of this call.
    juce::AudioBuffer<float> play (int numSamples, const std::vector<TimedMidi>& events = {}, int blockSize = 512)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min (blockSize, numSamples - start);
            juce::MidiBuffer midi;
            for (const auto& e : events)
                if (e.sample >= position && e.sample < position + n)
                    midi.addEvent (e.message, (int) (e.sample - position));
            const auto block = renderBlock (n, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
            for (const auto& e : processor->getSequencerRuntime().midiOut)
                notes.push_back ({ position, e.status == 0x90, e.note, e.velocity });
            position += n;
        }
        return out;
    }

    std::vector<SequencedNote> noteOns() const
    {
        std::vector<SequencedNote> result;
        for (const auto& n : notes)
            if (n.on)
                result.push_back (n);
        return result;
    }

    // The note numbers started at each step, a step being the notes that share a block.
    std::vector<std::vector<int>> stepsPlayed() const
    {
        std::vector<std::vector<int>> steps;
        juce::int64 last = -1;
        for (const auto& n : noteOns())
        {
            if (n.sample != last)
                steps.emplace_back();
            steps.back().push_back (n.note);
            last = n.sample;
        }
        return steps;
    }

    int soundingVoices() const
    {
        int count = 0;
        for (const auto& v : processor->voices)
            count += v.active ? 1 : 0;
        return count;
    }

    std::vector<SequencedNote> notes;
    juce::int64 position = 0;
};

} // namespace Brimlark::testing
