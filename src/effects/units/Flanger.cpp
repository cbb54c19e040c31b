// Flanger: a short modulated delay per channel with bipolar, soft-saturated feedback.
#include "effects/units/Flanger.h"
#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

void processFlanger (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                     float bpm) noexcept
{
    const float dryL = left, dryR = right;
    auto& derived = s.coefficients.flanger;
    if (derived.inputs.changed (p.param1, p.flag1, bpm, sr))
    {
        const float rate =
            (p.flag1 && bpm > 20.0f) ? syncedLfoRateHz (bpm, p.param1) : 0.08f + 6.0f * p.param1 * p.param1;
        derived.phaseStep = phaseStep (rate, sr);
    }
    s.flangerPhase = advancePhaseBy (s.flangerPhase, derived.phaseStep);
    const float modL = fastSin (kTwoPi * s.flangerPhase);
    const float modR = fastSin (kTwoPi * (s.flangerPhase + p.param4));

    const int w = s.flangerWrite;
    const float yL = readFractional (s.flangerL, w, 8.0f + 240.0f * p.param2 * (modL + 1.0f) * 0.5f);
    const float yR = readFractional (s.flangerR, w, 8.0f + 240.0f * p.param2 * (modR + 1.0f) * 0.5f);

    const float feedback = (p.param3 - 0.5f) * 1.84f; // bipolar
    s.flangerL[(std::size_t) w] = fastTanh (yL * feedback + dryL);
    s.flangerR[(std::size_t) w] = fastTanh (dryR + feedback * yR);
    s.flangerWrite = (w + 1) & kShortLineMask;

    left = mixDryWet (dryL, (yL + dryL) * 0.5f, p.mix);
    right = mixDryWet (dryR, (yR + dryR) * 0.5f, p.mix);
}

[[gnu::flatten]] int processFlangerRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                        SingleFXSlotProcessor& s, float sr, float bpm) noexcept
{
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { processFlanger (l, r, p, s, sr, bpm); });
}

} // namespace Brimlark
