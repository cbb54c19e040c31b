// Distortion: harmonics against drive, the hard clip level, the sample-and-hold, filters, modes.
#include "effects/units/Distortion.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>


namespace Brimlark
{
namespace
{
    using namespace test;

    // Makes an enabled, fully wet unit with the filter off and asymmetry at 0.5, where the bias is
    // zero. Mode picks the algorithm and drive goes to param1.
    FXUnitParams distortion (int mode, float drive)
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Distortion);
        p.enabled = true;
        p.mode = mode;
        p.subMode1 = 0; // filter off
        p.param1 = drive;
        p.param4 = 0.5f; // no bias
        p.mix = 1.0f;
        return p;
    }

    Stereo renderDistortion (const FXUnitParams& p, const Stereo& in) { return renderUnit (processDistortion, p, in); }

    // Harmonic distortion of a 200 Hz tone: harmonics 2..8 against the fundamental.
    float harmonicRatio (const std::vector<float>& x)
    {
        const float fundamental = toneAmplitude (x, 200.0f, 0, kToneWindow);
        float sum = 0.0f;
        for (int k = 2; k <= 8; ++k)
        {
            const float h = toneAmplitude (x, 200.0f * (float) k, 0, kToneWindow);
            sum += h * h;
        }
        return std::sqrt (sum) / fundamental;
    }
} // namespace

TEST (DistortionTest, HarmonicsGrowWithDrive)
{
    const auto tone = makeSine (200.0f, 0.5f, kToneWindow);
    // Wavefold and rectify spread past the measured harmonics, so they are left out here.
    for (int mode : { 0, 1, 3, 6 })
    {
        // Starting below zero lets drive 0 pass with any non-negative ratio. Each later drive must
        // raise the ratio strictly, and full drive must end above 0.1.
        float previous = -1.0f;
        for (float drive : { 0.0f, 0.4f, 0.7f, 1.0f })
        {
            const float ratio = harmonicRatio (renderDistortion (distortion (mode, drive), Stereo { tone, tone }).l);
            EXPECT_GT (ratio, previous) << "mode " << mode << " drive " << drive;
            previous = ratio;
        }
        EXPECT_GT (previous, 0.1f) << "mode " << mode;
    }
}

TEST (DistortionTest, HardClipLimitsAtPointEightBeforeTheLevelCompensation)
{
    const auto tone = makeSine (100.0f, 1.0f, 4800);
    // Mode 3 at drive 0 clamps a full-scale tone at ±0.8 and then scales it by 0.56, the
    // compensation at zero drive, so the peak is 0.448.
    const auto out = renderDistortion (distortion (3, 0.0f), Stereo { tone, tone });
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        const float expected = std::clamp (tone[i], -0.8f, 0.8f) * 0.56f;
        ASSERT_FLOAT_EQ (out.l[i], expected) << i;
    }
    EXPECT_FLOAT_EQ (peakAbs (out.l, 0, out.l.size()), 0.8f * 0.56f);
}

TEST (DistortionTest, DownsamplerHoldsAndQuantises)
{
    struct Case
    {
        float drive;
        std::size_t hold;
        float levels;
    };
    // At full drive, mode 5 holds each value for 25 samples on a grid of 4.8 steps per unit. At
    // drive 0 it holds one sample on 32 steps.
    for (const auto c : { Case { 1.0f, 25, 4.8f }, Case { 0.0f, 1, 32.0f } })
    {
        const auto p = distortion (5, c.drive);
        const auto tone = makeSine (370.0f, 1.0f, 4800);
        const auto out = renderDistortion (p, Stereo { tone, tone }).l;
        // Divides out the compensation first, e.g. 0.56 / 1.38 ≈ 0.406 at full drive, so the
        // quantiser's grid shows as whole steps.
        const float compensation = 0.56f / (1.0f + 0.38f * c.drive);

        std::vector<std::size_t> changes;
        for (std::size_t i = 1; i < out.size(); ++i)
        {
            const float steps = out[i] / compensation * c.levels;
            ASSERT_NEAR (steps, std::round (steps), 1e-3f) << "drive " << c.drive << " at " << i;
            if (std::abs (out[i] - out[i - 1]) > 1e-5f) // the dry/wet blend adds rounding only
                changes.push_back (i);
        }
        ASSERT_GT (changes.size(), 10u);
        std::size_t shortest = out.size();
        // Every gap between changes must be a whole number of hold periods, and the shortest gap
        // exactly one period.
        for (std::size_t k = 1; k < changes.size(); ++k)
        {
            const auto gap = changes[k] - changes[k - 1];
            EXPECT_EQ (gap % c.hold, 0u) << "drive " << c.drive << " at " << changes[k];
            shortest = std::min (shortest, gap);
        }
        EXPECT_EQ (shortest, c.hold) << "drive " << c.drive;
    }
}

