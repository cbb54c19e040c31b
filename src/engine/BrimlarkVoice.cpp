// One of the sixteen note slots: pitch and glide, four envelopes, two filters and the running
// state of the sub, noise and main oscillators, with the per-sample source renderer.
#include "engine/BrimlarkVoice.h"

#include "engine/EngineModeCopies.h"
#include "engine/EngineModes.h"
#include "engine/FrameRead.h"
#include "engine/NoiseOscillator.h"
#include "engine/OscillatorMath.h"
#include "engine/PhaseWarp.h"
#include "engine/RepeatedAddition.h"
#include "engine/SimdFloat.h"
#include "engine/SynthEnums.h"
#include "engine/UnisonCopies.h"
#include "engine/UnisonCopiesKernel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Brimlark
{

namespace
{
// WarpMode values whose modulator is not the neighbour oscillator.
constexpr int kWarpTexFm = 22;
constexpr int kWarpSubFm = 23;

// The largest random start-phase draw, so r * randPhase + phase never reaches a full cycle more.
constexpr float kMaxPhaseDraw = 0.9999999f;

// A voice's column of samples rendered in lanes (`column[j * stride]`), panned into its source run.
void panLaneColumn (const float* column, int stride, int count, SourcePan pan, SourceChannelRun& into) noexcept
{
    // Four samples at a time: the column's values picked into one vector, the three runs written whole.
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const float* at = column + j * stride;
        const Float4 m { at[0], at[stride], at[2 * stride], at[3 * stride] };
        store4 (into.left.data() + j, m * pan.left);
        store4 (into.right.data() + j, m * pan.right);
        store4 (into.mono.data() + j, m);
    }
    for (; j < count; ++j)
    {
        const float m = column[j * stride];
        into.left[(size_t) j] = m * pan.left;
        into.right[(size_t) j] = m * pan.right;
        into.mono[(size_t) j] = m;
    }
}

} // namespace

bool readsNeighbour (int warpMode) noexcept
{
    return warpMode >= (int) WarpMode::CrossFmWave && warpMode <= (int) WarpMode::CrossRing;
}

bool readsModulator (int warpMode) noexcept
{
    return warpMode >= (int) WarpMode::CrossFmWave && warpMode <= (int) WarpMode::SubFm;
}

bool sourcesRenderSampleBySample (const PreparedSources& prepared) noexcept
{
    const auto& b = prepared.osc[1];
    return b.enabled && b.layout != nullptr && (readsNeighbour (b.mode1) || readsNeighbour (b.mode2));
}

float crossModSignal (int warpMode, float noiseMod, float subMod, float neighbourMod) noexcept
{
    if (warpMode == kWarpTexFm)
        return noiseMod;
    if (warpMode == kWarpSubFm)
        return subMod;
    return neighbourMod;
}

float glideCoefficient (float portaTime, float sampleRate) noexcept
{
    const float seconds = portaTime > BrimlarkVoice::kMinGlideSec ? portaTime : BrimlarkVoice::kMinGlideSec;
    return std::exp (-1.0f / (seconds * sampleRate));
}

float pitchBendSemis (float bendValue, int bendUp, int bendDown) noexcept
{
    return bendValue >= 0.0f ? bendValue * (float) bendUp : bendValue * (float) bendDown;
}

float velocitySourceValue (float velocity, float curve, float startY, float endY) noexcept
{
    return startY + (endY - startY) * VoiceEnvelope::applyCurve (velocity, curve);
}

float keySourceValue (float currentPitch, float curve, float startY, float endY) noexcept
{
    const float x = clampUnit ((currentPitch - 36.0f) / 60.0f);
    return startY + (endY - startY) * VoiceEnvelope::applyCurve (x, curve);
}

