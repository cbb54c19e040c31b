// Construction, host-facing properties, programs and the plug-in state.
#include "plugin/BrimlarkAudioProcessor.h"

#include "editor/BrimlarkAudioProcessorEditor.h"
#include "effects/EffectTails.h"
#include "presets/FactoryPresetBank.h"
#include "presets/HostParameterCatalogue.h"

namespace Brimlark
{
BrimlarkAudioProcessor::BrimlarkAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (int i = 0; i < kNumMacros; ++i)
        macroNames[(size_t) i] = kDefaultMacroNames[(size_t) i];
    for (int c = 0; c < kNumMixerChannels; ++c)
        mixerStrips[(size_t) c].name = getMixerChannelName (c);

    for (int b = 0; b < kNumFXBuses; ++b)
    {
        auto& processor = fxProcessors[(size_t) b];
        processor = std::make_unique<FXBusProcessor>();
        processor->reset();
        // Every path that places a unit in the bus's chain now takes its delay lines first.
        fxBuses[(size_t) b].chainOrder.linkMemory (processor.get());
    }
    arp.loadPreset (0);
    clip.loadPreset (0);
    lfoRandom.setSeedRandomly();
    sequencerRandomGenerator.setSeedRandomly();
    // Checks that compare renders across instances or plug-in formats fix every random draw here.
    if (const auto seed = juce::SystemStats::getEnvironmentVariable ("BRIMLARK_RANDOM_SEED", {}); seed.isNotEmpty())
        seedRandomGenerators (seed.getLargeIntValue());
    keyboardEvents.ensureSize (kKeyboardEventBytes);

    programList = FactoryPresetBank::buildProgramList();
    for (int n = 0; n < kNumLfos; ++n)
        lfos[(size_t) n].setPresetShape (n % 6);
    registerHostParameters();
    scanUserPresets();
    loadFactoryPreset (0);
}

void BrimlarkAudioProcessor::registerHostParameters()
{
    hostParameters.reserve (kNumHostParameters);
    HostParameterRegistry registry (*this);
    registerSynthParameters (registry);
    registerEffectParameters (registry);
    registerSequencerParameters (registry);
    registerModulationSlotParameters (registry);
    jassert (hostParameters.size() == (size_t) kNumHostParameters);
}

BrimlarkAudioProcessor::~BrimlarkAudioProcessor() = default;

void BrimlarkAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Rates this low are not real audio rates (a host that reports 0 or garbage).
    currentSampleRate = (std::isfinite (sampleRate) && sampleRate > 8000.0) ? sampleRate : kFallbackSampleRate;
    hqDesigns = designHqDecimators (currentSampleRate);
    // HQ reads the factory tables' band-limited versions, built after the first construction.
    waitForSharedFactoryBands();
    for (auto& set : decimatorSets)
        for (auto& decimator : set)
            decimator.reset();
    fadeFromFactor = 0;
    resetVoices();
    for (auto& processor : fxProcessors)
        processor->reset();
    dcBlockers = {};
}

double BrimlarkAudioProcessor::getTailLengthSeconds() const
{
    // A released voice rings for its amplitude envelope's release; then buses 1 and 2 ring for their
    // chains, and the main bus, which takes their returns, for its own. The host is never told less
    // than the 1.5 s of the init sound.
    const float release =
        std::isfinite (envelopes[0].releaseSec) ? juce::jlimit (0.0f, 60.0f, envelopes[0].releaseSec) : 0.0f;
    const auto ring = [this] (int bus)
    { return effectBusTailSeconds (fxBuses[(size_t) bus], (float) currentBpm, (float) currentSampleRate); };
    const float buses = juce::jmax (ring (1), ring (2)) + ring (0);
    return juce::jlimit (kMinTailSeconds, kMaxTailSeconds, (double) (release + buses));
}

bool BrimlarkAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty() || ! layouts.inputBuses.isEmpty())
        return false;
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* BrimlarkAudioProcessor::createEditor()
{
    return new BrimlarkAudioProcessorEditor (*this);
}

void BrimlarkAudioProcessor::setCurrentProgram (int index)
{
    loadFactoryPreset (index);
    zonesDirty.store (true);
}

const juce::String BrimlarkAudioProcessor::getProgramName (int index)
{
    if (juce::isPositiveAndBelow (index, programList.size()))
        return programList[index];
    return FactoryPresetBank::kInitPresetName;
}

void BrimlarkAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (juce::isPositiveAndBelow (index, programList.size()))
        programList.set (index, newName);
}

void BrimlarkAudioProcessor::seedRandomGenerators (juce::int64 seed) noexcept
{
    lfoRandom.setSeed (seed);
    sequencerRandomGenerator.setSeed (seed + 1 + kNumVoices);
    for (int v = 0; v < kNumVoices; ++v)
        voices[(size_t) v].random.setSeed (seed + 1 + v);
}

void BrimlarkAudioProcessor::resetVoices()
{
    for (auto& voice : voices)
        voice.reset();
}

} // namespace Brimlark

// The framework's entry point for every plug-in format.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Brimlark::BrimlarkAudioProcessor();
}
