// A copy of every engine record an editor control can write, so a probe can put the engine back
// exactly as it found it.
#pragma once

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

class EngineRecordSnapshot
{
public:
    void capture (const BrimlarkAudioProcessor& processor);
    // Plain stores, like any editor edit: the audio thread may see a mix for one block. The clip
    // player's note lists are left alone, since recording may be appending to them right now.
    void restore (BrimlarkAudioProcessor& processor) const;

private:
    std::array<MainOscState, kNumMainOscs> oscs {};
    SubOscState sub;
    NoiseOscState noise;
    std::array<FilterUnitState, kNumFilters> filters {};
    std::array<EnvelopeState, kNumEnvelopes> envelopes {};
    std::array<float, kNumEnvelopes> envelopeZoom {};
    LfoArray lfos {};
    std::array<float, kNumMacros> macroValues {};
    std::array<juce::String, kNumMacros> macroNames;
    std::array<ModulationSlot, kNumModSlots> modSlots {};
    std::array<MixerStrip, kNumMixerChannels> mixerStrips {};
    std::array<FXBusState, kNumFXBuses> fxBuses {};
    GlobalSynthState global;
    MasterEQState masterEQ;
    ArpState arp;
    ClipPlayerState clip;
    float pitchBendValue = 0.0f;
    float modWheelValue = 0.0f;
};

} // namespace Brimlark
