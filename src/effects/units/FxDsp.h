// Small DSP building blocks shared by the effect units: safe clamps, phases, delay reads, filters.
#pragma once

#include "engine/OscillatorMath.h" // kTwoPi, clampUnit, wrapPhase

#include <array>
#include <cmath>
#include <numbers>

namespace Brimlark
{

constexpr int kShortLineLength = 4096; // power of two, indexed with a mask
constexpr int kShortLineMask = kShortLineLength - 1;
constexpr int kLongLineLength = 65536;
constexpr int kLongLineMask = kLongLineLength - 1;

using ShortLine = std::array<float, kShortLineLength>;

// A clamp that maps NaN to the lower bound, so a bad value never reaches an index or a state.
inline float clampSafe (float x, float lo, float hi) noexcept
{
    if (! (x > lo))
        return lo;
    return x < hi ? x : hi;
}

// Truncates a delay time in samples to an integer distance within lo..hi (NaN gives lo).
inline int delayDistance (float samples, int lo, int hi) noexcept
{
    return (int) std::trunc (clampSafe (samples, (float) lo, (float) hi));
}

// Phase an LFO at rateHz moves on by per sample.
inline float phaseStep (float rateHz, float sr) noexcept
{
    return rateHz / sr;
}

inline float advancePhaseBy (float phase, float step) noexcept
{
    // Almost every step stays inside the cycle, where wrapPhase leaves the phase as it is: only the
    // others take its floor. (Zero goes through it too, which makes a negative zero positive.)
    const float next = phase + step;
    return next > 0.0f && next < 1.0f ? next : wrapPhase (next);
}

inline float advancePhase (float phase, float rateHz, float sr) noexcept
{
    return advancePhaseBy (phase, phaseStep (rateHz, sr));
}

// Coefficient of the one-pole smoother state += (x - state) * c at a cutoff.
inline float onePoleCoefficient (float hz, float sr) noexcept
{
    return 1.0f - std::exp (-kTwoPi * hz / sr);
}

// Tempo-synced LFO rate of the flanger and phaser (rate control 0..1).
inline float syncedLfoRateHz (float bpm, float rateControl) noexcept
{
    return bpm / 60.0f * (2.0f * rateControl + 0.125f);
}

inline float mixDryWet (float dry, float wet, float mix) noexcept { return dry + (wet - dry) * mix; }

// Fractional read d samples behind the write index of a short line; d is held to 1..4093.
inline float readFractional (const ShortLine& line, int writeIndex, float d) noexcept
{
    float frac = 0.0f;
    int whole = 1;
    if (d > 4093.0f)
        whole = 4093;
    else if (d >= 1.0f)
    {
        whole = (int) d;
        frac = d - (float) whole;
    }
    const float a = line[(std::size_t) ((writeIndex - whole) & kShortLineMask)];
    const float b = line[(std::size_t) ((writeIndex - whole - 1) & kShortLineMask)];
    return a + frac * (b - a);
}

// Integer read d samples behind the write index of a short line.
inline float readShortLine (const ShortLine& line, int writeIndex, int d) noexcept
{
    return line[(std::size_t) ((writeIndex - d) & kShortLineMask)];
}

// What a state-variable band of an equaliser makes of its outputs.
enum class EqBandShape
{
    LowShelf,
    HighShelf,
    Bell,
    HighPass,
    LowPass
};

// Trapezoidal (zero-delay feedback) state-variable filter.
struct SvfState
{
    float s1 = 0.0f, s2 = 0.0f;
};

struct SvfOutputs
{
    float lp, bp, hp, notch;
};

inline SvfOutputs tickSvf (SvfState& s, float x, float g, float k) noexcept
{
    const float bp = (s.s1 + g * (x - s.s2)) / (1.0f + g * (g + k));
    const float lp = s.s2 + g * bp;
    s.s1 = 2.0f * bp - s.s1;
    s.s2 = 2.0f * lp - s.s2;
    return { lp, bp, x - k * bp - lp, x - k * bp };
}

inline float svfG (float hz, float sr) noexcept
{
    return std::tan (std::numbers::pi_v<float> * hz / sr);
}

// First-order all-pass stage: y = s - a x; s' = x + a y.
inline float tickAllpass (float& s, float x, float a) noexcept
{
    const float y = s - a * x;
    s = x + a * y;
    return y;
}

// Compressor envelope: moves towards the input by the attack or release coefficient.
inline float followEnvelope (float env, float input, float attackCoef, float releaseCoef) noexcept
{
    return env + (input - env) * (input > env ? attackCoef : releaseCoef);
}

// Non-negative remainder, for selectors "taken modulo n".
inline int positiveModulo (int value, int n) noexcept
{
    const int m = value % n;
    return m < 0 ? m + n : m;
}

} // namespace Brimlark
