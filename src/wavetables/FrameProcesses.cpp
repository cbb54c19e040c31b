// The formulas of the frame processes: DC removal, rotation, edge tapers, shapers and init shapes.
#include "wavetables/FrameProcesses.h"

#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Brimlark
{

namespace
{
constexpr float kPi = 3.14159265358979323846f;
// Because 2048 is a power of two, masking wraps any index into 0..2047, negatives included: -5 &
// 2047 is 2043.
constexpr int kSampleMask = kSamplesPerFrame - 1;
// Sample & hold: steps of 64 samples (index with its low six bits cleared), values in eighths.
constexpr int kHoldMask = ~63;
constexpr float kHoldLevels = 8.0f;
} // namespace

void removeDcOffset (float* frame) noexcept
{
    // Summed in double so rounding over 2048 samples does not shift the mean.
    double sum = 0.0;
    for (int i = 0; i < kSamplesPerFrame; ++i)
        sum += frame[i];
    const float mean = (float) (sum / kSamplesPerFrame);
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[i] = std::clamp (frame[i] - mean, -1.0f, 1.0f);
}

void rotateToRisingZeroCrossing (float* frame) noexcept
{
    for (int j = 1; j < kSamplesPerFrame; ++j)
        if (frame[j - 1] <= 0.0f && frame[j] > 0.0f)
        {
            // A shift of -j makes new t[i] = old t[i + j], so the crossing sample j lands at index
            // 0.
            rotateFrame (frame, -j);
            return;
        }
}

void rotateFrame (float* frame, int shift) noexcept
{
    // The copy is needed because reading in place would pick up samples already overwritten.
    std::array<float, kSamplesPerFrame> old;
    std::copy (frame, frame + kSamplesPerFrame, old.begin());
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[i] = old[(size_t) ((i - shift) & kSampleMask)];
}

void taperFrameEdges (float* frame, int width) noexcept
{
    // The clamp keeps the two tapers from overlapping; width 1 gives gain 0.5 (1 - cos pi) = 1 and
    // changes nothing.
    width = std::clamp (width, 1, kSamplesPerFrame / 2);
    for (int i = 0; i < width; ++i)
    {
        // The last tapered sample, i = width - 1, gets gain 1, so the taper meets the untouched
        // middle without a step.
        const float gain = 0.5f * (1.0f - std::cos ((float) (i + 1) * kPi / (float) width));
        frame[i] *= gain;
        frame[kSamplesPerFrame - 1 - i] *= gain;
    }
}

void sineShapeFrame (float* frame) noexcept
{
    // Samples near full scale are pushed past the sine's peak and turn back down; normalising
    // afterwards restores a peak of 1.
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[i] = std::sin (1.5707964f * 1.45f * frame[i]);
    WavetableBank::normalizeFrame (frame);
}

void wavefoldFrame (float* frame) noexcept
{
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[i] = std::sin (kPi * 1.65f * frame[i]);
    WavetableBank::normalizeFrame (frame);
}

void sampleAndHoldFrame (float* frame) noexcept
{
    // In index order, in place: each step's first sample is rounded first and the rest repeat it.
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[i] = std::round (kHoldLevels * frame[i & kHoldMask]) / kHoldLevels;
}

void fillSawtoothFrame (float* frame) noexcept
{
    for (int i = 0; i < kSamplesPerFrame; ++i)
    {
        const float x = (float) i / (float) kSamplesPerFrame;
        // Rises from 0 to just under 1 at mid-cycle, then jumps: i = 1024 gives x = 0.5 and -1.
        frame[i] = x < 0.5f ? 2.0f * x : 2.0f * x - 2.0f;
    }
}

void fillSineFrame (float* frame) noexcept
{
    frame[0] = 0.0f;
    for (int i = 1; i < kSamplesPerFrame; ++i)
        frame[i] = std::sin (2.0f * kPi * (float) i / (float) kSamplesPerFrame);
}

void fillSquareFrame (float* frame) noexcept
{
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[i] = i < kSamplesPerFrame / 2 ? 1.0f : -1.0f;
}

void fillTriangleFrame (float* frame) noexcept
{
    frame[0] = 0.0f;
    for (int i = 1; i < kSamplesPerFrame; ++i)
    {
        // u is 0 at i = 512, giving the peak 1; at i = 1536 u is 0.5, rounds to 1, giving -1.
        const float u = (float) i / (float) kSamplesPerFrame - 0.25f;
        frame[i] = 1.0f - 4.0f * std::abs (u - std::round (u));
    }
}

} // namespace Brimlark
