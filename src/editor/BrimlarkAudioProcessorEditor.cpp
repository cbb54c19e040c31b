// The plug-in window: construction, the views of the current page and overlay, painting, the
// 16 ms timer, zone rebuilds, page switching and preset stepping.
#include "editor/BrimlarkAudioProcessorEditor.h"

#include "editor/PresetStepping.h"
#include "editor/look/BrimlarkDropdownLookAndFeel.h"
#include "editor/look/EditorFonts.h"
#include "editor/widgets/RotaryKnob.h"
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
using namespace EditorColours;
// The lower panel's fill area in unscaled window coordinates: the full 1190-pixel width, from y
// 387 (where the upper area ends) down to y 650, 90 pixels above the window's 740-pixel bottom.
const juce::Rectangle<int> kLowerPanelArea { 0, 387, 1190, 263 };
} // namespace

// Delegates to the two-argument constructor with the default services, which supply the clock and
// the menu presenter.
BrimlarkAudioProcessorEditor::BrimlarkAudioProcessorEditor (BrimlarkAudioProcessor& p)
    : BrimlarkAudioProcessorEditor (p, makeDefaultEditorServices())
{
}

BrimlarkAudioProcessorEditor::BrimlarkAudioProcessorEditor (BrimlarkAudioProcessor& p,
                                                            std::unique_ptr<EditorServices> editorServices)
    : juce::AudioProcessorEditor (p), processor (p), services (std::move (editorServices)), gestures (p),
      userLibrary (p)
{
    // The editor owns the look-and-feel; the destructor detaches it with setLookAndFeel (nullptr)
    // before resetting the pointer, mirroring these two steps in reverse.
    dropdownLookAndFeel = std::make_unique<BrimlarkDropdownLookAndFeel> (*this);
    setLookAndFeel (dropdownLookAndFeel.get());
    views = makeViews (*this);
    // Rescanning here fills the user preset list that stepPresetBy counts and the menus show.
    userLibrary.rescan();
    setOpaque (true);
    setSize (kWidth, kHeight);
    startTimer (kTimerIntervalMs);
    // The processor is told the window is open; the destructor clears this flag as its first step.
    processor.analyserCurvesShown = true;
}

BrimlarkAudioProcessorEditor::~BrimlarkAudioProcessorEditor()
{
    processor.analyserCurvesShown = false;
    // Any gesture still open, for example when the window closes mid-drag, is ended before the
    // timer stops.
    endActiveHostGesture();
    stopTimer();
    // Menus still open belong to this window: close them and let go of the look-and-feel before it
    // goes (their callbacks, should they still come, find no editor and do nothing).
    services->dismissMenusOf (*this);
    setLookAndFeel (nullptr);
    dropdownLookAndFeel.reset();
}

juce::LookAndFeel& BrimlarkAudioProcessorEditor::getDropdownLookAndFeel() noexcept
{
    return *dropdownLookAndFeel;
}

// ---- Views

EditorView* BrimlarkAudioProcessorEditor::upperView() const
{
    // Overlay 0 means none. An overlay index inside the array with a view present wins over the
    // page. Otherwise the page is used, falling back to page 0 when editorPage is out of range:
    // editorPage 7 with 5 pages shows page 0.
    const int overlay = processor.editorOverlay;
    if (overlay >= 1 && overlay < (int) views.overlays.size() && views.overlays[(size_t) overlay] != nullptr)
        return views.overlays[(size_t) overlay].get();
    const int page =
        juce::isPositiveAndBelow (processor.editorPage, (int) views.pages.size()) ? processor.editorPage : 0;
    return views.pages[(size_t) page].get();
}

bool BrimlarkAudioProcessorEditor::lowerPanelShown() const
{
    // The lower panel shows with no overlay or with overlay 3; overlays 1 and 2 hide it.
    return processor.editorOverlay == 0 || processor.editorOverlay == 3;
}

std::vector<EditorView*> BrimlarkAudioProcessorEditor::lowerViews() const
{
    std::vector<EditorView*> lower;
    if (! lowerPanelShown())
        return lower;
    // When arpPanelOpen is set, arpPanel alone takes the lower panel in place of every modulation
    // panel.
    if (processor.arpPanelOpen)
    {
        lower.push_back (views.arpPanel.get());
        return lower;
    }
    for (const auto& panel : views.modulationPanels)
        lower.push_back (panel.get());
    return lower;
}

std::vector<EditorView*> BrimlarkAudioProcessorEditor::activeViews() const
{
    // Upper view, then lower views, then keyboard bar: this is the paint order. The header is not
    // in the list; paint and the zone build handle it separately.
    std::vector<EditorView*> active { upperView() };
    for (auto* view : lowerViews())
        active.push_back (view);
    active.push_back (views.keyboardBar.get());
    return active;
}

