// The knob painter's angles: the value, the modulation rings and their ticks stay on the sweep.
#include "editor/widgets/RotaryKnob.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
}

TEST (RotaryKnob, ValueAnglesRunFromSevenThirtyToFourThirty)
{
    EXPECT_FLOAT_EQ (knobValueAngle (0.0f), 1.22f * kPi);
    EXPECT_FLOAT_EQ (knobValueAngle (1.0f), 2.78f * kPi);
    EXPECT_FLOAT_EQ (knobValueAngle (0.5f), 2.0f * kPi) << "12 o'clock";
    EXPECT_FLOAT_EQ (knobValueAngle (-3.0f), 1.22f * kPi);
    EXPECT_FLOAT_EQ (knobValueAngle (7.0f), 2.78f * kPi);
    EXPECT_FLOAT_EQ (knobValueAngle (std::numeric_limits<float>::quiet_NaN()), 1.22f * kPi);
}

TEST (RotaryKnob, ModulationRingsAndTicksAreClampedToTheSweep)
{
    struct Case
    {
        float value, amount;
        bool bipolar;
        float from, to;           // in units of pi
        std::vector<float> ticks; // in units of pi
    };
    const std::vector<Case> cases {
        { 0.5f, 0.25f, false, 2.0f, 2.39f, { 2.39f } },
        { 0.5f, -0.25f, false, 1.61f, 2.0f, { 1.61f } }, // a negative amount ticks the lower end
        { 0.8f, 0.5f, false, 2.468f, 2.78f, { 2.78f } }, // passes the sweep's end: stops there
        { 0.1f, -0.9f, false, 1.22f, 1.376f, { 1.22f } },
        { 0.5f, 0.25f, true, 1.61f, 2.39f, { 1.61f, 2.39f } },
        { 0.9f, -0.5f, true, 1.844f, 2.78f, { 1.844f, 2.78f } }, // |amount| either way, clamped
    };
    for (const auto& c : cases)
    {
        const auto ring = knobModulationRing (c.value, c.amount, c.bipolar);
        EXPECT_NEAR (ring.from / kPi, c.from, 1.0e-4f) << c.value << " " << c.amount;
        EXPECT_NEAR (ring.to / kPi, c.to, 1.0e-4f) << c.value << " " << c.amount;
        ASSERT_EQ (ring.numTicks, (int) c.ticks.size());
        for (int t = 0; t < ring.numTicks; ++t)
            EXPECT_NEAR (ring.ticks[(size_t) t] / kPi, c.ticks[(size_t) t], 1.0e-4f);
    }
}

TEST (RotaryKnob, GeometryReservesTheLabelRow)
{
    KnobZone knob;
    knob.bounds = { 1110.0f, 4.0f, 48.0f, 60.0f };
    knob.hasLabelRow = true;
    auto g = knobGeometry (knob);
    EXPECT_FLOAT_EQ (g.centre.x, 1134.0f);
    EXPECT_FLOAT_EQ (g.centre.y, 28.0f);
    EXPECT_FLOAT_EQ (g.radius, 0.39f * 48.0f);
    knob.hasLabelRow = false;
    g = knobGeometry (knob);
    EXPECT_FLOAT_EQ (g.centre.y, 34.0f);
    EXPECT_FLOAT_EQ (g.radius, 0.39f * 48.0f) << "min (58, 48)";
}

TEST (RotaryKnob, ALowValueDrawsNoArcButStillItsPointer)
{
    KnobZone knob;
    knob.bounds = { 10.0f, 10.0f, 48.0f, 60.0f };
    knob.accent = juce::Colour (0xffff0000);
    knob.value = 0.005f;
    juce::Image image (juce::Image::ARGB, 80, 80, true);
    {
        juce::Graphics g (image);
        drawRotaryKnob (g, knob, false, false, false);
    }
    const auto [c, r] = knobGeometry (knob);
    // Along the arc's path, a quarter of the way round, nothing red.
    const float angle = knobValueAngle (0.25f);
    const auto onArc = juce::Point<float> (c.x + (r + 2.6f) * std::sin (angle), c.y - (r + 2.6f) * std::cos (angle));
    EXPECT_LT (image.getPixelAt ((int) onArc.x, (int) onArc.y).getRed(), 80);
    // The pointer at the sweep's start is drawn in the accent.
    const float start = knobValueAngle (0.0f);
    const auto onPointer = juce::Point<float> (c.x + 0.6f * r * std::sin (start), c.y - 0.6f * r * std::cos (start));
    // The line is 2 px wide and anti-aliased: the reddest pixel next to the point is on it.
    int reddest = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            reddest =
                std::max (reddest, (int) image.getPixelAt ((int) onPointer.x + dx, (int) onPointer.y + dy).getRed());
    EXPECT_GT (reddest, 150);
}

} // namespace Brimlark
