// The 24 phase-warp modes: phase-stage and output-stage formulas of one warp slot.
#include "engine/SynthEnums.h"
#include "engine/PhaseWarp.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Brimlark
{

namespace
{

    constexpr float kPi = 3.14159265358979f;

    // From 2^23 up a float has no fractional part left.
    constexpr float kLargestFractionalValue = 8388608.0f;

    // std::floor without the library call. Written with selects only (as are the helpers below) so
    // the per-copy loops vectorise; the results are those of the library functions.
    float floorOf (float x) noexcept
    {
        const bool hasFraction = std::fabs (x) < kLargestFractionalValue;
        const float safe = hasFraction ? x : 0.0f;
        const float whole = (float) (int) safe;
        const float down = whole > safe ? whole - 1.0f : whole;
        return hasFraction ? down : x;
    }

    // Brings any phase into 0..1: the integer part is removed (floor, so negative phases wrap
    // downward) and a non-finite phase reads as 0.
    float wrapUnit (float p) noexcept
    {
        const float q = std::isfinite (p) ? p : 0.0f;
        const float wrapped = q - floorOf (q);
        // A tiny negative phase rounds to exactly 1 after the subtraction; keep the result below 1.
        return wrapped < 1.0f ? wrapped : 0.0f;
    }

    // A non-finite phase reads as 0 and a negative one wraps into 0..1, so a pow below never
    // sees a negative base. Phases of 1 or more stay as they are: reflect and pulse width hand
    // such phases to the next slot and the table read wraps them.
    float sanitisePhase (float p) noexcept
    {
        const float q = std::isfinite (p) ? p : 0.0f;
        return q < 0.0f ? wrapUnit (q) : q;
    }

    // The voice clamps the modulated amount to 0..1; clamp again so the editor's drawing and any
    // other caller get the same curves. NaN never gets here (the slot is inactive).
    float clampAmount (float w) noexcept { return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w); }

    float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // fmod (x, 1) without the library call: the fraction of a float is exact either way.
    float remainderOfOne (float x) noexcept
    {
        const bool hasFraction = std::fabs (x) < kLargestFractionalValue;
        const float safe = hasFraction ? x : 0.0f;
        // Large values are whole (remainder 0); infinities and NaN give NaN, as fmod does.
        return hasFraction ? safe - (float) (int) safe : x - x;
    }

    // std::round (halves away from zero) without the library call.
    float roundHalfAway (float x) noexcept
    {
        const bool hasFraction = std::fabs (x) < kLargestFractionalValue;
        const float safe = hasFraction ? x : 0.0f;
        const float whole = (float) (int) safe;
        const float away = whole + (safe < 0.0f ? -1.0f : 1.0f);
        const float rounded = std::fabs (safe - whole) >= 0.5f ? away : whole;
        return hasFraction ? rounded : x;
    }

    float hardSyncPhase (float p, float w) noexcept { return remainderOfOne (p * (7.0f * w + 1.0f)); }

    float pinchPhase (float p, float w) noexcept { return std::pow (p, 1.0f / (3.0f * w + 1.0f)); }

    float stretchPhase (float p, float w) noexcept { return std::pow (p, 3.0f * w + 1.0f); }

    float flexPhase (float p, float w) noexcept
    {
        const float d = 2.0f * (w - 0.5f);
        const float e = 2.5f * d;
        return d >= 0.0f ? std::pow (p, e + 1.0f) : std::pow (p, 1.0f / (1.0f - e));
    }

    float pulseWidthPhase (float p, float w) noexcept
    {
        const float t = 0.45f * w + 0.5f;
        return p < t ? p / t : 1.0f;
    }

    float skewPhase (float p, float w) noexcept
    {
        float t = 0.5f + 0.8f * (w - 0.5f);
        t = t < 0.08f ? 0.08f : (t > 0.92f ? 0.92f : t);
        return p < t ? 0.5f * p / t : 0.5f + 0.5f * (p - t) / (1.0f - t);
    }

    float reflectPhase (float p, float w) noexcept
    {
        return p < 0.5f ? (w + 1.0f) * 2.0f * p : (w + 1.0f) * 2.0f * (1.0f - p);
    }

    float crossFmPhase (float p, float w, float m) noexcept { return wrapUnit (p + 1.5f * w * m); }

    float bitStepSample (float s, float w) noexcept
    {
        const float steps = (1.0f - 0.92f * w) * 32.0f;
        const float n = steps <= 2.0f ? 2.0f : steps;
        return roundHalfAway (n * s) / n;
    }
} // namespace

