// Stereo imager: identity, high-band width, mono sub, haas delay, rotation and the goniometer.
#include "effects/units/StereoImager.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Unity widths, no haas, no rotation, mono sub off.
    FXUnitParams neutralImager()
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::StereoImager);
        p.enabled = true;
        p.flag1 = false;
        p.param1 = 0.5f;
        p.param2 = 0.4f;
        p.param4 = 0.0f;
        p.param5 = 0.5f;
        p.mix = 1.0f;
        return p;
    }

    Stereo renderImager (const FXUnitParams& p, const Stereo& in, SingleFXSlotProcessor* state = nullptr)
    {
        return renderUnit (processStereoImager, p, in, state);
    }

    // A tone with as much side as mid: left full, right at a third.
    Stereo wideTone (float hz, std::size_t n = kToneWindow * 2)
    {
        auto tone = makeSine (hz, 0.3f, n);
        Stereo s { tone, tone };
        for (auto& v : s.r)
            v /= 3.0f;
        return s;
    }

    float sideLevel (const Stereo& s, float hz)
    {
        return toneAmplitude (sideSignal (s).l, hz, kToneWindow, kToneWindow);
    }
} // namespace

TEST (StereoImagerTest, NeutralSettingsReturnTheInput)
{
    const auto in = Stereo { makeNoise (0.5f, 4000, 1), makeNoise (0.5f, 4000, 2) };
    const auto out = renderImager (neutralImager(), in);
    for (std::size_t i = 0; i < in.l.size(); ++i)
    {
        ASSERT_NEAR (out.l[i], in.l[i], 1e-6f);
        ASSERT_NEAR (out.r[i], in.r[i], 1e-6f);
    }
}

TEST (StereoImagerTest, HighWidthScalesTheSide)
{
    const auto in = wideTone (5000.0f);
    const float sideIn = sideLevel (in, 5000.0f);
    for (float width : { 0.0f, 0.2f, 0.4f, 0.8f })
    {
        auto p = neutralImager();
        p.param2 = width;
        p.param3 = 0.0f; // crossover at 60 Hz: the tone is all high band
        EXPECT_NEAR (sideLevel (renderImager (p, in), 5000.0f) / sideIn, 2.5f * width, 0.03f) << "width " << width;
    }
}

TEST (StereoImagerTest, MonoSubKeepsTheLowsCentred)
{
    const auto in = wideTone (50.0f, kToneWindow * 3);
    const float sideIn = sideLevel (in, 50.0f);
    auto p = neutralImager();
    p.param3 = 0.5f; // crossover at 387 Hz
    p.param1 = 1.0f; // low band twice as wide ...
    EXPECT_NEAR (sideLevel (renderImager (p, in), 50.0f) / sideIn, 1.9f, 0.1f);
    p.flag1 = true; // ... unless the sub is mono: only the crossover's leak at 50 Hz stays
    EXPECT_LT (sideLevel (renderImager (p, in), 50.0f) / sideIn, 0.2f);
}

TEST (StereoImagerTest, HaasDelaysTheRightHighBand)
{
    struct Case
    {
        int mode;
        float haas;
        std::size_t delay; // trunc(12 haas ms x (1.35 or 0.75) x 48)
    };
    for (const auto c : { Case { 1, 0.5f, 388 }, Case { 0, 0.5f, 216 }, Case { 1, 1.0f, 777 } })
    {
        auto p = neutralImager();
        p.mode = c.mode;
        p.param4 = c.haas;
        const auto out = renderImager (p, impulse (2000, 0.0f, 1.0f));
        EXPECT_EQ (indexOfPeak (out.r, 0, 2000), c.delay) << "mode " << c.mode;
    }
}

TEST (StereoImagerTest, RotationTurnsTheImage)
{
    auto p = neutralImager();
    p.param5 = 1.0f;
    const float r = 0.5f * 1.4137167f;
    const auto out = renderImager (p, impulse (10, 1.0f, 0.0f));
    EXPECT_NEAR (out.l[0], std::cos (r), 1e-5f);
    EXPECT_NEAR (out.r[0], std::sin (r), 1e-5f);
}

TEST (StereoImagerTest, GoniometerTakesEverySixtyFourthSample)
{
    auto state = makeSlotState();
    auto p = neutralImager();
    const auto in = Stereo { std::vector<float> (64 * 5, 2.0f), std::vector<float> (64 * 5, -0.25f) };
    renderImager (p, in, state.get());
    EXPECT_EQ (state->goniometerIndex, 5);
    EXPECT_FLOAT_EQ (state->goniometerL[4], 1.0f); // limited to -1..1
    EXPECT_NEAR (state->goniometerR[4], -0.25f, 1e-6f);
}

} // namespace Brimlark
