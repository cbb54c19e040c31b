// The modulator ribbon across the top of the lower panel: the envelope, LFO and curve tabs, each a
// modulation source that can be armed or dragged onto a knob.
#pragma once

#include "editor/EditorView.h"

namespace Brimlark
{

class BrimlarkAudioProcessor;

struct RibbonCell
{
    juce::Rectangle<float> bounds;
    ModSource source;
    juce::String label;
    juce::Rectangle<float> labelBounds;
    float labelSize;
    float ringInset; // ring centre, from the cell's right edge
    juce::Colour colour;
};
// The twelve tabs in drawing and hit-test order.
std::vector<RibbonCell> ribbonCells();

// Pressing a source selects the tab it belongs to: its envelope, its LFO (the first six) or its curve.
void selectTabForSource (BrimlarkAudioProcessor& processor, ModSource source);
bool isRibbonTabSelected (const BrimlarkAudioProcessor& processor, ModSource source);

// Matrix slots that are not bypassed, have a destination and read `source`.
int countSlotsUsingSource (const BrimlarkAudioProcessor& processor, ModSource source);

class ModulatorRibbon final : public EditorView
{
public:
    using EditorView::EditorView;

    void paintStatic (juce::Graphics&) override;
    void paint (juce::Graphics&) override;
    void addZones (ZoneBuilder&) override;
};

} // namespace Brimlark
