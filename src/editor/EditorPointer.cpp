// Pointer input: press, drag, release, double-click and wheel over the zones and the views'
// free-form areas, with the host gestures around every edit.
#include "editor/BrimlarkAudioProcessorEditor.h"
#include "editor/panels/ModulatorRibbon.h"
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
// The upper area is the band from y 69 to 387; the lower panel starts at 387.
constexpr float kUpperTop = 69.0f, kUpperBottom = 387.0f;
constexpr float kBadgeSlop = 3.0f;
constexpr float kDropSlop = 6.0f;
// Drag scales: a knob crosses its full 0–1 range over 130 px of vertical travel. A modulation
// amount moves one unit per 90 px, so −1 to 1 takes 180 px.
constexpr float kKnobPixelsPerRange = 130.0f;
constexpr float kAmountPixelsPerUnit = 90.0f;
// Floor on a value zone's pixelsPerUnit, so a zero or negative setting can neither divide by zero
// nor flip the drag direction.
constexpr float kMinimumPixelsPerUnit = 0.5f;
constexpr float kBadgeAssignAmount = 0.45f;
constexpr float kDropAmount = 0.5f;
constexpr float kMovedThreshold = 1.0f;
// Rack slots 0 to 15 are reachable only in the upper area.
constexpr int kMaxRackSlot = 15;

template <typename T> bool validIndex (int index, const std::vector<T>& list)
{
    return index >= 0 && index < (int) list.size();
}

// The first active slot aimed at `destination`, or nullptr.
ModulationSlot* firstActiveSlot (BrimlarkAudioProcessor& processor, int destination)
{
    const auto found = findDestinationModulation (processor, destination);
    return found.slot >= 0 ? &processor.modSlots[(size_t) found.slot] : nullptr;
}
} // namespace

bool BrimlarkAudioProcessorEditor::inUpperArea (float y) const noexcept
{
    return y >= kUpperTop && y <= kUpperBottom;
}

bool BrimlarkAudioProcessorEditor::rackZoneReachable (int rackSlot, float y) const noexcept
{
    // Example: rackSlot 3 pressed at y 500 is unreachable; rackSlot −1 or 16 is reachable
    // anywhere.
    return rackSlot < 0 || rackSlot > kMaxRackSlot || inUpperArea (y);
}

void BrimlarkAudioProcessorEditor::stampUnisonFlash (float x)
{
    // Only on page 0 with no overlay, for x from 0 to 810, split into three 270-px columns: x 300
    // gives oscillator 1, and x 810 gives 3, clamped to 2.
    if (processor.editorPage != 0 || processor.editorOverlay != 0 || x < 0.0f || x > 810.0f)
        return;
    const int osc = juce::jlimit (0, 2, (int) (x / 270.0f));
    unisonFlashTimes[(size_t) osc] = services->nowMs();
    unisonFlashOscillator = osc;
}

// ---- Press

bool BrimlarkAudioProcessorEditor::pressOnSource (juce::Point<float> p)
{
    for (const auto& zone : zones.sources)
    {
        if (! zone.bounds.contains (p))
            continue;
        // The press only arms the source; mouseDrag or the timer turns it into a drag.
        // armedModSource stays set after the release.
        pointer.sourcePressPending = true;
        pointer.sourceDragActive = false;
        armedModSource = pointer.draggedSource = zone.source;
        pointer.dropTargetKnob = -1;
        pointer.pressTimeMs = services->nowMs();
        pointer.curveStart = zone.bounds.getCentre();
        pointer.curveEnd = p;
        // Selecting the source's tab can change the views, hence the rebuild.
        selectTabForSource (processor, zone.source);
        rebuildInteractiveZones();
        return true;
    }
    return false;
}

