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
