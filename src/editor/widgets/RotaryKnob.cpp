// The rotary knob with its value arc, modulation rings and modulation badge.
#include "editor/widgets/RotaryKnob.h"

#include "editor/look/EditorFonts.h"

namespace Brimlark
{
namespace
{
using namespace EditorColours;
constexpr float kPi = juce::MathConstants<float>::pi;

// Angles run clockwise from 12 o'clock with screen y growing downwards, hence sin for x and minus
// cos for y. Angle 0 gives (cx, cy - r); π/2 gives (cx + r, cy).
juce::Point<float> pointAtAngle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// The caller picks the end caps: the modulation ring uses butt caps so its ends line up with its
// ticks.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness,
                juce::PathStrokeType::EndCapStyle ends)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, ends));
}

// Takes a radius, unlike the diameter-based helper in Glyphs.cpp.
void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

// Vertical gradient: `top` at the disc's top edge, `bottom` at its bottom edge.
void fillGradientDisc (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour top,
                       juce::Colour bottom)
{
    g.setGradientFill (
        juce::ColourGradient (top, centre.x, centre.y - radius, bottom, centre.x, centre.y + radius, false));
    fillDisc (g, centre, radius);
}

// Runs radially from r + 2 to r + 5.2, across the modulation ring stroked at r + 3.4.
void drawTick (juce::Graphics& g, juce::Point<float> centre, float r, float angle)
{
    const auto inner = pointAtAngle (centre, r + 2.0f, angle);
    const auto outer = pointAtAngle (centre, r + 5.2f, angle);
    g.drawLine ({ inner, outer }, 1.6f);
}

// A modulated knob or a drop target gets a filled disc with a small arc. The bipolar arc is wider
// and adds a centre dot. A drop target with no slot counts as unipolar, because bipolar needs
// hasModulation.
void drawBadge (juce::Graphics& g, const KnobZone& knob, bool dropTarget, bool sourceDragActive)
{
    const auto c = knob.modBadgeBounds.getCentre();
    if (knob.hasModulation || dropTarget)
    {
        g.setColour (juce::Colour (0xff16121c));
        fillDisc (g, c, 6.2f);
        g.setColour (juce::Colour (0xff0d0b12));
        g.drawEllipse (c.x - 6.2f, c.y - 6.2f, 12.4f, 12.4f, 1.0f);
        const bool bipolar = knob.hasModulation && knob.modulationBipolar;
        // Drop target wins over enabled state.
        const auto colour = dropTarget ? kSpecGold : (knob.enabled ? kSpecBlue : kDisabledReadout);
        g.setColour (colour);
        const juce::Point<float> arcCentre { c.x, c.y + 0.5f };
        if (bipolar)
            strokeArc (g, arcCentre, 4.0f, 1.12f * kPi, 2.88f * kPi, 1.6f, juce::PathStrokeType::rounded);
        else
            strokeArc (g, arcCentre, 4.0f, 1.25f * kPi, 2.75f * kPi, 1.6f, juce::PathStrokeType::rounded);
        if (bipolar)
            fillDisc (g, c, 1.2f);
        return;
    }
    // An idle badge is only a thinner outline arc. Disabled beats drag-highlighting, which beats
    // the per-style grey.
    juce::Colour colour;
    if (! knob.enabled)
        colour = kDisabledLabel;
    else if (sourceDragActive)
        colour = kSpecGold.withAlpha (0.9f);
    else
        colour = knob.style == KnobStyle::Primary ? juce::Colour (0xff8e88a2) : juce::Colour (0xff706a84);
    g.setColour (colour);
    strokeArc (g, c, 3.8f, 1.25f * kPi, 2.75f * kPi, 1.35f, juce::PathStrokeType::rounded);
}
} // namespace

float clampToKnobSweep (float angle) noexcept
{
    return juce::jlimit (kKnobSweepStart, kKnobSweepEnd, angle);
}

// A non-finite value maps to the sweep start. Otherwise the value is clamped to 0..1; 0.5 gives
// 1.22π + 0.78π = 2π, straight up.
float knobValueAngle (float value) noexcept
{
    if (! std::isfinite (value))
        value = 0.0f;
    return kKnobSweepStart + kKnobSweepLength * juce::jlimit (0.0f, 1.0f, value);
}

// Bipolar ignores the amount's sign and spreads symmetrically, clamping each end on its own. Value
// 0.5 with amount 0.25 gives 2π ± 0.39π, so the arc runs 1.61π to 2.39π with ticks at both ends.
KnobModulationRing knobModulationRing (float value, float amount, bool bipolar) noexcept
{
    const float angle = knobValueAngle (value);
    KnobModulationRing ring;
    if (bipolar)
    {
        const float span = kKnobSweepLength * std::abs (amount);
        ring.from = clampToKnobSweep (angle - span);
        ring.to = clampToKnobSweep (angle + span);
        ring.ticks = { ring.from, ring.to };
        ring.numTicks = 2;
        return ring;
    }
    // The tick marks the far end: the upper one for a positive amount, the lower one otherwise.
    const float end = clampToKnobSweep (angle + kKnobSweepLength * amount);
    ring.from = std::min (angle, end);
    ring.to = std::max (angle, end);
    ring.ticks = { end, end };
    ring.numTicks = 1;
    return ring;
}