void BrimlarkVoice::triggerNote (int newNote, float newVelocity, bool legato, float glideFrom,
                                 const std::array<MainOscState, kNumMainOscs>& oscs) noexcept
{
    const bool wasActive = active;
    ++noteEvents;
    note = newNote;
    active = true;
    velocity = newVelocity;
    targetPitch = (float) newNote;

    if (wasActive)
    {
        currentPitch = glideFrom > 0.0f ? glideFrom : (float) newNote;
        if (legato)
        {
            // Running envelopes, phases and oscillator times carry on under the new pitch.
            for (auto& env : envelopes)
                if (env.isIdle())
                    env.noteOn();
            return;
        }
    }
    else
    {
        currentPitch = (float) newNote;
    }

    for (auto& env : envelopes)
        env.noteOn();

    for (size_t o = 0; o < kNumMainOscs; ++o)
    {
        const MainOscState& osc = oscs[o];
        for (auto& phase : unisonPhase[o])
        {
            const float r = std::fmin (random.nextFloat(), kMaxPhaseDraw);
            phase = wrapPhase (r * osc.randPhase + osc.phase);
        }
        oscTime[o] = 0.0f;
    }

    subPhase = 0.0f;
    noisePosition = 0.0f;
    noiseRestart = true;
}

void BrimlarkVoice::releaseNote() noexcept
{
    ++noteEvents;
    for (auto& env : envelopes)
        env.release();
}

void BrimlarkVoice::reset() noexcept
{
    ++noteEvents;
    active = false;
    note = -1;
    for (auto& env : envelopes)
        env.reset();
    filter1.reset();
    filter2.reset();
    noiseRestart = true;
}

bool BrimlarkVoice::processEnvelopes (const std::array<EnvelopeState, kNumEnvelopes>& settings,
                                      float sampleRate) noexcept
{
    float level = 0.0f;
    runEnvelopes (settings, sampleRate, 1, &level);
    return active;
}

int BrimlarkVoice::runEnvelopes (const std::array<EnvelopeState, kNumEnvelopes>& settings, float sampleRate,
                                 int count, float* env1Levels) noexcept
{
    // ENV 1 decides how far the others run: up to and including the sample it falls idle on.
    const int advanced = envelopes[0].processSamples (settings[0], sampleRate, count, env1Levels, true);
    for (size_t e = 1; e < (size_t) kNumEnvelopes; ++e)
        envelopes[e].processSamples (settings[e], sampleRate, advanced, nullptr, false);
    if (! envelopes[0].isIdle())
        return advanced;
    active = false;
    return advanced - 1;
}

float BrimlarkVoice::applyPhaseWarp (int warpMode, float amount, float phase, float crossMod) noexcept
{
    return warpPhaseStage (warpMode, amount, phase, crossMod);
}

float BrimlarkVoice::advanceGlide (float portaTime, float sampleRate) noexcept
{
    return advanceGlideBy (glideCoefficient (portaTime, sampleRate));
}

PreparedSources prepareSources (const std::array<MainOscState, kNumMainOscs>& oscs, const SubOscState& sub,
                                const NoiseOscState& noise, const VoiceSourceModulation& mod, const WavetableBank& bank,
                                UnisonLayouts& layouts, MixedFrames& mixedFrames, float bandLimitHz) noexcept
{
    PreparedSources prepared;
    for (size_t o = 0; o < kNumMainOscs; ++o)
    {
        prepared.osc[o] = prepareOscillator (oscs[o], mod.osc[o], bank, layouts[o], mixedFrames[o]);
        if (bandLimitHz > 0.0f)
            prepareBandSource (prepared.osc[o], oscs[o], bank);
    }
    prepared.bandLimitHz = bandLimitHz;
    prepared.bankGeneration = bank.getContentGeneration();
    prepared.subPan = sourcePanGains (sub.pan);
    prepared.noisePan = sourcePanGains (noise.pan);
    return prepared;
}

VoiceSources BrimlarkVoice::renderSources (const std::array<MainOscState, kNumMainOscs>& oscs, const SubOscState& sub,
                                           const NoiseOscState& noise, const VoiceSourceModulation& mod,
                                           const PreparedSources& prepared, float voicePitch,
                                           const WavetableBank& bank, float sampleRate, float tuningHz) noexcept
{
    SourceRun run;
    renderSourceStep (oscs, sub, noise, mod, prepared, &voicePitch, 1, bank, sampleRate, tuningHz, run);
    VoiceSources out;
    out.sub = run[0].at (0);
    out.oscA = run[1].at (0);
    out.oscB = run[2].at (0);
    out.oscC = run[3].at (0);
    out.noise = run[4].at (0);
    return out;
}

