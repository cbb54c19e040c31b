/*
 * Checks the output stage's per-sample helpers against fixed expectations: the soft clipper's
 * untouched range, bound, monotonic shape and odd symmetry; the clamping of master gain; the
 * velocity and polyphony gain laws; and the DC blocker, both alone and as a two-channel run. Each
 * test builds its own inputs and owns its objects, so nothing is shared between tests. The run
 * test feeds the same data from the same stored memory to dcBlockRun and to single-sample blockers
 * and demands identical bits.
 */
#include "engine/OutputStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Brimlark
{
namespace
{
TEST (SoftClip, PassesQuietSignalAndBendsLoudOneBelowItsBound)
{
    // Inputs up to 0.85 in magnitude must come back bit for bit, so the curve is exactly linear at
    // least that far out.
    for (float x : { 0.0f, 0.3f, -0.5f, 0.85f, -0.85f })
        EXPECT_EQ (softClip (x), x);

    EXPECT_NEAR (softClip (2.0f), 0.98f, 1.0e-3f);
    EXPECT_NEAR (softClip (-2.0f), -0.98f, 1.0e-3f);

    // Starting previous at 0 relies on softClip(0) being 0, checked above; the sweep covers about
    // 10000 points to 100.
    float previous = 0.0f;
    for (float x = 0.0f; x < 100.0f; x += 0.01f)
    {
        const float y = softClip (x);
        EXPECT_LE (y, 0.98f);
        EXPECT_GE (y, previous) << "the curve never folds back, at " << x;
        EXPECT_EQ (softClip (-x), -y);
        previous = y;
    }
}

TEST (SoftClip, NonFiniteInputStaysBounded)
{
    // NaN is turned into 0 instead of passing through, while infinities land on the ±0.98 bound.
    EXPECT_EQ (softClip (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_NEAR (softClip (std::numeric_limits<float>::infinity()), 0.98f, 1.0e-6f);
    EXPECT_NEAR (softClip (-std::numeric_limits<float>::infinity()), -0.98f, 1.0e-6f);
}

TEST (MasterGain, ModulationIsClampedToZeroAndOnePointFive)
{
    // With no modulation the stored gain passes through; the other rows push the result outside
    // 0..1.5 and expect the clamp, with NaN reading as 0 and infinity as 1.5.
    EXPECT_FLOAT_EQ (effectiveMasterGain (0.82f, 0.0f), 0.82f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (0.82f, 1.0f), 1.5f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (0.2f, -0.5f), 0.0f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (std::numeric_limits<float>::quiet_NaN(), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (effectiveMasterGain (std::numeric_limits<float>::infinity(), 0.0f), 1.5f);
}

TEST (VoiceGains, VelocityAndPolyphonyLaws)
{
    // Velocities below 0 and above 1 give the same gains as 0 and 1, so velocity is held to 0..1
    // first.
    EXPECT_FLOAT_EQ (velocityGain (-0.5f), 0.12f);
    EXPECT_FLOAT_EQ (velocityGain (0.0f), 0.12f);
    EXPECT_FLOAT_EQ (velocityGain (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (velocityGain (2.0f), 1.0f);
    // At velocity 0.5 the expected gain is 0.12 + 0.88 × 0.325 = 0.406.
    EXPECT_NEAR (velocityGain (0.5f), 0.12f + 0.88f * (0.7f * 0.25f + 0.15f), 1.0e-6f);

    EXPECT_FLOAT_EQ (polyphonyGain (0), 1.0f);
    EXPECT_FLOAT_EQ (polyphonyGain (1), 1.0f);
    // Zero and one voice both give unity; 16 voices give 1 / sqrt(1 + 0.24 × 15) = 1 / sqrt(4.6),
    // about 0.466.
    EXPECT_NEAR (polyphonyGain (16), 1.0f / std::sqrt (1.0f + 0.24f * 15.0f), 1.0e-6f);
}
// The output's AC coupling: a constant offset dies away, audible tones pass, a bad sample does not stick.
TEST (DcBlocker, RemovesAnOffsetAndPassesTones)
{
    constexpr double sr = 48000.0;
    const float pole = dcBlockPole (sr);
    constexpr double pi = 3.14159265358979323846;

    struct Case
    {
        double freqHz;          // 0 = a constant
        float minGain, maxGain; // of the level over the last tenth of a second
    };
    // A constant 0.3 must fall below 0.0003 by the end of the second; the tones must keep at least
    // 97 %, 99.7 % and 99.9 % of their level, with 0.1 % overshoot allowed.
    const Case kCases[] {
        { 0.0, 0.0f, 0.001f }, { 30.0, 0.97f, 1.001f }, { 100.0, 0.997f, 1.001f }, { 5000.0, 0.999f, 1.001f }
    };
    for (const auto& c : kCases)
    {
        DcBlocker blocker;
        const int n = (int) sr; // one second
        double peak = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const float x = c.freqHz == 0.0 ? 0.3f : 0.3f * (float) std::sin (2.0 * pi * c.freqHz * i / sr);
            const float y = blocker.process (x, pole);
            // Only the last 4800 samples count, so the settling transient at the start is ignored.
            if (i >= n - (int) (sr / 10))
                peak = std::max (peak, (double) std::abs (y));
        }
        EXPECT_GE (peak / 0.3, c.minGain) << c.freqHz << " Hz";
        EXPECT_LE (peak / 0.3, c.maxGain) << c.freqHz << " Hz";
    }

    // A sound that stops leaves digital silence within a few tenths of a second, with no step above
    // the floor on the way.
    {
        DcBlocker blocker;
        // Half a second of a 110 Hz tone on a 0.3 offset loads the blocker's memory before the
        // input drops to zero.
        for (int i = 0; i < (int) sr / 2; ++i)
            blocker.process (0.3f + 0.2f * (float) std::sin (2.0 * pi * 110.0 * i / sr), pole);
        float last = blocker.process (0.0f, pole), largestStep = 0.0f;
        int silentFrom = -1;
        for (int i = 1; i < (int) sr; ++i)
        {
            const float y = blocker.process (0.0f, pole);
            // The pole alone shrinks the output by (1 - pole) × |last| per sample; subtracting
            // that leaves only any extra jump, such as snapping a small value to zero, which must
            // stay within kDcBlockerFloor.
            largestStep = std::max (largestStep, std::abs (y - last) - (1.0f - pole) * std::abs (last));
            // Any nonzero output resets silentFrom, so it ends up marking the start of the final
            // unbroken run of exact zeros.
            if (y != 0.0f)
                silentFrom = -1;
            else if (silentFrom < 0)
                silentFrom = i;
            last = y;
        }
        EXPECT_GE (silentFrom, 0) << "still ringing a second later";
        // Silence must begin before 19200 samples.
        EXPECT_LT (silentFrom, (int) (0.4 * sr));
        EXPECT_LE (largestStep, kDcBlockerFloor);
    }

    DcBlocker blocker;
    // After a NaN goes in and comes out non-finite, the next zero input must give exactly 0, so
    // the NaN is not kept in the blocker's memory.
    blocker.process (0.5f, pole);
    EXPECT_FALSE (std::isfinite (blocker.process (std::numeric_limits<float>::quiet_NaN(), pole)));
    EXPECT_EQ (blocker.process (0.0f, pole), 0.0f) << "the NaN left nothing behind";
}

// Both channels over a run give each sample as the blocker one sample at a time gives it, bit for
// bit: in the plain case and wherever the floor or the reset may apply (zeros, silence after sound,
// NaN, infinities, inputs or a memory near overflow), on either channel.
TEST (DcBlocker, RunGivesWhatOneSampleAtATimeGives)
{
    const float pole = dcBlockPole (48000.0);
    struct Case
    {
        const char* name;
        float (*left) (int i);
        float (*right) (int i);
        // These seed lastIn and lastOut of all four blockers, so the run and the reference start
        // from the same state.
        float memoryIn, memoryOut; // both blockers' last input and output before the run
    };
    const auto tone = [] (int i) { return 0.4f * std::sin (0.05f * (float) i) + 0.1f; };
    const Case cases[] {
        { "plain", tone, [] (int i) { return -0.3f * std::cos (0.011f * (float) i); }, 0.0f, 0.0f },
        { "silence after sound", [] (int i) { return i < 40 ? 0.5f : 0.0f; },
          [] (int i) { return i < 40 ? 0.2f : 0.0f; }, 0.0f, 0.0f },
        { "one exact zero on the right", tone, [] (int i) { return i == 77 ? 0.0f : 0.25f; }, 0.0f, 0.0f },
        { "NaN on the left", [] (int i) { return i == 90 ? std::numeric_limits<float>::quiet_NaN() : 0.3f; },
          [] (int) { return 0.3f; }, 0.0f, 0.0f },
        { "infinity", [] (int i) { return i == 5 ? std::numeric_limits<float>::infinity() : -0.2f; },
          [] (int) { return 0.1f; }, 0.0f, 0.0f },
        { "inputs near overflow", [] (int i) { return (i % 2 == 0 ? 3.0e38f : -3.0e38f); }, [] (int) { return 0.1f; },
          0.0f, 0.0f },
        { "just below the plain limit", [] (int i) { return i % 2 == 0 ? 9.0e29f : -9.0e29f; },
          [] (int i) { return -1.0f - (float) i; }, 0.0f, 0.0f },
        { "memory near overflow", [] (int) { return 0.5f; }, [] (int) { return -0.5f; }, -3.0e38f, 3.0e38f },
        { "tiny memory", [] (int) { return 1.0e-30f; }, [] (int) { return 2.0e-38f; }, 1.0e-40f, -1.0e-40f },
    };
    // Length 0 checks that an empty run changes neither samples nor memory.
    for (const auto& c : cases)
        for (const int length : { 0, 1, 7, 256 })
        {
            DcBlocker runLeft, runRight, oneLeft, oneRight;
            for (auto* b : { &runLeft, &runRight, &oneLeft, &oneRight })
            {
                b->lastIn = c.memoryIn;
                b->lastOut = c.memoryOut;
            }
            std::vector<float> left, right;
            for (int i = 0; i < length; ++i)
            {
                left.push_back (c.left (i));
                right.push_back (c.right (i));
            }
            // The copies only give the expected vectors their size; every entry is overwritten by
            // the reference below.
            auto expectLeft = left, expectRight = right;
            for (int i = 0; i < length; ++i)
            {
                expectLeft[(size_t) i] = oneLeft.process (left[(size_t) i], pole);
                expectRight[(size_t) i] = oneRight.process (right[(size_t) i], pole);
            }
            // The run filters both buffers in place, which is why the inputs were copied first.
            dcBlockRun (runLeft, runRight, left.data(), right.data(), length, pole);
            // Comparing bytes instead of values makes NaNs and signed zeros count; empty vectors
            // skip memcmp.
            const auto sameBits = [] (const std::vector<float>& a, const std::vector<float>& b) {
                return a.size() == b.size()
                       && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
            };
            EXPECT_TRUE (sameBits (left, expectLeft)) << c.name << ", " << length << " samples";
            EXPECT_TRUE (sameBits (right, expectRight)) << c.name << ", " << length << " samples";
            // The memory left after the run must also match, so a following block would continue
            // identically.
            EXPECT_TRUE (sameBits ({ runLeft.lastIn, runLeft.lastOut, runRight.lastIn, runRight.lastOut },
                                   { oneLeft.lastIn, oneLeft.lastOut, oneRight.lastIn, oneRight.lastOut }))
                << c.name << ", " << length << " samples";
        }
}

} // namespace
} // namespace Brimlark
