// Shared by the editor tests: a rig with a recording clock and menus, and a log of what the host hears.
#pragma once

#include "SnapRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace Brimlark::test
{

// What a host sees of the editor's edits, one line per event: "begin ID", "value ID 0.500",
// "end ID", and "display" for a refresh of the whole view.
class HostLog final : public juce::AudioProcessorListener
{
public:
    explicit HostLog (BrimlarkAudioProcessor& processor) : processor (processor) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        lines.push_back ("value " + id (index) + " " + juce::String::formatted ("%.3f", value));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { lines.push_back ("display"); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        lines.push_back ("begin " + id (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        lines.push_back ("end " + id (index));
    }

    int count (const juce::String& line) const { return (int) std::count (lines.begin(), lines.end(), line); }
    int countStartingWith (const juce::String& prefix) const
    {
        return (int) std::count_if (lines.begin(), lines.end(), [&] (const auto& l) { return l.startsWith (prefix); });
    }
    juce::String text() const
    {
        juce::StringArray all;
        for (const auto& l : lines)
            all.add (l);
        return all.joinIntoString ("\n");
    }
    void clear() { lines.clear(); }

    std::vector<juce::String> lines;

private:
    juce::String id (int index) const
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return p->getParameterID();
        return juce::String (index);
    }

    BrimlarkAudioProcessor& processor;
};

// A rig whose editor has recorded menus and a clock moved by hand.
class EditorTest : public ::testing::Test
{
protected:
    EditorTest() : rig (false, false), log (*rig.processor) {}

    BrimlarkAudioProcessor& processor() { return *rig.processor; }
    BrimlarkAudioProcessorEditor& editor() { return *rig.editor; }
    snap::PointerDriver& pointer() { return *rig.pointer; }
    snap::RigServices& services() { return *rig.services; }

    const KnobZone& knobLabelled (const juce::String& label)
    {
        for (const auto& k : editor().getZones().knobs)
            if (k.label == label)
                return k;
        ADD_FAILURE() << "no knob " << label;
        static KnobZone none;
        return none;
    }

    snap::SnapRig rig;
    HostLog log;
};

// Points of the window the tests press.
inline const juce::Point<float> kOutputKnob { 1134.0f, 30.0f };
inline const juce::Point<float> kOutputBadge { 1115.0f, 9.0f };
inline const juce::Point<float> kMenuButton { 360.0f, 18.0f };
inline const juce::Point<float> kPresetName { 560.0f, 18.0f };
inline const juce::Point<float> kPreviousPreset { 730.0f, 18.0f };
inline const juce::Point<float> kNextPreset { 758.0f, 18.0f };
inline const juce::Point<float> kEnvTab1 { 30.0f, 401.0f };
inline const juce::Point<float> kEnvTab2 { 112.0f, 401.0f };
inline const juce::Point<float> kEmptySpace { 600.0f, 200.0f };

} // namespace Brimlark::test
