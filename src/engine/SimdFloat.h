// Four-, eight- and sixteen-lane float vectors for the per-copy oscillator stages, with scalar twins
// of every helper so one formula template serves a single copy and a group of copies.
//
// The eight-lane forms exist only in translation units built for AVX2, the sixteen-lane ones only in
// units built for AVX-512 (each chosen at run time). Such a unit defines BRIMLARK_SIMD_TARGET first, so everything
// below gets its own names there and the linker can never hand an AVX2 or AVX-512 copy of a helper to code that runs on
// any x86-64 processor.
#pragma once

#include <immintrin.h>

#ifndef BRIMLARK_SIMD_TARGET
    #define BRIMLARK_SIMD_TARGET baseline
#endif

#define BRIMLARK_SIMD inline __attribute__ ((always_inline))

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{

using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));
#ifdef __AVX2__
using Float8 = float __attribute__ ((vector_size (32)));
using Int8 = int __attribute__ ((vector_size (32)));
#endif
#ifdef __AVX512F__
using Float16 = float __attribute__ ((vector_size (64)));
using Int16 = int __attribute__ ((vector_size (64)));
#endif

template <typename V> BRIMLARK_SIMD V loadLanes (const float* p) noexcept
{
    V v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <typename V> BRIMLARK_SIMD void storeLanes (float* p, V v) noexcept { __builtin_memcpy (p, &v, sizeof v); }

BRIMLARK_SIMD Float4 load4 (const float* p) noexcept { return loadLanes<Float4> (p); }
BRIMLARK_SIMD void store4 (float* p, Float4 v) noexcept { storeLanes (p, v); }

// mask ? a : b, lane by lane (a mask lane is all ones or all zeros, as comparisons give).
BRIMLARK_SIMD Float4 select (Int4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4) ((mask & (Int4) a) | (~mask & (Int4) b));
}
#ifdef __AVX2__
BRIMLARK_SIMD Float8 select (Int8 mask, Float8 a, Float8 b) noexcept
{
    return (Float8) _mm256_blendv_ps ((__m256) b, (__m256) a, (__m256) mask);
}
BRIMLARK_SIMD Float8 absOf (Float8 x) noexcept { return (Float8) ((Int8) x & 0x7fffffff); }
BRIMLARK_SIMD Int8 truncateToInt (Float8 x) noexcept { return __builtin_convertvector (x, Int8); }
BRIMLARK_SIMD Float8 toFloat (Int8 x) noexcept { return __builtin_convertvector (x, Float8); }
BRIMLARK_SIMD bool allLanes (Int8 mask) noexcept { return _mm256_movemask_ps ((__m256) mask) == 0xff; }
BRIMLARK_SIMD Float8 gatherLanes (const float* base, Int8 index) noexcept
{
    return (Float8) _mm256_i32gather_ps (base, (__m256i) index, 4);
}
// gatherAdjacentPairs for eight lanes: two 32-bit gathers, which on the processors measured ran no
// slower than 64-bit pair gathers and the shuffles that sort their halves.
BRIMLARK_SIMD void gatherAdjacentPairs (const float* base, Int8 index, Float8& first, Float8& second) noexcept
{
    first = gatherLanes (base, index);
    second = gatherLanes (base, index + 1);
}
BRIMLARK_SIMD float sumOfLanes (Float8 v) noexcept
{
    return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
}
// sumOfLanes of two vectors at once, with the same additions in the same order.
BRIMLARK_SIMD void sumOfLanes (Float8 a, Float8 b, float& sumA, float& sumB) noexcept
{
    __m256 pairs = _mm256_hadd_ps ((__m256) a, (__m256) b); // a0+a1 a2+a3 b0+b1 b2+b3 | a4+a5 a6+a7 ...
    pairs = _mm256_hadd_ps (pairs, pairs);                  // a0..3 b0..3 a0..3 b0..3 | a4..7 b4..7 ...
    const __m128 sums = _mm_add_ps (_mm256_castps256_ps128 (pairs), _mm256_extractf128_ps (pairs, 1));
    sumA = _mm_cvtss_f32 (sums);
    sumB = _mm_cvtss_f32 (_mm_shuffle_ps (sums, sums, 1));
}
// sumOfLanes of eight vectors into sums[0..7], with the same additions in the same order: the
// vectors are summed side by side instead of one after another.
BRIMLARK_SIMD void sumsOfLanes (const Float8* v, float* sums) noexcept
{
    const auto pairs = [v] (int i) { return _mm256_hadd_ps ((__m256) v[i], (__m256) v[i + 1]); };
    // Lanes 0..3 of vectors 0..3, then lanes 4..7 of them; the same for vectors 4..7.
    const __m256 low = _mm256_hadd_ps (pairs (0), pairs (2)), high = _mm256_hadd_ps (pairs (4), pairs (6));
    const __m256 firstHalves = _mm256_permute2f128_ps (low, high, 0x20);
    const __m256 secondHalves = _mm256_permute2f128_ps (low, high, 0x31);
    _mm256_storeu_ps (sums, _mm256_add_ps (firstHalves, secondHalves));
}
#endif
#ifdef __AVX512F__
// A comparison of sixteen lanes gives all-ones lanes; the blends take it as a bit mask.
BRIMLARK_SIMD __mmask16 laneBits (Int16 mask) noexcept
{
    return _mm512_movepi32_mask ((__m512i) mask);
}
// The vector conditional lets the compiler keep a comparison's result in a mask register.
BRIMLARK_SIMD Float16 select (Int16 mask, Float16 a, Float16 b) noexcept
{
    return mask ? a : b;
}
BRIMLARK_SIMD Float16 absOf (Float16 x) noexcept
{
    return (Float16) ((Int16) x & 0x7fffffff);
}
BRIMLARK_SIMD Int16 truncateToInt (Float16 x) noexcept
{
    return __builtin_convertvector(x, Int16);
}
BRIMLARK_SIMD Float16 toFloat (Int16 x) noexcept
{
    return __builtin_convertvector(x, Float16);
}
BRIMLARK_SIMD bool allLanes (Int16 mask) noexcept
{
    return laneBits (mask) == 0xffff;
}
BRIMLARK_SIMD Float16 gatherLanes (const float* base, Int16 index) noexcept
{
    // The masked form starts from zeros (the plain one reads an undefined register).
    return (Float16) _mm512_mask_i32gather_ps (_mm512_setzero_ps(), 0xffff, (__m512i) index, base, 4);
}
// The firsts and the seconds of sixteen pairs of floats, eight pairs to a vector.
BRIMLARK_SIMD void splitPairs (__m512 low, __m512 high, Float16& first, Float16& second) noexcept
{
    const __m512i firsts = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i seconds = _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    first = (Float16) _mm512_permutex2var_ps (low, firsts, high);
    second = (Float16) _mm512_permutex2var_ps (low, seconds, high);
}
// gatherAdjacentPairs for sixteen lanes.
BRIMLARK_SIMD void gatherAdjacentPairs (const float* base, Int16 index, Float16& first, Float16& second) noexcept
{
    // Each pair is one 64-bit load at an index taken out of the vector two at a time. On the processors
    // measured this beats gathers, except on Intel's with AVX512-FP16 (see gatherPairs and PairReads).
    // (Vector shuffles rather than the extract and insert intrinsics, whose undefined upper parts
    // set off false warnings.)
    using Pairs4 = double __attribute__ ((vector_size (32)));
    using Pairs8 = double __attribute__ ((vector_size (64)));
    // A pair of floats read as one double: aligned only as a float is, and allowed to alias one.
    using FloatPair = double __attribute__ ((aligned (4), may_alias));
    const auto pairsAt = [base](Int4 quarter) __attribute__ ((always_inline))
    {
        const auto low = (unsigned long long) _mm_cvtsi128_si64 ((__m128i) quarter);
        const auto high = (unsigned long long) _mm_extract_epi64 ((__m128i) quarter, 1);
        const auto pairAt = [base] (unsigned at) { return *(const FloatPair*) (base + at); };
        const __m128d a =
            _mm_loadh_pd (_mm_set_sd (pairAt ((unsigned) low)), (const double*) (base + (unsigned) (low >> 32)));
        const __m128d b =
            _mm_loadh_pd (_mm_set_sd (pairAt ((unsigned) high)), (const double*) (base + (unsigned) (high >> 32)));
        return (Pairs4) _mm256_insertf128_pd (_mm256_castpd128_pd256 (a), b, 1);
    };
    const Pairs4 q0 = pairsAt (__builtin_shufflevector (index, index, 0, 1, 2, 3));
    const Pairs4 q1 = pairsAt (__builtin_shufflevector (index, index, 4, 5, 6, 7));
    const Pairs4 q2 = pairsAt (__builtin_shufflevector (index, index, 8, 9, 10, 11));
    const Pairs4 q3 = pairsAt (__builtin_shufflevector (index, index, 12, 13, 14, 15));
    splitPairs ((__m512) (Pairs8) __builtin_shufflevector (q0, q1, 0, 1, 2, 3, 4, 5, 6, 7),
                (__m512) (Pairs8) __builtin_shufflevector (q2, q3, 0, 1, 2, 3, 4, 5, 6, 7), first, second);
}
// gatherAdjacentPairs with each pair one element of a 64-bit gather, eight pairs a gather: half the
// loads of a 32-bit gather of the firsts and another of the seconds.
BRIMLARK_SIMD void gatherPairs (const float* base, Int16 index, Float16& first, Float16& second) noexcept
{
    // The masked form starts from zeros (the plain one reads an undefined register).
    const auto gatherEight = [base](Int8 half) __attribute__ ((always_inline))
    {
        return (__m512) _mm512_mask_i32gather_pd (_mm512_setzero_pd(), 0xff, (__m256i) half, base, 4);
    };
    splitPairs (gatherEight (__builtin_shufflevector (index, index, 0, 1, 2, 3, 4, 5, 6, 7)),
                gatherEight (__builtin_shufflevector (index, index, 8, 9, 10, 11, 12, 13, 14, 15)), first, second);
}
// The two eight-lane halves added lane by lane, the first step of a sum of sixteen lanes.
BRIMLARK_SIMD Float8 halvesAdded (Float16 v) noexcept
{
    return __builtin_shufflevector (v, v, 0, 1, 2, 3, 4, 5, 6, 7)
           + __builtin_shufflevector (v, v, 8, 9, 10, 11, 12, 13, 14, 15);
}
BRIMLARK_SIMD float sumOfLanes (Float16 v) noexcept
{
    return sumOfLanes (halvesAdded (v));
}
BRIMLARK_SIMD void sumOfLanes (Float16 a, Float16 b, float& sumA, float& sumB) noexcept
{
    sumOfLanes (halvesAdded (a), halvesAdded (b), sumA, sumB);
}
BRIMLARK_SIMD void sumsOfLanes (const Float16* v, float* sums) noexcept
{
    Float8 halves[8];
    for (int i = 0; i < 8; ++i)
        halves[i] = halvesAdded (v[i]);
    sumsOfLanes (halves, sums);
}
BRIMLARK_SIMD Float16 copySignOf (Float16 magnitude, Float16 sign) noexcept
{
    return (Float16) (((Int16) magnitude & 0x7fffffff) | ((Int16) sign & (int) 0x80000000));
}
#endif
BRIMLARK_SIMD float select (bool mask, float a, float b) noexcept { return mask ? a : b; }