KnobGeometry knobGeometry (const KnobZone& knob) noexcept
{
    const auto& b = knob.bounds;
    float usable, centreY;
    // With a label row the bottom 12 px are left out and the knob centres in the rest. For a 46 x
    // 56 rack knob, usable is 44, the centre is 22 px below the top and the radius is 0.39 * 44 =
    // 17.16.
    if (knob.hasLabelRow)
    {
        usable = b.getHeight() - 12.0f;
        centreY = b.getY() + usable / 2.0f;
    }
    else
    {
        centreY = b.getY() + b.getHeight() / 2.0f;
        usable = b.getHeight() - 2.0f;
    }
    return { { b.getX() + b.getWidth() / 2.0f, centreY }, 0.39f * std::min (usable, b.getWidth()) };
}

void drawRotaryKnob (juce::Graphics& g, const KnobZone& knob, bool active, bool dropTarget, bool sourceDragActive)
{
    const bool enabled = knob.enabled;
    const auto accent = enabled ? knob.accent : kDisabledKnobAccent;
    const auto [c, r] = knobGeometry (knob);
    const float valueAngle = knobValueAngle (knob.value);

    // Layers are painted back to front: drop halo, track, value arc, modulation ring, live arc,
    // shadow, body, cap, pointer, badge, label. The body discs of radius r sit inside every arc.
    if (dropTarget)
    {
        g.setColour (kSpecGold.withAlpha (0.35f));
        fillDisc (g, c, r + 6.0f);
    }

    g.setColour (juce::Colour (0xff110e16));
    strokeArc (g, c, r + 2.6f, kKnobSweepStart, kKnobSweepEnd, 2.5f, juce::PathStrokeType::rounded);

    // At or below 0.005 no value arc is drawn and only the dark track shows.
    if (knob.value > 0.005f)
    {
        g.setColour (accent.withAlpha (enabled ? 0.82f : 0.65f));
        strokeArc (g, c, r + 2.6f, kKnobSweepStart, valueAngle, 2.2f, juce::PathStrokeType::rounded);
    }

    // Needs both an active slot and |amount| above 0.003; ring.numTicks (1 or 2) bounds the tick
    // loop.
    if (knob.hasModulation && std::abs (knob.modulationAmount) > 0.003f)
    {
        const auto ring = knobModulationRing (knob.value, knob.modulationAmount, knob.modulationBipolar);
        g.setColour (enabled ? kSpecBlue : kDisabledGraphStroke);
        strokeArc (g, c, r + 3.4f, ring.from, ring.to, 2.6f, juce::PathStrokeType::butt);
        for (int t = 0; t < ring.numTicks; ++t)
            drawTick (g, c, r, ring.ticks[(size_t) t]);
    }

    // The live offset is drawn outermost, at r + 5, from the value angle, clamped to the sweep. It
    // only shows on enabled knobs.
    if (enabled && std::abs (knob.liveModulation) > 0.002f)
    {
        const float end = clampToKnobSweep (valueAngle + kKnobSweepLength * knob.liveModulation);
        g.setColour (kSpecGold);
        strokeArc (g, c, r + 5.0f, std::min (valueAngle, end), std::max (valueAngle, end), 1.8f,
                   juce::PathStrokeType::rounded);
    }

    // A translucent copy 1.4 px lower acts as a drop shadow before the opaque body.
    g.setColour (juce::Colour (0x55000000));
    fillDisc (g, c.translated (0.0f, 1.4f), r);
    g.setColour (juce::Colour (0xff131019));
    fillDisc (g, c, r);
    if (enabled)
        fillGradientDisc (g, c, 0.9f * r, juce::Colour (0xff322f3d), juce::Colour (0xff1b1922));
    else
        fillGradientDisc (g, c, 0.9f * r, juce::Colour (0xff292633), juce::Colour (0xff17151d));

    const float capRadius = 0.72f * r;
    // Only Primary gets its own cap gradient; Secondary and Master look alike here.
    if (! enabled)
        fillGradientDisc (g, c, capRadius, juce::Colour (0xff312e3b), juce::Colour (0xff1d1b24));
    else if (knob.style == KnobStyle::Primary)
        fillGradientDisc (g, c, capRadius, juce::Colour (0xff423e4f), juce::Colour (0xff26232e));
    else
        fillGradientDisc (g, c, capRadius, juce::Colour (0xff383444), juce::Colour (0xff201d28));
    g.setColour (juce::Colour (0xff110e16));
    g.drawEllipse (c.x - capRadius, c.y - capRadius, 2.0f * capRadius, 2.0f * capRadius, 0.8f);

    if (active)
        g.setColour (enabled ? kCreamText : kDisabledNodeRing);
    else
        g.setColour (accent);
    // The pointer runs from near the centre to 0.96 of the 0.9r body disc, ending just inside its
    // rim. An active knob switches it to cream, or to the disabled ring colour.
    g.drawLine ({ pointAtAngle (c, 0.22f * capRadius, valueAngle), pointAtAngle (c, 0.96f * 0.9f * r, valueAngle) },
                2.0f);

    // Knobs with destination 0 cannot be modulated and get no badge.
    if (knob.destination != 0)
        drawBadge (g, knob, dropTarget, sourceDragActive);

    if (knob.hasLabelRow && knob.label.isNotEmpty())
    {
        g.setFont (boldFont (9.0f));
        if (! enabled)
            g.setColour (kDisabledReadout);
        else
            g.setColour (knob.style == KnobStyle::Primary ? kCreamText : juce::Colour (0xffdcd8e8));
        const auto& b = knob.bounds;
        // The label band is the bottom 12 px, widened by 6 px on each side so a label a little
        // wider than the knob still fits.
        g.drawText (knob.label,
                    juce::Rectangle<float> (b.getX() - 6.0f, b.getBottom() - 12.0f, b.getWidth() + 12.0f, 12.0f),
                    juce::Justification::centred, false);
    }
}

} // namespace Brimlark