bool BrimlarkAudioProcessorEditor::pressOnKnob (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool right = e.mods.isRightButtonDown();
    for (int i = 0; i < (int) zones.knobs.size(); ++i)
    {
        const auto& knob = zones.knobs[(size_t) i];
        if (! rackZoneReachable (knob.rackSlot, p.y))
            continue;
        const int destination = knob.destination;
        if (destination != 0)
        {
            const auto active = findDestinationModulation (processor, destination);
            // The badge, widened by 3 px, is tested before the knob body, so a badge overlapping
            // the knob wins.
            if (knob.modBadgeBounds.expanded (kBadgeSlop).contains (p))
            {
                if (right)
                {
                    showKnobModulationMenu (i);
                    return true;
                }
                // A left press on the badge starts an amount drag only if a slot exists or a
                // source is armed; otherwise the press falls through to the knob test.
                if (active.slot >= 0 || armedModSource != ModSource::None)
                {
                    pointer.moved = false;
                    if (active.slot < 0)
                    {
                        // A new slot is assigned at 0.45. pointer.moved is set so the release does
                        // not toggle the fresh slot's polarity.
                        processor.assignModulation ((int) armedModSource, destination, kBadgeAssignAmount);
                        rebuildInteractiveZones();
                        pointer.moved = true; // the release must not toggle the fresh slot's polarity
                    }
                    const auto now = findDestinationModulation (processor, destination);
                    pointer.modAmountKnob = i;
                    pointer.startValue = now.slot >= 0 ? now.amount : 0.0f;
                    pointer.start = p;
                    // The gesture covers the amount parameter of every active slot aimed at this
                    // destination. Names are 1-based, so slot index 2 is "mod_slot_3_amt";
                    // parameters that are not found are skipped.
                    HostGestures::Parameters amounts;
                    for (int s = 0; s < kNumModSlots; ++s)
                        if (processor.modSlots[(size_t) s].isActive()
                            && processor.modSlots[(size_t) s].destination == destination)
                            if (auto* param = gestures.findParameter ("mod_slot_" + juce::String (s + 1) + "_amt"))
                                amounts.push_back (param);
                    gestures.beginOn (amounts);
                    return true;
                }
            }
        }
        if (! knob.bounds.contains (p))
            continue;
        if (destination != 0 && right)
        {
            showKnobModulationMenu (i);
            return true;
        }
        // Shift-click toggles bipolar on the first active slot. With no slot it falls through to
        // an ordinary knob drag.
        if (destination != 0 && e.mods.isShiftDown())
        {
            if (findDestinationModulation (processor, destination).slot >= 0)
            {
                // The action captures the processor and the destination by value instead of the
                // knob, a reference into the zones that the following rebuild replaces.
                auto& owner = processor;
                runActionWithHostNotification (
                    [&owner, destination]
                    {
                        if (auto* slot = firstActiveSlot (owner, destination))
                            slot->bipolar = ! slot->bipolar;
                    });
                rebuildInteractiveZones();
                return true;
            }
        }
        pointer.activeKnob = i;
        pointer.startValue = knob.value;
        pointer.start = p;
        // Grabbing a SPREAD or WIDTH knob stamps the unison flash for the oscillator column under
        // the knob.
        if (knob.label == "SPREAD" || knob.label == "WIDTH")
            stampUnisonFlash (knob.bounds.getX());
        // The host gesture opens on whatever gestures.probeKnob returns for this knob's onChange
        // and current value.
        gestures.beginOn (gestures.probeKnob (knob.onChange, knob.value));
        return true;
    }
    return false;
}

bool BrimlarkAudioProcessorEditor::pressOnValueZone (juce::Point<float> p)
{
    for (int i = 0; i < (int) zones.values.size(); ++i)
    {
        const auto& zone = zones.values[(size_t) i];
        if (! rackZoneReachable (zone.rackSlot, p.y) || ! zone.bounds.contains (p))
            continue;
        pointer.activeValueZone = i;
        pointer.startValue = zone.value;
        pointer.moved = false;
        pointer.start = p;
        // Value zones whose top edge lies between y 270 and 300 also stamp the unison flash.
        if (zone.bounds.getY() >= 270.0f && zone.bounds.getY() <= 300.0f)
            stampUnisonFlash (zone.bounds.getX());
        gestures.beginOn (gestures.probeValueField (zone.onChange, zone.value, zone.minimum, zone.maximum));
        return true;
    }
    return false;
}

bool BrimlarkAudioProcessorEditor::pressOnClickZone (juce::Point<float> p)
{
    for (const auto& zone : zones.clicks)
    {
        if (! rackZoneReachable (zone.rackSlot, p.y) || ! zone.bounds.contains (p))
            continue;
        // The action may rebuild the zones, destroying the function it runs from: run a copy.
        const auto action = zone.action;
        // The flash is set only while the action runs, so a menu opened by the action merges the
        // button into its anchor.
        pressedButtonFlash = zone.bounds;
        runActionWithHostNotification (action);
        pressedButtonFlash = {};
        repaint();
        return true;
    }
    return false;
}