BRIMLARK_SIMD Float4 absOf (Float4 x) noexcept { return (Float4) ((Int4) x & 0x7fffffff); }
BRIMLARK_SIMD float absOf (float x) noexcept { return __builtin_fabsf (x); }

// Truncation towards zero; only for |x| < 2^31 (callers guard larger values first).
BRIMLARK_SIMD Int4 truncateToInt (Float4 x) noexcept { return __builtin_convertvector (x, Int4); }
BRIMLARK_SIMD int truncateToInt (float x) noexcept { return (int) x; }

BRIMLARK_SIMD Float4 toFloat (Int4 x) noexcept { return __builtin_convertvector (x, Float4); }
BRIMLARK_SIMD float toFloat (int x) noexcept { return (float) x; }

// Finite numbers pass; NaN and the infinities fail (the comparison with NaN is false).
template <typename V> BRIMLARK_SIMD auto isFiniteMask (V x) noexcept { return absOf (x) <= 3.40282347e38f; }

// Whether every lane of a comparison result is true.
BRIMLARK_SIMD bool allLanes (bool mask) noexcept { return mask; }
BRIMLARK_SIMD bool allLanes (Int4 mask) noexcept { return _mm_movemask_ps ((__m128) mask) == 0xf; }

// base[index] for every lane.
BRIMLARK_SIMD float gatherLanes (const float* base, int index) noexcept { return base[index]; }
BRIMLARK_SIMD Float4 gatherLanes (const float* base, Int4 index) noexcept
{
    return Float4 { base[index[0]], base[index[1]], base[index[2]], base[index[3]] };
}