// ---- Zones

void BrimlarkAudioProcessorEditor::rebuildInteractiveZones()
{
    // Returns without touching the zones while gestures.probing() is true.
    if (gestures.probing())
        return;
    zones.clear();
    // Zones are added in the order header, upper view, lower views, keyboard bar. The press
    // handlers take the first matching zone in list order, so this order decides which zone wins
    // where zones overlap.
    ZoneBuilder builder (processor, zones);
    views.header->addZones (builder);
    upperView()->addZones (builder);
    for (auto* view : lowerViews())
        view->addZones (builder);
    views.keyboardBar->addZones (builder);
    // Only a changed key marks the static art dirty. Rebuilds that leave the views and their art
    // versions alone, as automation does, keep the cached image.
    auto key = currentStaticArtKey();
    if (key != staticArtKey)
    {
        staticArtKey = std::move (key);
        staticArtDirty = true;
    }
}

std::vector<int> BrimlarkAudioProcessorEditor::currentStaticArtKey() const
{
    // Key example: page 2, no overlay, arpPanel closed, header version 5, then one version per
    // active view, giving {2, 0, 0, 5, …}. Opening the arpPanel changes both the flag and the
    // number of entries.
    std::vector<int> key { processor.editorPage, processor.editorOverlay, processor.arpPanelOpen ? 1 : 0 };
    key.push_back (views.header->staticArtVersion());
    for (auto* view : activeViews())
        key.push_back (view->staticArtVersion());
    return key;
}

void BrimlarkAudioProcessorEditor::resized()
{
    rebuildInteractiveZones();
}

// ---- Painting

void BrimlarkAudioProcessorEditor::paintStaticArt (juce::Graphics& g)
{
    // This art is painted once into staticArt and copied on each frame; paint draws the live parts
    // over it.
    g.fillAll (kWindowFill);
    views.header->paintStatic (g);
    upperView()->paintStatic (g);
    if (lowerPanelShown())
    {
        g.setColour (kLowerPanelBg);
        g.fillRect (kLowerPanelArea);
        for (auto* view : lowerViews())
            view->paintStatic (g);
    }
    views.keyboardBar->paintStatic (g);
}

void BrimlarkAudioProcessorEditor::refreshStaticArt (float scale)
{
    // The image is sized in physical pixels: at scale 1.5 it is 1785 × 1110.
    const int w = juce::roundToInt ((float) kWidth * scale), h = juce::roundToInt ((float) kHeight * scale);
    // The image is reallocated only when its size changes. Otherwise it is painted over, and the
    // opening fillAll in paintStaticArt covers the old content.
    if (! staticArt.isValid() || staticArt.getWidth() != w || staticArt.getHeight() != h)
        staticArt = juce::Image (juce::Image::RGB, w, h, false); // opaque: drawn as a plain copy
    juce::Graphics art (staticArt);
    // The transform lets the views paint in unscaled window coordinates whatever the display
    // scale.
    art.addTransform (juce::AffineTransform::scale (scale));
    paintStaticArt (art);
    staticArtScale = scale;
    staticArtDirty = false;
}