void BrimlarkVoice::renderSourceStep (const std::array<MainOscState, kNumMainOscs>& oscs, const SubOscState& sub,
                                      const NoiseOscState& noise, const VoiceSourceModulation& mod,
                                      const PreparedSources& prepared, const float* voicePitches, int count,
                                      const WavetableBank& bank, float sampleRate, float tuningHz,
                                      SourceRun& out, unsigned wantedChannels) noexcept
{
    count = count < kMaxSourceRun ? count : kMaxSourceRun;
    constexpr size_t subChannel = 0, noiseChannel = 4;
    const auto oscChannel = [] (size_t o) { return o + 1; }; // A, B, C follow the sub

    // Taken now, so a run that does not use it cannot leave it to a later one.
    const NoiseLanes* const ahead = std::exchange (noiseAhead, nullptr);
    const SubLanes* const subLanes = std::exchange (subAhead, nullptr);
    auto& runs = oscRuns;
    bool modulatorsHeard = false;
    for (size_t o = 0; o < kNumMainOscs; ++o)
    {
        beginOscRun (runs[o], (int) o, prepared.osc[o], sampleRate);
        modulatorsHeard = modulatorsHeard
                          || (runs[o].on && (readsModulator (prepared.osc[o].mode1) || readsModulator (prepared.osc[o].mode2)));
    }
    if (prepared.bandLimitHz > 0.0f)
        chooseBandFrames (prepared, voicePitches, count, tuningHz);
    // Sub, noise and OSC B are the signals a warp may hear.
    if (modulatorsHeard)
        wantedChannels |= (1u << subChannel) | (1u << noiseChannel) | (1u << oscChannel (1));
    const auto silence = [&] (size_t channel)
    {
        if ((wantedChannels >> channel & 1u) != 0)
            out[channel].clear (count);
    };

    // OSC B hears OSC A's output of the previous sample; OSC C and OSC A hear OSC B's of this one.
    if (sourcesRenderSampleBySample (prepared))
    {
        // B and A hear each other: every sample in wiring order.
        for (int j = 0; j < count; ++j)
        {
            SourceSample subSample, noiseSample;
            renderSubAndNoise (sub, noise, mod, prepared, voicePitches[j], bank, sampleRate, tuningHz, subSample,
                               noiseSample);
            out[subChannel].set (j, subSample);
            out[noiseChannel].set (j, noiseSample);
            for (const size_t o : { 1, 2, 0 })
                out[oscChannel (o)].set (j, renderMainOsc ((int) o, runs[o], oscs[o], prepared.osc[o], noiseSample.mono,
                                                           subSample.mono, oscOutput[o == 1 ? 0 : 1], voicePitches[j],
                                                           bank, sampleRate, tuningHz));
        }
        return;
    }

    // Whether the pitch holds through the run, eight samples at a time, then one by one.
    bool pitchHolds = true;
    const Float4 first = Float4 {} + voicePitches[0];
    int held = 0;
    for (; held + 8 <= count && pitchHolds; held += 8)
        pitchHolds = allLanes ((load4 (voicePitches + held) == first) & (load4 (voicePitches + held + 4) == first));
    for (int j = held > 1 ? held : 1; j < count && pitchHolds; ++j)
        pitchHolds = voicePitches[j] == voicePitches[0];

    // Otherwise each source renders its run on its own, in the order they hear each other: sub
    // and noise, then OSC B (which hears no neighbour), then OSC C and OSC A with B's samples.
    // A source already rendered in lanes, its state already moved on: only the pan is left.
    if (sub.enabled && subLanes != nullptr)
        panLaneColumn (subLanes->mono.data() + subAheadLane, SubLanes::kMaxVoices, count, prepared.subPan,
                       out[subChannel]);
    else if (sub.enabled)
        renderSubRun (sub, subPhase, voicePitches, count, mod.subLevel, tuningHz, sampleRate, prepared.subPan,
                      subPitchRatio, out[subChannel].sink(), pitchHolds);
    else
        silence (subChannel);
    if (noise.enabled && ahead != nullptr)
        panLaneColumn (ahead->mono.data() + noiseAheadLane, NoiseLanes::kMaxVoices, count, prepared.noisePan,
                       out[noiseChannel]);
    else if (noise.enabled)
        renderNoiseRun (noise, bank, { noisePosition, noiseRestart, noiseFinished, pinkState, brownState, random },
                        voicePitches, count, mod.noiseLevel, mod.noiseTune, sampleRate, prepared.noisePan,
                        noiseTransposeRatio, out[noiseChannel].sink());
    else
        silence (noiseChannel);

    for (const size_t o : { 1, 2, 0 })
    {
        if (! runs[o].on)
        {
            // Silent: and so is what C and A hear from B.
            oscOutput[o] = 0.0f;
            silence (oscChannel (o));
            continue;
        }
        renderOscRun ((int) o, runs[o], oscs[o], prepared.osc[o], out[noiseChannel], out[subChannel],
                      out[oscChannel (1)], voicePitches, pitchHolds, count, bank, sampleRate, tuningHz,
                      out[oscChannel (o)]);
    }
}

