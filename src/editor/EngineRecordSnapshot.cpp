// A copy of every engine record an editor control can write.
#include "editor/EngineRecordSnapshot.h"

namespace Brimlark
{
namespace
{
// Every field of a clip slot but its notes.
void restoreSlotSettings (ClipSlotData& live, const ClipSlotData& saved)
{
    // Settings are copied field by field so the slot's notes stay as the live engine holds them. A
    // slot field not listed here is not restored.
    live.lengthSteps = saved.lengthSteps;
    live.kbSpanMode = saved.kbSpanMode;
    live.transposeSemis = saved.transposeSemis;
    live.playMode = saved.playMode;
    live.timeMode = saved.timeMode;
    live.bpmSync = saved.bpmSync;
    live.rateMultIndex = saved.rateMultIndex;
    live.rateHz = saved.rateHz;
    live.triplet = saved.triplet;
    live.dotted = saved.dotted;
}

// Every setting of the clip player but the note lists and the play position the audio thread keeps.
void restoreClipSettings (ClipPlayerState& live, const ClipPlayerState& saved)
{
    // Only the settings below are restored. The live note lists and the play position are never
    // written.
    live.enabled = saved.enabled;
    live.bankPresetIndex = saved.bankPresetIndex;
    live.presetName = saved.presetName;
    live.polyTrigger = saved.polyTrigger;
    live.editAll = saved.editAll;
    live.activeSlot = saved.activeSlot;
    live.launchQuantIndex = saved.launchQuantIndex;
    live.retrig = saved.retrig;
    live.veloTrig = saved.veloTrig;
    live.noteGate = saved.noteGate;
    live.recordOn = saved.recordOn;
    live.extendOn = saved.extendOn;
    live.auditionOn = saved.auditionOn;
    live.clipMidiOut = saved.clipMidiOut;
    // Each slot gets its settings back while keeping its live notes. The saved slot is read at the
    // same index as the live one.
    for (std::size_t s = 0; s < live.slots.size(); ++s)
        restoreSlotSettings (live.slots[s], saved.slots[s]);
    live.legacyLengthSteps = saved.legacyLengthSteps;
    live.legacyRateHz = saved.legacyRateHz;
}
} // namespace

// Copies whole records, including the clip player with its note lists. Restore, however, writes
// back only the clip player's settings.
void EngineRecordSnapshot::capture (const BrimlarkAudioProcessor& p)
{
    oscs = p.oscs;
    sub = p.sub;
    noise = p.noise;
    filters = p.filters;
    envelopes = p.envelopes;
    envelopeZoom = p.envelopeZoom;
    lfos = p.lfos;
    macroValues = p.macroValues;
    macroNames = p.macroNames;
    modSlots = p.modSlots;
    mixerStrips = p.mixerStrips;
    fxBuses = p.fxBuses;
    global = p.global;
    masterEQ = p.masterEQ;
    arp = p.arp;
    clip = p.clip;
    pitchBendValue = p.pitchBendValue;
    modWheelValue = p.modWheelValue;
}

// Writes each captured record back whole, except the clip player, which restoreClipSettings
// restores only in part.
void EngineRecordSnapshot::restore (BrimlarkAudioProcessor& p) const
{
    p.oscs = oscs;
    p.sub = sub;
    p.noise = noise;
    p.filters = filters;
    p.envelopes = envelopes;
    p.envelopeZoom = envelopeZoom;
    p.lfos = lfos;
    p.macroValues = macroValues;
    p.macroNames = macroNames;
    p.modSlots = modSlots;
    p.mixerStrips = mixerStrips;
    p.fxBuses = fxBuses;
    p.global = global;
    p.masterEQ = masterEQ;
    p.arp = arp;
    restoreClipSettings (p.clip, clip);
    // The wheel values are restored as well, so a probe that moved a wheel leaves it where it was.
    p.pitchBendValue = pitchBendValue;
    p.modWheelValue = modWheelValue;
}

} // namespace Brimlark
