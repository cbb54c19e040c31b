// The 24 phase-warp modes: phase-stage and output-stage formulas of one warp slot.
#include "engine/SynthEnums.h"
#include "engine/PhaseWarp.h"

#include <cmath>

namespace Brimlark
{

namespace
{

    constexpr float kPi = 3.14159265358979f;

    // Brings any phase into 0..1: the integer part is removed (floor, so negative phases wrap
    // downward) and a non-finite phase reads as 0.
    float wrapUnit (float p) noexcept
    {
        if (! std::isfinite (p))
            return 0.0f;
        const float wrapped = p - std::floor (p);
        // A tiny negative phase rounds to exactly 1 after the subtraction; keep the result below 1.
        return wrapped < 1.0f ? wrapped : 0.0f;
    }

    // A non-finite phase reads as 0 and a negative one wraps into 0..1, so a pow below never
    // sees a negative base. Phases of 1 or more stay as they are: reflect and pulse width hand
    // such phases to the next slot and the table read wraps them.
    float sanitisePhase (float p) noexcept
    {
        if (! std::isfinite (p))
            return 0.0f;
        return p < 0.0f ? wrapUnit (p) : p;
    }

    // The voice clamps the modulated amount to 0..1; clamp again so the editor's drawing and any
    // other caller get the same curves. NaN never gets here (the slot is inactive).
    float clampAmount (float w) noexcept { return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w); }

    float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    float hardSyncPhase (float p, float w) noexcept { return std::fmod (p * (7.0f * w + 1.0f), 1.0f); }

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
        float n = (1.0f - 0.92f * w) * 32.0f;
        if (n <= 2.0f)
            n = 2.0f;
        return std::round (n * s) / n; // halves round away from zero
    }
} // namespace

bool isWarpActive (int mode, float amount) noexcept
{
    return mode > (int) WarpMode::Off && mode < kNumWarpModes && amount > kWarpActiveThreshold;
}

float warpPhaseStage (int mode, float amount, float phase, float mod) noexcept
{
    const float p = sanitisePhase (phase);
    if (! isWarpActive (mode, amount))
        return p;

    const float w = clampAmount (amount);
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
        case WarpMode::SubFm: result = crossFmPhase (p, w, finiteOrZero (mod)); break;
        default: break; // output-only modes and the two filter names leave the phase alone
    }
    return finiteOrZero (result);
}

float warpOutputStage (int mode, float amount, float phase, float sample, float mod) noexcept
{
    const float s = finiteOrZero (sample);
    if (! isWarpActive (mode, amount))
        return s;

    const float w = clampAmount (amount);
    const float p = sanitisePhase (phase);
    const float m = finiteOrZero (mod);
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
        default: break; // phase-only modes and the two filter names leave the sample alone
    }
    return finiteOrZero (result);
}

} // namespace Brimlark
