// How editor edits reach the host: gestures, announcements and probes.
#include "editor/HostGestures.h"

#include "editor/EngineRecordSnapshot.h"
#include "plugin/BrimlarkAudioProcessor.h"

#include <algorithm>

namespace Brimlark
{
namespace
{
// Limits how many gestures one action may send. For example, 4 changed parameters give 4 gestures,
// while 5 give a single updateHostDisplay call.
constexpr int kMaxGesturesPerAction = 4;

// Only parameters with at most one step that are not boolean count as continuous. A parameter with
// numSteps 3 counts as stepped.
bool isContinuous (const BrimlarkHostParameter& p)
{
    return p.numSteps <= 1 && ! p.isBooleanParam;
}
} // namespace

void HostGestures::beginOn (const Parameters& params)
{
    // Closes the previous gesture first, so only one set of parameters is ever held open.
    endActive();
    for (auto* p : params)
    {
        // Skips null entries and parameters already added, so a parameter listed twice opens once
        // and closes once.
        if (p == nullptr || std::find (active.begin(), active.end(), p) != active.end())
            continue;
        // If gestureActive is already set, no second begin is sent. The parameter still joins
        // `active`, so endActive closes it.
        if (! p->gestureActive)
        {
            p->gestureActive = true;
            p->beginChangeGesture();
        }
        p->sendValueChangedMessageToListeners (p->getValue());
        active.push_back (p);
    }
}

// Sends values for the parameters held open without opening or closing anything, for the steps of
// a drag in between.
void HostGestures::sendActiveValues()
{
    for (auto* p : active)
        p->sendValueChangedMessageToListeners (p->getValue());
}

void HostGestures::endActive()
{
    // Moves the list out before the loop, so `active` is empty and isOpen() is false while
    // listeners run. The clear() puts the moved-from vector into a known empty state.
    const auto closing = std::move (active);
    active.clear();
    for (auto* p : closing)
    {
        p->sendValueChangedMessageToListeners (p->getValue());
        if (p->gestureActive)
        {
            p->gestureActive = false;
            p->endChangeGesture();
        }
    }
}

void HostGestures::announce (const Parameters& params)
{
    for (auto* p : params)
    {
        // A parameter a drag holds open keeps its gesture: only what this opened is closed here.
        const bool opened = ! p->gestureActive;
        if (opened)
        {
            p->gestureActive = true;
            p->beginChangeGesture();
        }
        // The value is sent inside a gesture, whether this call or a drag opened it.
        p->sendValueChangedMessageToListeners (p->getValue());
        if (opened)
        {
            p->gestureActive = false;
            p->endChangeGesture();
        }
    }
}

void HostGestures::runWithNotification (const std::function<void()>& action)
{
    // Reads every host value before the action, so the action's changes are found by comparison
    // afterwards. A null action changes nothing and returns at the empty check.
    const auto before = readAll();
    if (action)
        action();
    const auto changed = changedSince (before);
    if (changed.empty())
        return;
    // The count decides the kind of notice. For example, 2 changed parameters are announced one by
    // one, while 7 trigger one refresh of the host's view.
    if ((int) changed.size() <= kMaxGesturesPerAction)
        announce (changed);
    else
        processor.updateHostDisplay();
}

HostGestures::Parameters HostGestures::probe (const std::function<void (float)>& change, float currentValue,
                                              float probeValue)
{
    // Without a change function, the engine is left untouched and nothing is reported.
    if (! change)
        return {};
    // Two snapshots are taken: host values, to detect and undo parameter moves, and engine
    // records, for state those values do not reflect.
    const auto before = readAll();
    EngineRecordSnapshot records;
    records.capture (processor);

    // A depth counter, not a flag, so probing() stays true through nested probes.
    ++probeDepth;
    // Sets the probe value and diffs the host values. It then gives the control its current value
    // back before restoring the records.
    change (probeValue);
    auto touched = changedSince (before);
    change (currentValue);
    records.restore (processor);
    // Whatever the records do not hold goes back through the parameters themselves.
    for (auto* p : touched)
    {
        // Finds the parameter's position by pointer. The position is only written back if the
        // parameter still differs from its snapshot beyond the tolerance and has a setNormalised
        // callback.
        const auto index =
            (std::size_t) (std::find (processor.hostParameters.begin(), processor.hostParameters.end(), p)
                           - processor.hostParameters.begin());
        if (index < before.size() && std::abs (p->getValue() - before[index]) > kHostValueTolerance && p->setNormalised)
            p->setNormalised (before[index]);
    }
    --probeDepth;
    // Returns the parameters that moved at the probe value, even though all of them have been set
    // back.
    return touched;
}

HostGestures::Parameters HostGestures::probeKnob (const std::function<void (float)>& change, float value)
{
    // Probes toward the far side of the knob's range. For example, 0.3 probes at 0.85, while 0.5
    // and above probe at 0.15.
    return probe (change, value, value < 0.5f ? 0.85f : 0.15f);
}

HostGestures::Parameters HostGestures::probeValueField (const std::function<void (float)>& change, float value,
                                                        float minimum, float maximum)
{
    // Chooses the end farther from the value, with ties going to the maximum. For example, 2 in a
    // range of 0–10 probes at 10.
    const float probeValue = std::abs (maximum - value) >= std::abs (value - minimum) ? maximum : minimum;
    auto touched = probe (change, value, probeValue);
    // If any continuous parameter moved, the stepped ones are dropped. For example, a gain and a
    // switch leave only the gain. If none moved, all the touched parameters are kept.
    if (std::any_of (touched.begin(), touched.end(), [] (auto* p) { return isContinuous (*p); }))
        touched.erase (std::remove_if (touched.begin(), touched.end(), [] (auto* p) { return ! isContinuous (*p); }),
                       touched.end());
    return touched;
}

BrimlarkHostParameter* HostGestures::findParameter (const juce::String& id) const
{
    // A linear search by parameter ID that returns nullptr when no parameter matches.
    for (auto* p : processor.hostParameters)
        if (p->getParameterID() == id)
            return p;
    return nullptr;
}

// IDs with no matching parameter are skipped silently, so a drag can yield fewer parameters than
// it names.
void HostGestures::appendIfFound (Parameters& params, const juce::String& id) const
{
    if (auto* p = findParameter (id))
        params.push_back (p);
}

HostGestures::Parameters HostGestures::parametersForSpecialDrag (SpecialDragType type, int index) const
{
    Parameters params;
    // The selected indices are clamped and made one-based. For example, selectedFilter 0 gives
    // "filter1", and a value of 9 clamps to the last filter.
    const auto filter = "filter" + juce::String (juce::jlimit (0, kNumFilters - 1, processor.selectedFilter) + 1);
    const auto env = "env" + juce::String (juce::jlimit (0, kNumEnvelopes - 1, processor.selectedEnvelope) + 1);
    // The curve drags address the note curve or the velocity curve, depending on showNoteCurve.
    const juce::String curve (processor.showNoteCurve ? "note_" : "velo_");
    const auto bus = "fx_" + getFXBusIdStem (juce::jlimit (0, kNumFXBuses - 1, processor.selectedFXBus));
    switch (type)
    {
        case SpecialDragType::WavetablePositionA:
            appendIfFound (params, "osc_a_wt_pos");
            break;
        case SpecialDragType::WavetablePositionB:
            appendIfFound (params, "osc_b_wt_pos");
            break;
        case SpecialDragType::WavetablePositionC:
            appendIfFound (params, "osc_c_wt_pos");
            break;
        case SpecialDragType::FilterLevel:
            appendIfFound (params, filter + "_level");
            break;
        case SpecialDragType::FilterCutoffRes:
            appendIfFound (params, filter + "_cutoff");
            appendIfFound (params, filter + "_res");
            break;
        case SpecialDragType::FilterDriveMorph:
            appendIfFound (params, filter + "_drive");
            appendIfFound (params, filter + "_morph");
            break;
        case SpecialDragType::EnvAttack:
            appendIfFound (params, env + "_attack");
            break;
        case SpecialDragType::EnvHold:
            appendIfFound (params, env + "_hold");
            break;
        case SpecialDragType::EnvDecaySustain:
            appendIfFound (params, env + "_decay");
            appendIfFound (params, env + "_sustain");
            break;
        case SpecialDragType::EnvRelease:
            appendIfFound (params, env + "_release");
            break;
        case SpecialDragType::EnvAttackCurve:
            appendIfFound (params, env + "_atk_curve");
            break;
        case SpecialDragType::EnvDecayCurve:
            appendIfFound (params, env + "_dec_curve");
            break;
        case SpecialDragType::EnvReleaseCurve:
            appendIfFound (params, env + "_rel_curve");
            break;
        case SpecialDragType::CurveStart:
            appendIfFound (params, curve + "start_y");
            break;
        case SpecialDragType::CurveEnd:
            appendIfFound (params, curve + "end_y");
            break;
        case SpecialDragType::CurveShape:
            appendIfFound (params, curve + "curve");
            break;
        case SpecialDragType::PortaCurve:
            appendIfFound (params, "porta_curve");
            break;
        case SpecialDragType::StripGain:
            // An index out of range leaves the list empty, so the drag opens no gesture.
            if (juce::isPositiveAndBelow (index, kNumMixerChannels))
                appendIfFound (params, "mix_" + getMixerChannelIdStem (index) + "_gain");
            break;
        case SpecialDragType::ModSlotAmount:
            if (juce::isPositiveAndBelow (index, kNumModSlots))
                appendIfFound (params, "mod_slot_" + juce::String (index + 1) + "_amt");
            break;
        case SpecialDragType::RackEqBand:
            // Index 1 selects the _eq_p4 and _eq_p6 parameters. Any other index selects _eq_p1 and
            // _eq_p3.
            appendIfFound (params, bus + (index == 1 ? "_eq_p4" : "_eq_p1"));
            appendIfFound (params, bus + (index == 1 ? "_eq_p6" : "_eq_p3"));
            break;
        case SpecialDragType::MasterEqBand:
            if (juce::isPositiveAndBelow (index, kNumMasterEQBands))
            {
                // Band index 0 yields eq_b1_freq, eq_b1_gain and eq_b1_q.
                const auto band = "eq_b" + juce::String (index + 1);
                appendIfFound (params, band + "_freq");
                appendIfFound (params, band + "_gain");
                appendIfFound (params, band + "_q");
            }
            break;
        case SpecialDragType::PitchWheelDrag:
            appendIfFound (params, "pitch_wheel");
            break;
        case SpecialDragType::ModWheelDrag:
            appendIfFound (params, "mod_wheel");
            break;
        default:
            break; // the other drags edit nothing the host sees
    }
    return params;
}

std::vector<float> HostGestures::readAll() const
{
    // Values are kept in hostParameters order, so changedSince and probe can match each one to its
    // parameter by index.
    std::vector<float> values;
    values.reserve (processor.hostParameters.size());
    for (auto* p : processor.hostParameters)
        values.push_back (p->getValue());
    return values;
}

HostGestures::Parameters HostGestures::changedSince (const std::vector<float>& before) const
{
    Parameters changed;
    // Compares only the positions that both lists have.
    const auto n = std::min (before.size(), processor.hostParameters.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        auto* p = processor.hostParameters[i];
        // A move of 0.000005 is within kHostValueTolerance, so it does not count as a change.
        if (std::abs (p->getValue() - before[i]) > kHostValueTolerance)
            changed.push_back (p);
    }
    return changed;
}

} // namespace Brimlark