void BrimlarkVoice::chooseBandFrames (const PreparedSources& prepared, const float* voicePitches, int count,
                                      float tuningHz) noexcept
{
    // The highest pitch of the run, so a glide inside it never reads harmonics past the limit. A
    // glide moves one way and the bend holds through a run: the highest is at one end.
    const float last = voicePitches[count - 1];
    const float highestPitch = last > voicePitches[0] ? last : voicePitches[0];
    for (size_t o = 0; o < kNumMainOscs; ++o)
    {
        const PreparedOscillator& p = prepared.osc[o];
        if (! oscRuns[o].on || ! p.fusedWavetable)
            continue;
        const float pitch = p.pitchBase + highestPitch + p.coarse + p.pitchMod;
        const float highestHz = pitchToFrequency (tuningHz, pitch) * p.band.highestRatio * p.band.speedUp;
        const BandLevelChoice levels = chooseBandLevels (highestHz, prepared.bandLimitHz);
        oscRuns[o].job.frame = bandFrameFor (p.band, levels, prepared.bankGeneration, bandFrames[o]);
    }
}

void BrimlarkVoice::renderSubAndNoise (const SubOscState& sub, const NoiseOscState& noise,
                                       const VoiceSourceModulation& mod, const PreparedSources& prepared,
                                       float voicePitch, const WavetableBank& bank, float sampleRate, float tuningHz,
                                       SourceSample& subOut, SourceSample& noiseOut) noexcept
{
    subOut = sub.enabled ? renderSubSample (sub, subPhase, voicePitch, mod.subLevel, tuningHz, sampleRate,
                                            prepared.subPan, subPitchRatio)
                         : SourceSample {};
    noiseOut = noise.enabled ? renderNoiseSample (noise, bank,
                                                  { noisePosition, noiseRestart, noiseFinished, pinkState, brownState,
                                                    random },
                                                  voicePitch, mod.noiseLevel, mod.noiseTune, sampleRate,
                                                  prepared.noisePan, noiseTransposeRatio)
                             : SourceSample {};
}