void BrimlarkAudioProcessorEditor::pressFreeForm (const juce::MouseEvent& e)
{
    for (auto* view : activeViews())
    {
        // Views are offered the press in paint order; the first one that activates pointer.special
        // owns the drag.
        view->pressFreeForm (e, pointer.special);
        if (pointer.special.active())
        {
            pointer.special.owner = view;
            pointer.special.start = e.position;
            return;
        }
    }
}

void BrimlarkAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (pressClosesMenu (p))
        return;
    // Priority order: menu close, source, knob, value zone, click zone, then free-form areas.
    if (pressOnSource (p) || pressOnKnob (e) || pressOnValueZone (p) || pressOnClickZone (p))
        return;
    pressFreeForm (e);
    // If the view opened no gesture itself, one is opened on the parameters for the special drag's
    // type and index.
    if (pointer.special.active() && ! gestures.isOpen())
        gestures.beginOn (gestures.parametersForSpecialDrag (pointer.special.type, pointer.special.index));
}

// ---- Drag

void BrimlarkAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Before promotion, a drag only moves the curve's end. The promotion is checked here as well
    // as on the timer.
    if (pointer.sourcePressPending)
    {
        pointer.curveEnd = p;
        updateSourcePressPromotion();
        if (pointer.sourcePressPending)
            return;
    }

    if (pointer.modAmountKnob >= 0)
    {
        if (! validIndex (pointer.modAmountKnob, zones.knobs))
            return;
        // Example: startValue 0.2 dragged up 45 px gives 0.2 + 45/90 = 0.7. The result is clamped
        // to ±1.
        const float amount =
            juce::jlimit (-1.0f, 1.0f, pointer.startValue + (pointer.start.y - p.y) / kAmountPixelsPerUnit);
        // Only the first active slot takes the new amount, although the gesture covers all
        // matching slots.
        if (auto* slot = firstActiveSlot (processor, zones.knobs[(size_t) pointer.modAmountKnob].destination))
            slot->amount = amount;
        if (std::abs (p.y - pointer.start.y) > kMovedThreshold)
            pointer.moved = true;
        gestures.sendActiveValues();
        repaint();
        return;
    }

    if (pointer.activeKnob >= 0)
    {
        if (! validIndex (pointer.activeKnob, zones.knobs))
            return;
        auto& knob = zones.knobs[(size_t) pointer.activeKnob];
        // Example: start 0.5 dragged up 65 px gives 1.0; further travel stays clamped at 1.
        const float value =
            juce::jlimit (0.0f, 1.0f, pointer.startValue + (pointer.start.y - p.y) / kKnobPixelsPerRange);
        knob.value = value;
        if (knob.onChange)
        {
            // onChange is called through a copy, since it may rebuild the zones and destroy the
            // original.
            const auto change = knob.onChange;
            change (value);
        }
        gestures.sendActiveValues();
        repaint();
        return;
    }

    if (pointer.activeValueZone >= 0)
    {
        if (! validIndex (pointer.activeValueZone, zones.values))
            return;
        auto& zone = zones.values[(size_t) pointer.activeValueZone];
        const float perUnit = std::max (zone.pixelsPerUnit, kMinimumPixelsPerUnit);
        // Taking min and max lets a zone declare minimum above maximum and still clamp correctly.
        const float value = juce::jlimit (std::min (zone.minimum, zone.maximum), std::max (zone.minimum, zone.maximum),
                                          pointer.startValue + (pointer.start.y - p.y) / perUnit);
        zone.value = value;
        if (std::abs (p.y - pointer.start.y) > kMovedThreshold)
            pointer.moved = true;
        if (zone.onChange)
        {
            const auto change = zone.onChange;
            change (value);
        }
        gestures.sendActiveValues();
        repaint();
        return;
    }

    if (pointer.special.active())
    {
        auto* owner = pointer.special.owner;
        // dragSpecial returns true when its change requires the zones to be rebuilt.
        const bool rebuild = owner != nullptr && owner->dragSpecial (pointer.special, e);
        gestures.sendActiveValues();
        if (rebuild)
            rebuildInteractiveZones();
        repaint();
        return;
    }

    if (pointer.sourceDragActive)
    {
        pointer.curveEnd = p;
        pointer.dropTargetKnob = -1;
        // The first knob in list order with a destination, reachable, and within 6 px of the
        // pointer becomes the drop target.
        for (int i = 0; i < (int) zones.knobs.size(); ++i)
        {
            const auto& knob = zones.knobs[(size_t) i];
            if (knob.destination != 0 && rackZoneReachable (knob.rackSlot, p.y)
                && knob.bounds.expanded (kDropSlop).contains (p))
            {
                pointer.dropTargetKnob = i;
                break;
            }
        }
        repaint();
    }
}

