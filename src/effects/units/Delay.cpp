// Delay: long stereo echo with a band-limited, soft-saturated feedback path and ping-pong.
#include "effects/units/Delay.h"
#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

float delayTimeSeconds (float timeControl, bool bpmSync, float bpm) noexcept
{
    if (bpmSync && bpm > 20.0f)
    {
        const int index = (int) clampSafe (std::trunc (7.99f * timeControl), 0.0f, 7.0f);
        return 60.0f / bpm * kDelaySyncBeats[(std::size_t) index];
    }
    return 0.03f + 0.85f * timeControl;
}

namespace
{
void tuneDelay (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr, float bpm) noexcept
{
    auto& derived = s.coefficients.delay;
    if (derived.inputs.changed (p.param1, p.param2, p.param4, p.param5, p.flag1, p.flag2, bpm, sr))
    {
        const float rightControl = p.flag1 ? p.param1 : p.param2; // LINK: right follows left
        derived.distanceLeft = delayDistance (delayTimeSeconds (p.param1, p.flag2, bpm) * sr, 128, 65532);
        derived.distanceRight = delayDistance (delayTimeSeconds (rightControl, p.flag2, bpm) * sr, 128, 65532);
        // Band filter on the echo: high-pass at the low cut, then low-pass at the high cut.
        const float centre = 120.0f * std::pow (60.0f, p.param4);
        const float width = std::exp2 ((1.0f - p.param5) * 3.5f + 0.5f);
        derived.lowCut = onePoleCoefficient (clampSafe (centre / width, 30.0f, 4000.0f), sr);
        derived.highCut = onePoleCoefficient (clampSafe (centre * width, 300.0f, 18000.0f), sr);
    }
}

// One sample with the coefficients tuned to the unit's controls.
[[gnu::always_inline]] inline void delaySample (float& left, float& right, const FXUnitParams& p,
                                                SingleFXSlotProcessor& s) noexcept
{
    const float mix = p.mix < 1.0f ? p.mix : 1.0f;
    const float dryL = left, dryR = right;
    const auto& derived = s.coefficients.delay;
    const int distL = derived.distanceLeft;
    const int distR = derived.distanceRight;
    const int w = s.longWrite;
    const float y[2] = { s.longL[(std::size_t) ((w - distL) & kLongLineMask)],
                         s.longR[(std::size_t) ((w - distR) & kLongLineMask)] };

    const float lowCoef = derived.lowCut;
    const float highCoef = derived.highCut;
    float e[2];
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        s.delayLowCut[ch] += (y[ch] - s.delayLowCut[ch]) * lowCoef;
        const float highPassed = y[ch] - s.delayLowCut[ch];
        s.delayHighCut[ch] += (highPassed - s.delayHighCut[ch]) * highCoef;
        e[ch] = s.delayHighCut[ch];
    }

    const float g = clampSafe (p.param3, 0.0f, 0.88f);
    const bool pingPong = p.mode == 1;
    s.longL[(std::size_t) w] = fastTanh (dryL + g * (pingPong ? e[1] : e[0]));
    s.longR[(std::size_t) w] = fastTanh (dryR + g * (pingPong ? e[0] : e[1]));
    s.longWrite = (w + 1) & kLongLineMask;

    left = (1.0f - 0.25f * mix) * dryL + 0.72f * mix * e[0];
    right = (1.0f - 0.25f * mix) * dryR + 0.72f * mix * e[1];
}
} // namespace

void processDelay (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                   float bpm) noexcept
{
    if (! (p.mix > 0.001f))
        return;
    tuneDelay (s, p, sr, bpm);
    delaySample (left, right, p, s);
}

[[gnu::flatten]] int processDelayRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                      SingleFXSlotProcessor& s, float sr, float bpm) noexcept
{
    // The controls hold through the run: tuned once for it. Switched off, the unit passes every
    // sample on as it is (and still reports one that is not finite).
    if (! (p.mix > 0.001f))
        return runUnitSamples (left, right, from, end, [] (float&, float&) {});
    tuneDelay (s, p, sr, bpm);
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { delaySample (l, r, p, s); });
}

} // namespace Brimlark
