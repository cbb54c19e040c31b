// Compressor: a single-band peak compressor or a three-band upward/downward leveller.
#include "effects/units/Compressor.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

float compressorTimeCoefficient (float ms, float sr) noexcept
{
    const float samples = ms * 0.001f * sr;
    if (! (samples > 1.0f))
        return 1.0f - std::exp (-1.0f);
    return 1.0f - std::exp (-1.0f / samples);
}

namespace
{
    float decibelsToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

    // A band's gain: its level trim (0.5 = 0 dB, +-6 dB) times the pull towards the target level.
    float multibandGain (float levelControl, float envelope, float targetLevel, float exponent) noexcept
    {
        const float trim = decibelsToGain ((levelControl - 0.5f) * 12.0f);
        const float pull = std::pow (targetLevel / std::max (envelope, 0.012f), exponent);
        return clampSafe (trim * pull, 0.45f, 1.55f);
    }
} // namespace

void processCompressor (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    const float thresholdDb = 60.0f * p.param1 - 60.0f;
    const float ratio = 1.0f + 19.0f * p.param2;
    const float attack = compressorTimeCoefficient (0.1f + 199.9f * p.param3, sr);
    const float release = compressorTimeCoefficient (10.0f + 490.0f * p.param4, sr);
    const float makeUpDb = 36.0f * p.param5 - 12.0f;
    const float dryL = left, dryR = right;

    if (p.mode == 0)
    {
        const float level = std::max (std::abs (dryL), std::abs (dryR));
        s.compressorEnvelope = followEnvelope (s.compressorEnvelope, level, attack, release);
        const float levelDb = 20.0f * std::log10 (std::max (s.compressorEnvelope, 1.0e-5f));
        const float reduction = levelDb > thresholdDb ? (1.0f - 1.0f / ratio) * (levelDb - thresholdDb) : 0.0f;
        s.compressorMeters[3] = reduction;
        const float gain = decibelsToGain (clampSafe (makeUpDb, -12.0f, 8.0f) - reduction);
        left = dryL + (dryL * gain - dryL) * p.mix;
        right = dryR + (dryR * gain - dryR) * p.mix;
        return;
    }

    const float lowCoef = onePoleCoefficient (200.0f, sr);
    const float midCoef = onePoleCoefficient (2500.0f, sr);
    float bands[3][2]; // low, mid, high per channel
    const float in[2] = { dryL, dryR };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        s.compressorLow[ch] += (in[ch] - s.compressorLow[ch]) * lowCoef;
        s.compressorLowMid[ch] += (in[ch] - s.compressorLowMid[ch]) * midCoef;
        bands[0][ch] = s.compressorLow[ch];
        bands[1][ch] = s.compressorLowMid[ch] - s.compressorLow[ch];
        bands[2][ch] = in[ch] - s.compressorLowMid[ch];
    }

    const float targetLevel = decibelsToGain (0.55f * thresholdDb);
    const float exponent = clampSafe (0.15f + (ratio - 1.0f) / 19.0f * 0.45f, 0.15f, 0.55f);
    const float levelControls[3] = { p.param8, p.param7, p.param6 };
    float gains[3];
    for (std::size_t b = 0; b < 3; ++b)
    {
        const float bandLevel = std::max (std::abs (bands[b][0]), std::abs (bands[b][1]));
        s.compressorBandEnvelopes[b] = followEnvelope (s.compressorBandEnvelopes[b], bandLevel, attack, release);
        gains[b] = multibandGain (levelControls[b], s.compressorBandEnvelopes[b], targetLevel, exponent);
        s.compressorMeters[b] = gains[b];
    }
    s.compressorMeters[3] = 20.0f * std::log10 (std::max ((gains[0] + gains[1] + gains[2]) / 3.0f, 0.1f));

    const float makeUp = clampSafe (decibelsToGain (makeUpDb), 0.25f, 1.35f);
    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float sum = bands[0][ch] * gains[0] + bands[1][ch] * gains[1] + bands[2][ch] * gains[2];
        const float wet = sum * makeUp * 0.72f;
        *io[ch] = mixDryWet (in[ch], wet, p.mix);
    }
}

} // namespace Brimlark
