#include "ProcessorFixture.h"

namespace Brimlark::testing
{
namespace
{
using BlockLoop = ProcessorFixture;

TEST_F (BlockLoop, ZeroLengthBlockLeavesBufferClearAndAppliesNoMidi)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    EXPECT_EQ (processor->modWheelValue, 0.0f);

    renderBlock (64, midi);
    EXPECT_EQ (processor->modWheelValue, 1.0f);
}

TEST_F (BlockLoop, LowOrInvalidRatesFallBackTo44100)
{
    for (double rate : { 8000.0, 4000.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        prepare (rate, 512);
        EXPECT_EQ (processor->getCurrentSampleRate(), 44100.0) << rate;
        EXPECT_TRUE (allFinite (renderBlock (128)));
    }
    prepare (8001.0, 512);
    EXPECT_EQ (processor->getCurrentSampleRate(), 8001.0);
}

TEST_F (BlockLoop, TempoFallsBackTo120WhenTheHostGivesNoneAbove20)
{
    struct Case
    {
        bool report;
        std::optional<double> bpm;
        double expected;
    };
    for (const auto& c : { Case { false, {}, 120.0 }, Case { true, {}, 120.0 }, Case { true, 20.0, 120.0 },
                           Case { true, 0.0, 120.0 }, Case { true, 21.0, 21.0 }, Case { true, 140.0, 140.0 } })
    {
        playHead.reportPosition = c.report;
        playHead.bpm = c.bpm;
        renderBlock (32);
        EXPECT_EQ (processor->getCurrentBpm(), c.expected);
    }
}

TEST_F (BlockLoop, BlocksLargerThanAnnouncedAndOddSizesRenderFinite)
{
    prepare (48000.0, 64);
    for (int n : { 1, 7, 8, 9, 4096, 20000 })
    {
        const auto out = renderBlock (n);
        EXPECT_TRUE (allFinite (out)) << n;
    }
}

TEST_F (BlockLoop, GarbageMidiIsIgnoredSafely)
{
    juce::MidiBuffer midi;
    const juce::uint8 junk[][3] = { { 0x90, 0xFF, 0xFF }, { 0xE0, 0x7F, 0x7F }, { 0xF7, 0x00, 0x00 }, { 0xB0, 0x01, 0xC8 } };
    for (const auto& bytes : junk)
        midi.addEvent (bytes, 3, 0);
    const juce::uint8 single = 0x90;
    midi.addEvent (&single, 1, 0);
    const auto out = renderBlock (256, midi);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GE (processor->pitchBendValue, -1.0f);
    EXPECT_LE (processor->pitchBendValue, 1.0f);
    EXPECT_GE (processor->modWheelValue, 0.0f);
}

TEST_F (BlockLoop, ScopeAndMetersFollowTheOutput)
{
    renderBlock (300);
    // 300 samples advance the 256-entry ring position by 300 mod 256.
    EXPECT_EQ (processor->scopeWritePos, 300 % kScopeSize);
    EXPECT_EQ (processor->outputPeakLeft.load(), 0.0f);
    EXPECT_EQ (processor->activeVoiceCount.load(), 0);
}
} // namespace
} // namespace Brimlark::testing