// base[index] and base[index + 1] for every lane, each pair fetched as one 64-bit read; the caller
// makes sure index + 1 stays inside the array.
BRIMLARK_SIMD void gatherAdjacentPairs (const float* base, int index, float& first, float& second) noexcept
{
    first = base[index];
    second = base[index + 1];
}
BRIMLARK_SIMD void gatherAdjacentPairs (const float* base, Int4 index, Float4& first, Float4& second) noexcept
{
    double pair[4];
    for (int i = 0; i < 4; ++i)
        __builtin_memcpy (pair + i, base + index[i], sizeof (double));
    const __m128 low = (__m128) _mm_set_pd (pair[1], pair[0]), high = (__m128) _mm_set_pd (pair[3], pair[2]);
    first = (Float4) _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    second = (Float4) _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
}

BRIMLARK_SIMD float sumOfLanes (float v) noexcept { return v; }
BRIMLARK_SIMD float sumOfLanes (Float4 v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }
template <typename V> BRIMLARK_SIMD void sumOfLanes (V a, V b, float& sumA, float& sumB) noexcept
{
    sumA = sumOfLanes (a);
    sumB = sumOfLanes (b);
}

// From 2^23 up a float has no fractional part left.
constexpr float kLargestFractionalFloat = 8388608.0f;

