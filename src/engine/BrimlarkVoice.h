// One of the sixteen note slots: pitch and glide, four envelopes, two filters and the running
// state of the sub, noise and main oscillators, with the per-sample source renderer.
#pragma once

#include "engine/EngineModes.h"
#include "engine/MainOscState.h"
#include "engine/NoiseLanes.h"
#include "engine/NoiseOscState.h"
#include "engine/PreparedOscillator.h"
#include "engine/StereoMultiFilter.h"
#include "engine/SubLanes.h"
#include "engine/SubOscState.h"
#include "engine/SubOscillator.h"
#include "engine/SynthEnums.h"
#include "engine/Unison.h"
#include "engine/UnisonCopies.h"
#include "engine/VoiceEnvelope.h"
#include "wavetables/WavetableBank.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Brimlark
{

// Summed slot outputs for one main oscillator's seven destinations, in their own units
// (pitch in units of 24 semitones, the rest as offsets to the setting).
struct OscModulation
{
    float morph = 0.0f, pitch = 0.0f, twist1 = 0.0f, twist2 = 0.0f, level = 0.0f, pan = 0.0f, spread = 0.0f;
};

struct VoiceSourceModulation
{
    std::array<OscModulation, kNumMainOscs> osc {}; // A, B, C
    float subLevel = 0.0f;
    float noiseLevel = 0.0f;
    float noiseTune = 0.0f;
};

// One sample of the five sources, before the voice gain, in mixer channel order.
struct VoiceSources
{
    SourceSample sub, oscA, oscB, oscC, noise;

    // Mixer channel 0-4 (sub, A, B, C, noise); anything else reads the noise.
    const SourceSample& channel (int mixerChannel) const noexcept
    {
        switch (mixerChannel)
        {
            case 0: return sub;
            case 1: return oscA;
            case 2: return oscB;
            case 3: return oscC;
            default: return noise;
        }
    }
};

// Samples renderSourceStep renders at most per call: a control step, or several in a row.
constexpr int kMaxSourceRun = 256;

// Every source channel, as a mask of bits 1 << channel.
constexpr unsigned kAllSourceChannels = (1u << kNumSourceChannels) - 1;

// A run of one source's samples before the voice gain: left, right and mono, each in a row.
struct SourceChannelRun
{
    std::array<float, kMaxSourceRun> left, right, mono;

    SourceSample at (int j) const noexcept { return { left[(size_t) j], right[(size_t) j], mono[(size_t) j] }; }
    void set (int j, SourceSample s) noexcept { sink().set (j, s); }
    SourceRunOut sink() noexcept { return { left.data(), right.data(), mono.data() }; }
    void clear (int count) noexcept
    {
        std::fill_n (left.begin(), count, 0.0f);
        std::fill_n (right.begin(), count, 0.0f);
        std::fill_n (mono.begin(), count, 0.0f);
    }
};

// A run of samples of the five sources, channel by channel in mixer channel order (sub, A, B, C,
// noise).
using SourceRun = std::array<SourceChannelRun, kNumSourceChannels>;

class BrimlarkVoice
{
public:
    static constexpr float kOscOutputScale = 0.52f;
    static constexpr float kMinGlideSec = 0.0005f;

    // Starts (or, with `legato` on a sounding voice, re-targets) a note. `glideFrom` is the pitch
    // a sounding voice glides from; 0 or less means none.
    void triggerNote (int newNote, float newVelocity, bool legato, float glideFrom,
                      const std::array<MainOscState, kNumMainOscs>& oscs) noexcept;

    // Every envelope that is not idle enters release from its current level.
    void releaseNote() noexcept;

    // Silent and free: inactive, note -1, envelopes idle at 0, filters cleared, noise to restart.
    void reset() noexcept;

    // Runs the four envelopes one sample. Returns whether ENV 1 is still running; when it has
    // fallen idle the voice stops sounding (active is cleared).
    bool processEnvelopes (const std::array<EnvelopeState, kNumEnvelopes>& settings, float sampleRate) noexcept;

    // Runs the four envelopes up to `count` samples, writing ENV 1's level of each to env1Levels, and
    // returns the samples the voice sounds for: all of them, or those before the one on which ENV 1
    // falls idle (the voice is then inactive; the others ran that sample too).
    int runEnvelopes (const std::array<EnvelopeState, kNumEnvelopes>& settings, float sampleRate, int count,
                      float* env1Levels) noexcept;

    // The phase stage of a warp slot, for the editor's drawing of a warped cycle.
    static float applyPhaseWarp (int warpMode, float amount, float phase, float crossMod) noexcept;

    // One glide step towards targetPitch; returns currentPitch.
    float advanceGlide (float portaTime, float sampleRate) noexcept;
    // The same with the glide factor of glideCoefficient worked out by the caller.
    float advanceGlideBy (float glideFactor) noexcept
    {
        if (currentPitch == targetPitch)
            return currentPitch; // arrived: nothing moves
        const float next = currentPitch + (1.0f - glideFactor) * (targetPitch - currentPitch);
        // Near the target a long glide's step falls below the float spacing and would stall short
        // of the note (18 cents for a 1 s glide at 48 kHz); creep on by one spacing instead.
        currentPitch = next != currentPitch ? next : std::nextafter (currentPitch, targetPitch);
        return currentPitch;
    }

    // One sample of sub, noise and the main oscillators B, C, A (in that order, for the
    // cross-modulation wiring), before the voice gain. `voicePitch` is transpose + glide + bend.
    // `prepared` holds the sources' values every voice shares (see prepareSources).
    VoiceSources renderSources (const std::array<MainOscState, kNumMainOscs>& oscs, const SubOscState& sub,
                                const NoiseOscState& noise, const VoiceSourceModulation& mod,
                                const PreparedSources& prepared, float voicePitch, const WavetableBank& bank,
                                float sampleRate, float tuningHz) noexcept;

    // renderSources for `count` (at most kMaxSourceRun) samples in a row at voicePitches[0..count),
    // into the first `count` samples of each channel of `out`: what holds for the oscillators is
    // worked out once. A silent source's channel outside `wantedChannels` that no warp hears may be
    // left as it was.
    void renderSourceStep (const std::array<MainOscState, kNumMainOscs>& oscs, const SubOscState& sub,
                           const NoiseOscState& noise, const VoiceSourceModulation& mod, const PreparedSources& prepared,
                           const float* voicePitches, int count, const WavetableBank& bank, float sampleRate,
                           float tuningHz, SourceRun& out, unsigned wantedChannels = kAllSourceChannels) noexcept;

    // The phase step of a lone copy of oscillator `oscIndex` through a run at a held `voicePitch`:
    // the step renderSourceStep's run takes (it works the same out again).
    float loneCopyStep (int oscIndex, const PreparedOscillator& prepared, float voicePitch, float sampleRate,
                        float tuningHz) noexcept
    {
        const float pitch = prepared.pitchBase + voicePitch + prepared.coarse + prepared.pitchMod;
        return unisonStepsFor (oscIndex, *prepared.layout, frequencyFor (oscIndex, pitch, tuningHz), sampleRate)[0];
    }

    bool active = false;
    int note = -1;
    float velocity = 0.0f;
    float currentPitch = 0.0f; // semitones, moves during a glide
    float targetPitch = 0.0f;
    std::array<VoiceEnvelope, kNumEnvelopes> envelopes {};
    StereoMultiFilter filter1, filter2;
    std::array<std::array<float, kMaxUnison>, kNumMainOscs> unisonPhase {};
    std::array<float, kNumMainOscs> oscTime {};   // seconds since note start, while enabled
    std::array<float, kNumMainOscs> oscOutput {}; // last mono output, the neighbours' modulator
    float subPhase = 0.0f;
    float noisePosition = 0.0f;
    bool noiseRestart = true;
    bool noiseFinished = false;
    std::array<float, 3> pinkState {};
    SemitoneRatioMemo subPitchRatio, noiseTransposeRatio; // exponentials of pitches that hold
    float brownState = 0.0f;
    juce::Random random; // seeded randomly at construction
    // Counts note starts, releases and resets, so a copy of the voice can tell it has fallen behind.
    unsigned noteEvents = 0;
    // Each oscillator's lone-copy phases worked out ahead by whoever renders the voice, or null: a
    // run uses them only when they were made for it.
    std::array<const LonePhaseRun*, kNumMainOscs> lonePhases {};
    // The next run's noise, rendered ahead with other voices' in lane noiseAheadLane, or null: set
    // just before the run, for exactly its samples, and taken by it.
    const NoiseLanes* noiseAhead = nullptr;
    int noiseAheadLane = 0;
    // The same for the sub, in lane subAheadLane.
    const SubLanes* subAhead = nullptr;
    int subAheadLane = 0;

private:
    // One oscillator's settings for a run of samples: the fused kernel's job with everything but
    // the phase steps and modulators filled in.
    struct OscRun
    {
        bool on = false;
        UnisonCopyJob job;
        float outputScale = 0.0f; // kOscOutputScale x level
        float secondsPerSample = 0.0f;
    };
    // Filled afresh by every step; kept here so a step does not build them each time.
    std::array<OscRun, kNumMainOscs> oscRuns {};

    // Sub and noise of one sample (silent when off).
    void renderSubAndNoise (const SubOscState& sub, const NoiseOscState& noise, const VoiceSourceModulation& mod,
                            const PreparedSources& prepared, float voicePitch, const WavetableBank& bank,
                            float sampleRate, float tuningHz, SourceSample& subOut, SourceSample& noiseOut) noexcept;

    void beginOscRun (OscRun& run, int oscIndex, const PreparedOscillator& prepared, float sampleRate) noexcept;

    // `count` samples of main oscillator `oscIndex` on its own: the mono outputs of noise, sub and
    // neighbour are the three cross-modulation signals of each sample; `pitchHolds` says every
    // voice pitch of the run is the same.
    void renderOscRun (int oscIndex, OscRun& run, const MainOscState& osc, const PreparedOscillator& prepared,
                       const SourceChannelRun& noise, const SourceChannelRun& sub, const SourceChannelRun& neighbour,
                       const float* voicePitches, bool pitchHolds, int count,
                       const WavetableBank& bank, float sampleRate, float tuningHz, SourceChannelRun& out) noexcept;

    // One sample of main oscillator `oscIndex` (0 A, 1 B, 2 C). `noiseMod`, `subMod` and
    // `neighbourMod` are the three cross-modulation signals a warp slot may pick from.
    SourceSample renderMainOsc (int oscIndex, OscRun& run, const MainOscState& osc, const PreparedOscillator& prepared,
                                float noiseMod, float subMod, float neighbourMod, float voicePitch,
                                const WavetableBank& bank, float sampleRate, float tuningHz) noexcept;

    // `count` samples of an oscillator in an engine mode other than Wavetable from `startTime` (the
    // clock before the run's first sample): the unison copies run as groups through its formula.
    // Out of line, so the wavetable run around its call keeps its registers.
    [[gnu::noinline]] void renderEngineModeRun (int oscIndex, const MainOscState& osc,
                                                const PreparedOscillator& prepared, const WavetableBank& bank,
                                                float pitch, float startTime, int count, const float* mod1,
                                                const float* mod2, float* left, float* right) noexcept;

    // The spectral partials for oscillator `oscIndex`'s settings, rebuilt when they changed.
    const SpectralPartials& currentPartials (int oscIndex, const MainOscState& osc) noexcept;

    // Each oscillator's phase steps for stepFrequency at stepSampleRate with the ratios of
    // stepLayout at stepRevision; stale whenever one of them changes.
    struct UnisonSteps
    {
        float stepFrequency = -1.0f, stepSampleRate = -1.0f;
        const UnisonLayout* stepLayout = nullptr;
        unsigned stepRevision = 0;
        std::array<float, kMaxUnison> step {};
    };

    const float* unisonStepsFor (int oscIndex, const UnisonLayout& layout, float baseFrequency,
                                 float sampleRate) noexcept;

    // Oscillator `oscIndex`'s frequency at `pitch`: one exponential per oscillator, and only when
    // its pitch moves (each copy scales it by its detune ratio).
    float frequencyFor (int oscIndex, float pitch, float tuningHz) noexcept
    {
        const auto o = (size_t) oscIndex;
        if (lastPitch[o] != pitch || lastTuningHz[o] != tuningHz)
        {
            lastPitch[o] = pitch;
            lastTuningHz[o] = tuningHz;
            lastFrequency[o] = pitchToFrequency (tuningHz, pitch);
        }
        return lastFrequency[o];
    }

    std::array<UnisonSteps, kNumMainOscs> unisonSteps {};
    // The last pitch and tuning each oscillator turned into a frequency, and that frequency.
    std::array<float, kNumMainOscs> lastPitch {}, lastTuningHz {}, lastFrequency {};
    std::array<SpectralPartials, kNumMainOscs> spectralPartials {};
    // Each oscillator's band-limited frame for this voice's pitch (used above the host rate only).
    std::array<BandMixedFrame, kNumMainOscs> bandFrames {};

    // Points every band-limited oscillator's job at the frame for the highest pitch of the run.
    void chooseBandFrames (const PreparedSources& prepared, const float* voicePitches, int count,
                           float tuningHz) noexcept;
};

// Bilinear wavetable reads of `count` copies at one frame position: the same values as
// WavetableBank::sample with the frame pair looked up once.
void readWavetableCopies (const WavetableBank& bank, int tableIndex, float position, const float* phases,
                          float* samples, int count) noexcept;

// The sources' values every voice shares, from the settings and modulation as they stand (the
// processor works them out once per control step), bringing `layouts` and `mixedFrames` up to date.
// With `bandLimitHz` above 0 (the voices render above the host rate) the voices read band-limited
// frames that keep every harmonic at or below it.
PreparedSources prepareSources (const std::array<MainOscState, kNumMainOscs>& oscs, const SubOscState& sub,
                                const NoiseOscState& noise, const VoiceSourceModulation& mod, const WavetableBank& bank,
                                UnisonLayouts& layouts, MixedFrames& mixedFrames, float bandLimitHz = 0.0f) noexcept;

// Whether a warp mode's modulator is the neighbour oscillator (X-FM, X-PHASE, X-AMP, X-RING).
bool readsNeighbour (int warpMode) noexcept;

// Whether OSC B hears OSC A, which makes a voice render all its sources sample by sample.
bool sourcesRenderSampleBySample (const PreparedSources& prepared) noexcept;

// Whether a warp mode hears a modulator at all (the neighbour modes, TEX-FM and SUB-FM); the
// others ignore it.
bool readsModulator (int warpMode) noexcept;

// Picks a warp slot's cross-modulation signal: the noise for TEX-FM, the sub for SUB-FM, else
// the neighbour oscillator.
float crossModSignal (int warpMode, float noiseMod, float subMod, float neighbourMod) noexcept;

// Per-sample glide factor c of currentPitch += (1 - c)(target - current).
float glideCoefficient (float portaTime, float sampleRate) noexcept;

// Pitch wheel (-1..1) in semitones, with separate up and down ranges.
float pitchBendSemis (float bendValue, int bendUp, int bendDown) noexcept;

// The "VELO" modulation source for a note velocity.
float velocitySourceValue (float velocity, float curve, float startY, float endY) noexcept;

// The "KEY" modulation source: notes 36..96 across the curve, following the glide.
float keySourceValue (float currentPitch, float curve, float startY, float endY) noexcept;

} // namespace Brimlark
