// Tests of the fast sine, tangent, hyperbolic tangent and logarithm against the library functions.
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace Brimlark
{
namespace
{

TEST (FastMathTest, SineAndTanhStayWithinAFewRoundingsOfTheLibrary)
{
    struct Range
    {
        double from, to, step;
    };
    // The warp and filter paths call them on a few turns at most; the wide range checks the reduction.
    const Range ranges[] = { { -1e-3, 1e-3, 1.7e-7 }, { -8.0, 8.0, 3.1e-4 }, { -400.0, 400.0, 0.0137 } };
    for (const auto& range : ranges)
        for (double x = range.from; x <= range.to; x += range.step)
        {
            const auto f = (float)x;
            ASSERT_NEAR (fastSin (f), std::sin ((double)f), 3e-7 + 1e-7 * std::fabs (f) / 100.0) << "x " << f;
            // In half-turns the reduction is exact, so the error does not grow with the argument.
            ASSERT_NEAR (fastSinOfHalfTurns (f), std::sin (std::numbers::pi * (double) f), 3e-7) << "t " << f;
            ASSERT_NEAR (fastTanh (f), std::tanh ((double)f), 4e-7) << "x " << f;
        }
}

TEST (FastMathTest, HalfTurnTangentStaysWithinAFewRoundingsOfTheLibrary)
{
    // Up to the filters' highest cutoff (0.46 of the rate) and near the pole, both sides of zero,
    // either side of the quarter turn where the form changes, and tiny arguments.
    std::vector<float> arguments {
        0.0f,   -0.0f, 1.0e-30f, -1.0e-7f, 0.25f, std::nextafter (0.25f, 0.0f), std::nextafter (0.25f, 1.0f),
        -0.25f, 0.499f
    };
    for (float t = -0.49f; t <= 0.49f; t += 1.3e-5f)
        arguments.push_back (t);
    for (const float t : arguments)
    {
        const double expected = std::tan (std::numbers::pi * (double) t);
        ASSERT_NEAR (fastTanOfHalfTurnsWithinHalf (t), expected, 4e-7 * std::max (1.0, std::fabs (expected)))
            << "t " << t;
    }
    EXPECT_TRUE (std::signbit (fastTanOfHalfTurnsWithinHalf (-0.0f)));
}

TEST (FastMathTest, FourLanesGiveTheSingleLaneResults)
{
    const Float4 x { -3.7f, 0.0f, 1.2e-5f, 25.0f };
    const Float4 s = fastSin (x), t = fastTanh (x);
    const Float4 halfTurns { -0.4f, 0.0f, 0.2f, 0.3f };
    const Float4 tangents = fastTanOfHalfTurnsWithinHalf (halfTurns);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s[i], fastSin (x[i]));
        EXPECT_EQ (t[i], fastTanh (x[i]));
        EXPECT_EQ (tangents[i], fastTanOfHalfTurnsWithinHalf (halfTurns[i]));
    }
}

// The guard-free sine serves callers that know their argument is in range: there it must give the
// guarded one's results bit for bit, ties between half-turns and the ends of the range included.
TEST (FastMathTest, SineWithoutItsRangeGuardMatchesTheGuardedOneInRange)
{
    std::vector<float> arguments { 0.0f, -0.0f, 1.0e-30f, -2.5f, 3.0e5f, 1.3176e7f, -1.3176e7f };
    for (int k = -2000; k <= 2000; ++k)
    {
        const float tie = ((float) k + 0.5f) * 3.14159265358979f;
        arguments.insert (arguments.end (), { tie, std::nextafter (tie, 0.0f), std::nextafter (tie, 1.0e30f) });
    }
    for (float x = -1.0e4f; x < 1.0e4f; x += 0.173f)
        arguments.push_back (x);

    for (const float x : arguments)
    {
        ASSERT_EQ (std::bit_cast<uint32_t> (fastSinInRange (x)), std::bit_cast<uint32_t> (fastSin (x))) << "x " << x;
        const Float4 lanes { x, -x, x * 0.5f, x * 0.25f };
        const Float4 s = fastSinInRange (lanes);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ (std::bit_cast<uint32_t> (s[i]), std::bit_cast<uint32_t> (fastSin (lanes[i])))
                << "x " << lanes[i];
    }
}

// The same for the half-turn sine, whose range ends at 2^22 half-turns; whole half-turns give 0.
TEST (FastMathTest, HalfTurnSineWithoutItsRangeGuardMatchesTheGuardedOneInRange)
{
    std::vector<float> arguments { 0.0f, -0.0f, 1.0e-30f, -2.5f, 3.0e5f, 4194303.5f, -4194303.75f };
    for (int k = -2000; k <= 2000; ++k)
    {
        const float tie = (float) k + 0.5f;
        arguments.insert (arguments.end(), { tie, std::nextafter (tie, 0.0f), std::nextafter (tie, 1.0e30f) });
        EXPECT_EQ (fastSinOfHalfTurns ((float) k), 0.0f) << "k " << k;
    }
    for (float t = -1.0e4f; t < 1.0e4f; t += 0.0173f)
        arguments.push_back (t);

    for (const float t : arguments)
    {
        const Float4 lanes { t, -t, t * 0.5f, t * 0.25f };
        const Float4 s = fastSinOfHalfTurnsInRange (lanes);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ (std::bit_cast<uint32_t> (s[i]), std::bit_cast<uint32_t> (fastSinOfHalfTurns (lanes[i])))
                << "t " << lanes[i];
    }
}

TEST (FastMathTest, EdgeValues)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE (std::isnan (fastSin (nan)));
    EXPECT_TRUE (std::isnan (fastSin (inf)));
    EXPECT_TRUE (std::isnan (fastSinOfHalfTurns (nan)));
    EXPECT_TRUE (std::isnan (fastSinOfHalfTurns (-inf)));
    EXPECT_EQ (fastSinOfHalfTurns (3.0e30f), 0.0f);
    EXPECT_TRUE (std::isnan (fastTanh (nan)));
    EXPECT_EQ (fastTanh (inf), 1.0f);
    EXPECT_EQ (fastTanh (-inf), -1.0f);
    EXPECT_EQ (fastTanh (30.0f), 1.0f);
    EXPECT_EQ (fastSin (0.0f), 0.0f);
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    // Far beyond any musical argument the sine stays bounded.
    EXPECT_LE (std::fabs (fastSin (3.0e30f)), 1.0f);
}

TEST (FastMathTest, Log10StaysWithinAFewRoundingsAndLeavesOddArgumentsToTheLibrary)
{
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.0137f)
        ASSERT_NEAR (fastLog10 (x), std::log10 ((double) x), 2e-6 * std::max (1.0, std::abs (std::log10 ((double) x))))
            << "x " << x;
    for (const float x : { 1.0f, 10.0f, 0.1f, 1.41421f, 1.41422f })
        EXPECT_NEAR (fastLog10 (x), std::log10 ((double) x), 1e-7) << "x " << x;

    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (fastLog10 (0.0f), -inf);
    EXPECT_EQ (fastLog10 (inf), inf);
    EXPECT_TRUE (std::isnan (fastLog10 (-1.0f)));
    EXPECT_TRUE (std::isnan (fastLog10 (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_NEAR (fastLog10 (1.0e-40f), -40.0, 1e-4); // subnormal

    // Four at a time: the same value as one at a time.
    const Float4 x { 1.0e-20f, 0.5f, 1.41422f, 7.3e15f };
    const Float4 four = fastLog10OfNormals (x);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (four[i], fastLog10 (x[i]));
}

} // namespace
} // namespace Brimlark
