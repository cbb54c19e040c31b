// Factory programs: the reset every sound starts from, the prelude all factory presets share, and
// the recipes laid over them.
#include "plugin/BrimlarkAudioProcessor.h"

#include "presets/FactoryPresetBank.h"

namespace Brimlark
{
namespace
{
// The matrix assignments every factory preset starts with: the macros and the mod wheel.
struct PreludeSlot
{
    ModSource source;
    ModDestination destination;
    float amount;
};

// These are applied through assignModulation. Their amounts already lie in -1..1, so they are kept
// as written. The two Filter1Cutoff entries occupy separate slots because their sources differ.
const std::array<PreludeSlot, 9> kPreludeSlots { {
    { ModSource::Macro1, ModDestination::WaveATwist1, 0.38f },
    { ModSource::Macro2, ModDestination::Filter1Cutoff, 0.45f },
    { ModSource::Macro3, ModDestination::FxReverbMix, 0.32f },
    { ModSource::Macro4, ModDestination::Filter1Drive, 0.28f },
    { ModSource::Macro5, ModDestination::WaveASpread, 0.3f },
    { ModSource::Macro6, ModDestination::SubLevel, 0.32f },
    { ModSource::Macro7, ModDestination::WaveAMorph, 0.4f },
    { ModSource::Macro8, ModDestination::FxDelayMix, 0.3f },
    { ModSource::ModWheel, ModDestination::Filter1Cutoff, 0.32f },
} };
} // namespace

// loadFactoryPreset calls this before the prelude and the recipe. Any field a recipe leaves alone
// keeps the value set here.
void BrimlarkAudioProcessor::resetEngineRecords()
{
    for (int i = 0; i < kNumMacros; ++i)
    {
        macroValues[(size_t) i] = 0.0f;
        macroNames[(size_t) i] = kDefaultMacroNames[(size_t) i];
    }

    global = {};
    oscs = defaultMainOscStates();
    sub = {};
    noise = {};
    for (auto& f : filters)
        f = {};
    // Pairs with the OscA mixer strip below, which routes to Filter1. That keeps the filter's
    // input flag and the strip's route in agreement.
    filters[0].routeOscA = true; // WAVE A feeds filter 1
    for (auto& e : envelopes)
        e = {};
    envelopeZoom.fill (1.0f);

    for (auto& lfo : lfos)
    {
        // The editor's MONO toggle and chaosB survive a reset; everything else starts over.
        const bool mono = lfo.mono;
        const float chaosB = lfo.chaosB;
        lfo = {};
        lfo.mono = mono;
        lfo.chaosB = chaosB;
    }
    for (auto& slot : modSlots)
        slot = {};
    for (int c = 0; c < kNumMixerChannels; ++c)
    {
        auto& strip = mixerStrips[(size_t) c];
        strip = {};
        strip.name = getMixerChannelName (c);
        // The route is written straight into the strip rather than through setChannelRouteDest.
        // Other source records and bus flags keep whatever their own reset left.
        strip.dest = (int) (c == kChannelOscA ? RouteDest::Filter1 : RouteDest::MainBus);
    }
    for (int b = 0; b < kNumFXBuses; ++b)
        fxBuses[(size_t) b].resetToDefaultChain (b);

    // The sequencers get their first presets, prepared but off.
    arp.loadPreset (0);
    // The preset is loaded before enabling is forced off, so a loaded preset cannot leave the
    // sequencer running.
    arp.enabled = false;
    clip.loadPreset (0);
    clip.enabled = false;

    masterEQ.bands = kFlatNeutralBands;
}

void BrimlarkAudioProcessor::loadFactoryPreset (int index)
{
    // Clamps to 0..programList.size()-1, or to 0 when the list is empty. Index 0 is the init
    // sound; any other index maps to bank entry n = index - 1.
    index = juce::jlimit (0, juce::jmax (0, programList.size() - 1), index);
    isUserPreset = false;
    userPresetIndex = -1;
    presetIndex = index;

    const int n = index - 1;
    // Example: index 21 gives n = 20, so the sub-bank comes from 20 / 8 = 2 and the recipe slot is
    // 20 % 8 = 4. For index 0, n is -1 and these values go unused.
    const int category = n / FactoryPresetBank::kPresetsPerCategory;
    const int subBank = (n / 8) % FactoryPresetBank::kSubBanksPerCategory;
    if (index > 0)
    {
        presetName = FactoryPresetBank::getRawPresetName (n);
        categoryName = FactoryPresetBank::getCategoryTitle (category);
        description = FactoryPresetBank::getSubBankTitle (category, subBank);
    }
    else
    {
        presetName = FactoryPresetBank::kInitPresetName;
        categoryName = "Init / Default";
        description = "Clean Sawtooth Init";
    }

    // Runs after the names are set and before any factory settings, so every factory program
    // starts from the same reset.
    resetEngineRecords();

    if (index > 0)
    {
        global.masterGain = 0.78f;
        filters[0].enabled = true;
        filters[0].level = 0.5f;
        filters[1].level = 0.5f;
        for (const auto& slot : kPreludeSlots)
            assignModulation ((int) slot.source, (int) slot.destination, slot.amount);
        // Spreads arpeggiator presets over 1..15. Index 1 gives 4 and index 5 gives 1. The clip
        // preset is (index*5)&15, in 0..15, so index 1 gives 5 and index 4 gives 4.
        arp.loadPreset ((index * 3) % 15 + 1);
        arp.enabled = false;
        clip.loadPreset ((index * 5) & 15);
        clip.enabled = false;

        // The recipe writes the engine records through these references. Its routing and matrix
        // changes go through setChannelRouteDest and assignModulation, so they get the same
        // clamping and slot reuse as the editor.
        FactoryPresetTarget target { global,
                                     oscs,
                                     sub,
                                     noise,
                                     filters,
                                     envelopes,
                                     lfos,
                                     macroValues,
                                     mixerStrips,
                                     fxBuses,
                                     masterEQ,
                                     arp,
                                     clip,
                                     [this] (int channel, RouteDest dest)
                                     { setChannelRouteDest (channel, (int) dest); },
                                     [this] (ModSource source, ModDestination destination, float amount)
                                     { assignModulation ((int) source, (int) destination, amount); } };
        FactoryPresetBank::applyPreset (category, subBank, n % 8, target);
    }

    // Runs on both the init and factory paths, after the recipe has changed the chains.
    for (auto& bus : fxBuses)
        bus.syncUnitsToFirstInstances();
    zonesDirty.store (true);
}

juce::String BrimlarkAudioProcessor::getActivePresetDisplayName() const
{
    // Order of precedence: user presets first, then init, then a name from the program list, with
    // the init name as fallback when presetIndex is out of range.
    if (isUserPreset)
        return "USR: " + (presetName.isNotEmpty() ? presetName : juce::String ("User Preset"));
    if (presetIndex == 0)
        return "- Init -";
    if (juce::isPositiveAndBelow (presetIndex, programList.size()))
        return programList[presetIndex];
    return FactoryPresetBank::kInitPresetName;
}

} // namespace Brimlark
