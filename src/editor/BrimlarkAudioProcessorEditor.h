// The plug-in window: owns the views, the 16 ms timer and the zone list, and routes pointer events.
#pragma once

#include "editor/EditorServices.h"
#include "editor/EditorView.h"
#include "editor/HostGestures.h"
#include "editor/PointerState.h"
#include "editor/menus/UserLibraryAdaptor.h"
#include "editor/widgets/Zones.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace Brimlark
{

class BrimlarkAudioProcessor;
class BrimlarkDropdownLookAndFeel;

class BrimlarkAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::FileDragAndDropTarget,
                                     public juce::Timer
{
public:
    static constexpr int kWidth = 1190;
    static constexpr int kHeight = 740;
    static constexpr int kTimerIntervalMs = 16;
    static constexpr double kSourceDragDelayMs = 150.0; // a source press held this long becomes a drag
    static constexpr double kMenuSwallowMs = 250.0;     // a press this soon after a menu closed is swallowed

    explicit BrimlarkAudioProcessorEditor (BrimlarkAudioProcessor&);
    // Tests and the snapshot tool bring their own clock and menu presenter.
    BrimlarkAudioProcessorEditor (BrimlarkAudioProcessor&, std::unique_ptr<EditorServices>);
    ~BrimlarkAudioProcessorEditor() override;

    // Pointer (message thread).
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // File drops arrive with the file choosers; until then the window takes none.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}

    void timerCallback() override;

    // ---- For the views, menus and tests
    BrimlarkAudioProcessor& getProcessor() noexcept { return processor; }
    const BrimlarkAudioProcessor& getProcessor() const noexcept { return processor; }
    EditorServices& getServices() noexcept { return *services; }
    HostGestures& getHostGestures() noexcept { return gestures; }
    UserLibraryAdaptor& getUserLibrary() noexcept { return userLibrary; }
    const ZoneSet& getZones() const noexcept { return zones; }
    const PointerState& getPointerState() const noexcept { return pointer; }
    ModSource getArmedModSource() const noexcept { return armedModSource; }
    juce::Rectangle<float> getOpenMenuAnchor() const noexcept { return openMenuAnchor; }
    juce::Rectangle<float> getPressedButtonFlash() const noexcept { return pressedButtonFlash; }
    // The last grab of SPREAD or WIDTH per main oscillator, and the oscillator being held (or -1).
    const std::array<double, 3>& getUnisonFlashTimes() const noexcept { return unisonFlashTimes; }
    int getUnisonFlashOscillator() const noexcept { return unisonFlashOscillator; }
    juce::LookAndFeel& getDropdownLookAndFeel() noexcept;

    // Throws the zones away and builds them again from the engine state (not during a probe).
    void rebuildInteractiveZones();
    // Opens `menu` next to `anchor`; `onResult` gets the chosen identifier (0: dismissed), chosen
    // items under host notification.
    void showDropdownMenu (juce::PopupMenu menu, juce::Rectangle<float> anchor, std::function<void (int)> onResult,
                           int minimumWidth);
    void runActionWithHostNotification (const std::function<void()>& action);
    // Ends the open host gesture, if any.
    void endActiveHostGesture();

    void switchToPage (int page);
    void setOverlay (int overlay);
    void stepPresetBy (int direction);

    void showHeaderMenuPopup();
    void showPresetCollectionPopup();
    void showKnobModulationMenu (int knobIndex);

private:
    struct Views
    {
        std::unique_ptr<EditorView> header;
        std::array<std::unique_ptr<EditorView>, 5> pages;    // by editorPage
        std::array<std::unique_ptr<EditorView>, 4> overlays; // by editorOverlay; 0 is none
        std::vector<std::unique_ptr<EditorView>> modulationPanels;
        std::unique_ptr<EditorView> arpPanel;
        std::unique_ptr<EditorView> keyboardBar;
    };
    static Views makeViews (BrimlarkAudioProcessorEditor&);

    // The views of the current view state, in paint order; the lower panel's only when it shows.
    EditorView* upperView() const;
    std::vector<EditorView*> lowerViews() const;
    bool lowerPanelShown() const;
    std::vector<EditorView*> activeViews() const;

    void paintStaticArt (juce::Graphics&);
    void refreshStaticArt (float scale);
    void paintSourceDragCurve (juce::Graphics&);
    void updateSourcePressPromotion();

    // mouseDown, rule by rule; each returns true when it took the press.
    bool pressClosesMenu (juce::Point<float>);
    bool pressOnSource (juce::Point<float>);
    bool pressOnKnob (const juce::MouseEvent&);
    bool pressOnValueZone (juce::Point<float>);
    bool pressOnClickZone (juce::Point<float>);
    void pressFreeForm (const juce::MouseEvent&);
    void stampUnisonFlash (float x);
    bool inUpperArea (float y) const noexcept;
    bool rackZoneReachable (int rackSlot, float y) const noexcept;
    void dropDraggedSource();

    BrimlarkAudioProcessor& processor;
    std::unique_ptr<EditorServices> services;
    std::unique_ptr<BrimlarkDropdownLookAndFeel> dropdownLookAndFeel;
    HostGestures gestures;
    UserLibraryAdaptor userLibrary;
    Views views;
    ZoneSet zones;
    PointerState pointer;
    ModSource armedModSource = ModSource::None;

    // Menus.
    juce::Rectangle<float> openMenuAnchor, recentlyClosedAnchor, pressedButtonFlash;
    double recentlyClosedTimeMs = 0.0;
    bool recentlyClosed = false;
    int menuGeneration = 0;

    std::array<double, 3> unisonFlashTimes {};
    int unisonFlashOscillator = -1;

    // Panel art that changes only with the views shown (or a view's art version), redrawn at the
    // first rebuild that finds it changed; automation rebuilds the zones often and leaves it alone.
    juce::Image staticArt;
    float staticArtScale = 0.0f;
    bool staticArtDirty = true;
    std::vector<int> staticArtKey;
    std::vector<int> currentStaticArtKey() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimlarkAudioProcessorEditor)
};

} // namespace Brimlark
