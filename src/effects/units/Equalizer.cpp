// Equalizer: a low and a high state-variable band in series.
#include "effects/units/Equalizer.h"

#include <cmath>

namespace Brimlark
{

// Shelves and bells with a gain under 0.05 dB in size, or a NaN gain, are marked passThrough and
// returned without g or k being set.
SvfBandCoefficients svfBandCoefficients (EqBandShape shape, float hz, float quality, float gainDb, float sr) noexcept
{
    SvfBandCoefficients c;
    c.shape = shape;
    const bool hasGain = shape == EqBandShape::LowShelf || shape == EqBandShape::HighShelf
                         || shape == EqBandShape::Bell;
    c.passThrough = hasGain && ! (std::abs (gainDb) >= 0.05f);
    if (c.passThrough)
        return c;

    // a is the square root of the linear gain: +12 dB gives a ≈ 1.995 and a² ≈ 3.98, the shelf or
    // peak gain.
    const float a = std::pow (10.0f, gainDb / 40.0f);
    // The frequency is held to 20 Hz up to 0.46 of the sample rate.
    float g = svfG (clampSafe (hz, 20.0f, 0.46f * sr), sr);
    // Q grows quadratically with the quality control, from 0.5 to 7; k, its inverse, is the
    // damping.
    const float q = 0.5f + 6.5f * quality * quality;
    float k = 1.0f / q;

    // The output mixes keep the grouping of x + k (a - 1) bp + (a a - 1) lp and its kin.
    switch (shape)
    {
        case EqBandShape::LowShelf:
            // The low shelf's tuning is divided by sqrt(a), and the high shelf's multiplied by it,
            // so the corner moves with the gain.
            g /= std::sqrt (a);
            c.bandGain = k * (a - 1.0f);
            c.lowGain = a * a - 1.0f;
            break;
        case EqBandShape::HighShelf:
            g *= std::sqrt (a);
            c.dryGain = a * a;
            c.bandGain = k * a * (1.0f - a);
            c.lowGain = 1.0f - a * a;
            break;
        case EqBandShape::Bell:
            // The bell divides the damping by a, so boosts and cuts give different damping for the
            // same Q.
            k = 1.0f / (q * a);
            c.bandGain = k * (a * a - 1.0f);
            break;
        default:
            break;
    }
    c.g = g;
    c.k = k;
    return c;
}

float tickSvfBand (SvfState& state, float x, const SvfBandCoefficients& c) noexcept
{
    // A pass-through band returns its input without advancing the filter state.
    if (c.passThrough)
        return x;
    const auto o = tickSvf (state, x, c.g, c.k);
    switch (c.shape)
    {
        case EqBandShape::LowShelf:
            return x + c.bandGain * o.bp + c.lowGain * o.lp;
        case EqBandShape::HighShelf:
            return c.dryGain * x + c.bandGain * o.bp + c.lowGain * o.lp;
        case EqBandShape::Bell:
            return x + c.bandGain * o.bp;
        case EqBandShape::HighPass:
            return o.hp;
        case EqBandShape::LowPass:
        default:
            return o.lp;
    }
}

// Recomputes the coefficients on every call, including the pow and svfG work, unlike
// processEqualizer, which keeps them cached.
float processSVFBand (SvfState& state, float x, EqBandShape shape, float hz, float quality, float gainDb,
                      float sr) noexcept
{
    return tickSvfBand (state, x, svfBandCoefficients (shape, hz, quality, gainDb, sr));
}

namespace
{
    EqBandShape lowBandShape (int subMode) noexcept
    {
        // Sub-mode 0 gives a shelf, 1 a bell, and any other value a high-pass for the low band or
        // a low-pass for the high band.
        return subMode == 0 ? EqBandShape::LowShelf : subMode == 1 ? EqBandShape::Bell : EqBandShape::HighPass;
    }

    EqBandShape highBandShape (int subMode) noexcept
    {
        return subMode == 0 ? EqBandShape::HighShelf : subMode == 1 ? EqBandShape::Bell : EqBandShape::LowPass;
    }
} // namespace

void processEqualizer (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    auto& derived = s.coefficients.equalizer;
    // Both bands are rebuilt when any of the six controls, either sub-mode or the sample rate
    // changes.
    if (derived.inputs.changed (p.param1, p.param2, p.param3, p.param4, p.param5, p.param6, p.subMode1, p.subMode2, sr))
    {
        // The frequency runs exponentially from 20 Hz to 20 kHz; a control of 0.5 gives about 632
        // Hz.
        const float lowHz = 20.0f * std::pow (1000.0f, p.param1);
        // The gain runs from -18 to +18 dB; 0.5 gives 0 dB, which makes a shelf or bell pass its
        // input through.
        const float lowGainDb = (p.param3 - 0.5f) * 36.0f;
        const float highHz = 20.0f * std::pow (1000.0f, p.param4);
        const float highGainDb = (p.param6 - 0.5f) * 36.0f;
        derived.low = svfBandCoefficients (lowBandShape (p.subMode1), lowHz, p.param2, lowGainDb, sr);
        derived.high = svfBandCoefficients (highBandShape (p.subMode2), highHz, p.param5, highGainDb, sr);
    }

    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *io[ch];
        // The low band feeds the high band, and each channel keeps its own filter states.
        float x = tickSvfBand (s.eqLowBand[ch], dry, derived.low);
        x = tickSvfBand (s.eqHighBand[ch], x, derived.high);
        *io[ch] = mixDryWet (dry, x, p.mix);
    }
}

// Calls processEqualizer for each sample, so the changed check runs per sample. bpm is not used.
[[gnu::flatten]] int processEqualizerRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                          SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { processEqualizer (l, r, p, s, sr); });
}

} // namespace Brimlark
