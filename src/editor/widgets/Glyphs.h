// Small glyphs every page shares: the modulation ring icon, the checkbox, the dropdown chevron, graph
// node handles and the recessed display cavity.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Brimlark
{

void drawModRingIcon (juce::Graphics& g, float centreX, float centreY, float radius, juce::Colour colour,
                      bool highlighted);

// An 11 x 11 box at (x, y).
void drawCheckbox (juce::Graphics& g, float x, float y, bool checked, juce::Colour colour);

// Points down; flipped up and gold while (x, y) lies in the open menu's anchor grown by 4 px.
void drawDropdownChevron (juce::Graphics& g, float x, float y, juce::Colour colour, float size,
                          juce::Rectangle<float> openMenuAnchor);

void drawGraphNodeHandle (juce::Graphics& g, float x, float y, juce::Colour colour, bool selected, bool enabled);

// A display well: the cavity colour under a violet vignette.
void drawVelvetCavity (juce::Graphics& g, juce::Rectangle<float> area);

} // namespace Brimlark
