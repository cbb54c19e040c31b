// The factory preset library: numbering, names and the program list the host sees.
#pragma once

#include "effects/FXBusState.h"
#include "effects/MasterEQState.h"
#include "engine/FilterUnitState.h"
#include "engine/GlobalSynthState.h"
#include "engine/Lfo.h"
#include "engine/MainOscState.h"
#include "engine/MixerStrip.h"
#include "engine/NoiseOscState.h"
#include "engine/SubOscState.h"
#include "engine/SynthEnums.h"
#include "engine/VoiceEnvelope.h"
#include "sequencers/ArpState.h"
#include "sequencers/ClipPlayerState.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace Brimlark
{

// Everything a factory recipe writes: the engine records, a route setter that keeps the routing
// consistent, and a matrix assignment with the semantics of the modulation panel's drop.
struct FactoryPresetTarget
{
    GlobalSynthState& global;
    std::array<MainOscState, kNumMainOscs>& oscs;
    SubOscState& sub;
    NoiseOscState& noise;
    std::array<FilterUnitState, 2>& filters;
    std::array<EnvelopeState, kNumEnvelopes>& envelopes;
    LfoArray& lfos;
    std::array<float, 8>& macroValues;
    std::array<MixerStrip, kNumMixerChannels>& mixerStrips;
    std::array<FXBusState, kNumFXBuses>& fxBuses;
    MasterEQState& masterEQ;
    ArpState& arp;
    ClipPlayerState& clip;
    std::function<void (int channel, RouteDest dest)> route;
    std::function<void (ModSource source, ModDestination destination, float amount)> modulate;
};

struct FactoryPresetBank
{
    static constexpr int kNumFactoryPresets = 256;
    static constexpr int kNumCategories = 8;
    static constexpr int kPresetsPerCategory = 32;
    static constexpr int kSubBanksPerCategory = 4;
    static constexpr const char* kInitProgramName = "00: Init Brimlark S2";
    static constexpr const char* kInitPresetName = "Init Brimlark S2";

    static juce::String getRawPresetName (int n);
    static juce::String getCategoryShortTag (int c);
    static juce::String getCategoryTitle (int c);
    static juce::String getSubBankTitle (int c, int b);

    // Entry 0 is the init program, entry p the factory preset p ("BS 01: ...").
    static juce::StringArray buildProgramList();

    // The recipe of category c (0-7), sub-bank b (0-3) and slot s (0-7), over the reset engine
    // and the common prelude.
    static void applyPreset (int category, int subBank, int slot, FactoryPresetTarget& target);
};

} // namespace Brimlark
