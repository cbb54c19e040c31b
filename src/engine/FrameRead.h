// Where a phase falls in a wavetable frame, for one copy (float) or a group of copies (Float4,
// Float8): the sample below it and the fraction of the way to the next one.
#pragma once

#include "engine/SimdFloat.h"
#include "wavetables/TableGeometry.h"

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{

template <typename V> struct FrameSpot
{
    decltype (truncateToInt (V {})) index; // 0..2047
    V fraction;                            // 0..1 towards index + 1 (wrapping to 0)
};

// Only the fraction of a cycle counts; phases that are not finite numbers (or too large to have a
// fraction) read the frame's start. A fraction that rounds up to 1 folds onto sample 0.
template <typename V> BRIMLARK_SIMD FrameSpot<V> frameSpotOf (V phase) noexcept
{
    constexpr int mask = kSamplesPerFrame - 1;
    if (allLanes ((phase >= 0.0f) & (phase < kLargestFractionalFloat)))
    {
        // The usual case: floor is truncation for these phases.
        const V x = (phase - toFloat (truncateToInt (phase))) * (float) kSamplesPerFrame;
        const auto whole = truncateToInt (x);
        return { whole & mask, x - toFloat (whole) };
    }
    const V cycle = select (absOf (phase) < kLargestFractionalFloat, phase - floorOf (phase), V {});
    const V x = cycle * (float) kSamplesPerFrame;
    return { truncateToInt (x) & mask, x - floorOf (x) };
}

// The next sample's index, wrapping at the end of the frame.
template <typename I> BRIMLARK_SIMD I nextFrameIndex (I index) noexcept { return (index + 1) & (kSamplesPerFrame - 1); }

// The bilinear read of WavetableBank::sample at a spot of a frame pair: the same operations in the
// same order, so every lane rounds as the one-copy read does.
template <typename V>
BRIMLARK_SIMD V bilinearRead (const float* lower, const float* upper, float weight, const FrameSpot<V>& spot) noexcept
{
    const auto next = nextFrameIndex (spot.index);
    const V lower0 = gatherLanes (lower, spot.index), lower1 = gatherLanes (lower, next);
    const V upper0 = gatherLanes (upper, spot.index), upper1 = gatherLanes (upper, next);
    const V a = lower0 + (lower1 - lower0) * spot.fraction;
    const V b = upper0 + (upper1 - upper0) * spot.fraction;
    return a + (b - a) * weight;
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
