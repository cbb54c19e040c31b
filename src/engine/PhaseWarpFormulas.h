// The phase-warp formulas, for one copy (float) or a group of unison copies (Float4, Float8, Float16):
// shared by the single-copy functions, the copy loops and the fused unison kernel.
#pragma once

#include "engine/FastMath.h"
#include "engine/SimdFloat.h"
#include "engine/WarpMode.h"


namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{
namespace warp
{

constexpr float kPi = 3.14159265358979f;

constexpr float kLargestFractionalValue = kLargestFractionalFloat;

// The formulas below take one phase (float) or a group of unison copies (Float4 and wider); they are
// written with selects only, and give the results of the library functions they stand for.

// Brings any phase into 0..1: the integer part is removed (floor, so negative phases wrap
// downward) and a non-finite phase reads as 0.
template <typename V> BRIMLARK_SIMD V wrapUnit (V p) noexcept
{
    const V q = finiteOrZero (p);
    const V wrapped = q - floorOf (q);
    // A tiny negative phase rounds to exactly 1 after the subtraction; keep the result below 1.
    return select (wrapped < 1.0f, wrapped, V {});
}

// A non-finite phase reads as 0 and a negative one wraps into 0..1, so a pow below never
// sees a negative base. Phases of 1 or more stay as they are: reflect and pulse width hand
// such phases to the next slot and the table read wraps them.
template <typename V> BRIMLARK_SIMD V sanitisePhase (V p) noexcept
{
    const V q = finiteOrZero (p);
    return select (q < 0.0f, wrapUnit (q), q);
}

// The voice clamps the modulated amount to 0..1; clamp again so the editor's drawing and any
// other caller get the same curves. NaN never gets here (the slot is inactive).
inline float clampAmount (float w) noexcept
{
    return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

// fmod (x, 1) without the library call: the fraction of a float is exact either way.
template <typename V> BRIMLARK_SIMD V remainderOfOne (V x) noexcept
{
    const auto hasFraction = absOf (x) < kLargestFractionalValue;
    const V safe = select (hasFraction, x, V {});
    // Large values are whole (remainder 0); infinities and NaN give NaN, as fmod does.
    return select (hasFraction, safe - toFloat (truncateToInt (safe)), x - x);
}

// std::round (halves away from zero) without the library call.
template <typename V> BRIMLARK_SIMD V roundHalfAway (V x) noexcept
{
    const auto hasFraction = absOf (x) < kLargestFractionalValue;
    const V safe = select (hasFraction, x, V {});
    const V whole = toFloat (truncateToInt (safe));
    const V away = whole + select (safe < 0.0f, V {} - 1.0f, V {} + 1.0f);
    const V rounded = select (absOf (safe - whole) >= 0.5f, away, whole);
    return select (hasFraction, rounded, x);
}

// std::pow lane by lane: the curve exponents are rare enough not to need a vector form.
BRIMLARK_SIMD float powOf (float base, float exponent) noexcept
{
    return __builtin_powf (base, exponent);
}

template <typename V> BRIMLARK_SIMD V powOf (V base, float exponent) noexcept
{
    V result;
    for (int i = 0; i < (int) (sizeof (V) / sizeof (float)); ++i)
        result[i] = __builtin_powf (base[i], exponent);
    return result;
}

template <typename V> BRIMLARK_SIMD V hardSyncPhase (V p, float w) noexcept
{
    return remainderOfOne (p * (7.0f * w + 1.0f));
}

// hardSyncPhase for a phase in 0..1 (and w in 0..1): the product stays below 8, so its fraction is
// what is left after truncation.
template <typename V> BRIMLARK_SIMD V hardSyncPhaseOfUnit (V p, float w) noexcept
{
    const V x = p * (7.0f * w + 1.0f);
    return x - toFloat (truncateToInt (x));
}

template <typename V> BRIMLARK_SIMD V pinchPhase (V p, float w) noexcept
{
    return powOf (p, 1.0f / (3.0f * w + 1.0f));
}

template <typename V> BRIMLARK_SIMD V stretchPhase (V p, float w) noexcept
{
    return powOf (p, 3.0f * w + 1.0f);
}

template <typename V> BRIMLARK_SIMD V flexPhase (V p, float w) noexcept
{
    const float d = 2.0f * (w - 0.5f);
    const float e = 2.5f * d;
    return d >= 0.0f ? powOf (p, e + 1.0f) : powOf (p, 1.0f / (1.0f - e));
}

template <typename V> BRIMLARK_SIMD V pulseWidthPhase (V p, float w) noexcept
{
    const float t = 0.45f * w + 0.5f;
    return select (p < t, p / t, V {} + 1.0f);
}

template <typename V> BRIMLARK_SIMD V skewPhase (V p, float w) noexcept
{
    float t = 0.5f + 0.8f * (w - 0.5f);
    t = t < 0.08f ? 0.08f : (t > 0.92f ? 0.92f : t);
    // p < t ? 0.5 p / t : 0.5 + 0.5 (p - t) / (1 - t), with one division for both sides.
    const auto below = p < t;
    const V part = select (below, 0.5f * p, 0.5f * (p - t)) / select (below, V {} + t, V {} + (1.0f - t));
    return select (below, part, 0.5f + part);
}

template <typename V> BRIMLARK_SIMD V reflectPhase (V p, float w) noexcept
{
    const float k = (w + 1.0f) * 2.0f;
    return select (p < 0.5f, k * p, k * (1.0f - p));
}

template <typename V> BRIMLARK_SIMD V crossFmPhase (V p, float w, float m) noexcept
{
    return wrapUnit (p + 1.5f * w * m);
}

// roundHalfAway for |x| up to 2^23, where the integer part is all the rounding needs.
template <typename V> BRIMLARK_SIMD V roundHalfAwayOfSmall (V x) noexcept
{
    const V whole = toFloat (truncateToInt (x));
    const V away = whole + select (x < 0.0f, V {} - 1.0f, V {} + 1.0f);
    return select (absOf (x - whole) >= 0.5f, away, whole);
}

// `SmallSample` when |s| is known to be within kSaneSampleLimit, so the scaled sample's rounding
// needs no guard.
template <bool SmallSample = false, typename V> BRIMLARK_SIMD V bitStepSample (V s, float w) noexcept
{
    const float steps = (1.0f - 0.92f * w) * 32.0f;
    const float n = steps <= 2.0f ? 2.0f : steps;
    return (SmallSample ? roundHalfAwayOfSmall (n * s) : roundHalfAway (n * s)) / n;
}
// The phase-stage formula of one mode for a sane phase (`UnitPhase`: one in 0..1); Mode is a
// compile-time constant in the per-copy loops so the switch disappears from them.
template <bool UnitPhase = false, typename V>
BRIMLARK_SIMD V phaseStageFormula (int mode, float w, V p, float mod) noexcept
{
    V result = p;
    switch ((WarpMode) mode)
    {
        case WarpMode::HardSync:
        case WarpMode::WindowSync:
            result = UnitPhase ? hardSyncPhaseOfUnit (p, w) : hardSyncPhase (p, w);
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
    return result;
}

// Phases from 0 up to here are already sane, and every formula keeps them finite.
constexpr float kSanePhaseLimit = kLargestFractionalFloat;
// Samples and modulators up to this size (2^18) keep every output formula finite, and bit step's
// scaled sample (at most 32 times the sample) within 2^23 (a table holds -1..1).
constexpr float kSaneSampleLimit = 262144.0f;

template <typename V> BRIMLARK_SIMD auto isSanePhase (V p) noexcept { return (p >= 0.0f) & (p < kSanePhaseLimit); }

template <typename V> BRIMLARK_SIMD V activePhaseStage (int mode, float w, V phase, float mod) noexcept
{
    // The common case skips a clean-up that would change nothing.
    if (allLanes (isSanePhase (phase)))
        return phaseStageFormula (mode, w, phase, mod);
    return finiteOrZero (phaseStageFormula (mode, w, sanitisePhase (phase), mod));
}

// The output-stage formula of one mode; `SmallSample` when s is known to be within kSaneSampleLimit.
template <bool SmallSample = false, typename V>
BRIMLARK_SIMD V outputStageFormula (int mode, float w, V p, V s, float m) noexcept
{
    V result = s;
    switch ((WarpMode) mode)
    {
        case WarpMode::WindowSync:
            result = s * fastSinOfHalfTurns (p);
            break;
        case WarpMode::Invert:
            result = select (p < w, -s, s);
            break;
        case WarpMode::BitStep:
            result = bitStepSample<SmallSample> (s, w);
            break;
        case WarpMode::CurveMap:
        case WarpMode::WaveFold:
            // A small sample keeps the argument within 2^20 half-turns, inside the sine's range.
            result = SmallSample ? fastSinOfHalfTurnsInRange (s * (3.5f * w + 0.5f))
                                 : fastSinOfHalfTurns (s * (3.5f * w + 0.5f));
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
    return result;
}

// Whether a mode's output formula takes the modulator: the others give the same result, finite, for
// any modulator once phase and sample are sane.
constexpr bool outputStageReadsModulator (int mode) noexcept
{
    return mode == (int) WarpMode::CrossAmp || mode == (int) WarpMode::CrossRing;
}

template <typename V> BRIMLARK_SIMD V activeOutputStage (int mode, float w, V phase, V sample, float m) noexcept
{
    if (absOf (m) <= kSaneSampleLimit && allLanes (isSanePhase (phase) & (absOf (sample) <= kSaneSampleLimit)))
        return outputStageFormula<true> (mode, w, phase, sample, m);
    return finiteOrZero (outputStageFormula (mode, w, sanitisePhase (phase), finiteOrZero (sample), m));
}


} // namespace warp
} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
