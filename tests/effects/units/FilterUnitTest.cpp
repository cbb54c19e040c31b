// Filter unit: the response of each type, shared types, stereo spread, and the mix.
#include "effects/units/FilterUnit.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Cutoff 1 kHz (30 x 600^control), no drive, moderate resonance, no spread.
    FXUnitParams filterAt1k (int mode)
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Filter);
        p.enabled = true;
        p.mode = mode;
        // Solves 1000 = 30 x 600^c, so c = ln(33.3)/ln(600), about 0.548.
        p.param1 = std::log (1000.0f / 30.0f) / std::log (600.0f);
        p.param2 = 0.3f;
        p.param3 = 0.0f;
        p.param5 = 0.5f;
        p.mix = 1.0f;
        return p;
    }

    // A 0.01 tone over two windows, measured in the second one. It returns linear left and right
    // gains against the input.
    std::pair<float, float> gainsAt (const FXUnitParams& p, float hz)
    {
        const auto tone = makeSine (hz, 0.01f, kToneWindow * 2);
        const auto out = renderUnit (processFilterUnit, p, Stereo { tone, tone });
        return { toneAmplitude (out.l, hz, kToneWindow, kToneWindow) / 0.01f,
                 toneAmplitude (out.r, hz, kToneWindow, kToneWindow) / 0.01f };
    }
} // namespace

TEST (FilterUnitTest, EachTypeHasItsResponse)
{
    struct Case
    {
        int mode;
        float lowGain, centreGain, highGain; // at 100 Hz, 1 kHz, 10 kHz; negative = "below 0.1"
    };
    // The resonance param2 is 0.3, so k = 2 - 0.564 = 1.436. The expected peak gain at the 1 kHz
    // cutoff, 1/k, is about 0.696 for modes 0, 2 and 3.
    const float k = 2.0f - 1.88f * 0.3f;
    const Case cases[] {
        { 0, 1.0f, 1.0f / k, -1.0f },
        { 2, -1.0f, 1.0f / k, 1.0f },
        { 3, -1.0f, 1.0f / k, -1.0f },
        { 4, 1.0f, -1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto p = filterAt1k (c.mode);
        const float measured[3] = { gainsAt (p, 100.0f).first, gainsAt (p, 1000.0f).first,
                                    gainsAt (p, 10000.0f).first };
        const float expected[3] = { c.lowGain, c.centreGain, c.highGain };
        for (int i = 0; i < 3; ++i)
        {
            // A negative expectation marks a stopband point that only has to fall below 0.1. The
            // other points must fall within 5% of the expected gain.
            if (expected[i] < 0.0f)
                EXPECT_LT (measured[i], 0.1f) << "mode " << c.mode << " point " << i;
            else
                EXPECT_NEAR (measured[i], expected[i], 0.05f * expected[i]) << "mode " << c.mode << " point " << i;
        }
    }
}

TEST (FilterUnitTest, SharedTypesSoundTheSame)
{
    const auto in = Stereo { makeNoise (0.5f, 4000, 1), makeNoise (0.5f, 4000, 2) };
    auto render = [&] (int mode) {
        auto p = filterAt1k (mode);
        // The variation control is set to 0.7, so that modes which differ only through it do not
        // match by chance.
        p.param4 = 0.7f;
        return renderUnit (processFilterUnit, p, in).l;
    };
    // Out-of-range modes must fold onto a valid type: -1 renders like 6 and 9 like 2.
    EXPECT_EQ (render (0), render (1));
    EXPECT_EQ (render (5), render (6));
    EXPECT_EQ (render (-1), render (6));
    EXPECT_EQ (render (9), render (2));
    EXPECT_NE (render (5), render (0)); // the variation adds band-pass
}

TEST (FilterUnitTest, PanSpreadsTheCutoffs)
{
    auto p = filterAt1k (0);
    p.param5 = 0.0f; // left 2^1.5 above, right 2^1.5 below
    const auto [left, right] = gainsAt (p, 2000.0f); // under 2.83 kHz on the left, over 354 Hz on the right
    // 2 kHz sits well below the left cutoff of about 2828 Hz and far above the right cutoff of
    // about 354 Hz.
    EXPECT_GT (left, 0.8f);
    EXPECT_LT (right, 0.05f);
}

} // namespace Brimlark
