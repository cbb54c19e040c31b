// Where a phase falls in a wavetable frame, for one copy (float) or a group of copies (Float4,
// Float8, Float16): the sample below it and the fraction of the way to the next one.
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
// frameSpotOf for phases known to lie in 0..kLargestFractionalFloat, where floor is truncation.
template <typename V> BRIMLARK_SIMD FrameSpot<V> frameSpotOfSane (V phase) noexcept
{
    const V x = (phase - toFloat (truncateToInt (phase))) * (float) kSamplesPerFrame;
    const auto whole = truncateToInt (x);
    return { whole & (kSamplesPerFrame - 1), x - toFloat (whole) };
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

// base[index] and base[(index + 1) % Length] for every lane (Length a power of two). A group
// whose lanes all have a next sample inside the array reads each pair at once; one that wraps
// reads the two samples apart, so nothing past the array's end is touched.
template <int Length, typename V>
BRIMLARK_SIMD void readSamplePair (const float* base, decltype (truncateToInt (V {})) index, V& first,
                                   V& second) noexcept
{
    if (allLanes (index != Length - 1))
    {
        gatherAdjacentPairs (base, index, first, second);
        return;
    }
    first = gatherLanes (base, index);
    second = gatherLanes (base, (index + 1) & (Length - 1));
}

#ifdef __AVX2__
// Eight lanes keep two 32-bit gathers: on the processors measured, 64-bit pair gathers and the
// shuffles that sort their halves ran no faster.
template <int Length>
BRIMLARK_SIMD void readSamplePair (const float* base, Int8 index, Float8& first, Float8& second) noexcept
{
    first = gatherLanes (base, index);
    second = gatherLanes (base, (index + 1) & (Length - 1));
}
#endif
#ifdef __AVX512F__
// Sixteen lanes read each pair as one 64-bit element of two eight-lane gathers, where no lane wraps.
template <int Length>
BRIMLARK_SIMD void readSamplePair (const float* base, Int16 index, Float16& first, Float16& second) noexcept
{
    if (! allLanes (index != Length - 1))
    {
        first = gatherLanes (base, index);
        second = gatherLanes (base, (index + 1) & (Length - 1));
        return;
    }
    // Each pair is one 64-bit load at an index taken out of the vector two at a time; then the firsts
    // and the seconds are picked out. On the processors measured this beats two 64-bit gathers.
    const auto pairsAt = [base](__m128i quarter) __attribute__ ((always_inline))
    {
        const auto low = (unsigned long long) _mm_cvtsi128_si64 (quarter);
        const auto high = (unsigned long long) _mm_extract_epi64 (quarter, 1);
        const __m128d a = _mm_loadh_pd (_mm_load_sd ((const double*) (base + (unsigned) low)),
                                        (const double*) (base + (unsigned) (low >> 32)));
        const __m128d b = _mm_loadh_pd (_mm_load_sd ((const double*) (base + (unsigned) high)),
                                        (const double*) (base + (unsigned) (high >> 32)));
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (a), b, 1);
    };
    const __m512i all = (__m512i) index;
    const __m256d q0 = pairsAt (_mm512_castsi512_si128 (all));
    const __m256d q1 = pairsAt (_mm512_extracti32x4_epi32 (all, 1));
    const __m256d q2 = pairsAt (_mm512_extracti32x4_epi32 (all, 2));
    const __m256d q3 = pairsAt (_mm512_extracti32x4_epi32 (all, 3));
    const __m512 low = (__m512) _mm512_insertf64x4 (_mm512_castpd256_pd512 (q0), q1, 1);
    const __m512 high = (__m512) _mm512_insertf64x4 (_mm512_castpd256_pd512 (q2), q3, 1);
    const __m512i firsts = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i seconds = _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    first = (Float16) _mm512_permutex2var_ps (low, firsts, high);
    second = (Float16) _mm512_permutex2var_ps (low, seconds, high);
}
#endif

// The bilinear read of WavetableBank::sample at a spot of a frame pair: the same operations in the
// same order, so every lane rounds as the one-copy read does.
template <typename V>
BRIMLARK_SIMD V bilinearRead (const float* lower, const float* upper, float weight, const FrameSpot<V>& spot) noexcept
{
    V lower0, lower1, upper0, upper1;
    readSamplePair<kSamplesPerFrame> (lower, spot.index, lower0, lower1);
    readSamplePair<kSamplesPerFrame> (upper, spot.index, upper0, upper1);
    const V a = lower0 + (lower1 - lower0) * spot.fraction;
    const V b = upper0 + (upper1 - upper0) * spot.fraction;
    return a + (b - a) * weight;
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
