// The attributes of each record in the preset document, in document order. The names are the
// record fields' names; a saved document is read back through the same tables.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/MasterEQState.h"
#include "engine/FilterUnitState.h"
#include "engine/GlobalSynthState.h"
#include "engine/LfoUnitState.h"
#include "engine/MainOscState.h"
#include "engine/MixerStrip.h"
#include "engine/ModulationSlot.h"
#include "engine/NoiseOscState.h"
#include "engine/SubOscState.h"
#include "engine/VoiceEnvelope.h"
#include "presets/PresetDocument.h"
#include "sequencers/ArpState.h"
#include "sequencers/ClipPlayerState.h"

#include <array>

namespace Brimlark
{

// A fixed-size table of attribute names and member pointers that writeFields and readFields walk.
// The member pointer type held in the variant decides how each value is written and read. Keep N
// equal to the number of entries listed: std::array accepts fewer initialisers and fills the rest
// with entries whose name is null.
template <typename R, std::size_t N> using FieldTable = std::array<DocumentField<R>, N>;

// Global attributes, named after their fields. Writing follows this order, with floats widened to
// double and bools written as 0 or 1. On reading, an absent attribute leaves the current value, so
// a document without a field keeps whatever the state already held. The wheel positions and macro
// values are processor members and are not in this table.
inline const FieldTable<GlobalSynthState, 20> kGlobalFields { {
    { "oversampling", &GlobalSynthState::oversampling }, { "tuningHz", &GlobalSynthState::tuningHz },
    { "monoMode", &GlobalSynthState::monoMode },         { "legato", &GlobalSynthState::legato },
    { "portaAlways", &GlobalSynthState::portaAlways },   { "portaTime", &GlobalSynthState::portaTime },
    { "portaCurve", &GlobalSynthState::portaCurve },     { "veloCurve", &GlobalSynthState::veloCurve },
    { "veloStartY", &GlobalSynthState::veloStartY },     { "veloEndY", &GlobalSynthState::veloEndY },
    { "noteCurve", &GlobalSynthState::noteCurve },       { "noteStartY", &GlobalSynthState::noteStartY },
    { "noteEndY", &GlobalSynthState::noteEndY },         { "bendUp", &GlobalSynthState::bendUp },
    { "bendDown", &GlobalSynthState::bendDown },         { "transpose", &GlobalSynthState::transpose },
    { "polyphony", &GlobalSynthState::polyphony },       { "scaleRoot", &GlobalSynthState::scaleRoot },
    { "scaleMode", &GlobalSynthState::scaleMode },       { "masterGain", &GlobalSynthState::masterGain },
} };

// Holds more than the host catalogue exposes. Width, detuneMode, unisonStack, dest, the grain and
// spectral values and view3D have no host parameter, yet they still round-trip through the
// document. The phase field is stored as its raw 0..1 value, the same number the degrees parameter
// passes through.
inline const FieldTable<MainOscState, 28> kOscFields { {
    { "enabled", &MainOscState::enabled },
    { "mode", &MainOscState::mode },
    { "bank", &MainOscState::bank },
    { "octave", &MainOscState::octave },
    { "semitone", &MainOscState::semitone },
    { "fineCents", &MainOscState::fineCents },
    { "coarseSemis", &MainOscState::coarseSemis },
    { "unison", &MainOscState::unison },
    { "detune", &MainOscState::detune },
    { "blend", &MainOscState::blend },
    { "width", &MainOscState::width },
    { "detuneMode", &MainOscState::detuneMode },
    { "unisonStack", &MainOscState::unisonStack },
    { "wtPos", &MainOscState::wtPos },
    { "warp1Mode", &MainOscState::warp1Mode },
    { "warp1Amt", &MainOscState::warp1Amt },
    { "warp2Mode", &MainOscState::warp2Mode },
    { "warp2Amt", &MainOscState::warp2Amt },
    { "phase", &MainOscState::phase },
    { "randPhase", &MainOscState::randPhase },
    { "pan", &MainOscState::pan },
    { "level", &MainOscState::level },
    { "dest", &MainOscState::dest },
    { "grainDensity", &MainOscState::grainDensity },
    { "grainSize", &MainOscState::grainSize },
    { "spectralMorph", &MainOscState::spectralMorph },
    { "spectralTilt", &MainOscState::spectralTilt },
    { "view3D", &MainOscState::view3D },
} };

// Besides the fields the host can automate, directOut and dest are saved. Phase is stored as the
// raw 0..1 value, not in degrees.
inline const FieldTable<SubOscState, 9> kSubFields { {
    { "enabled", &SubOscState::enabled },
    { "shape", &SubOscState::shape },
    { "octave", &SubOscState::octave },
    { "fine", &SubOscState::fine },
    { "phase", &SubOscState::phase },
    { "pan", &SubOscState::pan },
    { "level", &SubOscState::level },
    { "directOut", &SubOscState::directOut },
    { "dest", &SubOscState::dest },
} };

// The noise type is stored as the plain index the host's "noise_type" parameter steps through. The
// remaining fields, including dest, are written and read like any other record.
inline const FieldTable<NoiseOscState, 11> kNoiseFields { {
    { "enabled", &NoiseOscState::enabled },
    { "type", &NoiseOscState::type },
    { "pitch", &NoiseOscState::pitch },
    { "fine", &NoiseOscState::fine },
    { "phase", &NoiseOscState::phase },
    { "randPhase", &NoiseOscState::randPhase },
    { "pan", &NoiseOscState::pan },
    { "level", &NoiseOscState::level },
    { "oneShot", &NoiseOscState::oneShot },
    { "keytrack", &NoiseOscState::keytrack },
    { "dest", &NoiseOscState::dest },
} };

// cutoffHz is stored in hertz, not as the host's log-scaled position, so a document value below 20
// Hz or above 20 kHz is kept as read. The route flags for each source and serialToFilter2 are
// saved with the filter.
inline const FieldTable<FilterUnitState, 17> kFilterFields { {
    { "enabled", &FilterUnitState::enabled },
    { "model", &FilterUnitState::model },
    { "cutoffHz", &FilterUnitState::cutoffHz },
    { "resonance", &FilterUnitState::resonance },
    { "drive", &FilterUnitState::drive },
    { "fatMorph", &FilterUnitState::fatMorph },
    { "mix", &FilterUnitState::mix },
    { "pan", &FilterUnitState::pan },
    { "level", &FilterUnitState::level },
    { "keytrack", &FilterUnitState::keytrack },
    { "routeOscA", &FilterUnitState::routeOscA },
    { "routeOscB", &FilterUnitState::routeOscB },
    { "routeOscC", &FilterUnitState::routeOscC },
    { "routeNoise", &FilterUnitState::routeNoise },
    { "routeSub", &FilterUnitState::routeSub },
    { "serialToFilter2", &FilterUnitState::serialToFilter2 },
    { "dest", &FilterUnitState::dest },
} };

// Times are stored in seconds as held in the state, not as the host's square-law position. Reading
// applies none of the host floors, so a document can set a decay shorter than the 0.005 s that the
// decay parameter's setter allows.
inline const FieldTable<EnvelopeState, 8> kEnvelopeFields { {
    { "attackSec", &EnvelopeState::attackSec },
    { "holdSec", &EnvelopeState::holdSec },
    { "decaySec", &EnvelopeState::decaySec },
    { "sustainLevel", &EnvelopeState::sustainLevel },
    { "releaseSec", &EnvelopeState::releaseSec },
    { "attackCurve", &EnvelopeState::attackCurve },
    { "decayCurve", &EnvelopeState::decayCurve },
    { "releaseCurve", &EnvelopeState::releaseCurve },
} };

// Both rateHz and syncDiv are saved, so a preset keeps its free rate and its division whichever
// way bpmSync is set. chaosA here is the field the host's "Phase" parameter writes, and chaosB has
// no host parameter.
inline const FieldTable<LfoUnitState, 13> kLfoFields { {
    { "mode", &LfoUnitState::mode },
    { "rateHz", &LfoUnitState::rateHz },
    { "trigMode", &LfoUnitState::trigMode },
    { "hostAnchor", &LfoUnitState::hostAnchor },
    { "bpmSync", &LfoUnitState::bpmSync },
    { "syncDiv", &LfoUnitState::syncDiv },
    { "triplet", &LfoUnitState::triplet },
    { "dotted", &LfoUnitState::dotted },
    { "smooth", &LfoUnitState::smooth },
    { "delay", &LfoUnitState::delay },
    { "rise", &LfoUnitState::rise },
    { "chaosA", &LfoUnitState::chaosA },
    { "chaosB", &LfoUnitState::chaosB },
} };

// Three attributes per LFO shape point, written and read through the same helpers as any other
// record. An absent x, y or tension leaves the point's existing value.
inline const FieldTable<LfoPoint, 3> kLfoPointFields { {
    { "x", &LfoPoint::x },
    { "y", &LfoPoint::y },
    { "tension", &LfoPoint::tension },
} };

// After "index".
inline const FieldTable<ModulationSlot, 10> kModSlotFields { {
    { "source", &ModulationSlot::source },
    { "destination", &ModulationSlot::destination },
    { "amount", &ModulationSlot::amount },
    { "curve", &ModulationSlot::curve },
    { "auxSource", &ModulationSlot::auxSource },
    { "auxCurve", &ModulationSlot::auxCurve },
    { "bipolar", &ModulationSlot::bipolar },
    { "auxInvert", &ModulationSlot::auxInvert },
    { "outScale", &ModulationSlot::outScale },
    { "bypassed", &ModulationSlot::bypassed },
} };

// After "index"; "dest" is read apart, as it goes through the routing.
inline const FieldTable<MixerStrip, 7> kStripFields { {
    { "gain", &MixerStrip::gain },
    { "pan", &MixerStrip::pan },
    { "filterBalance", &MixerStrip::filterBalance },
    { "sendBus1", &MixerStrip::sendBus1 },
    { "sendBus2", &MixerStrip::sendBus2 },
    { "mute", &MixerStrip::mute },
    { "solo", &MixerStrip::solo },
} };

// After "type" (and "index" for rack slots). Switches are stored as plain integers here.
inline const FieldTable<FXUnitParams, 15> kUnitFields { {
    { "enabled", &FXUnitParams::enabled },
    { "mode", &FXUnitParams::mode },
    { "subMode1", &FXUnitParams::subMode1 },
    { "subMode2", &FXUnitParams::subMode2 },
    { "flag1", &FXUnitParams::flag1 },
    { "flag2", &FXUnitParams::flag2 },
    { "param1", &FXUnitParams::param1 },
    { "param2", &FXUnitParams::param2 },
    { "param3", &FXUnitParams::param3 },
    { "param4", &FXUnitParams::param4 },
    { "param5", &FXUnitParams::param5 },
    { "param6", &FXUnitParams::param6 },
    { "param7", &FXUnitParams::param7 },
    { "param8", &FXUnitParams::param8 },
    { "mix", &FXUnitParams::mix },
} };

// "presetName" (a text) comes third, between the first two and these.
inline const FieldTable<ArpState, 2> kArpLeadFields { {
    { "enabled", &ArpState::enabled },
    { "bankPresetIndex", &ArpState::bankPresetIndex },
} };

// The comment above kArpLeadFields places these after the lead pair and the presetName text. Since
// readFields looks up each attribute by name, this order only shapes the written element, not what
// is read.
inline const FieldTable<ArpState, 16> kArpFields { {
    { "launchQuantIndex", &ArpState::launchQuantIndex },
    { "editAll", &ArpState::editAll },
    { "latch", &ArpState::latch },
    { "thru", &ArpState::thru },
    { "retrigLaunch", &ArpState::retrigLaunch },
    { "retrigRateOn", &ArpState::retrigRateOn },
    { "retrigRateIndex", &ArpState::retrigRateIndex },
    { "retrigNote", &ArpState::retrigNote },
    { "retrigFirst", &ArpState::retrigFirst },
    { "velocityEnabled", &ArpState::velocityEnabled },
    { "velocityRetrig", &ArpState::velocityRetrig },
    { "velocityDecay", &ArpState::velocityDecay },
    { "velocityTarget", &ArpState::velocityTarget },
    { "midiOut", &ArpState::midiOut },
    { "swing", &ArpState::swing },
    { "activeSlot", &ArpState::activeSlot },
} };

// After "index".
inline const FieldTable<ArpSlotParams, 13> kArpSlotFields { {
    { "shape", &ArpSlotParams::shape },
    { "bpmSync", &ArpSlotParams::bpmSync },
    { "rateSyncIndex", &ArpSlotParams::rateSyncIndex },
    { "rateHz", &ArpSlotParams::rateHz },
    { "triplet", &ArpSlotParams::triplet },
    { "dotted", &ArpSlotParams::dotted },
    { "transposeMode", &ArpSlotParams::transposeMode },
    { "transposeShift", &ArpSlotParams::transposeShift },
    { "transposeRange", &ArpSlotParams::transposeRange },
    { "stepOffset", &ArpSlotParams::stepOffset },
    { "repeats", &ArpSlotParams::repeats },
    { "gatePct", &ArpSlotParams::gatePct },
    { "chancePct", &ArpSlotParams::chancePct },
} };

// A separate two-field lead table in the same shape as kArpLeadFields, kept apart from kClipFields
// below.
inline const FieldTable<ClipPlayerState, 2> kClipLeadFields { {
    { "enabled", &ClipPlayerState::enabled },
    { "bankPresetIndex", &ClipPlayerState::bankPresetIndex },
} };

// The clip player's switches and indices. readFields writes any integer it finds, so values such
// as activeSlot or launchQuantIndex arrive unchecked by these tables.
inline const FieldTable<ClipPlayerState, 7> kClipFields { {
    { "polyTrigger", &ClipPlayerState::polyTrigger },
    { "editAll", &ClipPlayerState::editAll },
    { "activeSlot", &ClipPlayerState::activeSlot },
    { "launchQuantIndex", &ClipPlayerState::launchQuantIndex },
    { "retrig", &ClipPlayerState::retrig },
    { "veloTrig", &ClipPlayerState::veloTrig },
    { "noteGate", &ClipPlayerState::noteGate },
} };

// After "index".
inline const FieldTable<ClipSlotData, 10> kClipSlotFields { {
    { "lengthSteps", &ClipSlotData::lengthSteps },
    { "kbSpanMode", &ClipSlotData::kbSpanMode },
    { "transposeSemis", &ClipSlotData::transposeSemis },
    { "playMode", &ClipSlotData::playMode },
    { "timeMode", &ClipSlotData::timeMode },
    { "bpmSync", &ClipSlotData::bpmSync },
    { "rateMultIndex", &ClipSlotData::rateMultIndex },
    { "rateHz", &ClipSlotData::rateHz },
    { "triplet", &ClipSlotData::triplet },
    { "dotted", &ClipSlotData::dotted },
} };

// One note of a clip. For an integer or switch field, a text that is not a number reads as
// whatever getIntAttribute or getBoolAttribute returns. A real field that is not finite keeps its
// current value.
inline const FieldTable<ClipNote, 6> kClipNoteFields { {
    { "stepStart", &ClipNote::stepStart },
    { "stepLength", &ClipNote::stepLength },
    { "semitone", &ClipNote::semitone },
    { "velocity", &ClipNote::velocity },
    { "gate", &ClipNote::gate },
    { "chance", &ClipNote::chance },
} };

// The header of the master EQ. Its bands use their own table, each band's element carries an index
// first, and the colour follows as text.
inline const FieldTable<MasterEQState, 5> kMasterEQFields { {
    { "enabled", &MasterEQState::enabled },
    { "autoGain", &MasterEQState::autoGain },
    { "analyserMode", &MasterEQState::analyserMode },
    { "selectedBand", &MasterEQState::selectedBand },
    { "presetIndex", &MasterEQState::presetIndex },
} };

// After "index"; the band's colour follows as a hexadecimal text.
inline const FieldTable<MasterEQBand, 8> kMasterEQBandFields { {
    { "enabled", &MasterEQBand::enabled },
    { "shape", &MasterEQBand::shape },
    { "slope", &MasterEQBand::slope },
    { "freqHz", &MasterEQBand::freqHz },
    { "gainDb", &MasterEQBand::gainDb },
    { "q", &MasterEQBand::q },
    { "dynRange", &MasterEQBand::dynRange },
    { "stereoMode", &MasterEQBand::stereoMode },
} };

} // namespace Brimlark
