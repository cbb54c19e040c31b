// Small glyphs every page shares.
#include "editor/widgets/Glyphs.h"

#include "editor/look/SynthTheme.h"

namespace Brimlark
{
namespace
{
using namespace EditorColours;
// Written from the same constant as RotaryKnob.cpp: angles here run clockwise from 12 o'clock, as
// Path::addCentredArc takes them.
constexpr float kPi = juce::MathConstants<float>::pi;

// Takes a centre and a diameter, unlike the radius-based fillDisc in RotaryKnob.cpp; a diameter of
// 8.4 at (10, 10) fills the box from (5.8, 5.8).
void fillDisc (juce::Graphics& g, float x, float y, float diameter)
{
    g.fillEllipse (x - diameter / 2.0f, y - diameter / 2.0f, diameter, diameter);
}
} // namespace

void drawModRingIcon (juce::Graphics& g, float centreX, float centreY, float radius, juce::Colour colour,
                      bool highlighted)
{
    // The halo goes down first so the arc strokes over it; its diameter is 2 * (radius + 1.5), so
    // a radius of 4 gives an 11 px halo.
    if (highlighted)
    {
        g.setColour (colour.withAlpha (0.28f));
        fillDisc (g, centreX, centreY, 2.0f * (radius + 1.5f));
    }
    juce::Path arc;
    // The arc runs from 1.18π to 2.82π, a span of 1.64π, which leaves a 0.36π opening centred on
    // 12 o'clock.
    arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, 1.18f * kPi, 2.82f * kPi, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawCheckbox (juce::Graphics& g, float x, float y, bool checked, juce::Colour colour)
{
    const juce::Rectangle<float> box { x, y, 11.0f, 11.0f };
    // Both the fill and the outline switch with `checked`; only the checked fill uses the caller's
    // colour.
    g.setColour (checked ? colour : juce::Colour (0xff23202b));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (checked ? juce::Colour (0xff101214) : juce::Colour (0xff464154));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
}

void drawDropdownChevron (juce::Graphics& g, float x, float y, juce::Colour colour, float size,
                          juce::Rectangle<float> openMenuAnchor)
{
    // An empty anchor means no menu is open. The anchor grown by 4 px on every side must contain
    // the chevron's own point for the chevron to count as open.
    const bool open = ! openMenuAnchor.isEmpty() && openMenuAnchor.expanded (4.0f).contains (x, y);
    juce::Path chevron;
    if (open)
    {
        // Open points up: the apex sits 0.65 * size above y and the ends 0.55 * size below, so
        // size 4 puts the apex 2.6 px above and the ends 2.2 px below.
        chevron.startNewSubPath (x - size, y + 0.55f * size);
        chevron.lineTo (x, y - 0.65f * size);
        chevron.lineTo (x + size, y + 0.55f * size);
    }
    else
    {
        chevron.startNewSubPath (x - size, y - 0.55f * size);
        chevron.lineTo (x, y + 0.65f * size);
        chevron.lineTo (x + size, y - 0.55f * size);
    }
    // Gold while open overrides the caller's colour.
    g.setColour (open ? kSpecGold : colour);
    g.strokePath (chevron, juce::PathStrokeType (1.65f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawGraphNodeHandle (juce::Graphics& g, float x, float y, juce::Colour colour, bool selected, bool enabled)
{
    // A cream node is drawn with the blue accent. A disabled node replaces both the accent and the
    // white ring, whatever colour was passed.
    auto accent = colour == kCreamText ? kSpecBlue : colour;
    auto ring = juce::Colours::white;
    if (! enabled)
    {
        accent = kDisabledNode;
        ring = kDisabledNodeRing;
    }
    // Selected: a 15 px halo, a solid 8.4 px accent disc and a ring stroked on its edge. The early
    // return skips the unselected layers.
    if (selected)
    {
        g.setColour (accent.withAlpha (enabled ? 0.28f : 0.16f));
        fillDisc (g, x, y, 15.0f);
        g.setColour (accent);
        fillDisc (g, x, y, 8.4f);
        g.setColour (ring);
        g.drawEllipse (x - 4.2f, y - 4.2f, 8.4f, 8.4f, 1.6f);
        return;
    }
    // Unselected: a 12 px halo, a cavity-coloured 7.2 px well with an accent outline, and a 2.8 px
    // dot in the ring colour.
    g.setColour (accent.withAlpha (enabled ? 0.22f : 0.14f));
    fillDisc (g, x, y, 12.0f);
    g.setColour (kDisplayCavity);
    fillDisc (g, x, y, 7.2f);
    g.setColour (accent);
    g.drawEllipse (x - 3.6f, y - 3.6f, 7.2f, 7.2f, 1.5f);
    g.setColour (ring);
    fillDisc (g, x, y, 2.8f);
}

void drawVelvetCavity (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The flat fill goes first because the vignette starts at 0.75 alpha, so the centre shows the
    // cavity through it. The radial gradient's radius is the distance from the centre to the
    // top-left corner, so it reaches the plain cavity colour at the corners.
    g.setColour (kDisplayCavity);
    g.fillRect (area);
    const auto centre = area.getCentre();
    g.setGradientFill (juce::ColourGradient (kDisplayVignette.withAlpha (0.75f), centre.x, centre.y, kDisplayCavity,
                                             area.getX(), area.getY(), true));
    g.fillRect (area);
}

} // namespace Brimlark
