// Every unit type through the bus: silence after the tail, bounded extremes, non-finite settings.
#include "effects/FXBusProcessor.h"

#include "EffectTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Parameterised by unit type index: each test gets its own processor and a bus whose chain
    // holds one unit of that type in slot 0.
    struct FXUnitRobustnessTest : ::testing::TestWithParam<int>
    {
        std::unique_ptr<FXBusProcessor> processor = std::make_unique<FXBusProcessor>();
        FXBusState bus;
        ScopedFlushDenormals flush;

        void SetUp() override
        {
            // The chain order is linked to this processor before the processor is reset and the
            // chain rebuilt; SetUp keeps that order each time it runs.
            bus.chainOrder.linkMemory (processor.get());
            processor->reset();
            bus.resetToDefaultChain (0);
            bus.addUnitToChain ((FXUnitType) GetParam(), true);
            // Full mix makes the output wholly the unit's, so every check below sees the unit
            // itself.
            unit().mix = 1.0f;
        }

        FXUnitParams& unit() { return bus.getSlotParams (0); }

        // The processor is a member, so its state carries from one run to the next; the tail test
        // relies on that.
        Stereo run (const Stereo& in)
        {
            Stereo out = in;
            for (std::size_t i = 0; i < in.l.size(); ++i)
                processor->processStereoSample (out.l[i], out.r[i], bus, kSampleRate, 120.0f, nullptr);
            return out;
        }

        // Fixed seeds make every call of equal length return the same signal, with left and right
        // differing.
        static Stereo noise (std::size_t n, float amplitude = 0.5f)
        {
            return { makeNoise (amplitude, n, 11), makeNoise (amplitude, n, 12) };
        }

        static Stereo silence (std::size_t n) { return { std::vector<float> (n), std::vector<float> (n) }; }
    };

    std::string typeName (const ::testing::TestParamInfo<int>& info)
    {
        static const char* names[] { "Ensemble3D", "Distortion", "Flanger",   "Phaser", "Chorus",     "Delay",
                                     "Compressor", "Reverb",     "Equalizer", "Filter", "PrismShift", "StereoImager" };
        return names[info.param];
    }
} // namespace

TEST_P (FXUnitRobustnessTest, SilenceGivesSilenceAndTailsDieAway)
{
    const auto quiet = run (silence (48000));
    EXPECT_EQ (peakAbs (quiet.l, 0, 48000), 0.0f);
    EXPECT_EQ (peakAbs (quiet.r, 0, 48000), 0.0f);

    // The noise fills the unit's states; only the last 24000 samples of the following silence must
    // have died below 1e-5.
    run (noise (9600));
    const auto tail = run (silence (48000 * 8));
    EXPECT_LT (peakAbs (tail.l, tail.l.size() - 24000, 24000), 1.0e-5f);
    EXPECT_LT (peakAbs (tail.r, tail.r.size() - 24000, 24000), 1.0e-5f);
}

TEST_P (FXUnitRobustnessTest, ExtremeSettingsStayFiniteAndBounded)
{
    for (float value : { 0.0f, 1.0f })
    {
        for (int mode : { 0, 1, 3 })
        {
            // Rebuilding the chain for each combination keeps state from the previous extreme out
            // of this one.
            SetUp();
            auto& p = unit();
            p.mode = mode;
            p.flag1 = p.flag2 = value > 0.5f;
            for (auto* f : { &p.param1, &p.param2, &p.param3, &p.param4, &p.param5, &p.param6, &p.param7, &p.param8 })
                *f = value;
            // Full-scale noise at every extreme: the output must stay finite and under 100 on both
            // sides.
            const auto out = run (noise (48000, 1.0f));
            ASSERT_TRUE (allFinite (out)) << "value " << value << " mode " << mode;
            EXPECT_LT (peakAbs (out.l, 0, out.l.size()), 100.0f) << "value " << value << " mode " << mode;
            EXPECT_LT (peakAbs (out.r, 0, out.r.size()), 100.0f) << "value " << value << " mode " << mode;
        }
    }
}

TEST_P (FXUnitRobustnessTest, NonFiniteSettingsNeverStick)
{
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 1.0e30f };
    // A copy of the slot's settings after SetUp, mix 1 included, restored before each bad value.
    const auto defaults = unit();
    for (float b : bad)
    {
        for (int field = 0; field < 8; ++field)
        {
            auto& p = unit();
            p = defaults;
            float* params[] { &p.param1, &p.param2, &p.param3, &p.param4, &p.param5, &p.param6, &p.param7, &p.param8 };
            *params[field] = b;
            ASSERT_TRUE (allFinite (run (noise (2400)))) << "value " << b << " in param" << field + 1;
        }
    }

    // With defaults back, the second half of the output must be finite and audible, so no
    // non-finite value stayed in the unit's states.
    unit() = defaults;
    const auto recovered = run (noise (9600));
    EXPECT_TRUE (allFinite (recovered));
    EXPECT_GT (rms (recovered.l, 4800, 4800), 1.0e-3f);

    // With a NaN mix the left output must equal the input exactly.
    unit().mix = std::numeric_limits<float>::quiet_NaN(); // an unusable mix leaves the unit out
    const auto in = noise (100);
    const auto out = run (in);
    EXPECT_EQ (out.l, in.l);
}

INSTANTIATE_TEST_SUITE_P (AllUnitTypes, FXUnitRobustnessTest, ::testing::Range (0, kNumFXUnitTypes), typeName);

} // namespace Brimlark
