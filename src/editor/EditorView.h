// A page, overlay or panel of the window: it draws its area, adds its zones and handles its own
// free-form areas. The editor asks the views of the current view state in paint order.
#pragma once

#include "editor/PointerState.h"
#include "editor/widgets/Zones.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brimlark
{

class BrimlarkAudioProcessorEditor;

class EditorView
{
public:
    explicit EditorView (BrimlarkAudioProcessorEditor& owner) : editor (owner) {}
    virtual ~EditorView() = default;

    // Panel art that depends only on which views are shown, drawn once into a cached image. A view
    // whose art also depends on engine state bumps staticArtVersion when that state changes.
    virtual void paintStatic (juce::Graphics&) {}
    virtual int staticArtVersion() const { return 0; }
    // Drawn every frame over the cached art.
    virtual void paint (juce::Graphics&) {}
    virtual void addZones (ZoneBuilder&) {}

    // A press no zone took. Fill `drag` (type, index, start values) to start a special drag.
    virtual void pressFreeForm (const juce::MouseEvent&, SpecialDrag&) {}
    // One drag step; true when the zones must be rebuilt afterwards, false for a repaint.
    virtual bool dragSpecial (SpecialDrag&, const juce::MouseEvent&) { return false; }
    // The release that ends a special drag this view started.
    virtual void releaseSpecial (SpecialDrag&, const juce::MouseEvent&) {}
    // True when the view handled the double-click.
    virtual bool doubleClick (const juce::MouseEvent&) { return false; }
    // True when the view handled the wheel step.
    virtual bool wheel (const juce::MouseEvent&, const juce::MouseWheelDetails&) { return false; }
    // Every timer tick, before the repaint.
    virtual void tick() {}

protected:
    BrimlarkAudioProcessorEditor& editor;
};

} // namespace Brimlark
