// How the editor opens its pop-up menus: the anchor it highlights, the press that closes a menu
// instead of reopening it, and the menus of the header and of the knobs.
#include "editor/BrimlarkAudioProcessorEditor.h"
#include "editor/look/BrimlarkDropdownLookAndFeel.h"
#include "editor/menus/HeaderMenu.h"
#include "editor/menus/KnobModulationMenu.h"
#include "editor/menus/PresetCollectionMenu.h"
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
// Pixel sizes for every dropdown: the item height, and the floor on the menu width.
constexpr int kMenuItemHeight = 22;
constexpr int kMenuMinimumWidth = 132;

// An empty rectangle means "none" for openMenuAnchor, recentlyClosedAnchor and pressedButtonFlash.
bool hasArea (juce::Rectangle<float> r)
{
    return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}
} // namespace

void BrimlarkAudioProcessorEditor::showDropdownMenu (juce::PopupMenu menu, juce::Rectangle<float> anchor,
                                                     std::function<void (int)> onResult, int minimumWidth)
{
    // When the menu is opened from a click-zone action, pressedButtonFlash holds that button's
    // bounds, and the highlight grows to cover both it and the anchor.
    if (hasArea (pressedButtonFlash))
        anchor = anchor.getUnion (pressedButtonFlash);
    openMenuAnchor = anchor;
    // Opening a menu forgets any recently closed one, so pressClosesMenu will not swallow a press
    // meant for the new state.
    recentlyClosedAnchor = {};
    recentlyClosedTimeMs = 0.0;
    recentlyClosed = false;
    // Each opening gets a new number. The callback compares it with menuGeneration to tell whether
    // its menu is still the newest.
    const int generation = ++menuGeneration;
    repaint();

    auto options =
        juce::PopupMenu::Options().withParentComponent (this).withTargetComponent (this).withStandardItemHeight (
            kMenuItemHeight);
    // The anchor is converted from window to screen coordinates. The menu is at least as wide as
    // the anchor: the preset collection's 262-px anchor gives max (132, 280, 262) = 280.
    if (hasArea (anchor))
    {
        const auto screen = localAreaToGlobal (anchor);
        options =
            options
                .withTargetScreenArea ({ juce::roundToInt (screen.getX()), juce::roundToInt (screen.getY()),
                                         juce::roundToInt (screen.getWidth()), juce::roundToInt (screen.getHeight()) })
                .withMinimumWidth (
                    std::max ({ kMenuMinimumWidth, minimumWidth, juce::roundToInt (anchor.getWidth()) }));
    }
    else
    {
        options = options.withMinimumWidth (std::max (kMenuMinimumWidth, minimumWidth));
    }
    menu.setLookAndFeel (dropdownLookAndFeel.get());

    juce::Component::SafePointer<BrimlarkAudioProcessorEditor> safe (this);
    services->showMenu (menu, options,
                        [safe, generation, onResult = std::move (onResult)] (int result)
                        {
                            auto* editor = safe.getComponent();
                            if (editor == nullptr)
                                return; // the window closed while the menu was open
                            // An older menu still delivers its result, but only the newest one
                            // clears the anchor.
                            if (editor->menuGeneration == generation)
                            {
                                // A dismissal (result 0) records the anchor and the time. For 250
                                // ms after it, pressClosesMenu swallows a press on the same
                                // anchor, so that press does not reopen the menu.
                                if (result == 0 && hasArea (editor->openMenuAnchor))
                                {
                                    editor->recentlyClosedAnchor = editor->openMenuAnchor;
                                    editor->recentlyClosedTimeMs = editor->services->nowMs();
                                    editor->recentlyClosed = true;
                                }
                                editor->openMenuAnchor = {};
                            }
                            if (onResult)
                            {
                                // Positive choices run under host notification; 0 and negative
                                // results go to onResult directly.
                                if (result > 0)
                                    editor->runActionWithHostNotification ([&] { onResult (result); });
                                else
                                    onResult (result);
                            }
                            editor->repaint();
                        });
}

// While a menu is open, any press dismisses it. The press is swallowed only if it lands within 3
// px of the anchor; elsewhere it returns false and goes on to act. With no menu open, a press on
// the recently closed anchor within kMenuSwallowMs is swallowed.
bool BrimlarkAudioProcessorEditor::pressClosesMenu (juce::Point<float> p)
{
    if (hasArea (openMenuAnchor))
    {
        const auto anchor = openMenuAnchor;
        services->dismissMenusOf (*this);
        openMenuAnchor = {};
        repaint();
        return anchor.expanded (3.0f).contains (p);
    }
    return recentlyClosed && services->nowMs() - recentlyClosedTimeMs < kMenuSwallowMs
           && recentlyClosedAnchor.expanded (3.0f).contains (p);
}

void BrimlarkAudioProcessorEditor::showHeaderMenuPopup()
{
    // The user library is rescanned before building, so the pack names are current.
    userLibrary.rescan();
    juce::Component::SafePointer<BrimlarkAudioProcessorEditor> safe (this);
    // Fixed header anchor in window coordinates, with a minimum width of 240 px.
    showDropdownMenu (
        buildHeaderMenu (userLibrary.packNames()), { 298.0f, 4.0f, 124.0f, 29.0f },
        [safe] (int id)
        {
            if (auto* editor = safe.getComponent())
                applyHeaderMenuChoice (*editor, id);
        },
        240);
}

void BrimlarkAudioProcessorEditor::showPresetCollectionPopup()
{
    userLibrary.rescan();
    const PresetMenuState state { processor.isUserPreset, processor.presetIndex, processor.userPresetIndex,
                                  processor.packName };
    juce::Component::SafePointer<BrimlarkAudioProcessorEditor> safe (this);
    showDropdownMenu (
        buildPresetCollectionMenu (state, userLibrary.presets(), userLibrary.packNames()),
        { 456.0f, 4.0f, 262.0f, 30.0f },
        [safe] (int id)
        {
            if (auto* editor = safe.getComponent())
                applyPresetCollectionChoice (*editor, id);
        },
        280);
}

void BrimlarkAudioProcessorEditor::showKnobModulationMenu (int knobIndex)
{
    // An out-of-range index, or a knob whose destination is 0, opens no menu.
    if (! juce::isPositiveAndBelow (knobIndex, (int) zones.knobs.size()))
        return;
    const auto& knob = zones.knobs[(size_t) knobIndex];
    const int destination = knob.destination;
    if (destination == 0)
        return;
    // The armed source is captured when the menu opens, so a later change of armedModSource does
    // not alter what a choice applies.
    const auto armed = armedModSource;
    juce::Component::SafePointer<BrimlarkAudioProcessorEditor> safe (this);
    showDropdownMenu (
        buildKnobModulationMenu (processor, destination, armed), knob.bounds,
        [safe, destination, armed] (int id)
        {
            auto* editor = safe.getComponent();
            // A dismissal changes nothing. A choice is applied, and the zones are rebuilt so the
            // knobs reflect the new modulation.
            if (editor == nullptr || id <= 0)
                return;
            applyKnobModulationChoice (editor->getProcessor(), destination, armed, id);
            editor->rebuildInteractiveZones();
            editor->repaint();
        },
        0);
}

} // namespace Brimlark
