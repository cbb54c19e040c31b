// The rotary knob with its value arc, modulation rings and modulation badge.
#pragma once

#include "editor/widgets/Zones.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Brimlark
{

// Angles in radians clockwise from 12 o'clock, as Path::addCentredArc takes them: the sweep runs
// from about 7.30 o'clock to about 4.30 o'clock.
constexpr float kKnobSweepStart = 1.22f * juce::MathConstants<float>::pi;
constexpr float kKnobSweepLength = 1.56f * juce::MathConstants<float>::pi;
constexpr float kKnobSweepEnd = kKnobSweepStart + kKnobSweepLength;

float knobValueAngle (float value) noexcept;
float clampToKnobSweep (float angle) noexcept;

// The ring that shows a slot's amount: its arc and the radial ticks at its ends.
struct KnobModulationRing
{
    float from = 0.0f, to = 0.0f;
    std::array<float, 2> ticks {};
    int numTicks = 0;
};
KnobModulationRing knobModulationRing (float value, float amount, bool bipolar) noexcept;

struct KnobGeometry
{
    juce::Point<float> centre;
    float radius = 0.0f;
};
KnobGeometry knobGeometry (const KnobZone& knob) noexcept;

// `sourceDragActive`: a modulation source is being dragged somewhere (idle badges turn gold).
void drawRotaryKnob (juce::Graphics& g, const KnobZone& knob, bool active, bool dropTarget, bool sourceDragActive);

} // namespace Brimlark
