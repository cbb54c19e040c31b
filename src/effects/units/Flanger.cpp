// Flanger: a short modulated delay per channel with bipolar, soft-saturated feedback.
#include "effects/units/Flanger.h"
#include "effects/units/LfoStretch.h"
#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

namespace
{
// The LFO step is recomputed only when param1, flag1, bpm or sr change. It is tempo-synced only
// when flag1 is set and bpm is above 20; otherwise the rate is 0.08 Hz plus a quadratic term, so
// param1 0.5 gives 1.58 Hz.
void tuneFlanger (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr, float bpm) noexcept
{
    auto& derived = s.coefficients.flanger;
    if (derived.inputs.changed (p.param1, p.flag1, bpm, sr))
    {
        const float rate =
            (p.flag1 && bpm > 20.0f) ? syncedLfoRateHz (bpm, p.param1) : 0.08f + 6.0f * p.param1 * p.param1;
        derived.phaseStep = phaseStep (rate, sr);
    }
}

// One sample, the LFO's sines for the left and right taps taken at its phase.
[[gnu::always_inline]] inline void flangerSample (float& left, float& right, const FXUnitParams& p,
                                                  SingleFXSlotProcessor& s, float modL, float modR) noexcept
{
    const float dryL = left, dryR = right;
    const int w = s.flangerWrite;
    // The delay sweeps from 8 samples up to 8 + 240 param2; with param2 0.5 and a sine of 0 it is
    // 68 samples.
    const float yL = readFractional (s.flangerL, w, 8.0f + 240.0f * p.param2 * (modL + 1.0f) * 0.5f);
    const float yR = readFractional (s.flangerR, w, 8.0f + 240.0f * p.param2 * (modR + 1.0f) * 0.5f);

    // param3 0 gives -0.92, 0.5 gives no feedback, and 1 gives +0.92.
    const float feedback = (p.param3 - 0.5f) * 1.84f; // bipolar
    // The line stores tanh of the input plus feedback, so stored values stay within -1..1. Both
    // taps are read before this write.
    s.flangerL[(std::size_t) w] = fastTanh (yL * feedback + dryL);
    s.flangerR[(std::size_t) w] = fastTanh (dryR + feedback * yR);
    s.flangerWrite = (w + 1) & kShortLineMask;

    // The wet signal averages the delay with the dry input, which makes the comb; mix 1 outputs
    // that half-sum.
    left = mixDryWet (dryL, (yL + dryL) * 0.5f, p.mix);
    right = mixDryWet (dryR, (yR + dryR) * 0.5f, p.mix);
}
} // namespace

void processFlanger (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                     float bpm) noexcept
{
    tuneFlanger (s, p, sr, bpm);
    // param4 is the right sine's offset in turns from the left; 0.25 puts them in quadrature.
    stereoLfoSample (s.flangerPhase, s.coefficients.flanger.phaseStep, p.param4,
                     [&] (float modL, float modR) { flangerSample (left, right, p, s, modL, modR); });
}

[[gnu::flatten]] int processFlangerRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                        SingleFXSlotProcessor& s, float sr, float bpm) noexcept
{
    // The run form tunes once, then takes the sines ahead in stretches while advancing the phase
    // sample by sample as processFlanger does.
    tuneFlanger (s, p, sr, bpm);
    return runUnitSamplesWithStereoLfo (
        left, right, from, end, s.flangerPhase, s.coefficients.flanger.phaseStep, p.param4,
        [&] (float& l, float& r, float modL, float modR) { flangerSample (l, r, p, s, modL, modR); });
}

} // namespace Brimlark