bool isWarpActive (int mode, float amount) noexcept
{
    return mode > (int) WarpMode::Off && mode < kNumWarpModes && amount > kWarpActiveThreshold;
}

namespace
{
    // The phase stage of an active slot for one mode; Mode is a compile-time constant in the
    // per-copy loops so the switch disappears from them.
    inline float activePhaseStage (int mode, float w, float phase, float mod) noexcept
    {
        const float p = sanitisePhase (phase);
        float result = p;
        switch ((WarpMode) mode)
        {
            case WarpMode::HardSync:
            case WarpMode::WindowSync: result = hardSyncPhase (p, w); break;
            case WarpMode::PinchPlus: result = pinchPhase (p, w); break;
            case WarpMode::StretchMinus: result = stretchPhase (p, w); break;
            case WarpMode::Flex: result = flexPhase (p, w); break;
            case WarpMode::PulseWidth: result = pulseWidthPhase (p, w); break;
            case WarpMode::SkewPlus:
            case WarpMode::SkewMinus:
            case WarpMode::SkewBipolar: result = skewPhase (p, w); break;
            case WarpMode::Reflect: result = reflectPhase (p, w); break;
            case WarpMode::CrossFmWave:
            case WarpMode::CrossPhase:
            case WarpMode::TexFm:
            case WarpMode::SubFm: result = crossFmPhase (p, w, mod); break;
            default: break;
        }
        return finiteOrZero (result);
    }

    inline float activeOutputStage (int mode, float w, float phase, float sample, float m) noexcept
    {
        const float s = finiteOrZero (sample);
        const float p = sanitisePhase (phase);
        float result = s;
        switch ((WarpMode) mode)
        {
            case WarpMode::WindowSync: result = s * std::sin (kPi * p); break;
            case WarpMode::Invert: result = p < w ? -s : s; break;
            case WarpMode::BitStep: result = bitStepSample (s, w); break;
            case WarpMode::CurveMap:
            case WarpMode::WaveFold: result = std::sin (kPi * s * (3.5f * w + 0.5f)); break;
            case WarpMode::ValveDrive: result = std::tanh (s * (6.0f * w + 1.0f)); break;
            case WarpMode::CrossAmp: result = s * (1.0f - w + w * (m + 1.0f) * 0.5f); break;
            case WarpMode::CrossRing: result = s * (1.0f - w) + w * s * m; break;
            default: break;
        }
        return finiteOrZero (result);
    }

    template <int Mode>
    void phaseStageLoop (float w, float* phases, int count, float mod) noexcept
    {
        for (int i = 0; i < count; ++i)
            phases[i] = activePhaseStage (Mode, w, phases[i], mod);
    }

    template <int Mode>
    void outputStageLoop (float w, const float* phases, float* samples, int count, float mod) noexcept
    {
        for (int i = 0; i < count; ++i)
            samples[i] = activeOutputStage (Mode, w, phases[i], samples[i], mod);
    }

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
    if (! isWarpActive (mode, amount))
    {
        for (int i = 0; i < count; ++i)
            phases[i] = sanitisePhase (phases[i]);
        return;
    }
    dispatchPhaseStage (mode, clampAmount (amount), phases, count, finiteOrZero (mod),
                        std::make_integer_sequence<int, kNumWarpModes> {});
}

void warpOutputStageCopies (int mode, float amount, const float* phases, float* samples, int count,
                            float mod) noexcept
{
    if (! isWarpActive (mode, amount))
    {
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