void BrimlarkVoice::renderOscRun (int oscIndex, OscRun& run, const MainOscState& osc,
                                  const PreparedOscillator& prepared, const SourceChannelRun& noise,
                                  const SourceChannelRun& sub, const SourceChannelRun& neighbour,
                                  const float* voicePitches, bool pitchHolds, int count, const WavetableBank& bank,
                                  float sampleRate, float tuningHz, SourceChannelRun& out) noexcept
{
    if (! (prepared.fusedWavetable || prepared.engineCopies) || ! pitchHolds)
    {
        for (int j = 0; j < count; ++j)
        {
            const auto i = (size_t) j;
            out.set (j, renderMainOsc (oscIndex, run, osc, prepared, noise.mono[i], sub.mono[i], neighbour.mono[i],
                                       voicePitches[j], bank, sampleRate, tuningHz));
        }
        return;
    }

    // The fused kernel over the whole run: what renderMainOsc does per sample, with the pitch and
    // phase steps worked out once.
    const auto o = (size_t) oscIndex;
    const float pitch = prepared.pitchBase + voicePitches[0] + prepared.coarse + prepared.pitchMod;
    // The clock ends where adding one sample at a time leaves it, as every other engine reads it.
    const float startTime = oscTime[o];
    oscTime[o] = addRepeatedly (startTime, run.secondsPerSample, count);
    run.job.steps = unisonStepsFor (oscIndex, *prepared.layout, frequencyFor (oscIndex, pitch, tuningHz), sampleRate);

    // Only a warp stage reads the modulators; a slot whose mode hears none gets zeros.
    static_assert (kMaxSourceRun <= kMaxCopyRun);
    static constexpr std::array<float, kMaxSourceRun> noModulator {};
    std::array<float, kMaxSourceRun> mod1, mod2, left, right;
    const auto& job = run.job;
    const bool stages = job.phaseStage1 || job.phaseStage2 || job.outputStage1 || job.outputStage2;
    const auto modulator = [&] (std::array<float, kMaxSourceRun>& mod, int mode) -> const float*
    {
        if (! stages || ! readsModulator (mode) || count <= 0)
            return noModulator.data();
        for (int j = 0; j < count; ++j)
            mod[(size_t) j] = finiteOrZero (crossModSignal (mode, noise.mono[(size_t) j], sub.mono[(size_t) j],
                                                            neighbour.mono[(size_t) j]));
        return mod.data();
    };
    const float scale = run.outputScale;
    if (prepared.engineCopies) [[unlikely]]
    {
        renderEngineModeRun (oscIndex, osc, prepared, bank, pitch, startTime, count, modulator (mod1, prepared.mode1),
                             modulator (mod2, prepared.mode2), left.data(), right.data());
        const CopyRunOut scaled { out.left.data(), out.right.data(), out.mono.data(), scale };
        for (int j = 0; j < count; ++j)
            storeCopyOutput<true> (scaled, j, left[(size_t) j], right[(size_t) j]);
    }
    else
        // The kernel writes the scaled output as its sums come.
        renderWavetableCopyRun (job, count, modulator (mod1, prepared.mode1), modulator (mod2, prepared.mode2),
                                CopyRunOut { out.left.data(), out.right.data(), out.mono.data(), scale });
    oscOutput[o] = out.mono[(size_t) count - 1];
}

const SpectralPartials& BrimlarkVoice::currentPartials (int oscIndex, const MainOscState& osc) noexcept
{
    SpectralPartials& partials = spectralPartials[(size_t) oscIndex];
    if (! (partials.spectralMorph == osc.spectralMorph && partials.spectralTilt == osc.spectralTilt))
        partials = makeSpectralPartials (osc.spectralMorph, osc.spectralTilt);
    return partials;
}

void BrimlarkVoice::renderEngineModeRun (int oscIndex, const MainOscState& osc, const PreparedOscillator& prepared,
                                         const WavetableBank& bank, float pitch, float startTime, int count,
                                         const float* mod1, const float* mod2, float* left, float* right) noexcept
{
    const OscRun& run = oscRuns[(size_t) oscIndex];
    const SpectralPartials& partials = currentPartials (oscIndex, osc);
    if (playsSpectral (osc.mode))
    {
        // Nothing of the spectral job moves with time: one for the run.
        const EngineModeJob job =
            prepareEngineModeJob (osc, bank, prepared.position, startTime, velocity, pitch, partials);
        for (int start = 0; start < count; start += kMaxEngineModeRun)
            renderEngineModeCopyRun (run.job, &job, 0, std::min (kMaxEngineModeRun, count - start), mod1 + start,
                                     mod2 + start, left + start, right + start);
        return;
    }
    // The other modes' jobs follow the clock, which adds one sample at a time as renderMainOsc's does.
    float time = startTime;
    std::array<EngineModeJob, kMaxEngineModeRun> jobs;
    for (int start = 0; start < count; start += kMaxEngineModeRun)
    {
        const int pass = std::min (kMaxEngineModeRun, count - start);
        for (int s = 0; s < pass; ++s)
        {
            time += run.secondsPerSample;
            jobs[(size_t) s] = prepareEngineModeJob (osc, bank, prepared.position, time, velocity, pitch, partials);
        }
        renderEngineModeCopyRun (run.job, jobs.data(), 1, pass, mod1 + start, mod2 + start, left + start,
                                 right + start);
    }
}

