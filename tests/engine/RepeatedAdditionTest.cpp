// Tests of the counted repeated addition against adding one step at a time.
#include "engine/RepeatedAddition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace Brimlark
{
namespace
{

// Reference result: the step is added count times with rounding after every addition, which the
// counted version must match; a count of zero or less returns the start unchanged.
float addOneAtATime (float value, float step, int count)
{
    for (int i = 0; i < count; ++i)
        value += step;
    return value;
}

// Bit for bit, NaN included (any NaN for a NaN).
void expectSame (float counted, float stepped, const char* name, float start, float step, int count)
{
    // Only the stepped result decides the NaN case, so the counted result may carry any NaN sign
    // or payload, but a finite counted value where the loop reached NaN fails.
    if (std::isnan (stepped))
    {
        EXPECT_TRUE (std::isnan (counted)) << name;
        return;
    }
    // Comparing bit patterns instead of float values also tells +0 from -0, which EXPECT_EQ on
    // floats treats as equal.
    EXPECT_EQ (__builtin_bit_cast (std::uint32_t, counted), __builtin_bit_cast (std::uint32_t, stepped))
        << name << ": start " << start << ", step " << step << ", count " << count << ": " << counted << " vs "
        << stepped;
}

TEST (RepeatedAdditionTest, EqualsAddingOneStepAtATime)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float half = std::ldexp (1.0f, -25); // half the spacing of [0.5, 1)
    struct Case
    {
        const char* name;
        float start, step;
    };
    // The half-spacing cases are rounding ties: 0.75 has an even last significand bit, so 0.75 +
    // 2^-25 rounds back to 0.75 every time and the loop never moves; its odd neighbour rounds up
    // one spacing to an even value and then stays there.
    std::vector<Case> cases {
        { "a note's clock from its start", 0.0f, 1.0f / 48000.0f },
        { "a clock running for minutes", 250.0f, 1.0f / 44100.0f },
        { "a step exactly half a spacing, even value", 0.75f, half },
        { "a step exactly half a spacing, odd value", std::nextafter (0.75f, 1.0f), half },
        { "a step of one and a half spacings", 0.6f, 3.0f * half },
        { "a step below half a spacing", 1000.0f, 1.0e-9f },
        { "no step", 3.0f, 0.0f },
        { "a negative zero step", 3.0f, -0.0f },
        { "landing exactly on the next range", 0.125f, 0.0625f },
        { "crossing many ranges", 1.0e-20f, 0.37f },
        { "a value too small to count in", 1.0e-30f, 1.0e-5f },
        { "a value near the smallest normal", 1.0e-37f, 2.0e-38f },
        { "a subnormal step", 1.0e-38f, 1.0e-44f },
        { "a negative value", -2.0f, 0.001f },
        { "a negative step", 2.0f, -0.001f },
        { "a huge value", 3.0e38f, 1.0e31f },
        { "growing to infinity", 3.0e38f, 3.0e37f },
        { "an infinite value", inf, 1.0f },
        { "an infinite step", 1.0f, inf },
        { "a NaN value", nan, 1.0f },
        { "a NaN step", 1.0f, nan },
    };
    // A fixed seed makes the random cases the same on every run; starts span 2^-40 to 2^20 and
    // steps 2^-30 to 1, so a step ranges from far below half a spacing to far above the value.
    std::mt19937 rng (23);
    std::uniform_real_distribution<float> exponentOf (-40.0f, 20.0f), stepExponentOf (-30.0f, 0.0f);
    for (int n = 0; n < 300; ++n)
        cases.push_back ({ "random", std::exp2 (exponentOf (rng)), std::exp2 (stepExponentOf (rng)) });

    // As on the audio thread, where subnormals are flushed to zero, and without that.
    const unsigned settings = _mm_getcsr();
    // The first pass runs with the saved settings unchanged; the second ORs in the flushing bits.
    for (const unsigned flushing : { 0u, 0x8040u })
    {
        _mm_setcsr (settings | flushing);
        // Count 0 must return the start exactly; 100000 lets many roundings pile up before the
        // comparison.
        for (const auto& c : cases)
            for (const int count : { 0, 1, 3, 17, 256, 100000 })
                expectSame (addRepeatedly (c.start, c.step, count), addOneAtATime (c.start, c.step, count), c.name,
                            c.start, c.step, count);
        // Restoring after each pass means the second pass's flushing never leaks into later tests.
        _mm_setcsr (settings);
    }
}

} // namespace
} // namespace Brimlark
