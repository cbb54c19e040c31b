// The 24 phase-warp modes: phase-stage and output-stage formulas of one warp slot.
#include "engine/PhaseWarp.h"

#include "engine/PhaseWarpFormulas.h"
#include "engine/SynthEnums.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Brimlark
{

using namespace warp;

// Both ends are strict: Off itself and any mode at or past kNumWarpModes read inactive. A NaN
// amount fails the comparison, so it reads inactive too; this is why the formulas never see a NaN
// amount.
bool isWarpActive (int mode, float amount) noexcept
{
    return mode > (int) WarpMode::Off && mode < kNumWarpModes && amount > kWarpActiveThreshold;
}

float warpPhaseSpeedUp (int mode, float amount) noexcept
{
    if (! isWarpActive (mode, amount) || ! warpHasPhaseStage (mode))
        return 1.0f;
    // From here on w is in 0..1. Each case below returns the steepest slope of that mode's phase
    // formula.
    const float w = clampAmount (amount);
    switch ((WarpMode)mode)
    {
        case WarpMode::HardSync:
        case WarpMode::WindowSync:
            // The phase is multiplied by 7w + 1, so w = 1 runs the table 8 times per cycle.
            return 7.0f * w + 1.0f;
        case WarpMode::PinchPlus:
        case WarpMode::StretchMinus:
            // STRETCH- raises the phase to 3w + 1, whose slope at 1 is 3w + 1 (4 at w = 1). PINCH+
            // takes the matching root and counts as its mirror image.
            return 3.0f * w + 1.0f;
        case WarpMode::Flex:
        {
            // e equals the 2.5 d of flexPhase. For e >= 0 the power e + 1 is steepest at 1. For e
            // < 0 the root counts as its mirror, 1 - e; w = 0 gives e = -2.5 and 3.5.
            const float e = 5.0f * (w - 0.5f);
            return e >= 0.0f ? e + 1.0f : 1.0f - e;
        }
        case WarpMode::PulseWidth:
            // The phase is divided by t = 0.45w + 0.5, so w = 0 gives 2 and w = 1 gives about
            // 1.05.
            return 1.0f / (0.45f * w + 0.5f);
        case WarpMode::SkewPlus:
        case WarpMode::SkewMinus:
        case WarpMode::SkewBipolar:
        {
            // t is the split point of skewPhase, with the same clamp. Each side maps half an
            // output over t or 1 - t, so the shorter side is steepest: w = 1 gives t = 0.9 and 0.5
            // / 0.1 = 5.
            const float t = std::fmin (std::fmax (0.5f + 0.8f * (w - 0.5f), 0.08f), 0.92f);
            return 0.5f / std::fmin (t, 1.0f - t);
        }
        case WarpMode::Reflect:
            // Both halves have slope k = 2(w + 1), from 2 at w = 0 to 4 at w = 1.
            return 2.0f * (w + 1.0f);
        default:
            return 1.0f; // the cross-modulating modes: their speed depends on the modulator
    }
}

bool warpHasPhaseStage (int mode) noexcept
{
    switch ((WarpMode) mode)
    {
        case WarpMode::HardSync:
        case WarpMode::WindowSync:
        case WarpMode::PinchPlus:
        case WarpMode::StretchMinus:
        case WarpMode::Flex:
        case WarpMode::PulseWidth:
        case WarpMode::SkewPlus:
        case WarpMode::SkewMinus:
        case WarpMode::SkewBipolar:
        case WarpMode::Reflect:
        case WarpMode::CrossFmWave:
        case WarpMode::CrossPhase:
        case WarpMode::TexFm:
        case WarpMode::SubFm:
            return true;
        default:
            return false;
    }
}

bool warpHasOutputStage (int mode) noexcept
{
    switch ((WarpMode) mode)
    {
        case WarpMode::WindowSync:
        case WarpMode::Invert:
        case WarpMode::BitStep:
        case WarpMode::CurveMap:
        case WarpMode::WaveFold:
        case WarpMode::ValveDrive:
        case WarpMode::CrossAmp:
        case WarpMode::CrossRing:
            return true;
        default:
            return false;
    }
}

namespace
{
// Four copies at a time, then the remainder one by one.
template <int Mode> void phaseStageLoop (float w, float* phases, int count, float mod) noexcept
{
    // Six copies, for example, run one group of four through load4/store4, then two singly. Both
    // paths call the same formula, so the results match.
    int i = 0;
    for (; i + 4 <= count; i += 4)
        store4 (phases + i, activePhaseStage (Mode, w, load4 (phases + i), mod));
    for (; i < count; ++i)
        phases[i] = activePhaseStage (Mode, w, phases[i], mod);
}

template <int Mode> void outputStageLoop (float w, const float* phases, float* samples, int count, float mod) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        store4 (samples + i, activeOutputStage (Mode, w, load4 (phases + i), load4 (samples + i), mod));
    for (; i < count; ++i)
        samples[i] = activeOutputStage (Mode, w, phases[i], samples[i], mod);
}

// The fold compares mode with every compile-time mode. Only the matching one runs its loop, and a
// mode outside 0..kNumWarpModes-1 matches none.
template <int... Modes>
void dispatchPhaseStage (int mode, float w, float* phases, int count, float mod,
                         std::integer_sequence<int, Modes...>) noexcept
{
    ((mode == Modes ? phaseStageLoop<Modes> (w, phases, count, mod) : void()), ...);
}

template <int... Modes>
void dispatchOutputStage (int mode, float w, const float* phases, float* samples, int count, float mod,
                          std::integer_sequence<int, Modes...>) noexcept
{
    ((mode == Modes ? outputStageLoop<Modes> (w, phases, samples, count, mod) : void()), ...);
}
} // namespace

void warpPhaseStageCopies (int mode, float amount, float* phases, int count, float mod) noexcept
{
    // Matches warpPhaseStage's inactive result copy by copy: negative phases wrap into 0..1 and
    // non-finite ones become 0.
    if (! isWarpActive (mode, amount))
    {
        for (int i = 0; i < count; ++i)
            phases[i] = sanitisePhase (phases[i]);
        return;
    }
    // A non-finite modulator is cleared once for the whole call rather than per copy.
    dispatchPhaseStage (mode, clampAmount (amount), phases, count, finiteOrZero (mod),
                        std::make_integer_sequence<int, kNumWarpModes> {});
}

void warpOutputStageCopies (int mode, float amount, const float* phases, float* samples, int count, float mod) noexcept
{
    if (! isWarpActive (mode, amount))
    {
        // Inactive output leaves each finite sample unchanged and zeroes the rest, as
        // warpOutputStage does.
        for (int i = 0; i < count; ++i)
            samples[i] = finiteOrZero (samples[i]);
        return;
    }
    dispatchOutputStage (mode, clampAmount (amount), phases, samples, count, finiteOrZero (mod),
                         std::make_integer_sequence<int, kNumWarpModes> {});
}

float warpPhaseStage (int mode, float amount, float phase, float mod) noexcept
{
    if (! isWarpActive (mode, amount))
        return sanitisePhase (phase);
    return activePhaseStage (mode, clampAmount (amount), phase, finiteOrZero (mod));
}

float warpOutputStage (int mode, float amount, float phase, float sample, float mod) noexcept
{
    if (! isWarpActive (mode, amount))
        return finiteOrZero (sample);
    return activeOutputStage (mode, clampAmount (amount), phase, sample, finiteOrZero (mod));
}

} // namespace Brimlark