const float* BrimlarkVoice::unisonStepsFor (int oscIndex, const UnisonLayout& layout, float baseFrequency,
                                            float sampleRate) noexcept
{
    UnisonSteps& steps = unisonSteps[(size_t) oscIndex];
    if (steps.stepFrequency != baseFrequency || steps.stepSampleRate != sampleRate || steps.stepLayout != &layout ||
        steps.stepRevision != layout.ratioRevision)
    {
        steps.stepFrequency = baseFrequency;
        steps.stepSampleRate = sampleRate;
        steps.stepLayout = &layout;
        steps.stepRevision = layout.ratioRevision;
        // cycleIncrement for four copies at a time, lane by lane the same operations.
        static_assert (kMaxUnison % 4 == 0);
        for (size_t c = 0; c < kMaxUnison; c += 4)
        {
            const Float4 x = (baseFrequency * load4 (layout.frequencyRatio.data() + c)) / sampleRate;
            const Float4 clamped =
                select (x < 0.0f, Float4 {}, select (x > kMaxCycleIncrement, Float4 {} + kMaxCycleIncrement, x));
            store4 (steps.step.data() + c, select (x != x, Float4 {}, clamped));
        }
    }
    return steps.step.data();
}

void BrimlarkVoice::beginOscRun (OscRun& run, int oscIndex, const PreparedOscillator& prepared,
                                 float sampleRate) noexcept
{
    run.on = prepared.enabled && prepared.layout != nullptr;
    if (! run.on)
        return;

    const UnisonLayout& layout = *prepared.layout;
    UnisonCopyJob& job = run.job;
    job.runningPhases = unisonPhase[(size_t) oscIndex].data();
    job.gainLeft = layout.gainLeft.data();
    job.gainRight = layout.gainRight.data();
    job.count = prepared.count;
    job.mode1 = prepared.mode1;
    job.mode2 = prepared.mode2;
    job.amount1 = prepared.amount1;
    job.amount2 = prepared.amount2;
    job.phaseStage1 = prepared.phaseStage1;
    job.phaseStage2 = prepared.phaseStage2;
    job.outputStage1 = prepared.outputStage1;
    job.outputStage2 = prepared.outputStage2;
    job.frame = prepared.frame;
    job.lonePhases = lonePhases[(size_t) oscIndex];
    run.outputScale = kOscOutputScale * prepared.level;
    run.secondsPerSample = 1.0f / sampleRate;
}

