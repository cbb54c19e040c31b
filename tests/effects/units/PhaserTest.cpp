// Phaser: stage count, the all-pass coefficient, the notch of the chain, and sweeping with depth.
#include "effects/units/Phaser.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Brimlark
{
namespace
{
    using namespace test;

    FXUnitParams phaser()
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Phaser);
        p.enabled = true;
        p.flag1 = false;
        p.mix = 1.0f;
        p.param4 = 0.0f; // no feedback
        return p;
    }

    Stereo renderPhaser (const FXUnitParams& p, const Stereo& in)
    {
        return renderUnit ([] (float& l, float& r, const FXUnitParams& q, SingleFXSlotProcessor& s,
                               float sr) { processPhaser (l, r, q, s, sr, 120.0f); },
                           p, in);
    }

    float gainAt (const FXUnitParams& p, float hz)
    {
        const auto tone = makeSine (hz, 0.01f, 19200);
        return toneAmplitude (renderPhaser (p, Stereo { tone, tone }).l, hz, 9600, kToneWindow) / 0.01f;
    }
} // namespace

TEST (PhaserTest, StagesFromTheMode)
{
    const std::pair<int, int> cases[] { { 0, 4 }, { 1, 6 }, { 2, 8 }, { 3, 12 }, { -1, 12 }, { 7, 12 } };
    for (auto [mode, stages] : cases)
        EXPECT_EQ (phaserStageCount (mode), stages) << "mode " << mode;
}

TEST (PhaserTest, AllPassCoefficientFollowsTheTangent)
{
    // Centres from the lowest to the highest, both sweep ends, rates where the bounds clamp (80 Hz and
    // 0.42 of the rate) and where they do not.
    for (float sr : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (float centre : { 120.0f, 512.0f, 3000.0f, 15000.0f })
            for (float depth : { 0.0f, 0.4f, 1.0f })
                for (int step = -100; step <= 100; ++step)
                {
                    const float sweep = (float) step / 100.0f;
                    const double hz = std::clamp (centre * std::pow (6.0, (double) sweep * depth), 80.0, 0.42 * sr);
                    const double t = std::tan (std::numbers::pi * hz / sr);
                    const double expected = (1.0 - t) / (1.0 + t);
                    EXPECT_NEAR (phaserAllpassCoefficient (sweep, centre, depth, sr), expected, 1e-6)
                        << sr << " Hz, centre " << centre << ", depth " << depth << ", sweep " << sweep;
                }
}

TEST (PhaserTest, DepthFarOutOfRangeHoldsTheRateAtItsBounds)
{
    // Where a library power overflows to infinity or to zero, or takes a NaN, the rate stops at
    // 0.42 of the sample rate or at 80 Hz.
    const auto coefficientAt = [] (double hz)
    {
        const double t = std::tan (std::numbers::pi * hz / 48000.0);
        return (1.0 - t) / (1.0 + t);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float sweep, depth;
        double hz;
    } cases[] { { 1.0f, 1.0e30f, 0.42 * 48000.0 },
                { -1.0f, 1.0e30f, 80.0 },
                { 0.5f, -1.0e30f, 80.0 },
                { 1.0f, nan, 80.0 },
                { nan, 1.0f, 80.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (phaserAllpassCoefficient (c.sweep, 512.0f, c.depth, 48000.0f), coefficientAt (c.hz), 1e-6)
            << "sweep " << c.sweep << ", depth " << c.depth;
}

TEST (PhaserTest, AllPassChainCutsANotchBetweenPeaks)
{
    for (int mode : { 0, 1, 3 })
    {
        auto p = phaser();
        p.mode = mode;
        p.param2 = 0.0f; // centre fixed at 120 x 25^0.45 = 512 Hz
        float lo = 10.0f, hi = 0.0f;
        for (float hz = 50.0f; hz < 16000.0f; hz *= 1.12f)
        {
            const float rounded = std::round (hz / 10.0f) * 10.0f;
            const float g = gainAt (p, rounded);
            lo = std::min (lo, g);
            hi = std::max (hi, g);
        }
        // Dry 0.65 against all-pass 0.55: in phase 1.2, opposed 0.1.
        EXPECT_LT (lo, 0.25f) << "mode " << mode;
        EXPECT_GT (hi, 1.15f) << "mode " << mode;
    }
}

TEST (PhaserTest, DepthSweepsTheNotches)
{
    const auto tone = makeSine (800.0f, 0.3f, 96000);
    auto p = phaser();
    p.param1 = 0.5f;
    p.param2 = 0.0f;
    const float still = levelVariation (renderPhaser (p, Stereo { tone, tone }).l, 4800, 91200);
    p.param2 = 0.7f;
    const float moving = levelVariation (renderPhaser (p, Stereo { tone, tone }).l, 4800, 91200);
    EXPECT_LT (still, 0.01f);
    EXPECT_GT (moving, 0.5f);
}

} // namespace Brimlark