// ---- Release

void BrimlarkAudioProcessorEditor::dropDraggedSource()
{
    // A drop away from any knob, or on a knob with destination 0, assigns nothing.
    if (! validIndex (pointer.dropTargetKnob, zones.knobs))
        return;
    const int destination = zones.knobs[(size_t) pointer.dropTargetKnob].destination;
    if (destination == 0)
        return;
    auto& owner = processor;
    const int source = (int) pointer.draggedSource;
    runActionWithHostNotification ([&owner, source, destination]
                                   { owner.assignModulation (source, destination, kDropAmount); });
}

void BrimlarkAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    // The owning view sees the release before pointer.special is reset at the end.
    if (pointer.special.active() && pointer.special.owner != nullptr)
        pointer.special.owner->releaseSpecial (pointer.special, e);

    // The zones are rebuilt after any source press or drop, so a new assignment shows.
    const bool sourceInHand = pointer.sourcePressPending || pointer.sourceDragActive;
    pointer.sourcePressPending = false;
    if (pointer.sourceDragActive)
        dropDraggedSource();
    pointer.sourceDragActive = false;
    pointer.dropTargetKnob = -1;
    if (sourceInHand)
        rebuildInteractiveZones();

    if (pointer.activeValueZone >= 0)
    {
        // onClick and the bounds are copied before the rebuild replaces the zone list.
        const int index = pointer.activeValueZone;
        std::function<void()> onClick;
        juce::Rectangle<float> bounds;
        if (validIndex (index, zones.values))
        {
            onClick = zones.values[(size_t) index].onClick;
            bounds = zones.values[(size_t) index].bounds;
        }
        pointer.activeValueZone = -1;
        endActiveHostGesture();
        rebuildInteractiveZones();
        // A release within 1 px of the press counts as a click and runs onClick; a real drag does
        // not.
        if (! pointer.moved && onClick)
        {
            pressedButtonFlash = bounds;
            runActionWithHostNotification (onClick);
            pressedButtonFlash = {};
        }
    }

    if (pointer.modAmountKnob >= 0)
    {
        const int index = pointer.modAmountKnob;
        pointer.modAmountKnob = -1;
        // A release without movement on an existing badge toggles the first slot's polarity. The
        // amount gesture is ended first, so the toggle is its own notified action.
        if (! pointer.moved && validIndex (index, zones.knobs))
        {
            const int destination = zones.knobs[(size_t) index].destination;
            if (findDestinationModulation (processor, destination).slot >= 0)
            {
                endActiveHostGesture();
                auto& owner = processor;
                runActionWithHostNotification (
                    [&owner, destination]
                    {
                        if (auto* slot = firstActiveSlot (owner, destination))
                            slot->bipolar = ! slot->bipolar;
                    });
                rebuildInteractiveZones();
            }
        }
    }

    // The held oscillator is cleared on every release; the flash times are kept.
    unisonFlashOscillator = -1;
    if (pointer.activeKnob >= 0)
    {
        pointer.activeKnob = -1;
        rebuildInteractiveZones();
    }

    endActiveHostGesture();
    pointer.special = {};
    pointer.moved = false;
    repaint();
}

// ---- Double-click and wheel

void BrimlarkAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Views get the double-click first; any view that handles it stops the zone reset.
    for (auto* view : activeViews())
        if (view->doubleClick (e))
            return;

    const auto p = e.position;
    // A double-click resets a value zone, tried before knobs, to its defaultValue and reports it
    // to the host through announce. A value zone also rebuilds the zones; a knob only repaints.
    for (auto& zone : zones.values)
    {
        if (! zone.bounds.contains (p))
            continue;
        const auto change = zone.onChange;
        const float value = zone.defaultValue;
        zone.value = value;
        if (change)
            change (value);
        gestures.announce (gestures.probeValueField (change, value, zone.minimum, zone.maximum));
        rebuildInteractiveZones();
        return;
    }
    for (auto& knob : zones.knobs)
    {
        if (! knob.bounds.contains (p))
            continue;
        const auto change = knob.onChange;
        const float value = knob.defaultValue;
        knob.value = value;
        if (change)
            change (value);
        gestures.announce (gestures.probeKnob (change, value));
        repaint();
        return;
    }
}

void BrimlarkAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel goes only to the first view that handles it; zones never receive wheel input.
    for (auto* view : activeViews())
        if (view->wheel (e, wheel))
            return;
}

} // namespace Brimlark
