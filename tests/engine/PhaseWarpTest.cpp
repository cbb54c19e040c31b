// Tests of the phase-warp formulas: every mode's phase and output stage, thresholds and bad input.
#include "engine/PhaseWarp.h"
#include "engine/SynthEnums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace Brimlark
{
namespace
{

constexpr int mode (WarpMode m)
{
    return (int) m;
}

// The warp table written out in double precision, independent of the engine's float code.
double referencePhase (int m, double w, double p, double mod)
{
    switch ((WarpMode) m)
    {
        case WarpMode::HardSync:
        case WarpMode::WindowSync:
            return std::fmod (p * (7 * w + 1), 1.0);
        case WarpMode::PinchPlus:
            return std::pow (p, 1 / (3 * w + 1));
        case WarpMode::StretchMinus:
            return std::pow (p, 3 * w + 1);
        case WarpMode::Flex:
        {
            const double d = 2 * (w - 0.5), e = 2.5 * d;
            return d >= 0 ? std::pow (p, e + 1) : std::pow (p, 1 / (1 - e));
        }
        case WarpMode::PulseWidth:
        {
            const double t = 0.45 * w + 0.5;
            return p < t ? p / t : 1.0;
        }
        case WarpMode::SkewPlus:
        case WarpMode::SkewMinus:
        case WarpMode::SkewBipolar:
        {
            const double t = std::clamp (0.5 + 0.8 * (w - 0.5), 0.08, 0.92);
            return p < t ? 0.5 * p / t : 0.5 + 0.5 * (p - t) / (1 - t);
        }
        case WarpMode::Reflect:
            return p < 0.5 ? (w + 1) * 2 * p : (w + 1) * 2 * (1 - p);
        case WarpMode::CrossFmWave:
        case WarpMode::CrossPhase:
        case WarpMode::TexFm:
        case WarpMode::SubFm:
        {
            const double q = p + 1.5 * w * mod;
            return q - std::floor (q);
        }
        default:
            return p;
    }
}

double referenceOutput (int m, double w, double p, double s, double mod)
{
    constexpr double pi = 3.14159265358979323846;
    switch ((WarpMode) m)
    {
        case WarpMode::WindowSync:
            return s * std::sin (pi * p);
        case WarpMode::Invert:
            return p < w ? -s : s;
        case WarpMode::BitStep:
        {
            const double n = std::max ((1 - 0.92 * w) * 32, 2.0);
            return std::round (n * s) / n;
        }
        case WarpMode::CurveMap:
        case WarpMode::WaveFold:
            return std::sin (pi * s * (3.5 * w + 0.5));
        case WarpMode::ValveDrive:
            return std::tanh (s * (6 * w + 1));
        case WarpMode::CrossAmp:
            return s * (1 - w + w * (mod + 1) * 0.5);
        case WarpMode::CrossRing:
            return s * (1 - w) + w * s * mod;
        default:
            return s;
    }
}

// Chosen to keep away from the formulas' jumps (sync wraps, pulse and skew break points, rounding
// edges), where float and double may legitimately land on different sides.
constexpr float kAmounts[] = { 0.0006f, 0.25f, 0.5f, 0.8f, 1.0f };
constexpr float kPhases[] = { 0.0f, 0.13f, 0.37f, 0.5f, 0.71f, 0.96f };
constexpr float kSamples[] = { -0.9f, -0.3f, 0.2f, 0.55f, 1.0f };
constexpr float kMods[] = { -0.7f, 0.4f };

TEST (PhaseWarp, EveryModeFollowsItsFormulasAtBothStages)
{
    for (int m = 0; m < kNumWarpModes; ++m)
        for (float w : kAmounts)
            for (float p : kPhases)
                for (float mod : kMods)
                {
                    SCOPED_TRACE (testing::Message() << "mode " << m << " w " << w << " p " << p << " m " << mod);
                    const double expectedPhase = m == 0 ? p : referencePhase (m, w, p, mod);
                    EXPECT_NEAR (warpPhaseStage (m, w, p, mod), expectedPhase, 2e-5);

                    for (float s : kSamples)
                    {
                        const double expected = m == 0 ? s : referenceOutput (m, w, p, s, mod);
                        EXPECT_NEAR (warpOutputStage (m, w, p, s, mod), expected, 2e-5) << "s " << s;
                    }
                }
}

TEST (PhaseWarp, SlotWakesJustAboveTheThreshold)
{
    EXPECT_FALSE (isWarpActive (mode (WarpMode::Off), 1.0f));
    EXPECT_FALSE (isWarpActive (kNumWarpModes, 1.0f));
    EXPECT_FALSE (isWarpActive (-1, 1.0f));
    EXPECT_FALSE (isWarpActive (mode (WarpMode::Flex), std::numeric_limits<float>::quiet_NaN()));

    for (int m = 1; m < kNumWarpModes; ++m)
    {
        SCOPED_TRACE (m);
        EXPECT_FALSE (isWarpActive (m, 0.0005f));
        EXPECT_TRUE (isWarpActive (m, 0.0006f));
        // Inactive means untouched, even for modes that change a lot at tiny amounts.
        EXPECT_EQ (warpPhaseStage (m, 0.0005f, 0.3f, 0.8f), 0.3f);
        EXPECT_EQ (warpOutputStage (m, 0.0005f, 0.3f, -0.45f, 0.8f), -0.45f);
    }

    // Flex at its lowest active amount already bends the phase to nearly p^(1/3.5).
    EXPECT_NEAR (warpPhaseStage (mode (WarpMode::Flex), 0.0006f, 0.5f, 0.0f), std::pow (0.5, 1 / 3.497), 1e-4);
    EXPECT_NEAR (warpOutputStage (mode (WarpMode::ValveDrive), 0.0006f, 0.3f, 0.5f, 0.0f), std::tanh (0.5 * 1.0036),
                 1e-6);
}

TEST (PhaseWarp, PulseWidthAtFullAmountHoldsPhaseOneForTheLastTwentieth)
{
    const int pw = mode (WarpMode::PulseWidth);
    EXPECT_NEAR (warpPhaseStage (pw, 1.0f, 0.5f, 0.0f), 0.5 / 0.95, 1e-6);
    EXPECT_NEAR (warpPhaseStage (pw, 1.0f, 0.94f, 0.0f), 0.94 / 0.95, 1e-6);
    EXPECT_EQ (warpPhaseStage (pw, 1.0f, 0.951f, 0.0f), 1.0f);
    EXPECT_EQ (warpPhaseStage (pw, 1.0f, 0.999f, 0.0f), 1.0f);
}

TEST (PhaseWarp, FlexIsNeutralAtHalfAndSpansItsExponents)
{
    const int flex = mode (WarpMode::Flex);
    for (float p : kPhases)
        EXPECT_EQ (warpPhaseStage (flex, 0.5f, p, 0.0f), p);

    EXPECT_NEAR (warpPhaseStage (flex, 1.0f, 0.5f, 0.0f), std::pow (0.5, 3.5), 1e-6);
    // Amount 0 would leave the slot inactive; the smallest active amount is within 0.1 % of it.
    EXPECT_NEAR (warpPhaseStage (flex, 0.0006f, 0.5f, 0.0f), std::pow (0.5, 1 / 3.5), 1e-3);
}

TEST (PhaseWarp, BitStepQuantisesToItsStepCount)
{
    const int bits = mode (WarpMode::BitStep);
    auto levels = [&] (float w)
    {
        std::set<float> seen;
        for (int i = -1000; i <= 1000; ++i)
            seen.insert (warpOutputStage (bits, w, 0.2f, (float) i / 1000.0f, 0.0f));
        return seen;
    };

    // Full amount: 2.56 steps per unit, so samples in -1..1 land on k / 2.56 for k = -3..3.
    const auto full = levels (1.0f);
    ASSERT_EQ (full.size(), 7u);
    int k = -3;
    for (float v : full)
        EXPECT_NEAR (v, k++ / 2.56, 1e-5);

    // Near amount 0: 32 steps per unit, 65 levels over -1..1.
    const auto fine = levels (0.0006f);
    EXPECT_EQ (fine.size(), 65u);
    EXPECT_NEAR (*fine.rbegin(), 1.0, 1e-3);
    EXPECT_NEAR (warpOutputStage (bits, 0.0006f, 0.2f, 0.1f, 0.0f), 3.0 / 32.0, 1e-4);

    // Halves round away from zero on both sides: find samples where n s is exactly 0.5 and 2.5.
    const float n = (1.0f - 0.92f * 1.0f) * 32.0f;
    for (float half : { 0.5f, 2.5f })
    {
        float s = half / n;
        for (int i = 0; i < 16 && n * s != half; ++i)
            s = std::nextafter (s, n * s < half ? 1.0f : 0.0f);
        ASSERT_EQ (n * s, half);
        const float up = std::ceil (half) / n;
        EXPECT_FLOAT_EQ (warpOutputStage (bits, 1.0f, 0.2f, s, 0.0f), up);
        EXPECT_FLOAT_EQ (warpOutputStage (bits, 1.0f, 0.2f, -s, 0.0f), -up);
    }
}

TEST (PhaseWarp, CrossModulationWrapsDownwardIntoTheCycle)
{
    for (int m :
         { mode (WarpMode::CrossFmWave), mode (WarpMode::CrossPhase), mode (WarpMode::TexFm), mode (WarpMode::SubFm) })
    {
        SCOPED_TRACE (m);
        // 0.2 - 1.5 * 0.5 = -0.55 -> 0.45 (truncation would give 0.55 or -0.55).
        EXPECT_NEAR (warpPhaseStage (m, 1.0f, 0.2f, -0.5f), 0.45, 1e-6);
        EXPECT_NEAR (warpPhaseStage (m, 1.0f, 0.1f, -2.0f), 0.1, 1e-6);
        EXPECT_NEAR (warpPhaseStage (m, 1.0f, 0.9f, 1.0f), 0.4, 1e-6);

        // A hair below zero must not round up to a phase of exactly 1.
        const float tiny = warpPhaseStage (m, 1.0f, 0.0f, -1e-9f);
        EXPECT_GE (tiny, 0.0f);
        EXPECT_LT (tiny, 1.0f);
    }
}

TEST (PhaseWarp, ModesThatShareAFormulaGiveIdenticalResults)
{
    struct Group
    {
        WarpMode a, b;
    };
    const Group groups[] = { { WarpMode::CrossPhase, WarpMode::CrossFmWave },
                             { WarpMode::TexFm, WarpMode::CrossFmWave },
                             { WarpMode::SubFm, WarpMode::CrossFmWave },
                             { WarpMode::SkewMinus, WarpMode::SkewPlus },
                             { WarpMode::SkewBipolar, WarpMode::SkewPlus },
                             { WarpMode::WaveFold, WarpMode::CurveMap },
                             { WarpMode::DampLp, WarpMode::Off },
                             { WarpMode::EdgeHp, WarpMode::Off } };

    for (const auto& g : groups)
        for (float w : kAmounts)
            for (float p : kPhases)
                for (float mod : kMods)
                {
                    SCOPED_TRACE (testing::Message() << (int)g.a << " vs " << (int)g.b << " w " << w << " p " << p);
                    EXPECT_EQ (warpPhaseStage (mode (g.a), w, p, mod), warpPhaseStage (mode (g.b), w, p, mod));
                    for (float s : kSamples)
                        EXPECT_EQ (warpOutputStage (mode (g.a), w, p, s, mod),
                                   warpOutputStage (mode (g.b), w, p, s, mod));
                }
}

TEST (PhaseWarp, BadNumbersNeverComeOutNonFinite)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float phases[] = { nan, inf, -inf, -0.3f, -5.7f, 0.999999f, 1.7f };
    const float amounts[] = { nan, inf, -inf, -1.0f, 0.0006f, 0.6f, 1.0f, 7.0f };
    const float values[] = { nan, inf, -inf, -3.0e38f, 3.0e38f, 0.5f };

    for (int m = -1; m <= kNumWarpModes; ++m)
        for (float p : phases)
            for (float w : amounts)
                for (float v : values)
                {
                    SCOPED_TRACE (testing::Message() << "mode " << m << " p " << p << " w " << w << " v " << v);
                    EXPECT_TRUE (std::isfinite (warpPhaseStage (m, w, p, v)));
                    EXPECT_TRUE (std::isfinite (warpOutputStage (m, w, p, v, v)));
                    EXPECT_TRUE (std::isfinite (warpOutputStage (m, w, p, 0.5f, v)));
                }

    // A NaN phase reads as 0; a negative one wraps before any power is taken.
    EXPECT_EQ (warpPhaseStage (mode (WarpMode::Off), 0.0f, nan, 0.0f), 0.0f);
    EXPECT_EQ (warpPhaseStage (mode (WarpMode::StretchMinus), 1.0f, nan, 0.0f), 0.0f);
    EXPECT_NEAR (warpPhaseStage (mode (WarpMode::PinchPlus), 1.0f, -0.75f, 0.0f), std::pow (0.25, 0.25), 1e-6);
    EXPECT_NEAR (warpPhaseStage (mode (WarpMode::Flex), 0.1f, -1.5f, 0.0f),
                 referencePhase (mode (WarpMode::Flex), 0.1, 0.5, 0.0), 1e-5);
    // A NaN modulator acts as silence on the cross modes.
    EXPECT_NEAR (warpPhaseStage (mode (WarpMode::CrossFmWave), 1.0f, 0.3f, nan), 0.3, 1e-7);
    EXPECT_NEAR (warpOutputStage (mode (WarpMode::CrossRing), 1.0f, 0.3f, 0.5f, nan), 0.0, 1e-7);
}

// The unison kernel skips its clean-up after a phase stage that was given phases in 0..1: every
// mode must then give a phase from 0 up to (not including) 2^23, whatever the amount and modulator.
TEST (PhaseWarp, PhasesInTheCycleComeOutOfEveryPhaseStageSane)
{
    constexpr float largest = std::numeric_limits<float>::max();
    const float amounts[] = { 0.0006f, 0.001f, 0.37f, 0.5f, 0.999f, 1.0f };
    const float mods[] = { -largest, -1.0e30f, -1.0f, -0.37f, 0.0f, 0.81f, 1.0f, 1.0e30f, largest };
    std::vector<float> phases { 0.0f, std::nextafter (0.0f, 1.0f), std::nextafter (1.0f, 0.0f), 0.5f,
                                std::nextafter (0.5f, 0.0f) };
    for (int i = 1; i < 4096; ++i)
        phases.push_back ((float) i / 4096.0f + 1.0e-5f * (float) (i % 7));

    for (int m = 0; m < kNumWarpModes; ++m)
    {
        if (! warpHasPhaseStage (m))
            continue;
        for (float w : amounts)
            for (float mod : mods)
                for (float p : phases)
                {
                    if (p >= 1.0f)
                        continue;
                    const float out = warpPhaseStage (m, w, p, mod);
                    ASSERT_TRUE (out >= 0.0f && out < 8388608.0f)
                        << "mode " << m << " w " << w << " mod " << mod << " p " << p << " gives " << out;
                }
    }
}

// The unison loops run four copies at a time and the rest one by one: every copy must get exactly
// what the single-copy stages give, whatever the count, mode and phase (including bad ones).
TEST (PhaseWarpTest, CopyLoopsMatchTheSingleCopyStagesExactly)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float source[] = { 0.0f, 0.13f, 0.5f,  0.77f, 0.999999f, -0.3f, 1.7f,  nan,
                             inf,  0.25f, -5.7f, 0.61f, 2.4f,      0.04f, 0.95f, 0.42f };
    const float amounts[] = { 0.0006f, 0.35f, 1.0f };

    for (int m = 0; m < kNumWarpModes; ++m)
        for (float w : amounts)
            for (int count : { 1, 3, 4, 7, 16 })
            {
                SCOPED_TRACE (testing::Message() << "mode " << m << " w " << w << " count " << count);
                float phases[16], samples[16];
                std::copy (std::begin (source), std::end (source), phases);
                for (int i = 0; i < 16; ++i)
                    samples[i] = source[(i + 5) % 16] - 0.5f;

                warpPhaseStageCopies (m, w, phases, count, -0.4f);
                warpOutputStageCopies (m, w, phases, samples, count, 0.3f);
                for (int i = 0; i < count; ++i)
                {
                    const float phase = warpPhaseStage (m, w, source[i], -0.4f);
                    EXPECT_EQ (std::bit_cast<uint32_t> (phases[i]), std::bit_cast<uint32_t> (phase)) << "copy " << i;
                    const float sample = warpOutputStage (m, w, phase, source[(i + 5) % 16] - 0.5f, 0.3f);
                    EXPECT_EQ (std::bit_cast<uint32_t> (samples[i]), std::bit_cast<uint32_t> (sample)) << "copy " << i;
                }
                // Copies past the count are left alone.
                for (int i = count; i < 16; ++i)
                    EXPECT_EQ (std::bit_cast<uint32_t> (phases[i]), std::bit_cast<uint32_t> (source[i]));
            }
}

