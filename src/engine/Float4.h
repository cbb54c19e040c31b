// Four-lane float vectors for the per-copy oscillator stages, with scalar twins of every helper
// so one formula template serves a single copy and four copies at once.
#pragma once

#include <cstring>

namespace Brimlark
{

using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));

inline Float4 splat4 (float x) noexcept
{
    return Float4 { x, x, x, x };
}

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store4 (float* p, Float4 v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

// mask ? a : b, lane by lane (a mask lane is all ones or all zeros, as comparisons give).
inline Float4 select (Int4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4)((mask & (Int4)a) | (~mask & (Int4)b));
}

inline float select (bool mask, float a, float b) noexcept
{
    return mask ? a : b;
}

inline Float4 absOf (Float4 x) noexcept
{
    return (Float4)((Int4)x & 0x7fffffff);
}
inline float absOf (float x) noexcept
{
    return __builtin_fabsf (x);
}

// Truncation towards zero; only for |x| < 2^31 (callers guard larger values first).
inline Int4 truncateToInt (Float4 x) noexcept
{
    return __builtin_convertvector(x, Int4);
}
inline int truncateToInt (float x) noexcept
{
    return (int)x;
}

inline Float4 toFloat (Int4 x) noexcept
{
    return __builtin_convertvector(x, Float4);
}
inline float toFloat (int x) noexcept
{
    return (float)x;
}

// Finite numbers pass; NaN and the infinities fail (the comparison with NaN is false).
inline Int4 isFiniteMask (Float4 x) noexcept
{
    return absOf (x) <= 3.40282347e38f;
}
inline bool isFiniteMask (float x) noexcept
{
    return absOf (x) <= 3.40282347e38f;
}

inline float lane (Float4 v, int i) noexcept
{
    return v[i];
}

inline float sumOfLanes (Float4 v) noexcept
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}

// From 2^23 up a float has no fractional part left.
constexpr float kLargestFractionalFloat = 8388608.0f;

// std::floor without the library call, for float or Float4.
template <typename V> inline V floorOf (V x) noexcept
{
    const auto hasFraction = absOf (x) < kLargestFractionalFloat;
    const V safe = select (hasFraction, x, V {});
    const V whole = toFloat (truncateToInt (safe));
    const V down = select (whole > safe, whole - 1.0f, whole);
    return select (hasFraction, down, x);
}

// NaN and the infinities read as 0.
template <typename V> inline V finiteOrZero (V x) noexcept
{
    return select (isFiniteMask (x), x, V {});
}

} // namespace Brimlark
