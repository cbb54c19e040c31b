// The arpeggiator step view over the upper area: the on/off pill, the way back to the synth page and
// sixteen bars showing what the active slot plays on each step.
#pragma once

#include "editor/EditorView.h"
#include "sequencers/ArpState.h"

#include <array>

namespace Brimlark
{

constexpr int kArpViewSteps = 16;

struct ArpStepBar
{
    float value = 1.0f; // 0..1: the step's velocity for a key struck at full velocity
    bool on = true;     // the step can sound (the trance gate mutes some)
};

// Steps 0..15 from a restart of the active slot: velocities from the velocity envelope, and the
// trance gate for the "Trance Gate" shape. Nothing here is stored per step.
std::array<ArpStepBar, kArpViewSteps> arpStepBars (const ArpState& arp);

juce::Rectangle<float> arpStepBarBounds (int step, float value);

class ArpStepView final : public EditorView
{
public:
    using EditorView::EditorView;

    void paintStatic (juce::Graphics&) override;
    void paint (juce::Graphics&) override;
    void addZones (ZoneBuilder&) override;
};

} // namespace Brimlark