// A mode without a phase (or output) stage passes that stage through apart from bad values, so the
// voice may skip it.
TEST (PhaseWarpTest, ModesWithoutAStageLeaveSaneValuesUnchanged)
{
    for (int m = 1; m < kNumWarpModes; ++m)
        for (float p : { 0.0f, 0.3f, 0.99f, 1.4f })
        {
            SCOPED_TRACE (testing::Message() << "mode " << m << " p " << p);
            if (! warpHasPhaseStage (m))
            {
                EXPECT_EQ (warpPhaseStage (m, 0.7f, p, 0.2f), p);
            }
            if (! warpHasOutputStage (m))
            {
                EXPECT_EQ (warpOutputStage (m, 0.7f, p, 0.45f, 0.2f), 0.45f);
            }
        }
    // Each stage-bearing mode does change something.
    for (int m = 1; m < kNumWarpModes; ++m)
    {
        SCOPED_TRACE (testing::Message() << "mode " << m);
        if (warpHasPhaseStage (m))
        {
            EXPECT_NE (warpPhaseStage (m, 0.7f, 0.3f, 0.2f), 0.3f);
        }
        if (warpHasOutputStage (m))
        {
            EXPECT_NE (warpOutputStage (m, 0.7f, 0.3f, 0.45f, 0.2f), 0.45f);
        }
    }
}

} // namespace
} // namespace Brimlark
