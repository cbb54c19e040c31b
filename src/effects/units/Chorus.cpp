// Chorus: two modulated taps per channel, a low-pass and saturated feedback.
#include "effects/units/Chorus.h"
#include "effects/units/LfoStretch.h"
#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

namespace
{
// Recomputes the LFO step and the low-pass coefficient only when the inputs' changed check reports
// a new param1, param6 or sample rate, so a call per sample usually costs only that comparison.
void tuneChorus (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr) noexcept
{
    auto& derived = s.coefficients.chorus;
    if (derived.inputs.changed (p.param1, p.param6, sr))
    {
        // The LFO rate runs from 0.08 at param1 = 0 to 4.58 at param1 = 1, turned into a
        // per-sample phase step for the rate sr.
        derived.phaseStep = phaseStep (0.08f + 4.5f * p.param1, sr);
        // The wet low-pass cutoff grows exponentially: 250 Hz at param6 = 0, about 2016 Hz at 0.5,
        // 16250 Hz at 1; the clamp keeps stored values outside 0..1 within 250..18000 Hz.
        derived.lowPass = onePoleCoefficient (clampSafe (250.0f * std::pow (65.0f, p.param6), 250.0f, 18000.0f), sr);
    }
}

// One sample, the LFO's sine and cosine taken at its phase.
[[gnu::always_inline]] inline void chorusSample (float& left, float& right, const FXUnitParams& p,
                                                 SingleFXSlotProcessor& s, float sr, float sn, float cs) noexcept
{
    const float dryL = left, dryR = right;
    const float samplesPerMs = sr * 0.001f;
    // The base tap delays are 1..19 ms and 1.5..23.5 ms; at 48 kHz, param2 = 0 gives d1 = 48
    // samples.
    const float d1 = (1.0f + 18.0f * p.param2) * samplesPerMs;
    const float d2 = (1.5f + 22.0f * p.param3) * samplesPerMs;
    // The LFO swings each tap by up to 160 samples either side of its base delay.
    const float depth = 160.0f * p.param4;

    const int w = s.shortWrite;
    // Each channel averages two taps; left is driven by +sin and -0.7 cos, right by cos and +0.7
    // sin, so the two channels' taps move a quarter cycle apart.
    const float wetL =
        0.5f * (readFractional (s.shortL, w, d1 + sn * depth) + readFractional (s.shortL, w, d2 - 0.7f * cs * depth));
    const float wetR =
        0.5f * (readFractional (s.shortR, w, d1 + cs * depth) + readFractional (s.shortR, w, d2 + 0.7f * sn * depth));

    const float coef = s.coefficients.chorus.lowPass;
    // A one-pole low-pass on the wet signal; its state in chorusLowPass carries over from sample
    // to sample.
    s.chorusLowPass[0] += (wetL - s.chorusLowPass[0]) * coef;
    s.chorusLowPass[1] += (wetR - s.chorusLowPass[1]) * coef;
    const float filteredL = s.chorusLowPass[0], filteredR = s.chorusLowPass[1];

    // The feedback is written only after the taps have read the line; param5 scales it by up to
    // 0.72 and fastTanh keeps what goes back into the line bounded.
    s.shortL[(std::size_t) w] = fastTanh (0.72f * p.param5 * filteredL + dryL);
    s.shortR[(std::size_t) w] = fastTanh (0.72f * p.param5 * filteredR + dryR);
    // The mask wraps the write index, so the short line's length must be a power of two.
    s.shortWrite = (w + 1) & kShortLineMask;

    // With mix = 0 the output is dry; with mix = 1 it is 0.58 dry plus 0.78 times the filtered
    // wet.
    left = (1.0f - 0.42f * p.mix) * dryL + 0.78f * p.mix * filteredL;
    right = (1.0f - 0.42f * p.mix) * dryR + 0.78f * p.mix * filteredR;
}
} // namespace

void processChorus (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    // Tuning comes first so that a new rate already sets this sample's phase step.
    tuneChorus (s, p, sr);
    s.chorusPhase = advancePhaseBy (s.chorusPhase, s.coefficients.chorus.phaseStep);
    chorusSample (left, right, p, s, sr, fastSin (kTwoPi * s.chorusPhase), fastCos (kTwoPi * s.chorusPhase));
}

// Tunes once for the whole run, so controls changed during the run take effect only on the next
// call. runUnitSamplesWithLfo advances chorusPhase, the first lambda fills each stretch's sines
// and cosines at offset 0, and the second reads them by sample index. bpm is not used.
[[gnu::flatten]] int processChorusRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                       SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    tuneChorus (s, p, sr);
    return runUnitSamplesWithLfo (
        left, right, from, end, s.chorusPhase, s.coefficients.chorus.phaseStep,
        [] (LfoStretch& lfo)
        {
            lfo.sinesOf (0.0f, lfo.first.data());
            lfo.cosinesOf (0.0f, lfo.second.data());
        },
        [&] (float& l, float& r, const LfoStretch& lfo, std::size_t i)
        { chorusSample (l, r, p, s, sr, lfo.first[i], lfo.second[i]); });
}

} // namespace Brimlark
