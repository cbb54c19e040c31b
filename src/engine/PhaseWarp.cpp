// The 24 phase-warp modes: phase-stage and output-stage formulas of one warp slot.
#include "engine/PhaseWarp.h"
#include "engine/SynthEnums.h"

#include "engine/FastMath.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Brimlark
{

namespace
{

constexpr float kPi = 3.14159265358979f;

constexpr float kLargestFractionalValue = kLargestFractionalFloat;

// The formulas below take one phase (float) or four unison copies at once (Float4); they are
// written with selects only, and give the results of the library functions they stand for.

// Brings any phase into 0..1: the integer part is removed (floor, so negative phases wrap
// downward) and a non-finite phase reads as 0.
template <typename V> V wrapUnit (V p) noexcept
{
    const V q = finiteOrZero (p);
    const V wrapped = q - floorOf (q);
    // A tiny negative phase rounds to exactly 1 after the subtraction; keep the result below 1.
    return select (wrapped < 1.0f, wrapped, V {});
}

// A non-finite phase reads as 0 and a negative one wraps into 0..1, so a pow below never
// sees a negative base. Phases of 1 or more stay as they are: reflect and pulse width hand
// such phases to the next slot and the table read wraps them.
template <typename V> V sanitisePhase (V p) noexcept
{
    const V q = finiteOrZero (p);
    return select (q < 0.0f, wrapUnit (q), q);
}

// The voice clamps the modulated amount to 0..1; clamp again so the editor's drawing and any
// other caller get the same curves. NaN never gets here (the slot is inactive).
float clampAmount (float w) noexcept
{
    return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

// fmod (x, 1) without the library call: the fraction of a float is exact either way.
template <typename V> V remainderOfOne (V x) noexcept
{
    const auto hasFraction = absOf (x) < kLargestFractionalValue;
    const V safe = select (hasFraction, x, V {});
    // Large values are whole (remainder 0); infinities and NaN give NaN, as fmod does.
    return select (hasFraction, safe - toFloat (truncateToInt (safe)), x - x);
}

// std::round (halves away from zero) without the library call.
template <typename V> V roundHalfAway (V x) noexcept
{
    const auto hasFraction = absOf (x) < kLargestFractionalValue;
    const V safe = select (hasFraction, x, V {});
    const V whole = toFloat (truncateToInt (safe));
    const V away = whole + select (safe < 0.0f, V {} - 1.0f, V {} + 1.0f);
    const V rounded = select (absOf (safe - whole) >= 0.5f, away, whole);
    return select (hasFraction, rounded, x);
}

// std::pow lane by lane: the curve exponents are rare enough not to need a vector form.
float powOf (float base, float exponent) noexcept
{
    return std::pow (base, exponent);
}

Float4 powOf (Float4 base, float exponent) noexcept
{
    Float4 result;
    for (int i = 0; i < 4; ++i)
        result[i] = std::pow (base[i], exponent);
    return result;
}

template <typename V> V hardSyncPhase (V p, float w) noexcept
{
    return remainderOfOne (p * (7.0f * w + 1.0f));
}

template <typename V> V pinchPhase (V p, float w) noexcept
{
    return powOf (p, 1.0f / (3.0f * w + 1.0f));
}

template <typename V> V stretchPhase (V p, float w) noexcept
{
    return powOf (p, 3.0f * w + 1.0f);
}

template <typename V> V flexPhase (V p, float w) noexcept
{
    const float d = 2.0f * (w - 0.5f);
    const float e = 2.5f * d;
    return d >= 0.0f ? powOf (p, e + 1.0f) : powOf (p, 1.0f / (1.0f - e));
}

template <typename V> V pulseWidthPhase (V p, float w) noexcept
{
    const float t = 0.45f * w + 0.5f;
    return select (p < t, p / t, V {} + 1.0f);
}

template <typename V> V skewPhase (V p, float w) noexcept
{
    float t = 0.5f + 0.8f * (w - 0.5f);
    t = t < 0.08f ? 0.08f : (t > 0.92f ? 0.92f : t);
    return select (p < t, 0.5f * p / t, 0.5f + 0.5f * (p - t) / (1.0f - t));
}

template <typename V> V reflectPhase (V p, float w) noexcept
{
    const float k = (w + 1.0f) * 2.0f;
    return select (p < 0.5f, k * p, k * (1.0f - p));
}

template <typename V> V crossFmPhase (V p, float w, float m) noexcept
{
    return wrapUnit (p + 1.5f * w * m);
}

template <typename V> V bitStepSample (V s, float w) noexcept
{
    const float steps = (1.0f - 0.92f * w) * 32.0f;
    const float n = steps <= 2.0f ? 2.0f : steps;
    return roundHalfAway (n * s) / n;
}
} // namespace

bool isWarpActive (int mode, float amount) noexcept
{
    return mode > (int)WarpMode::Off && mode < kNumWarpModes && amount > kWarpActiveThreshold;
}

bool warpHasPhaseStage (int mode) noexcept
{
    switch ((WarpMode)mode)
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
    switch ((WarpMode)mode)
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
// The phase stage of an active slot for one mode; Mode is a compile-time constant in the
// per-copy loops so the switch disappears from them.
template <typename V> inline V activePhaseStage (int mode, float w, V phase, float mod) noexcept
{
    const V p = sanitisePhase (phase);
    V result = p;
    switch ((WarpMode)mode)
    {
        case WarpMode::HardSync:
        case WarpMode::WindowSync:
            result = hardSyncPhase (p, w);
            break;
        case WarpMode::PinchPlus:
            result = pinchPhase (p, w);
            break;
        case WarpMode::StretchMinus:
            result = stretchPhase (p, w);
            break;
        case WarpMode::Flex:
            result = flexPhase (p, w);
            break;
        case WarpMode::PulseWidth:
            result = pulseWidthPhase (p, w);
            break;
        case WarpMode::SkewPlus:
        case WarpMode::SkewMinus:
        case WarpMode::SkewBipolar:
            result = skewPhase (p, w);
            break;
        case WarpMode::Reflect:
            result = reflectPhase (p, w);
            break;
        case WarpMode::CrossFmWave:
        case WarpMode::CrossPhase:
        case WarpMode::TexFm:
        case WarpMode::SubFm:
            result = crossFmPhase (p, w, mod);
            break;
        default:
            break;
    }
    return finiteOrZero (result);
}

template <typename V> inline V activeOutputStage (int mode, float w, V phase, V sample, float m) noexcept
{
    const V s = finiteOrZero (sample);
    const V p = sanitisePhase (phase);
    V result = s;
    switch ((WarpMode)mode)
    {
        case WarpMode::WindowSync:
            result = s * fastSin (kPi * p);
            break;
        case WarpMode::Invert:
            result = select (p < w, -s, s);
            break;
        case WarpMode::BitStep:
            result = bitStepSample (s, w);
            break;
        case WarpMode::CurveMap:
        case WarpMode::WaveFold:
            result = fastSin (kPi * s * (3.5f * w + 0.5f));
            break;
        case WarpMode::ValveDrive:
            result = fastTanh (s * (6.0f * w + 1.0f));
            break;
        case WarpMode::CrossAmp:
            result = s * (1.0f - w + w * (m + 1.0f) * 0.5f);
            break;
        case WarpMode::CrossRing:
            result = s * (1.0f - w) + w * s * m;
            break;
        default:
            break;
    }
    return finiteOrZero (result);
}

// Four copies at a time, then the remainder one by one.
template <int Mode> void phaseStageLoop (float w, float* phases, int count, float mod) noexcept
{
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
    if (!isWarpActive (mode, amount))
    {
        for (int i = 0; i < count; ++i)
            phases[i] = sanitisePhase (phases[i]);
        return;
    }
    dispatchPhaseStage (mode, clampAmount (amount), phases, count, finiteOrZero (mod),
                        std::make_integer_sequence<int, kNumWarpModes> {});
}

void warpOutputStageCopies (int mode, float amount, const float* phases, float* samples, int count, float mod) noexcept
{
    if (!isWarpActive (mode, amount))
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
    if (!isWarpActive (mode, amount))
        return sanitisePhase (phase);
    return activePhaseStage (mode, clampAmount (amount), phase, finiteOrZero (mod));
}

float warpOutputStage (int mode, float amount, float phase, float sample, float mod) noexcept
{
    if (!isWarpActive (mode, amount))
        return finiteOrZero (sample);
    return activeOutputStage (mode, clampAmount (amount), phase, sample, finiteOrZero (mod));
}

} // namespace Brimlark
