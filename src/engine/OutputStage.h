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

// The output is AC-coupled like an analog output stage: warps that hold a waveform's edge (pulse
// width) and asymmetric drives would otherwise leave a constant offset that eats headroom and pushes
// one side into the clip.
constexpr float kDcBlockHz = 5.0f;

inline float dcBlockPole (double sampleRate) noexcept
{
    return (float) std::exp (-2.0 * 3.14159265358979323846 * kDcBlockHz / sampleRate);
}

// Below this the high-pass's own decay is dropped once its input is digital silence, so the output
// falls silent with the sound instead of ringing out at -100 dBFS for a second (-80 dBFS step).
constexpr float kDcBlockerFloor = 1.0e-4f;

// One channel's first-order high-pass at kDcBlockHz. A non-finite result clears the memory, so one
// bad sample cannot stick; the sample itself goes on to the clip, which silences it.
struct DcBlocker
{
    float lastIn = 0.0f, lastOut = 0.0f;

    float process (float x, float pole) noexcept
    {
        float y = x - lastIn + pole * lastOut;
        if (x == 0.0f && std::abs (y) < kDcBlockerFloor)
            y = 0.0f;
        if (std::isfinite (y))
        {
            lastIn = x;
            lastOut = y;
        }
        else
        {
            lastIn = lastOut = 0.0f;
        }
        return y;
    }
};

// Both channels' blockers over a run in place, each sample as process() gives it. Where every
// input and the memory are finite, non-zero inputs far below overflow, the floor and the reset
// cannot apply (the output stays below 1e34), so the run goes without them, the channels side by side.
inline void dcBlockRun (DcBlocker& leftBlocker, DcBlocker& rightBlocker, float* left, float* right, int count,
                        float pole) noexcept
{
    constexpr float kPlainInputLimit = 1.0e30f;
    const auto small = [] (float v) { return std::fabs (v) < kPlainInputLimit; };
    bool plain = small (leftBlocker.lastIn) && small (leftBlocker.lastOut) && small (rightBlocker.lastIn)
                 && small (rightBlocker.lastOut);
    int j = 0;
    for (; plain && j + 4 <= count; j += 4)
    {
        const Float4 a = absOf (load4 (left + j)), b = absOf (load4 (right + j));
        plain = allLanes ((a > 0.0f) & (a < kPlainInputLimit) & (b > 0.0f) & (b < kPlainInputLimit));
    }
    for (; plain && j < count; ++j)
        plain = small (left[j]) && small (right[j]) && left[j] != 0.0f && right[j] != 0.0f;
    if (! plain)
    {
        for (j = 0; j < count; ++j)
        {
            left[j] = leftBlocker.process (left[j], pole);
            right[j] = rightBlocker.process (right[j], pole);
        }
        return;
    }
    float inL = leftBlocker.lastIn, outL = leftBlocker.lastOut;
    float inR = rightBlocker.lastIn, outR = rightBlocker.lastOut;
    for (j = 0; j < count; ++j)
    {
        const float xL = left[j], xR = right[j];
        outL = xL - inL + pole * outL;
        outR = xR - inR + pole * outR;
        inL = xL;
        inR = xR;
        left[j] = outL;
        right[j] = outR;
    }
    leftBlocker.lastIn = inL;
    leftBlocker.lastOut = outL;
    rightBlocker.lastIn = inR;
    rightBlocker.lastOut = outR;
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
