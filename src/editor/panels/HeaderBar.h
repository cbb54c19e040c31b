// The header bar: logo, oscilloscope, MENU, the preset box with its stepping arrows, the PACK and
// TIMBRE texts, the page tabs, the OUTPUT knob and the output meters.
#pragma once

#include "editor/EditorView.h"

#include <array>

namespace Brimlark
{

class BrimlarkAudioProcessor;

struct HeaderTab
{
    const char* label;
    int page; // editorPage
};
// Left to right.
constexpr std::array<HeaderTab, 5> kHeaderTabs {
    { { "SYNTH", 0 }, { "RACK FX", 2 }, { "SPECTRUM", 4 }, { "PATCHBAY", 3 }, { "CONSOLE", 1 } }
};

constexpr int kScopePoints = 64;
// Point m of the trace: every fourth sample of the ring from the oldest, clipped at the well's edges.
juce::Point<float> scopeTracePoint (const BrimlarkAudioProcessor& processor, int m);
float scopeTraceY (float sample) noexcept;

constexpr int kMeterSegments = 16;
// Segment c (1..16) of a meter showing `level`.
bool meterSegmentLit (float level, int c) noexcept;
juce::Colour meterSegmentColour (int c) noexcept;

// The logo's scale so that "BRIMLARK" is 145 px wide, from its width at 18.5 px.
float logoScale (float measuredWidth) noexcept;

juce::String headerPackText (const BrimlarkAudioProcessor& processor);
// The TIMBRE text while no modulation source is armed.
juce::String headerTimbreText (const BrimlarkAudioProcessor& processor);
// The TIMBRE text while `source` is armed.
juce::String armedSourceText (ModSource source);

class HeaderBar final : public EditorView
{
public:
    using EditorView::EditorView;

    void paintStatic (juce::Graphics&) override;
    void paint (juce::Graphics&) override;
    void addZones (ZoneBuilder&) override;
};

} // namespace Brimlark
