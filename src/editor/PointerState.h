// What one press of the pointer is doing, from mouse down to mouse up.
#pragma once

#include "editor/SpecialDrag.h"
#include "engine/SynthEnums.h"

#include <juce_graphics/juce_graphics.h>

namespace Brimlark
{

class EditorView;

// A drag of a free-form area, owned by the view that started it.
struct SpecialDrag
{
    SpecialDragType type = SpecialDragType::None;
    int index = -1; // band, slot, strip, point or note; -1 for none
    float startValue = 0.0f;
    float secondStartValue = 0.0f;
    juce::Point<float> start;
    EditorView* owner = nullptr;

    bool active() const noexcept { return type != SpecialDragType::None; }
};

// At most one of the drags is set at a time; a source press can be pending without any.
struct PointerState
{
    int activeKnob = -1;
    int modAmountKnob = -1;
    int activeValueZone = -1;
    SpecialDrag special;
    juce::Point<float> start;
    float startValue = 0.0f;
    bool moved = false; // more than 1 px vertically since the press (value fields, amounts)

    bool sourcePressPending = false;
    bool sourceDragActive = false;
    double pressTimeMs = 0.0;
    ModSource draggedSource = ModSource::None;
    juce::Point<float> curveStart, curveEnd;
    int dropTargetKnob = -1;

    // A zone rebuild would pull the zones out from under one of these.
    bool busy() const noexcept
    {
        return activeKnob >= 0 || modAmountKnob >= 0 || activeValueZone >= 0 || special.active() || sourcePressPending
               || sourceDragActive;
    }
};

} // namespace Brimlark
