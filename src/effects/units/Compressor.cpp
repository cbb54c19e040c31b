// Compressor: a single-band peak compressor or a three-band upward/downward leveller.
#include "effects/units/Compressor.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

// Returns 1 - e^(-1/samples); for example 10 ms at 48 kHz is 480 samples, giving about 0.00208. A
// time of one sample or less, or a NaN, falls to 1 - e^-1, about 0.632, which is a jump in about
// one step.
float compressorTimeCoefficient (float ms, float sr) noexcept
{
    const float samples = ms * 0.001f * sr;
    if (! (samples > 1.0f))
        return 1.0f - std::exp (-1.0f);
    return 1.0f - std::exp (-1.0f / samples);
}

namespace
{
    // 20 dB gives a gain of 10, and -6 dB gives about 0.5.
    float decibelsToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

    // A band's level trim from its control: 0.5 = 0 dB, +-6 dB.
    float bandTrim (float levelControl) noexcept
    {
        return decibelsToGain ((levelControl - 0.5f) * 12.0f);
    }

    // A band's gain: its level trim times the pull towards the target level.
    float multibandGain (float trim, float envelope, float targetLevel, float exponent) noexcept
    {
        // The envelope is floored at 0.012 so silence cannot blow up the pull. Below the target
        // level the pull is above 1 and lifts the band; above the target it is below 1 and lowers
        // it.
        const float pull = std::pow (targetLevel / std::max (envelope, 0.012f), exponent);
        // However far the band is from its target, its gain stays within 0.45..1.55.
        return clampSafe (trim * pull, 0.45f, 1.55f);
    }
} // namespace

void processCompressor (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    auto& derived = s.coefficients.compressor;
    // Every derived value is rebuilt only when one of the eight controls or the sample rate
    // changes.
    if (derived.inputs.changed (p.param1, p.param2, p.param3, p.param4, p.param5, p.param6, p.param7, p.param8, sr))
    {
        // The threshold runs from -60 to 0 dB, and the ratio from 1:1 to 20:1.
        derived.thresholdDb = 60.0f * p.param1 - 60.0f;
        derived.ratio = 1.0f + 19.0f * p.param2;
        // The attack runs from 0.1 to 200 ms and the release from 10 to 500 ms.
        derived.attack = compressorTimeCoefficient (0.1f + 199.9f * p.param3, sr);
        derived.release = compressorTimeCoefficient (10.0f + 490.0f * p.param4, sr);
        // Makeup runs from -12 to +24 dB; mode 0 later clamps it to -12..8 dB, and the multiband
        // makeUp gain is clamped to 0.25..1.35.
        derived.makeUpDb = 36.0f * p.param5 - 12.0f;
        derived.lowSplit = onePoleCoefficient (200.0f, sr);
        derived.midSplit = onePoleCoefficient (2500.0f, sr);
        // The target sits at 0.55 of the threshold in dB: a threshold of -20 dB gives -11 dB,
        // which is about 0.282.
        derived.targetLevel = decibelsToGain (0.55f * derived.thresholdDb);
        // The exponent rises from 0.15 at ratio 1 and reaches its 0.55 ceiling near ratio 17.9,
        // which is param2 of about 0.89.
        derived.exponent = clampSafe (0.15f + (derived.ratio - 1.0f) / 19.0f * 0.45f, 0.15f, 0.55f);
        // The trims are stored low, mid, high, but come from param8, param7 and param6, in that
        // reversed order.
        derived.trims = { bandTrim (p.param8), bandTrim (p.param7), bandTrim (p.param6) };
        derived.makeUp = clampSafe (decibelsToGain (derived.makeUpDb), 0.25f, 1.35f);
    }
    const float thresholdDb = derived.thresholdDb;
    const float ratio = derived.ratio;
    const float attack = derived.attack;
    const float release = derived.release;
    const float makeUpDb = derived.makeUpDb;
    const float dryL = left, dryR = right;

    if (p.mode == 0)
    {
        // The peak of both channels drives a single envelope, so both channels get the same gain.
        const float level = std::max (std::abs (dryL), std::abs (dryR));
        s.compressorEnvelope = followEnvelope (s.compressorEnvelope, level, attack, release);
        const float levelDb = 20.0f * std::log10 (std::max (s.compressorEnvelope, 1.0e-5f));
        // For example, with a threshold of -20 dB, a ratio of 4 and an envelope at -8 dB, the
        // reduction is 0.75 × 12 = 9 dB.
        const float reduction = levelDb > thresholdDb ? (1.0f - 1.0f / ratio) * (levelDb - thresholdDb) : 0.0f;
        // Meter slot 3 holds the reduction in dB in mode 0; in the multiband mode it holds the
        // average band gain in dB.
        s.compressorMeters[3] = reduction;
        const float gain = decibelsToGain (clampSafe (makeUpDb, -12.0f, 8.0f) - reduction);
        left = dryL + (dryL * gain - dryL) * p.mix;
        right = dryR + (dryR * gain - dryR) * p.mix;
        return;
    }

    const float lowCoef = derived.lowSplit;
    const float midCoef = derived.midSplit;
    float bands[3][2]; // low, mid, high per channel
    const float in[2] = { dryL, dryR };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        // Two one-pole low-passes at 200 and 2500 Hz split the signal. Low, their difference and
        // the remainder add back exactly to the input, so with unity gains the wet output is 0.72
        // times the input.
        s.compressorLow[ch] += (in[ch] - s.compressorLow[ch]) * lowCoef;
        s.compressorLowMid[ch] += (in[ch] - s.compressorLowMid[ch]) * midCoef;
        bands[0][ch] = s.compressorLow[ch];
        bands[1][ch] = s.compressorLowMid[ch] - s.compressorLow[ch];
        bands[2][ch] = in[ch] - s.compressorLowMid[ch];
    }

    const float targetLevel = derived.targetLevel;
    const float exponent = derived.exponent;
    float gains[3];
    for (std::size_t b = 0; b < 3; ++b)
    {
        // Each band's envelope follows the louder channel, and meters 0..2 show the band gains.
        const float bandLevel = std::max (std::abs (bands[b][0]), std::abs (bands[b][1]));
        s.compressorBandEnvelopes[b] = followEnvelope (s.compressorBandEnvelopes[b], bandLevel, attack, release);
        gains[b] = multibandGain (derived.trims[b], s.compressorBandEnvelopes[b], targetLevel, exponent);
        s.compressorMeters[b] = gains[b];
    }
    // The average gain is floored at 0.1, so this meter never reads below -20 dB.
    s.compressorMeters[3] = 20.0f * std::log10 (std::max ((gains[0] + gains[1] + gains[2]) / 3.0f, 0.1f));

    const float makeUp = derived.makeUp;
    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float sum = bands[0][ch] * gains[0] + bands[1][ch] * gains[1] + bands[2][ch] * gains[2];
        const float wet = sum * makeUp * 0.72f;
        *io[ch] = mixDryWet (in[ch], wet, p.mix);
    }
}

// Calls processCompressor for each sample, so nothing is hoisted out of the loop. bpm is not used.
[[gnu::flatten]] int processCompressorRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                           SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { processCompressor (l, r, p, s, sr); });
}

} // namespace Brimlark
