// Writes random values, hostile ones included, into every field of every engine record, and puts
// sane settings back while the run-time fields keep whatever the engine left in them.
#pragma once

#include "plugin/BrimlarkAudioProcessor.h"

#include <juce_core/juce_core.h>

namespace Brimlark::testing
{

class EngineFieldRandomiser
{
public:
    explicit EngineFieldRandomiser (juce::int64 seed) : random (seed) {}

    // Every field of every engine record: settings, list contents and counts, and the run-time
    // fields the audio thread keeps in the records (phases, attractors, meters, envelopes).
    void randomiseAll (BrimlarkAudioProcessor& p);

    // One record family at a time, for tests that aim at a single consumer.
    void randomise (GlobalSynthState& g);
    void randomise (MainOscState& o);
    void randomise (SubOscState& s);
    void randomise (NoiseOscState& n);
    void randomise (FilterUnitState& f);
    void randomise (EnvelopeState& e);
    void randomise (LfoUnitState& l);
    void randomise (ModulationSlot& s);
    void randomise (MixerStrip& m);
    void randomise (FXUnitParams& u);
    void randomise (FXBusState& b);
    void randomise (MasterEQBand& b);
    void randomise (MasterEQState& s);
    void randomise (ArpSlotParams& s);
    void randomise (ArpState& a);
    void randomise (ClipNote& n);
    void randomise (ClipSlotData& c);
    void randomise (ClipPlayerState& c);

    // A float that is in 0..1 about half the time; otherwise a wide value, a huge one, an
    // infinity, a NaN, a denormal or a negative zero.
    float hostileFloat();
    // An int that is small about half the time; otherwise far out of range, either limit or any.
    int hostileInt();
    bool nextBool() { return random.nextBool(); }

    juce::Random random;
};

// The settings of every engine record, captured once while they were sane.
struct EngineSettingsSnapshot
{
    std::array<MainOscState, kNumMainOscs> oscs;
    SubOscState sub;
    NoiseOscState noise;
    std::array<FilterUnitState, kNumFilters> filters;
    std::array<EnvelopeState, kNumEnvelopes> envelopes;
    std::array<float, kNumEnvelopes> envelopeZoom;
    LfoArray lfos;
    std::array<float, kNumMacros> macroValues;
    std::array<ModulationSlot, kNumModSlots> modSlots;
    std::array<MixerStrip, kNumMixerChannels> mixerStrips;
    std::array<FXBusState, kNumFXBuses> fxBuses;
    GlobalSynthState global;
    MasterEQState masterEQ;
    ArpState arp;
    ClipPlayerState clip;
};

EngineSettingsSnapshot captureSettings (const BrimlarkAudioProcessor& p);

// Writes the snapshot's settings back. Run-time fields (LFO phases and attractors, slot outputs,
// meters, band envelopes, analyser curves, the clip player's position) are left as they are, so any state that went
// non-finite has to be recovered by the engine itself.
void restoreSettings (BrimlarkAudioProcessor& p, const EngineSettingsSnapshot& s);

} // namespace Brimlark::testing
