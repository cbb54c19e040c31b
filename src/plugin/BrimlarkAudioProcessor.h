// The object the host talks to: owns every engine record and DSP object and runs the block loop.
#pragma once

#include "effects/FXBusProcessor.h"
#include "effects/FXBusState.h"
#include "effects/MasterEQ.h"
#include "effects/MasterEQState.h"
#include "engine/BrimlarkVoice.h"
#include "engine/FilterUnitState.h"
#include "engine/FixedList.h"
#include "engine/GlobalSynthState.h"
#include "engine/Lfo.h"
#include "engine/MixerRouting.h"
#include "engine/MixerStrip.h"
#include "engine/ModulationSlot.h"
#include "engine/OutputStage.h"
#include "engine/Oversampling.h"
#include "engine/SynthEnums.h"
#include "engine/VoiceFilterBank.h"
#include "plugin/StageClock.h"
#include "presets/BrimlarkHostParameter.h"
#include "presets/UserPresetLibrary.h"
#include "sequencers/ArpState.h"
#include "sequencers/ClipPlayerState.h"
#include "sequencers/SequencerHost.h"
#include "sequencers/SequencerRuntime.h"
#include "wavetables/WavetableBank.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Brimlark
{

constexpr int kNumVoices = 16;
constexpr int kNumMacros = 8;
constexpr std::array<const char*, kNumMacros> kDefaultMacroNames { "MORPH", "TONE", "SPACE", "GRIT",
                                                                   "STACK", "SUB",  "FLUX",  "FX MIX" };
constexpr int kControlInterval = 8; // samples between modulation updates
// Samples the voices render in one go: one control step, or several in a row while nothing the
// steps work out can change (see quietRunSamples). A run's scratch lives on the audio thread's
// stack: at this length about 25 KiB down the deepest call chain.
constexpr int kMaxVoiceRun = 256;
static_assert (kMaxVoiceRun % kControlInterval == 0 && kMaxVoiceRun <= kMaxSourceRun);

// Zeroes the first `count` entries of a run's scratch array: all of them for a step's length,
// where that takes a few stores.
template <typename T, std::size_t N> void clearFirst (std::array<T, N>& values, int count) noexcept
{
    if constexpr (N <= (std::size_t) kControlInterval)
        values = {};
    else if constexpr (std::is_same_v<T, StereoPair>)
    {
        // Two pairs to a store, then any one left.
        static constexpr std::array<StereoPair, 2> zeros {};
        int j = 0;
        for (; j + 2 <= count; j += 2)
            std::memcpy (static_cast<void*> (values.data() + j), zeros.data(), sizeof zeros);
        if (j < count)
            values[(std::size_t) j] = {};
    }
    else
        std::fill_n (values.begin(), count, T {});
}
constexpr int kMasterEqModInterval = 16;
constexpr int kScopeSize = 256;
constexpr float kMeterDecay = 0.85f; // per block
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kFallbackBpm = 120.0;
// Bounds of the tail reported to the host: the init sound's, and a cap for runaway settings.
constexpr double kMinTailSeconds = 1.5;
constexpr double kMaxTailSeconds = 60.0;
constexpr int kNumFilters = 2;
constexpr int kKeyboardEventBytes = 4096; // room reserved for one block of on-screen keyboard notes

// Summed slot outputs of the voice-engine destinations, refreshed every control step.
struct VoiceEngineModulation
{
    VoiceSourceModulation sources;
    struct Filter
    {
        float cutoffOctaves = 0.0f, res = 0.0f, pan = 0.0f, drive = 0.0f, contour = 0.0f, blend = 0.0f, gain = 0.0f;
    };
    std::array<Filter, kNumFilters> filters {};
};

// One voice run's per-sample sums, filled voice after voice. Each row starts a cache line: a vector
// add into a row that straddled two lines stalled every voice.
struct VoiceStepSums
{
    alignas (64) std::array<MixBuses, kMaxVoiceRun> buses {};
    alignas (64) std::array<StereoPair, kMaxVoiceRun> filter1 {};
    alignas (64) std::array<StereoPair, kMaxVoiceRun> filter2 {};
    alignas (64) std::array<RouteWeights, kMaxVoiceRun> weights1 {};
    alignas (64) std::array<RouteWeights, kMaxVoiceRun> weights2 {};
    alignas (64) std::array<std::array<StereoPair, kMaxVoiceRun>, kNumSourceChannels> sources {}; // channel by channel

    // Zeroes the first `numSamples` of the bus sums, the filter sums and weights marked, and the
    // meter sums of the channels in the mask `channels`.
    void clear (int numSamples, std::array<bool, kNumFilters> filterSums, std::array<bool, kNumFilters> filterWeights,
                unsigned channels) noexcept;
};

// Everything the mixer's per-step plans (solo, strip gains, channel routes) are worked out from;
// while it holds from one step to the next, the plans are kept.
struct MixerPlanInputs
{
    struct Strip
    {
        float gain = 0.0f, pan = 0.0f, send1 = 0.0f, send2 = 0.0f;
        bool mute = false, solo = false;

        bool operator== (const Strip&) const = default; // NaN never matches, so it is planned again
    };
    std::array<Strip, kNumMixerChannels> strips {};
    std::array<bool, kNumSourceChannels> sourceOn {};
    std::array<int, kNumRoutedChannels> dests {};
    std::array<std::array<bool, kNumRoutedChannels>, kNumFXBuses> busFlags {};

    bool operator== (const MixerPlanInputs&) const = default;
};

class BrimlarkAudioProcessor : public juce::AudioProcessor, private SequencerHost
{
public:
    BrimlarkAudioProcessor();
    ~BrimlarkAudioProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return "Brimlark"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsDoublePrecisionProcessing() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return programList.size(); }
    int getCurrentProgram() override { return presetIndex; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // MIDI input (audio thread, buffer order).
    void handleMidiEvent (const juce::MidiMessage& message);
    int quantizeMidiNote (int note) const noexcept;

    // Sequencers (message thread): the editor's preview of a clip note, and launching or stopping a
    // clip. The audio thread carries them out at its next block.
    void auditionClipNote (int semitone, float velocity, int lengthSteps) noexcept;
    void stopAuditionClipNote() noexcept;
    void launchClip (int slot) noexcept;
    // The sequencers' run-time state: held notes, clock, sounding notes and this block's MIDI.
    const SequencerRuntime& getSequencerRuntime() const noexcept { return sequencer; }

    // Factory programs: 0 is the init program. Resets every engine record, then plays the recipe.
    void loadFactoryPreset (int index);
    // The header's preset text: the user preset's name, or the factory program's list entry.
    juce::String getActivePresetDisplayName() const;

    // User presets and packs (message thread). Each operation leaves the line the editor shows
    // about it in userLibraryStatus. Nothing is ever written outside the presets root except the
    // files the export operations are given, and every write replaces its file whole or not at all.
    // The presets root in the documents folder, created when it is not a folder.
    juce::File getUserPresetsRootDir() const;
    // "Packs" in the presets root, created with "My Presets" inside it when they are not folders.
    juce::File getUserPacksRootDir() const;
    // Rebuilds userPresets and userPackNames; the engine and the active preset stay as they are.
    void scanUserPresets();
    // Loads entry `index` of userPresets and makes it the active user preset; false (and nothing
    // changed) when the index is outside the list or the file no longer holds a preset document.
    bool loadUserPreset (int index);
    // Loads a preset document, or imports a pack document and activates its first preset.
    bool loadPresetFromFile (const juce::File& file);
    // Copies a preset document, or every preset of a pack document, into the library; returns how
    // many presets were written and names their pack in `importedPackName` (may be null).
    int importUserPackFromFile (const juce::File& file, juce::String* importedPackName);
    // The save dialog's save action with its five texts.
    bool savePresetToPack (const juce::String& name, const juce::String& pack, const juce::String& category,
                           const juce::String& author, const juce::String& description);
    // The current sound as a ".blpreset" file (the extension is put right); nothing for an empty path.
    bool exportPresetFile (juce::File file);
    // The user presets of the pack `packFilter` (every pack when empty) as one ".blpack" file.
    bool exportPackFile (juce::File file, const juce::String& packFilter);

    // State document.
    std::unique_ptr<juce::XmlElement> createPresetXml() const;
    bool loadPresetFromXml (const juce::XmlElement& xml);

    // Modulation matrix.
    float getModSourceValue (int source, int voiceIndex) const noexcept;
    void assignModulation (int source, int destination, float amount);
    float getModulatedOffsetForDestination (int destination) const noexcept;

    // Routing.
    int getChannelRouteDest (int channel) const noexcept;
    void setChannelRouteDest (int channel, int dest);

    // Tests and benchmarks: seeds every random generator the engine draws from, so renders repeat.
    void seedRandomGenerators (juce::int64 seed) noexcept;
    // Tests: with false, the voices render one control step at a time even where they could take
    // several in a row (which must sound the same).
    void setLongVoiceRunsAllowed (bool allowed) noexcept { longVoiceRunsAllowed = allowed; }
    // Benchmarks: while set, every block adds the time it spends in each stage to the tally (which
    // must outlive the blocks rendered); null (the default) costs one test per stage and run.
    void setStageTally (StageTally* tally) noexcept { stageTally = tally; }

    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    // The tempo the last block ran at (the host's, or 120 when it reports none usable).
    double getCurrentBpm() const noexcept { return currentBpm; }

    // ---- Preset identity
    bool isUserPreset = false;
    int presetIndex = 0;
    int userPresetIndex = -1; // the active entry of the user preset list, -1 for none
    juce::String presetName, packName, categoryName, authorName, description;

    // ---- User preset library
    std::vector<UserPresetEntry> userPresets; // in scan order; the menus index it
    juce::StringArray userPackNames;
    juce::String userLibraryStatus; // what the last library operation has to say

    // ---- Wavetables and noise samples
    WavetableBank bank;

    // ---- Engine settings
    std::array<MainOscState, kNumMainOscs> oscs = defaultMainOscStates();
    SubOscState sub;
    NoiseOscState noise;
    std::array<FilterUnitState, kNumFilters> filters {};
    std::array<EnvelopeState, kNumEnvelopes> envelopes {};
    std::array<float, kNumEnvelopes> envelopeZoom { 1.0f, 1.0f, 1.0f, 1.0f };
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

    // ---- DSP objects
    std::array<BrimlarkVoice, kNumVoices> voices {};
    // Each bus's chain points at its bus processor (which takes the lines of the units placed in
    // it), so they live on the heap where they never move.
    std::array<std::unique_ptr<FXBusProcessor>, kNumFXBuses> fxProcessors;
    MasterEQProcessor masterEQProcessor;
    std::array<DcBlocker, 2> dcBlockers {}; // left, right: the output's AC coupling

    // ---- Keyboard and programs
    juce::MidiKeyboardState keyboardState;
    // The on-screen keyboard's notes for the current block, before they join the host's buffer.
    juce::MidiBuffer keyboardEvents;
    juce::StringArray programList;

    // ---- Performance values written by MIDI input
    float pitchBendValue = 0.0f;
    float modWheelValue = 0.0f;
    float lastNoteVelocity = 0.0f;
    float lastNotePitch = 60.0f;

    // ---- Values the audio thread leaves for the editor
    std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f };
    std::atomic<int> activeVoiceCount { 0 };
    std::atomic<float> peakEnvelopeLevel { 0.0f };
    // The equaliser's analyser curves are drawn only while this holds: while an editor is open.
    std::atomic<bool> analyserCurvesShown { false };
    float noisePlayPosition = 0.0f;
    std::array<float, kScopeSize> scopeRing {};
    int scopeWritePos = 0;

    // ---- Host parameters, in host index order (owned by the framework; the audio code never reads this)
    std::vector<BrimlarkHostParameter*> hostParameters;

    // ---- Editor view state that outlives the editor
    int editorPage = 0;
    int editorOverlay = 0;
    bool arpPanelOpen = false;
    std::atomic<bool> zonesDirty { true };
    int selectedFilter = 0, selectedEnvelope = 0, selectedLfo = 0, selectedFXBus = 0;
    bool showNoteCurve = false; // the voicing panel's curve editor shows the note curve, not the velocity curve

private:
    // Per-block peaks of every strip, turned into the decaying meters at the block's end.
    using StripPeaks = std::array<StereoPair, kNumMixerChannels>;

    // Creates the whole host parameter catalogue; once, from the constructor.
    void registerHostParameters();
    // A preset document file, loaded as the active user preset (packs are not imported here).
    bool loadPresetDocumentFile (const juce::File& file);
    int importSinglePreset (const juce::File& file, juce::String* importedPackName);
    int importPack (const juce::File& file, juce::String* importedPackName);
    // The pack folder `name` inside the packs root, created; an empty File when it is not a folder
    // inside the presets root afterwards.
    juce::File packFolder (const juce::String& name) const;
    int userPresetIndexOf (const juce::File& file) const noexcept;
    void resetVoices();
    void resetEngineRecords();
    void mergeKeyboard (juce::MidiBuffer& midi, int numSamples);
    double readHostTempo() const;
    void renderSamples (juce::AudioBuffer<float>& buffer, int numSamples);
    // A control step, its LFOs moved on by `lfoSteps` steps (more than one only in a quiet run).
    void runControlStep (int lfoSteps);
    // How many samples from here the voices may render in one go: a control step, or several while
    // nothing the steps work out can differ from the first (no slot is active, so every modulation
    // sum stays 0 and the reference voice goes unread, and whether a voice sounds cannot change).
    int quietRunSamples (int samplesLeft) const noexcept;
    // What every voice shares (oscillator values, strip plans, glide factor) for this control step.
    void prepareVoiceStep();
    void chooseReferenceVoice();
    void evaluateModulationSlots();
    // A slot's source value at the reference voice; marks an LFO as heard and brings its output up
    // to date when the last step left it for later.
    float readSlotSource (int source, unsigned& heard) noexcept;
    void collectVoiceEngineModulation();
    // The functions below take runs of at most `Capacity` samples: built for one control step and
    // for kMaxVoiceRun, as the compiler lays out loops by the length they can reach.
    // Every voice's envelopes for the run's samples: ENV 1 levels, samples rendered, polyphony gains.
    template <int Capacity> void runVoiceEnvelopes (int numSamples);
    // The phases of every lone oscillator copy (one copy, no warp stage) of the voices that render
    // this run at a held pitch, worked out side by side before the voices render one by one.
    void workOutLonePhases (int factor, float sampleRate, float bend);
    // Calls take (voice) for each voice that renders the whole run (the longest any voice renders)
    // at a held pitch, in voice order; gives that length, 0 when no voice renders.
    template <typename Take> int forVoicesHoldingThroughRun (Take&& take);
    // The looped noise of the voices that render this run whole at a held pitch, side by side.
    void workOutNoiseLanes (int factor, float sampleRate, float bend);
    // The same for a sine-shaped sub.
    void workOutSubLanes (int factor, float sampleRate, float bend);
    // Every sounding voice for the run's samples into stepSums; solo and routing come from the
    // control step's channel plans.
    // Factor 2 or 4 renders the voices at that multiple of the host rate (HQ), `Capacity` then
    // counting the higher rate's samples.
    template <int Capacity, int Factor = 1> void renderVoiceStep (int numSamples, StripPeaks& peaks);
    // The HQ run's high-rate sums (hqSums) brought back to the host rate in stepSums; buses whose
    // bit (1 bus 1, 2 bus 2, 4 main, 8 direct out) is clear were not written in this run. Gives the
    // buses written at the host rate (a decimator still ringing writes too).
    unsigned decimateVoiceSums (int numSamples, int factor, unsigned heardBuses);
    // The run's filter sums, bus strips, main bus and output strip into the output samples.
    template <int Capacity> void mixBusStep (int numSamples, StripPeaks& peaks, float* left, float* right);
    void finishBlockMeters (const StripPeaks& peaks);
    // The audition and launch requests, then the arpeggiator or the clip player, for one block.
    void runSequencers (int numSamples);
    void applySequencerRequests();
    // Notes the sequencers hold keep the LFOs playing between their voices' notes.
    bool sequencersHoldNotes() const noexcept;
    void noteOn (int rawNote, int velocity);
    void noteOff (int rawNote);
    void releaseAllVoices();
    int countSoundingVoices() const noexcept;
    BusSourceFlags busSourceFlags() const noexcept;
    int sourceDest (int channel) const noexcept;

    double currentSampleRate = kFallbackSampleRate;
    double currentBpm = kFallbackBpm;
    int referenceVoice = 0;
    std::array<float, kNumModDestinations> destinationSums {};
    VoiceEngineModulation voiceModulation;
    // Unison copy ratios and gains, the same for every voice (their inputs are shared).
    UnisonLayouts unisonLayouts {};
    MixedFrames mixedFrames {};
    // Refreshed at every control step by prepareVoiceStep; read by every voice.
    PreparedSources preparedSources {};
    // polyphonyGain of every possible number of sounding voices.
    const std::array<float, kNumVoices + 1> polyphonyGains = []
    {
        std::array<float, kNumVoices + 1> gains {};
        for (int n = 0; n <= kNumVoices; ++n)
            gains[(size_t) n] = polyphonyGain (n);
        return gains;
    }();
    unsigned heardLfos = kAllLfos;  // LFOs a slot read in the last step
    unsigned staleLfoOutputs = 0;   // LFOs whose output the last step left for later (see advanceLFOs)
    MixerPlanInputs mixerPlanInputs {};
    bool mixerPlansValid = false;
    std::array<SourceChannelPlan, kNumSourceChannels> channelPlans {};
    // The filter strips' sends and bus flags, and whether a filter stage ran in the step (when it
    // did not, its sums are all zero and add nothing).
    std::array<SourceChannelPlan, kNumFilters> filterRoutePlans {};
    std::array<bool, kNumFilters> stepFilterRuns {};
    // Whether the run kept a filter's route weights (see renderVoiceStep); without them the
    // filter's output follows its own flags.
    std::array<bool, kNumFilters> stepFilterShares {};
    // The buses the run's voices added to (1 bus 1, 2 bus 2, 4 main, 8 direct out): a bus whose bit
    // is clear holds only +0.
    unsigned stepHeardBuses = 15;
    // The filter, bus and output strips' gains (entries for the source channels are unused).
    std::array<StripGainPlan, kNumMixerChannels> stripPlans {};
    SoloState stepSolo {};
    float glideFactor = 0.0f;
    VoiceStepSums stepSums {};
    // HQ: the factor this block renders the voices at (from global.oversampling, read at block
    // start), their sums at that rate, and the decimators that bring each sum back (buses 1, 2,
    // main and direct out, then filters 1 and 2), designed for the host rate by prepareToPlay.
    int renderFactor = 1;
    VoiceStepSums hqSums {};
    using SumDecimators = std::array<SumDecimator, 6>;
    std::array<SumDecimators, 2> decimatorSets {};
    SumDecimators* activeDecimators = &decimatorSets[0];
    std::array<HalfbandDesign, 2> hqDesigns = designHqDecimators (kFallbackSampleRate);
    std::array<StereoPair, kMaxVoiceRun> decimatorScratch {};
    // The voices and shared source values the voice step renders: the processor's own, or while
    // HQ changes the copies that go on at the old factor.
    std::array<BrimlarkVoice, kNumVoices>* renderVoices = &voices;
    const PreparedSources* renderPrepared = &preparedSources;
    // A change of HQ while voices sound crossfades from copies of the voices rendering at the old
    // factor (fadeFromFactor, 0 when no change is under way) to the voices at the new one, after
    // the new one's decimators have settled; fadeSums holds the old factor's run.
    std::array<BrimlarkVoice, kNumVoices> fadingVoices {};
    PreparedSources fadingPrepared {};
    VoiceStepSums fadeSums {};
    int fadeFromFactor = 0, fadeSamplesDone = 0;
    // Begins a crossfade when the block's factor differs from the last one's.
    void followHqSetting();
    // The voice step for a run at `factor`.
    void renderVoicesAt (int factor, int runSamples, StripPeaks& peaks);
    // Both factors' voice steps for a run, mixed by the crossfade into stepSums.
    void renderFadingVoices (int runSamples, StripPeaks& peaks);
    SourceRun stepSources {}; // one voice's sources at a time
    std::array<std::array<float, kMaxVoiceRun>, kNumVoices> stepEnvelopeLevels {};
    std::array<int, kNumVoices> stepRenderedSamples {};
    std::array<std::array<LonePhaseRun, kNumVoices>, kNumMainOscs> lonePhaseRuns {};
    NoiseLanes noiseLanes {};
    SubLanes subLanes {};
    // Each voice's input to filter 1 and filter 2 over a run; a filter that is on takes them all at
    // once, in place, after every voice has rendered its sources. A filter that is off passes its
    // input on as each voice renders, through the first voice's slot.
    std::array<std::array<std::array<StereoPair, kMaxVoiceRun>, kNumVoices>, kNumFilters> voiceFilterInputs {};
    std::array<float, kMaxVoiceRun> stepPolyphonyGains {};
    // Each filter's jobs of a run, one per voice that renders it; kept here rather than made afresh
    // (and zeroed) every run.
    std::array<std::array<VoiceFilterJob, kNumVoices>, kNumFilters> voiceFilterJobs {};
    std::array<EffectiveUnitParams, kNumFXBuses> effectiveUnits {};
    // The chain length each bus's effective records were last built for (all of them at first).
    std::array<std::size_t, kNumFXBuses> effectiveLengths { kMaxChainUnits, kMaxChainUnits, kMaxChainUnits };
    juce::Random lfoRandom;
    bool longVoiceRunsAllowed = true;
    StageTally* stageTally = nullptr;

    // SequencerHost
    void startVoice (int voice, int note, float velocity, bool legato, int glideFrom) noexcept override;
    void releaseVoicesPlaying (int note) noexcept override;
    bool isVoiceIdle (int voice) const noexcept override;
    int voiceNote (int voice) const noexcept override;
    void restartTriggeredLfos() noexcept override;
    int quantizeNote (int note) const noexcept override { return quantizeMidiNote (note); }
    juce::Random& sequencerRandom() noexcept override { return sequencerRandomGenerator; }

    SequencerRuntime sequencer;
    juce::Random sequencerRandomGenerator;
    // Requests from the message thread, taken by the audio thread at its next block: an audition
    // packed into one word (see auditionClipNote), and a clip to launch plus one (0: none).
    std::atomic<std::uint64_t> auditionRequest { 0 };
    std::atomic<int> clipLaunchRequest { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimlarkAudioProcessor)
};

} // namespace Brimlark
