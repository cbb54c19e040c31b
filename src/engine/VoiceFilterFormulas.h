// The voice filter's per-sample formulas, written once for one voice's two channels in a vector
// (settings as plain floats) and for several voices side by side (settings lane by lane).
// It includes nothing from the framework, so the AVX2 build of it shares no inline code with the
// rest of the plug-in.
#pragma once

#include "engine/FastMath.h"
#include "engine/SimdFloat.h"

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{
namespace voice_filter
{

// FilterModel's values (the enumeration's header brings the framework along).
enum Model : int
{
    LadderLp6 = 0,
    LadderLp12,
    LadderLp18,
    LadderLp24,
    StateLp12,
    StateLp24,
    StateHp12,
    StateHp24,
    StateBp12,
    StateBp24,
    StatePeak,
    StateNotch,
    ResoCombPlus,
    ResoCombMinus,
    JetFlange,
    StagePhase,
    VowelI,
    VowelII,
    HowlLp,
    Diode303,
    Hornet,
    TiltIsolator,
    Ms35Lp,
    ZeroDelaySvf
};
constexpr int kNumModels = 24;

constexpr float kDriveThreshold = 0.015f;

inline bool isCombModel (int model) noexcept
{
    return model == ResoCombPlus || model == ResoCombMinus || model == JetFlange;
}

inline bool saturatesIntoSecondStage (int model) noexcept
{
    return model == HowlLp || model == Diode303 || model == Ms35Lp;
}

// Input gain and the divisor that brings a driven signal back to level.
inline float driveGain (float drv) noexcept
{
    return 2.8f * drv + 1.0f;
}
inline float driveDivisor (float drv) noexcept
{
    return 1.45f * drv + 1.0f;
}

template <typename V> BRIMLARK_SIMD V drivenInput (V x, float drv) noexcept
{
    if (! (drv > kDriveThreshold))
        return x;
    return fastTanh (x * driveGain (drv)) / driveDivisor (drv);
}

template <typename V> struct SvfOutputs
{
    V low, band, high;
};

// One trapezoidal state-variable stage; s1 and s2 are its two integrator states.
template <typename V, typename P>
BRIMLARK_SIMD SvfOutputs<V> runSvfStage (P k, P a1, P a2, P a3, V x, V& s1, V& s2) noexcept
{
    const V d = x - s2;
    const V band = a1 * s1 + a2 * d;
    const V low = s2 + a2 * s1 + a3 * d;
    const V high = x - k * band - low;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    return { low, band, high };
}

// Soft clip between the stages, normalised so full scale maps to 0.85: q is 1.35 fm + 1.15 and
// norm is fastTanh (q).
template <typename V, typename P> BRIMLARK_SIMD V secondStageSaturation (V low1, P q, P norm) noexcept
{
    return 0.85f * fastTanh (q * low1) / norm;
}
inline float saturationSlope (float fm) noexcept
{
    return 1.35f * fm + 1.15f;
}

// Low/band/high blend of the morphing models: fm 0 low, 0.5 band, 1 high.
template <typename V> BRIMLARK_SIMD V morphOutput (const SvfOutputs<V>& s1, float fm) noexcept
{
    if (fm < 0.5f)
        return (1.0f - 2.0f * fm) * s1.low + 2.0f * fm * s1.band;
    const float m = 2.0f * (fm - 0.5f);
    return m * s1.high + (1.0f - m) * s1.band;
}
template <typename V> BRIMLARK_SIMD V morphOutput (const SvfOutputs<V>& s1, V fm) noexcept
{
    const V lowSide = (1.0f - 2.0f * fm) * s1.low + 2.0f * fm * s1.band;
    const V m = 2.0f * (fm - 0.5f);
    const V highSide = m * s1.high + (1.0f - m) * s1.band;
    return select (fm < 0.5f, lowSide, highSide);
}

template <typename V, typename P>
BRIMLARK_SIMD V modelOutput (int model, V u, const SvfOutputs<V>& s1, const SvfOutputs<V>& s2, P res, P fm) noexcept
{
    switch (model)
    {
        case LadderLp6:
            return (s1.low + u) * 0.5f;
        case LadderLp12:
        case StateLp12:
        case Ms35Lp:
            return s1.low;
        case LadderLp18:
            return 0.35f * s1.low + 0.65f * s2.low;
        case LadderLp24:
        case StateLp24:
        case Diode303:
            return s2.low;
        case StateHp12:
            return s1.high;
        case StateHp24:
            return s2.high;
        case StateBp12:
            return s1.band;
        case StateBp24:
            return s2.band;
        case StatePeak:
            return 0.65f * (s1.low - s1.high + (1.1f * res + 0.8f) * s1.band);
        case StateNotch:
        case StagePhase:
            return 0.75f * (s1.low + s1.high);
        case VowelI:
        case VowelII:
            return 0.72f * (0.25f * s1.low + 1.1f * s1.band + 0.55f * s2.band);
        case HowlLp:
            return 0.78f * fastTanh (1.25f * ((1.6f * fm + 0.6f) * s1.band + s1.low));
        default:
            return morphOutput (s1, fm); // Hornet, TiltIsolator, ZeroDelaySvf, unknown values
    }
}

// A comb line's delayed sample between two taps; fraction is the weight of the older one.
template <typename V, typename P> BRIMLARK_SIMD V combTap (V newer, V older, P fraction) noexcept
{
    return (1.0f - fraction) * newer + fraction * older;
}

// The value a comb writes into its line.
template <typename V, typename P> BRIMLARK_SIMD V combFeedback (V delayed, V u, P feedback) noexcept
{
    return fastTanh (delayed * feedback + u);
}

template <typename V, typename P> BRIMLARK_SIMD V combOutput (V u, V delayed, float sign, P scale) noexcept
{
    return (u + sign * delayed) * scale;
}

// Dry/wet blend. Only a wet and dry of opposite sign near the float limit can overflow here;
// such a sample comes out silent instead of infinite.
template <typename V, typename P> BRIMLARK_SIMD V dryWet (V dry, V wetSignal, P wet) noexcept
{
    return finiteOrZero (dry + (wetSignal - dry) * wet);
}

} // namespace voice_filter
} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