TEST (DistortionTest, TubeBiasOnSilenceLeavesTheShapersOffset)
{
    // The tube subtracts tanh(bias) but still squares the bias: silence becomes a small constant.
    for (float asym : { 0.5f, 0.0f, 1.0f })
    {
        auto p = distortion (0, 0.35f);
        p.param4 = asym;
        const auto out = renderDistortion (p, Stereo { std::vector<float> (100), std::vector<float> (100) });
        // The bias spans ±0.275 around an asymmetry of 0.5. At 1.0, tanh(0.2886) - tanh(0.275) ≈
        // 0.0126, times 0.56 / 1.133, gives about 0.0062. At 0.5 the result is exactly zero.
        const float b = (asym - 0.5f) * 0.55f;
        const float expected = (std::tanh (0.18f * b * b + b) - std::tanh (b)) * 0.56f / (1.0f + 0.38f * 0.35f);
        EXPECT_NEAR (out.l[99], expected, 1e-7f) << "asym " << asym;
    }
}

TEST (DistortionTest, PreAndPostFiltersShapeTheTone)
{
    const auto tone = makeSine (5000.0f, 0.1f, kToneWindow * 2);
    struct Case
    {
        int position, type;
        float cutoffControl; // 60 x 260^control Hz
        bool passes;
    };
    // Position 0 lets the tone through. At 60 Hz, type 0 blocks 5 kHz at positions 1 and 2, and
    // type 1 blocks it at position 2. Type 2 passes it at 60 Hz and blocks it at 15.6 kHz.
    const Case cases[] {
        { 0, 0, 0.0f, true }, { 1, 0, 0.0f, false }, { 2, 0, 0.0f, false },
        { 1, 2, 0.0f, true }, { 1, 2, 1.0f, false }, { 2, 1, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        auto p = distortion (1, 0.0f);
        p.subMode1 = c.position;
        p.subMode2 = c.type;
        p.param2 = c.cutoffControl;
        p.param3 = 0.0f;
        // Read after one window of settling and normalised by the input level 0.1 and the
        // drive-zero compensation 0.56. The tone passes if the gain is above 0.5.
        const float gain = toneAmplitude (renderDistortion (p, Stereo { tone, tone }).l, 5000.0f, kToneWindow,
                                          kToneWindow) / (0.1f * 0.56f);
        EXPECT_EQ (gain > 0.5f, c.passes) << c.position << "/" << c.type << " gain " << gain;
    }
}

TEST (DistortionTest, AlgorithmIsTakenModuloSeven)
{
    const auto in = Stereo { makeNoise (0.5f, 2000, 9), makeNoise (0.5f, 2000, 10) };
    // Each pair must render identically, so the mode wraps into 0 to 6, negatives included: -1
    // gives 6, 10 gives 3, -7 gives 0, 12 gives 5.
    const std::pair<int, int> same[] { { -1, 6 }, { 10, 3 }, { -7, 0 }, { 12, 5 } };
    for (auto [a, b] : same)
        EXPECT_EQ (renderDistortion (distortion (a, 0.6f), in).l, renderDistortion (distortion (b, 0.6f), in).l)
            << a << " vs " << b;
}

} // namespace Brimlark
