// Which view draws which part of the window: the one place a page, overlay or panel is plugged in.
#include "editor/BrimlarkAudioProcessorEditor.h"
#include "editor/look/SynthTheme.h"
#include "editor/overlays/ArpStepView.h"
#include "editor/pages/PlaceholderView.h"
#include "editor/panels/HeaderBar.h"
#include "editor/panels/ModulatorRibbon.h"

namespace Brimlark
{

// Builds every view the editor shows. Each view draws the rectangle it is given, in fixed window
// coordinates 1190 wide, running from the header down to the keyboard bar's bottom edge at y 740.
BrimlarkAudioProcessorEditor::Views BrimlarkAudioProcessorEditor::makeViews (BrimlarkAudioProcessorEditor& editor)
{
    using namespace EditorColours;
    // The shared area of the five pages and the two placeholder overlays spans y 69 to 387. The
    // lower panels and the arp panel begin at 387.
    const juce::Rectangle<float> upper { 0.0f, 69.0f, 1190.0f, 318.0f };
    // Captures the editor by reference, so every placeholder refers to the editor these views are
    // built for.
    const auto placeholder = [&editor] (juce::Rectangle<float> area, juce::Colour fill, const char* caption)
    { return std::make_unique<PlaceholderView> (editor, area, fill, caption); };

    Views v;
    v.header = std::make_unique<HeaderBar> (editor);
    v.pages[0] = placeholder (upper, SynthTheme::kBgPanel, "SYNTH");
    v.pages[1] = placeholder (upper, SynthTheme::kBgPanel, "CONSOLE");
    v.pages[2] = placeholder (upper, SynthTheme::kBgPanel, "RACK FX");
    v.pages[3] = placeholder (upper, SynthTheme::kBgPanel, "PATCHBAY");
    v.pages[4] = placeholder (upper, SynthTheme::kBgPanel, "SPECTRUM");
    v.overlays[1] = placeholder (upper, kDisplayCavity, "WAVETABLE EDITOR");
    v.overlays[2] = placeholder (upper, kDisplayCavity, "CLIP EDITOR");
    v.overlays[3] = std::make_unique<ArpStepView> (editor);

    // The four placeholders tile the lower band left to right, at x 0–330, 330–760, 760–930 and
    // 930–1190. The macros panel starts 30 higher, at y 387, so its bottom meets the others at
    // 650.
    v.modulationPanels.push_back (std::make_unique<ModulatorRibbon> (editor));
    v.modulationPanels.push_back (placeholder ({ 0.0f, 417.0f, 330.0f, 233.0f }, kLowerPanelBg, "ENVELOPES"));
    v.modulationPanels.push_back (placeholder ({ 330.0f, 417.0f, 430.0f, 233.0f }, kLowerPanelBg, "CYCLES"));
    v.modulationPanels.push_back (placeholder ({ 760.0f, 417.0f, 170.0f, 233.0f }, kLowerPanelBg, "VOICE ENGINE"));
    v.modulationPanels.push_back (placeholder ({ 930.0f, 387.0f, 260.0f, 263.0f }, kLowerPanelBg, "PERFORM MACROS"));
    // The arp panel covers the same 387–650 band that the modulation panels share between them.
    v.arpPanel = placeholder ({ 0.0f, 387.0f, 1190.0f, 263.0f }, kLowerPanelBg, "ARP GEN");
    // The keyboard bar lies below both bands, from y 650 to 740, and uses its own fill instead of
    // a theme colour.
    v.keyboardBar = placeholder ({ 0.0f, 650.0f, 1190.0f, 90.0f }, juce::Colour (0xff1c1923), "KEYBOARD");
    return v;
}

} // namespace Brimlark
