// The bench's stage tally sees every stage of a full patch and leaves the sound as it is.
#include "BenchScenarios.h"

#include <gtest/gtest.h>

namespace Brimlark::testing
{

TEST (StageClock, TallyCoversEveryStageWithoutChangingTheOutput)
{
    constexpr int kBlocks = 8;
    // The heavy patch runs every stage: sources, both filter kinds, three effect chains, EQ bands.
    auto plain = std::make_unique<BrimlarkAudioProcessor>();
    auto tallied = std::make_unique<BrimlarkAudioProcessor>();
    bench::setUpHeavy (*plain);
    bench::setUpHeavy (*tallied);
    StageTally tally;
    tallied->setStageTally (&tally);

    juce::AudioBuffer<float> expected, actual;
    for (int b = 0; b < kBlocks; ++b)
    {
        bench::renderBlocks (*plain, expected, 1);
        bench::renderBlocks (*tallied, actual, 1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "block " << b << ", sample " << i;
    }

    const char* names[] { "sources", "filters", "effects", "master EQ", "other" };
    for (int s = 0; s < kNumRenderStages; ++s)
        EXPECT_GT (tally.ticks[(std::size_t) s], 0u) << names[s];
    // The voices and the effects are what the patch is heavy with; neither hides in "other".
    const auto share = [&] (RenderStage stage)
    { return (double) tally.ticks[(std::size_t) stage] / (double) tally.total(); };
    EXPECT_GT (share (RenderStage::Sources), 0.2);
    EXPECT_LT (share (RenderStage::Other), 0.5);

    // Once taken away, the tally sees no more blocks.
    tallied->setStageTally (nullptr);
    const auto before = tally.ticks;
    bench::renderBlocks (*tallied, actual, 1);
    EXPECT_EQ (tally.ticks, before);
}

} // namespace Brimlark::testing