void BrimlarkAudioProcessorEditor::paintSourceDragCurve (juce::Graphics& g)
{
    // The curve runs from the source's centre to the pointer. Its control point lies halfway
    // across and 45 px above the higher end, so it arcs upward: a = (100, 300) and b = (300, 200)
    // give a control point at (200, 155).
    const auto a = pointer.curveStart, b = pointer.curveEnd;
    juce::Path curve;
    curve.startNewSubPath (a);
    curve.quadraticTo ((a.x + b.x) / 2.0f, std::min (a.y, b.y) - 45.0f, b.x, b.y);
    g.setColour (kCyanAccent.withAlpha (0.35f));
    g.strokePath (curve, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (kGreenLed);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse (b.x - 5.0f, b.y - 5.0f, 10.0f, 10.0f);

    const juce::Rectangle<float> box { b.x + 10.0f, b.y - 24.0f, 160.0f, 20.0f };
    g.setColour (kRecessedBox.withAlpha (0.92f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (kGreenLed);
    g.drawRoundedRectangle (box, 4.0f, 1.2f);
    auto text = getModSourceName (pointer.draggedSource);
    // dropTargetKnob is −1 whenever the pointer is over no valid drop knob, which gives the hint
    // text.
    if (juce::isPositiveAndBelow (pointer.dropTargetKnob, (int) zones.knobs.size()))
        text << " -> " << zones.knobs[(size_t) pointer.dropTargetKnob].label;
    else
        text << " (Drop on a Knob)";
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (10.0f));
    g.drawText (text, box, juce::Justification::centred, true);
}

void BrimlarkAudioProcessorEditor::paint (juce::Graphics& g)
{
    for (auto& knob : zones.knobs)
        refreshKnobModulation (processor, knob, true);

    // The scale is clamped to at least 1. When it changes, for example on a display with another
    // scale, the static art is rendered again at the new size.
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (staticArtDirty || scale != staticArtScale)
        refreshStaticArt (scale);
    // At scale 1 the image is a plain copy. Otherwise the high-resolution image is drawn shrunk by
    // 1 / scale, back into window coordinates.
    if (scale == 1.0f)
        g.drawImageAt (staticArt, 0, 0);
    else
        g.drawImageTransformed (staticArt, juce::AffineTransform::scale (1.0f / scale));

    views.header->paint (g);
    for (auto* view : activeViews())
        view->paint (g);

    for (int i = 0; i < (int) zones.knobs.size(); ++i)
    {
        const auto& knob = zones.knobs[(size_t) i];
        // Only knobs with a negative rackSlot are drawn here; rack knobs are skipped in this loop.
        if (knob.rackSlot < 0)
            drawRotaryKnob (g, knob, i == pointer.activeKnob, i == pointer.dropTargetKnob, pointer.sourceDragActive);
    }

    // The highlight shows while openMenuAnchor has area. showDropdownMenu sets it, and the newest
    // menu's callback or pressClosesMenu clears it.
    if (openMenuAnchor.getWidth() > 0.0f && openMenuAnchor.getHeight() > 0.0f)
    {
        g.setColour (kCyanAccent.withAlpha (0.14f));
        g.fillRoundedRectangle (openMenuAnchor.expanded (1.0f), 4.0f);
        g.setColour (kCyanAccent.withAlpha (0.88f));
        g.drawRoundedRectangle (openMenuAnchor.expanded (0.5f), 4.0f, 1.4f);
    }

    if (pointer.sourceDragActive)
        paintSourceDragCurve (g);
}

// ---- Timer

void BrimlarkAudioProcessorEditor::updateSourcePressPromotion()
{
    // A held source press becomes a drag 150 ms after the press. This is checked on every tick and
    // in mouseDrag, so it promotes even if the pointer does not move.
    if (pointer.sourcePressPending && services->nowMs() - pointer.pressTimeMs >= kSourceDragDelayMs)
    {
        pointer.sourcePressPending = false;
        pointer.sourceDragActive = true;
    }
}

void BrimlarkAudioProcessorEditor::timerCallback()
{
    updateSourcePressPromotion();
    // Automation during a drag would pull the zones out from under the pointer: the request is
    // dropped, and the drag's end rebuilds anyway.
    if (processor.zonesDirty.exchange (false) && ! pointer.busy())
        rebuildInteractiveZones();
    // Only the active views tick; the header gets no tick.
    for (auto* view : activeViews())
        view->tick();
    // The whole window is repainted on every 16 ms tick; the cached static art keeps this cheap.
    repaint();
}

// ---- Pages, overlays and presets

void BrimlarkAudioProcessorEditor::switchToPage (int page)
{
    // Switching page always closes any overlay.
    processor.editorPage = page;
    processor.editorOverlay = 0;
    rebuildInteractiveZones();
}

void BrimlarkAudioProcessorEditor::setOverlay (int overlay)
{
    processor.editorOverlay = overlay;
    rebuildInteractiveZones();
}

void BrimlarkAudioProcessorEditor::stepPresetBy (int direction)
{
    const int userCount = (int) userLibrary.presets().size();
    // presetStepTarget returns a negative value when there is nothing to step to. Targets below
    // getNumPrograms are factory programs; the rest index user presets after them. With 100
    // programs, target 102 loads user preset 2.
    const int target = presetStepTarget ({ processor.getNumPrograms(), userCount, processor.isUserPreset,
                                           processor.userPresetIndex, processor.presetIndex },
                                         direction);
    if (target >= 0)
    {
        if (target < processor.getNumPrograms())
            processor.loadFactoryPreset (target);
        else
            userLibrary.loadPreset (target - processor.getNumPrograms());
    }
    // The zones are rebuilt even when no preset was loaded.
    rebuildInteractiveZones();
}

void BrimlarkAudioProcessorEditor::runActionWithHostNotification (const std::function<void()>& action)
{
    gestures.runWithNotification (action);
}

void BrimlarkAudioProcessorEditor::endActiveHostGesture()
{
    gestures.endActive();
}

} // namespace Brimlark