// std::floor without the library call, for float or a vector.
template <typename V> BRIMLARK_SIMD V floorOf (V x) noexcept
{
    const auto hasFraction = absOf (x) < kLargestFractionalFloat;
    const V safe = select (hasFraction, x, V {});
    const V whole = toFloat (truncateToInt (safe));
    const V down = select (whole > safe, whole - 1.0f, whole);
    return select (hasFraction, down, x);
}

// NaN and the infinities read as 0.
template <typename V> BRIMLARK_SIMD V finiteOrZero (V x) noexcept { return select (isFiniteMask (x), x, V {}); }

// |magnitude| with the sign bit of `sign`, as std::copysign.
BRIMLARK_SIMD float copySignOf (float magnitude, float sign) noexcept
{
    return __builtin_copysignf (magnitude, sign);
}
BRIMLARK_SIMD Float4 copySignOf (Float4 magnitude, Float4 sign) noexcept
{
    return (Float4) (((Int4) magnitude & 0x7fffffff) | ((Int4) sign & (int) 0x80000000));
}
#ifdef __AVX2__
BRIMLARK_SIMD Float8 copySignOf (Float8 magnitude, Float8 sign) noexcept
{
    return (Float8) (((Int8) magnitude & 0x7fffffff) | ((Int8) sign & (int) 0x80000000));
}
#endif

// std::fmod (x, 1.0f) for float or a vector: the fraction of x with x's sign (a zero too), NaN for
// NaN and the infinities. The subtraction is exact, as fmod is.
template <typename V> BRIMLARK_SIMD V fmodByOne (V x) noexcept
{
    const auto hasFraction = absOf (x) < kLargestFractionalFloat;
    const V safe = select (hasFraction, x, V {});
    const V fraction = copySignOf (safe - toFloat (truncateToInt (safe)), x);
    return select (isFiniteMask (x), fraction, x - x);
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
