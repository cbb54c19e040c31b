// Unison laws: copy count, spread, detune shapes, stacking, copy gains and the pan law.
#include "engine/Unison.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Brimlark
{
namespace
{

TEST (UnisonTest, CountIsHeldToOneToSixteen)
{
    struct Case { int stored, used; };
    // Each case pairs a stored count with the one used: anything under 1 becomes 1 and anything
    // over 16 becomes 16, so -5 gives 1 and 1000 gives 16.
    for (const Case c : { Case { -5, 1 }, Case { 0, 1 }, Case { 1, 1 }, Case { 7, 7 }, Case { 16, 16 }, Case { 17, 16 }, Case { 1000, 16 } })
        EXPECT_EQ (unisonCount (c.stored), c.used) << c.stored;
}

TEST (UnisonTest, SpreadPositionsRunFromMinusOneToOne)
{
    EXPECT_EQ (unisonSpreadPosition (0, 1), 0.0f);
    // The positions fit -1 + 2i/(n-1). For n = 5 the step is 2/4 = 0.5, so copy 3 lands on 0.5.
    const float expected[] = { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (unisonSpreadPosition (i, 5), expected[i]) << i;
    EXPECT_FLOAT_EQ (unisonSpreadPosition (15, 16), 1.0f);
}

TEST (UnisonTest, DetuneShapes)
{
    struct Case { int mode; float x, expected; };
    // Mode 1 raises |x| to 0.7 and keeps the sign, and mode 2 cubes x, so 0.5 gives 0.125. Mode 3
    // fits 2x - x|x|: 0.5 gives 1 - 0.25 = 0.75 and 0.1 gives 0.2 - 0.01 = 0.19.
    const Case cases[] = {
        { 0, 0.5f, 0.5f },
        { 0, -0.25f, -0.25f },
        { 1, 0.5f, std::pow (0.5f, 0.7f) },
        { 1, -0.5f, -std::pow (0.5f, 0.7f) },
        { 2, 0.5f, 0.125f },
        { 2, -0.5f, -0.125f },
        { 3, 0.5f, 0.75f },
        { 3, -0.5f, -0.75f },
        { 3, 0.1f, 0.19f },
        { 7, 0.3f, 0.3f }, // unknown modes are linear
    };
    for (const Case& c : cases)
        EXPECT_NEAR (shapeDetune (c.mode, c.x), c.expected, 1e-6f) << c.mode << " at " << c.x;

    // Every shape keeps the ends and the centre, so only the inner copies move.
    for (int mode = 0; mode < 4; ++mode)
    {
        EXPECT_FLOAT_EQ (shapeDetune (mode, 1.0f), 1.0f) << mode;
        EXPECT_FLOAT_EQ (shapeDetune (mode, -1.0f), -1.0f) << mode;
        EXPECT_FLOAT_EQ (shapeDetune (mode, 0.0f), 0.0f) << mode;
    }
}

TEST (UnisonTest, DetuneOffsetSpansUpToPointEightFiveSemitones)
{
    // The offset is the shaped position times the amount times 0.85: 1·1·0.85 = 0.85, -1·0.5·0.85
    // = -0.425, and mode 2 at 0.5 gives 0.125·0.85. An amount of zero gives exactly zero.
    EXPECT_FLOAT_EQ (unisonDetuneSemis (0, 1.0f, 1.0f), 0.85f);
    EXPECT_FLOAT_EQ (unisonDetuneSemis (0, -1.0f, 0.5f), -0.425f);
    EXPECT_FLOAT_EQ (unisonDetuneSemis (2, 0.5f, 1.0f), 0.125f * 0.85f);
    EXPECT_EQ (unisonDetuneSemis (3, 0.7f, 0.0f), 0.0f);
}

TEST (UnisonTest, StackPatterns)
{
    struct Case { int stack, count; float expected[8]; };
    // Stack 1 lifts each odd copy 12 semitones, stack 2 alternates 12 and 24 over odd copies, and
    // stack 3 alternates 12 and 19. Stacks 4 and 5 move only copy n/2, by 12 or 24, and only when
    // that index is odd. Stack 9 moves nothing.
    const Case cases[] = {
        { 0, 8, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 1, 8, { 0, 12, 0, 12, 0, 12, 0, 12 } },
        { 2, 8, { 0, 12, 0, 24, 0, 12, 0, 24 } },
        { 3, 8, { 0, 12, 0, 19, 0, 12, 0, 19 } },
        { 4, 7, { 0, 0, 0, 12, 0, 0, 0, 0 } },  // the copy at n/2 = 3, which is odd
        { 5, 7, { 0, 0, 0, 24, 0, 0, 0, 0 } },
        { 4, 8, { 0, 0, 0, 0, 0, 0, 0, 0 } },   // n/2 = 4 is even: no copy moves
        { 5, 2, { 0, 24, 0, 0, 0, 0, 0, 0 } },
        { 9, 8, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ (unisonStackSemis (c.stack, i, c.count), c.expected[i]) << "stack " << c.stack << " n " << c.count << " copy " << i;
}

// For n = 4 this is 0.96 + 2.08 = 3.04; multiplying a copy gain by it gives back the weight before
// normalising.
float normaliser (int n) { return 0.48f * std::sqrt ((float) n) + 0.52f * (float) n; }

TEST (UnisonTest, BlendWeighsCentreAgainstSideCopies)
{
    // Four copies at x = -1, -1/3, 1/3, 1: the two inner ones are within 1.5/n of the centre.
    const int n = 4;
    struct Case { float blend, centre, side; };
    // The side weight rises straight from 0.15 at blend 0 to 1 at 0.75, giving 0.15 + 0.85·0.5 =
    // 0.575 halfway, while the centre stays 1. Past 0.75 the centre falls to 0.35 at blend 1.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.15f },
        { 0.375f, 1.0f, 0.575f },
        { 0.75f, 1.0f, 1.0f },
        { 1.0f, 0.35f, 1.0f },
        { 2.0f, 0.35f, 1.0f }, // stored beyond its range, used as 1
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = unisonSpreadPosition (i, n);
            // Here 1.5/n is 0.375, so copies 1 and 2 at ±1/3 are centre copies and copies 0 and 3
            // at ±1 are side copies.
            const bool centre = i == 1 || i == 2;
            EXPECT_NEAR (unisonCopyGain (x, n, c.blend) * normaliser (n), centre ? c.centre : c.side, 1e-5f)
                << "blend " << c.blend << " copy " << i;
        }
    }
}

TEST (UnisonTest, GainsAreNormalisedByTheCopyCount)
{
    EXPECT_EQ (unisonCopyGain (0.0f, 1, 0.0f), 1.0f); // a single copy always has gain 1
    for (int n = 2; n <= 16; ++n)
    {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += unisonCopyGain (unisonSpreadPosition (i, n), n, 0.75f);
        EXPECT_NEAR (sum, (float) n / normaliser (n), 1e-5f) << n;
        // Copies in phase never reach twice the level of a single copy (the bound is 1/0.52).
        EXPECT_LT (sum, 1.0f / 0.52f) << n;
    }
}

TEST (UnisonTest, PanLawIsEqualPowerAndHardBeyondTheEnds)
{
    struct Case { float q, left, right; };
    // √0.5 ≈ 0.7071 is the centre gain of an equal-power law, since 0.5 + 0.5 = 1.
    const float r = std::sqrt (0.5f);
    // Positions past ±1 pan hard to one side, and NaN pans to the centre.
    const Case cases[] = {
        { -3.0f, 1.0f, 0.0f },
        { -1.0f, 1.0f, 0.0f },
        { 0.0f, r, r },
        { 1.0f, 0.0f, 1.0f },
        { 1.5f, 0.0f, 1.0f },
        { std::nanf (""), r, r },
    };
    for (const Case& c : cases)
    {
        const PanGains g = unisonPanGains (c.q);
        EXPECT_NEAR (g.left, c.left, 1e-6f) << c.q;
        EXPECT_NEAR (g.right, c.right, 1e-6f) << c.q;
    }
    // Steps of 0.125 are exact in float, so the loop reaches 1.0 exactly and checks 17 positions.
    for (float q = -1.0f; q <= 1.0f; q += 0.125f)
    {
        const PanGains g = unisonPanGains (q);
        EXPECT_NEAR (g.left * g.left + g.right * g.right, 1.0f, 1e-5f) << q;
    }
}

} // namespace
} // namespace Brimlark
