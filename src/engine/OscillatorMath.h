// Pitch, phase and clamp laws shared by the sub, noise and main oscillators.
#pragma once

#include <cmath>
#include <limits>

namespace Brimlark
{

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
// The largest phase step an oscillator takes per sample, in cycles.
constexpr float kMaxCycleIncrement = 0.48f;

// Clamps to lo..hi; NaN gives `fallback`, so a clamp never lets a NaN through.
inline float clampOr (float x, float lo, float hi, float fallback) noexcept
{
    if (x != x)
        return fallback;
    return x < lo ? lo : (x > hi ? hi : x);
}

inline float clampUnit (float x) noexcept { return clampOr (x, 0.0f, 1.0f, 0.0f); }

// Any phase into 0..1 by removing its floor; a non-finite phase reads as 0.
inline float wrapPhase (float p) noexcept
{
    if (! std::isfinite (p))
        return 0.0f;
    const float wrapped = p - std::floor (p);
    // A tiny negative phase rounds to exactly 1 after the subtraction.
    return wrapped < 1.0f ? wrapped : 0.0f;
}

// Equal temperament around note 69 at `tuningHz`.
inline float pitchToFrequency (float tuningHz, float pitchSemis) noexcept
{
    return tuningHz * std::exp2 ((pitchSemis - 69.0f) / 12.0f);
}

// 2^(x/12) for the last x asked for, kept so a pitch that holds from sample to sample costs no
// exponential. A NaN never matches, so it is worked out (to NaN) every time.
struct SemitoneRatioMemo
{
    float semis = std::numeric_limits<float>::quiet_NaN();
    float ratio = 1.0f;

    float operator() (float x) noexcept
    {
        if (x != semis)
        {
            semis = x;
            ratio = std::exp2 (x / 12.0f);
        }
        return ratio;
    }
};

// Cycles per sample, limited to 0..0.48; there is no other aliasing guard.
inline float cycleIncrement (float frequencyHz, float sampleRate) noexcept
{
    return clampOr (frequencyHz / sampleRate, 0.0f, kMaxCycleIncrement, 0.0f);
}

// Advances a running phase by one step and keeps it in 0..1.
inline float advancePhase (float phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= std::floor (phase);
    return (phase >= 0.0f && phase < 1.0f) ? phase : wrapPhase (phase);
}

} // namespace Brimlark
