// A processor driven block by block without a host, with a play head whose tempo tests set.
#pragma once

#include "plugin/BrimlarkAudioProcessor.h"

#include <gtest/gtest.h>

namespace Brimlark::testing
{

class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reportPosition)
            return {};
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        info.setIsPlaying (true);
        return info;
    }

    bool reportPosition = true;
    std::optional<double> bpm;
};

class ProcessorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<BrimlarkAudioProcessor>();
        processor->setPlayHead (&playHead);
        prepare (48000.0, 512);
        // The formulas as written: tests of HQ set it themselves.
        processor->global.oversampling = 0;
    }

    void TearDown() override { processor->setPlayHead (nullptr); }

    void prepare (double rate, int block)
    {
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    // Renders one block with the given MIDI; returns the stereo output.
    juce::AudioBuffer<float> renderBlock (int numSamples, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        processor->processBlock (buffer, midi);
        return buffer;
    }

    struct TimedMidi
    {
        int sample;
        juce::MidiMessage message;
    };

    // Renders numSamples in blocks of blockSize; each event is delivered in the block holding it.
    juce::AudioBuffer<float> render (int numSamples, const std::vector<TimedMidi>& events = {}, int blockSize = 512)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min (blockSize, numSamples - start);
            juce::MidiBuffer midi;
            for (const auto& e : events)
                if (e.sample >= start && e.sample < start + n)
                    midi.addEvent (e.message, e.sample - start);
            const auto block = renderBlock (n, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }
        return out;
    }

    static juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

    static bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
        return true;
    }

    TestPlayHead playHead;
    std::unique_ptr<BrimlarkAudioProcessor> processor;
};

} // namespace Brimlark::testing
