// The last steps of every output sample: master gain and the soft clip.
#pragma once

#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

constexpr float kSoftClipKnee = 0.85f;
constexpr float kSoftClipRange = 0.13f; // the clip never exceeds knee + range
constexpr float kMaxMasterGain = 1.5f;

// Master gain plus its modulation, kept within 0..1.5; NaN gives silence rather than poison.
inline float effectiveMasterGain (float masterGain, float modulation) noexcept
{
    const float g = masterGain + modulation;
    if (! (g > 0.0f))
        return 0.0f;
    return g < kMaxMasterGain ? g : kMaxMasterGain;
}

// Passes |x| <= 0.85 unchanged and bends the rest towards 0.98.
inline float softClip (float x) noexcept
{
    const float a = std::fabs (x);
    if (! (a > kSoftClipKnee))
        return x == x ? x : 0.0f;
    const float bent = kSoftClipKnee + kSoftClipRange * fastTanh ((a - kSoftClipKnee) / kSoftClipRange);
    return x < 0.0f ? -bent : bent;
}

// Velocity's fixed effect on loudness (independent of the VELO modulation curve).
inline float velocityGain (float v) noexcept
{
    if (v < 0.0f)
        return 0.12f;
    if (v > 1.0f)
        return 1.0f;
    return 0.12f + 0.88f * (0.7f * v * v + 0.3f * v);
}

// Keeps the summed level of many voices in check.
inline float polyphonyGain (int soundingVoices) noexcept
{
    const int extra = soundingVoices > 1 ? soundingVoices - 1 : 0;
    return 1.0f / std::sqrt (1.0f + 0.24f * (float) extra);
}

} // namespace Brimlark
