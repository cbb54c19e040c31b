// Sine, hyperbolic tangent and logarithm for the per-sample paths: plain arithmetic and selects, so the
// unison loops vectorise, within a few float roundings of the library functions.
#pragma once

#include "engine/SimdFloat.h"

#include <cmath>
#include <type_traits>

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{

namespace fastmath_detail
{
// Beyond 2^22 half-turns a float argument has no fraction of a turn left to take the sine of.
constexpr float kLargestTurns = 4194304.0f;
constexpr float kInvPi = 0.318309886183790672f;
// Pi in three pieces, the first two short enough that k * piece is exact for the k used here.
constexpr float kPiA = 3.140625f;
constexpr float kPiB = 9.67502593994140625e-4f;
constexpr float kPiC = 1.509957990978376432e-7f;

// Past this |x| the float tanh is 1 to the last bit.
constexpr float kTanhSaturation = 7.90531110763549805f;
constexpr float kTanhLinear = 0.0004f;
} // namespace fastmath_detail

// The nearest whole number to x (halves away from zero) as an int or int lanes, |x| below 2^31.
template <typename V> BRIMLARK_SIMD auto nearestWhole (V x) noexcept
{
    return truncateToInt (x + copySignOf (V {} + 0.5f, x));
}

namespace fastmath_detail
{
// s with its sign flipped where k is odd.
template <typename V, typename I> BRIMLARK_SIMD V negatedWhereOdd (V s, I k) noexcept
{
    if constexpr (std::is_same_v<V, float>)
        return __builtin_bit_cast (float, __builtin_bit_cast (unsigned, s) ^ ((unsigned) k << 31));
    else
        return (V) ((I) s ^ (k << 31));
}

// sin(x) from x and turns = x / pi, |turns| below kLargestTurns.
template <typename V> BRIMLARK_SIMD V sinOfTurns (V x, V turns) noexcept
{
    // sin(x) = (-1)^k sin(x - k pi), |x - k pi| <= pi/2.
    const auto k = nearestWhole (turns);
    const V kf = toFloat (k);
    const V r = ((x - kf * kPiA) - kf * kPiB) - kf * kPiC;

    // Taylor series to r^11: the r^13 term is below 6e-8 at pi/2.
    const V r2 = r * r;
    const V poly =
        -1.6666667e-1f + r2 * (8.3333333e-3f + r2 * (-1.9841270e-4f + r2 * (2.7557319e-6f + r2 * -2.5052108e-8f)));
    return negatedWhereOdd (r + r * r2 * poly, k);
}
} // namespace fastmath_detail

// sin(x) for float or a vector. NaN and infinities give NaN, as std::sin does; finite arguments
// beyond 2^22 pi give 0.
template <typename V> BRIMLARK_SIMD V fastSin (V x) noexcept
{
    using namespace fastmath_detail;
    const V turns = x * kInvPi;
    const auto inRange = absOf (turns) < kLargestTurns;
    return select (inRange, sinOfTurns (select (inRange, x, V {}), select (inRange, turns, V {})), x - x);
}

// fastSin for arguments known to be finite and within 2^22 pi, without the guard.
template <typename V> BRIMLARK_SIMD V fastSinInRange (V x) noexcept
{
    using namespace fastmath_detail;
    return sinOfTurns (x, x * kInvPi);
}

// sin(pi t) for t in half-turns, finite and within kLargestTurns: the nearest whole number of
// half-turns comes off exactly, so no piece of pi is needed, and the series is taken in t itself.
template <typename V> BRIMLARK_SIMD V fastSinOfHalfTurnsInRange (V t) noexcept
{
    using namespace fastmath_detail;
    const auto k = nearestWhole (t);
    const V f = t - toFloat (k); // |f| <= 0.5
    // sin(pi f) as its Taylor series to f^11: the f^13 term is below 6e-8 at f = 1/2.
    const V f2 = f * f;
    const V poly =
        3.14159265f
        + f2 * (-5.16771278f + f2 * (2.55016404f + f2 * (-0.599264529f + f2 * (0.0821458866f + f2 * -7.37043095e-3f))));
    return negatedWhereOdd (f * poly, k);
}

// sin(pi t) for float or a vector, its edges as fastSin's: NaN and infinities give NaN, finite
// arguments beyond 2^22 half-turns give 0.
template <typename V> BRIMLARK_SIMD V fastSinOfHalfTurns (V t) noexcept
{
    using namespace fastmath_detail;
    const auto inRange = absOf (t) < kLargestTurns;
    return select (inRange, fastSinOfHalfTurnsInRange (select (inRange, t, V {})), t - t);
}

// tan(pi t) for |t| < 1/2, float or a vector. Within a quarter turn it is the sine over the cosine
// of pi t, their series converging fast there; beyond it, the cosine over the sine of what is left to
// the half turn (taken exactly, 1/2 - |t| for |t| within 1/4..1/2). Within a few float roundings.
template <typename V> BRIMLARK_SIMD V fastTanOfHalfTurnsWithinHalf (V t) noexcept
{
    const V a = absOf (t);
    const auto beyondQuarter = a > 0.25f;
    const V w = select (beyondQuarter, 0.5f - a, a);
    // Within a quarter turn the half-turn sine's reduction takes nothing off; the cosine's series to
    // w^10 leaves out terms below 1e-9 at w = 1/4.
    const V sine = fastSinOfHalfTurnsInRange (w);
    const V w2 = w * w;
    const V cosine =
        1.0f
        + w2 * (-4.93480220f + w2 * (4.05871213f + w2 * (-1.33526277f + w2 * (0.235330630f + w2 * -0.0258068914f))));
    return copySignOf (select (beyondQuarter, cosine, sine) / select (beyondQuarter, sine, cosine), t);
}

// cos(x) as the sine a quarter turn on.
template <typename V> BRIMLARK_SIMD V fastCos (V x) noexcept { return fastSin (x + 1.57079632679489662f); }

// fastTanh for x known to lie within the saturation point (or NaN), where it needs no clamp.
template <typename V> BRIMLARK_SIMD V fastTanhWithinSaturation (V x) noexcept
{
    using namespace fastmath_detail;
    const V x2 = x * x;
    V p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = p * x2 + -8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p = p * x;
    V q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return select (absOf (x) < kTanhLinear, x, p / q);
}

// tanh(x) for float or a vector, a rational fit accurate to a few float roundings; NaN stays NaN.
template <typename V> BRIMLARK_SIMD V fastTanh (V x) noexcept
{
    using namespace fastmath_detail;
    return fastTanhWithinSaturation (
        select (x > kTanhSaturation, V {} + kTanhSaturation, select (x < -kTanhSaturation, V {} - kTanhSaturation, x)));
}

namespace fastmath_detail
{
constexpr float kSmallestNormal = 1.17549435e-38f;
constexpr float kLargestFinite = 3.40282347e38f;

// log10 of m 2^exponent with m in 0.707..1.414: ln m = 2 atanh z with z = (m - 1) / (m + 1),
// |z| <= 0.172, so the z^11 term is below 4e-10.
template <typename V, typename E> BRIMLARK_SIMD V log10OfParts (V m, E exponent) noexcept
{
    const V z = (m - 1.0f) / (m + 1.0f);
    const V z2 = z * z;
    const V lnM = 2.0f * z * (1.0f + z2 * (0.333333333f + z2 * (0.2f + z2 * (0.142857143f + z2 * 0.111111111f))));
    return (lnM + toFloat (exponent) * 0.693147181f) * 0.434294482f;
}
} // namespace fastmath_detail

inline bool isPositiveNormal (float x) noexcept
{
    return x >= fastmath_detail::kSmallestNormal && x <= fastmath_detail::kLargestFinite;
}

// log10(x) for one float, within a few float roundings of the library for positive normal
// arguments; anything else (0, negative, subnormal, infinite, NaN) takes the library's answer.
inline float fastLog10 (float x) noexcept
{
    if (! isPositiveNormal (x))
        return std::log10 (x);
    const auto bits = __builtin_bit_cast (unsigned, x);
    int exponent = (int) ((bits >> 23) & 0xffu) - 127;
    float m = __builtin_bit_cast (float, (bits & 0x007fffffu) | 0x3f800000u); // 1..2
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++exponent;
    }
    return fastmath_detail::log10OfParts (m, exponent);
}

// isPositiveNormal of a vector of floats: all ones in the lanes that are.
template <typename V> BRIMLARK_SIMD auto arePositiveNormals (V x) noexcept
{
    return (x >= fastmath_detail::kSmallestNormal) & (x <= fastmath_detail::kLargestFinite);
}

// fastLog10 of a vector of positive normal floats (a lane holding anything else gives a
// meaningless value: check with arePositiveNormals).
template <typename V> BRIMLARK_SIMD V fastLog10OfNormals (V x) noexcept
{
    using I = decltype (truncateToInt (V {}));
    const I bits = (I) x;
    const I exponent = ((bits >> 23) & 0xff) - 127;
    const V m = (V) ((bits & 0x007fffff) | 0x3f800000); // 1..2
    const I big = m > 1.41421356f;                       // all ones (-1) where true
    return fastmath_detail::log10OfParts (select (big, m * 0.5f, m), exponent - big);
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