SourceSample BrimlarkVoice::renderMainOsc (int oscIndex, OscRun& run, const MainOscState& osc,
                                           const PreparedOscillator& prepared, float noiseMod, float subMod,
                                           float neighbourMod, float voicePitch, const WavetableBank& bank,
                                           float sampleRate, float tuningHz) noexcept
{
    const auto o = (size_t) oscIndex;
    if (! run.on)
    {
        oscOutput[o] = 0.0f;
        return {};
    }

    const float pitch = prepared.pitchBase + voicePitch + prepared.coarse + prepared.pitchMod;
    const float amount1 = prepared.amount1, amount2 = prepared.amount2;
    const int mode1 = prepared.mode1, mode2 = prepared.mode2;
    const float cross1 = crossModSignal (mode1, noiseMod, subMod, neighbourMod);
    const float cross2 = crossModSignal (mode2, noiseMod, subMod, neighbourMod);
    const int count = prepared.count;

    oscTime[o] += run.secondsPerSample;

    const float* steps =
        unisonStepsFor (oscIndex, *prepared.layout, frequencyFor (oscIndex, pitch, tuningHz), sampleRate);

    float sumLeft = 0.0f, sumRight = 0.0f;
    if (prepared.fusedWavetable)
    {
        // The common case: every stage of every copy in one pass.
        run.job.steps = steps;
        run.job.mod1 = finiteOrZero (cross1);
        run.job.mod2 = finiteOrZero (cross2);
        const CopySums sums = renderWavetableCopies (run.job);
        sumLeft = sums.left;
        sumRight = sums.right;
    }
    else if (prepared.engineCopies)
    {
        // The other engines through the same stages, as a run of one sample so a run of many
        // gives the same sums.
        run.job.steps = steps;
        const float mod1 = finiteOrZero (cross1), mod2 = finiteOrZero (cross2);
        const EngineModeJob job = prepareEngineModeJob (osc, bank, prepared.position, oscTime[o], velocity, pitch,
                                                        currentPartials (oscIndex, osc));
        renderEngineModeCopyRun (run.job, &job, 0, 1, &mod1, &mod2, &sumLeft, &sumRight);
    }
    else
    {
        const UnisonLayout& layout = *prepared.layout;
        const float time = oscTime[o];
        SpectralPartials& partials = spectralPartials[o];
        // Only the spectral engine (and the modes past it, which play as spectral) reads partials.
        if (osc.mode != (int) OscEngineMode::Wavetable &&
            ! (partials.spectralMorph == osc.spectralMorph && partials.spectralTilt == osc.spectralTilt))
            partials = makeSpectralPartials (osc.spectralMorph, osc.spectralTilt);

        // Other engines: the copies run stage by stage over small arrays, each stage's mode chosen once.
        alignas (16) std::array<float, kMaxUnison> phases, samples;
        float* running = unisonPhase[o].data();
        // Whole groups of four cover the copies; those past the count advance by a step of 0.
        for (int i = 0; i < count; i += 4)
        {
            const Float4 advanced = advanceCopyPhases (load4 (running + i), load4 (steps + i));
            store4 (running + i, advanced);
            store4 (phases.data() + i, advanced);
        }

        if (prepared.phaseStage1)
            warpPhaseStageCopies (mode1, amount1, phases.data(), count, cross1);
        if (prepared.phaseStage2)
            warpPhaseStageCopies (mode2, amount2, phases.data(), count, cross2);

        if (osc.mode == (int) OscEngineMode::Wavetable)
            readWavetableCopies (bank, osc.bank, prepared.position, phases.data(), samples.data(), count);
        else
            for (int i = 0; i < count; ++i)
                samples[(size_t) i] = evaluateEngineModeSample (osc, bank, prepared.position, phases[(size_t) i], time,
                                                                velocity, pitch, partials);

        // Both output stages see the final phase.
        if (prepared.outputStage1)
            warpOutputStageCopies (mode1, amount1, phases.data(), samples.data(), count, cross1);
        if (prepared.outputStage2)
            warpOutputStageCopies (mode2, amount2, phases.data(), samples.data(), count, cross2);

        Float4 sums4Left {}, sums4Right {};
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const Float4 s = load4 (samples.data() + i);
            sums4Left += s * load4 (layout.gainLeft.data() + i);
            sums4Right += s * load4 (layout.gainRight.data() + i);
        }
        sumLeft = sumOfLanes (sums4Left);
        sumRight = sumOfLanes (sums4Right);
        for (; i < count; ++i)
        {
            const auto c = (size_t) i;
            sumLeft += samples[c] * layout.gainLeft[c];
            sumRight += samples[c] * layout.gainRight[c];
        }
    }

    const float left = run.outputScale * sumLeft;
    const float right = run.outputScale * sumRight;
    const float mono = (left + right) * 0.5f;
    oscOutput[o] = mono;
    return { left, right, mono };
}

void readWavetableCopies (const WavetableBank& bank, int tableIndex, float position, const float* phases,
                          float* samples, int count) noexcept
{
    if (bank.getNumTables() == 0)
    {
        std::fill (samples, samples + count, 0.0f);
        return;
    }

    // The frame pair depends only on the position, shared by every copy.
    const FramePair pair = framePairAt (bank, tableIndex, position);
    const float* lower = pair.lower;
    const float* upper = pair.upper;
    const float weight = pair.weight;

    // Four copies at a time, then the rest one by one.
    int i = 0;
    for (; i + 4 <= count; i += 4)
        store4 (samples + i, bilinearRead (lower, upper, weight, frameSpotOf (load4 (phases + i))));
    for (; i < count; ++i)
        samples[i] = bilinearRead (lower, upper, weight, frameSpotOf (phases[i]));
}

} // namespace Brimlark
