// Where a phase falls in a wavetable frame, for one copy (float) or a group of copies (Float4,
// Float8, Float16): the sample below it and the fraction of the way to the next one.
#pragma once

#include "engine/SimdFloat.h"
#include "engine/UnisonCopies.h"
#include "wavetables/TableGeometry.h"

#include <type_traits>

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
// frameSpotOf for phases known to lie in 0..1 (1 excluded): the phase is its own fraction, and
// scaled by the frame's length (exactly, a power of two) it stays below the last index + 1.
template <typename V> BRIMLARK_SIMD FrameSpot<V> frameSpotOfUnit (V phase) noexcept
{
    const V x = phase * (float) kSamplesPerFrame;
    const auto whole = truncateToInt (x);
    return { whole, x - toFloat (whole) };
}

// frameSpotOf for phases known to lie in 0..1, 1 included: a phase of 1 lands one past the last index,
// with no fraction, and wraps onto sample 0 as its fraction 0 would. (Wrapped all the same, so a
// phase wrongly taken for one reads inside the frame.)
template <typename V> BRIMLARK_SIMD FrameSpot<V> frameSpotOfUnitOrOne (V phase) noexcept
{
    const auto spot = frameSpotOfUnit (phase);
    return { spot.index & (kSamplesPerFrame - 1), spot.fraction };
}

// frameSpotOf for phases known to lie in 0..kLargestFractionalFloat, where floor is truncation.
template <typename V> BRIMLARK_SIMD FrameSpot<V> frameSpotOfSane (V phase) noexcept
{
    return frameSpotOfUnitOrOne (phase - toFloat (truncateToInt (phase)));
}

template <typename V> BRIMLARK_SIMD FrameSpot<V> frameSpotOf (V phase) noexcept
{
    constexpr int mask = kSamplesPerFrame - 1;
    if (allLanes ((phase >= 0.0f) & (phase < kLargestFractionalFloat)))
        return frameSpotOfSane (phase);
    const V cycle = select (absOf (phase) < kLargestFractionalFloat, phase - floorOf (phase), V {});
    const V x = cycle * (float) kSamplesPerFrame;
    return { truncateToInt (x) & mask, x - floorOf (x) };
}

// The next sample's index, wrapping at the end of the frame.
template <typename I> BRIMLARK_SIMD I nextFrameIndex (I index) noexcept { return (index + 1) & (kSamplesPerFrame - 1); }

// base[index] and base[(index + 1) % Length] for every lane (Length a power of two). A group whose
// lanes all have a next sample inside the array reads each pair at once (sixteen gathering lanes as
// elements of 64-bit gathers); one that wraps, or eight gathering lanes, read the firsts and the
// seconds apart, the second index masked, so nothing past the array's end is touched.
template <int Length, PairReads Reads = PairReads::Loads, typename V>
BRIMLARK_SIMD void readSamplePair (const float* base, decltype (truncateToInt (V {})) index, V& first,
                                   V& second) noexcept
{
    constexpr bool pairGathers = Reads == PairReads::Gathers && sizeof (V) == 64;
    if ((Reads == PairReads::Loads || pairGathers) && allLanes (index != Length - 1))
    {
        if constexpr (pairGathers)
            gatherPairs (base, index, first, second);
        else
            gatherAdjacentPairs (base, index, first, second);
        return;
    }
    first = gatherLanes (base, index);
    second = gatherLanes (base, (index + 1) & (Length - 1));
}

#ifdef __AVX2__
// Eight lanes read each pair as two gathers whichever way (see gatherAdjacentPairs).
template <int Length, PairReads = PairReads::Loads>
BRIMLARK_SIMD void readSamplePair (const float* base, Int8 index, Float8& first, Float8& second) noexcept
{
    readSamplePair<Length, PairReads::Gathers, Float8> (base, index, first, second);
}
#endif

// Calls f with `reads` as a compile-time constant (std::integral_constant<PairReads, ...>) for groups
// of sixteen lanes, the only ones with a choice; narrower groups take Loads (eight lanes gather
// whichever way), so no code is built for a choice they do not have.
template <typename V, typename F> BRIMLARK_SIMD void withPairReads (PairReads reads, F&& f)
{
    if constexpr (sizeof (V) == 64)
        if (reads == PairReads::Gathers)
        {
            f (std::integral_constant<PairReads, PairReads::Gathers> {});
            return;
        }
    f (std::integral_constant<PairReads, PairReads::Loads> {});
}

// The bilinear read of WavetableBank::sample at a spot of a frame pair: the same operations in the
// same order, so every lane rounds as the one-copy read does.
template <PairReads Reads = PairReads::Loads, typename V>
BRIMLARK_SIMD V bilinearRead (const float* lower, const float* upper, float weight, const FrameSpot<V>& spot) noexcept
{
    V lower0, lower1, upper0, upper1;
    readSamplePair<kSamplesPerFrame, Reads> (lower, spot.index, lower0, lower1);
    readSamplePair<kSamplesPerFrame, Reads> (upper, spot.index, upper0, upper1);
    const V a = lower0 + (lower1 - lower0) * spot.fraction;
    const V b = upper0 + (upper1 - upper0) * spot.fraction;
    return a + (b - a) * weight;
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
