// How editor edits reach the host: change gestures around drags, one-shot announcements around
// actions, and probes that find which host parameters a control drives.
#pragma once

#include "editor/SpecialDrag.h"
#include "presets/BrimlarkHostParameter.h"

#include <functional>
#include <vector>

namespace Brimlark
{

class BrimlarkAudioProcessor;

// Values closer than this are the same value.
constexpr float kHostValueTolerance = 0.00001f;

class HostGestures
{
public:
    using Parameters = std::vector<BrimlarkHostParameter*>;

    explicit HostGestures (BrimlarkAudioProcessor& processor) : processor (processor) {}

    // Ends any open gesture, then opens one on `params` (each once) and sends their current values.
    void beginOn (const Parameters& params);
    // Sends the current values of the parameters in the open gesture.
    void sendActiveValues();
    // Sends the current values and closes the open gesture.
    void endActive();
    bool isOpen() const noexcept { return ! active.empty(); }
    const Parameters& activeParameters() const noexcept { return active; }

    // Runs `action`, then announces what it changed: one gesture per changed parameter for one to four,
    // one refresh of the host's whole view for five or more, nothing when nothing changed.
    void runWithNotification (const std::function<void()>& action);

    // Opens (unless open), sends and closes a gesture on each of `params`.
    void announce (const Parameters& params);

    // The host parameters that `change` moves when it is given `probeValue`; afterwards the engine is
    // as before (`change` is given `currentValue` back and the records are restored).
    Parameters probe (const std::function<void (float)>& change, float currentValue, float probeValue);
    // The parameters a knob of value `value` drives.
    Parameters probeKnob (const std::function<void (float)>& change, float value);
    // The parameters a value field drives: probed at the end of its range farther from its value; when
    // any continuous parameter moves, only the continuous ones.
    Parameters probeValueField (const std::function<void (float)>& change, float value, float minimum, float maximum);

    // The parameters of a special drag: `index` is the band, strip or slot it addresses.
    Parameters parametersForSpecialDrag (SpecialDragType type, int index) const;

    BrimlarkHostParameter* findParameter (const juce::String& id) const;

    // Set while a probe runs: nothing may rebuild the zones in the middle of one.
    bool probing() const noexcept { return probeDepth > 0; }

private:
    std::vector<float> readAll() const;
    Parameters changedSince (const std::vector<float>& before) const;
    void appendIfFound (Parameters& params, const juce::String& id) const;

    BrimlarkAudioProcessor& processor;
    Parameters active;
    int probeDepth = 0;
};

} // namespace Brimlark
