// The voices of one run (a control step, or several in a row): each voice renders all its samples
// of the run in one go, adding to per-sample sums in voice order, so every sum comes out as if the
// voices ran sample by sample.
#include "plugin/BrimlarkAudioProcessor.h"

#include "engine/FilterPostStage.h"
#include "engine/NoiseOscillator.h"
#include "engine/OutputStage.h"
#include "engine/SimdFloat.h"
#include "engine/VoiceFilterBank.h"

#include <cstring>
#include <type_traits>

namespace Brimlark
{
namespace
{
constexpr float kDualFilterSplit = 0.7071f; // -3 dB into each filter
static_assert (kMaxVoiceRun <= kMaxSourceRun, "a voice renders a whole run's sources at once");
static_assert (kMaxVoiceRun <= kMaxNoiseLaneRun && kMaxVoiceRun <= kMaxSubLaneRun,
               "the noise and sub lanes take a whole run at once");

// A voice's pitch for its sources: the global transpose, the voice's own pitch and the bend. The
// lanes worked out ahead take it from here too, so they hear what the voice loop gives each sample.
inline float sourcePitch (int transpose, float voicePitch, float bend) noexcept
{
    return (float) transpose + voicePitch + bend;
}

// Two stereo pairs in a row as one vector: left, right, left, right.
static_assert (sizeof (StereoPair) == 2 * sizeof (float) && std::is_trivially_copyable_v<StereoPair>);
inline Float4 loadPairs (const StereoPair* pairs) noexcept
{
    Float4 v;
    std::memcpy (&v, pairs, sizeof v);
    return v;
}
inline void storePairs (StereoPair* pairs, Float4 v) noexcept
{
    std::memcpy (static_cast<void*> (pairs), &v, sizeof v);
}

// into[j] += from[j] for `count` pairs, two at a time.
inline void addPairs (StereoPair* __restrict into, const StereoPair* __restrict from, int count) noexcept
{
    int j = 0;
    for (; j + 2 <= count; j += 2)
        storePairs (into + j, loadPairs (into + j) + loadPairs (from + j));
    for (; j < count; ++j)
        into[j].add (from[j]);
}

// Whether a source routed to `dest` feeds voice filter 1, and filter 2.
bool feedsFilter1 (int dest) noexcept { return dest == (int) RouteDest::Filter1 || dest == (int) RouteDest::Filter1And2; }
bool feedsFilter2 (int dest) noexcept { return dest == (int) RouteDest::Filter2 || dest == (int) RouteDest::Filter1And2; }

// One played source channel of one voice over a run: the voice and strip gains, the channel's meter
// sum and its sends. Nothing written overlaps the samples read, which lets the loop stay in registers;
// inlined, so the loop is laid out for the run's capacity.
template <int Capacity>
[[gnu::always_inline]] inline void playChannel (const SourceChannelRun& __restrict raw,
                                                const std::array<float, Capacity>& __restrict gains, int count,
                                                const SourceChannelPlan& plan,
                                                std::array<StereoPair, Capacity>& __restrict out,
                                                StereoPair* __restrict meterSums, MixBuses* __restrict buses) noexcept
{
    // Four samples at a time: both sides times the voice gains, paired up, times the plan's gains;
    // lane by lane the products one sample at a time takes.
    const Float4 planGains { plan.gainLeft, plan.gainRight, plan.gainLeft, plan.gainRight };
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const Float4 g = load4 (gains.data() + j);
        const Float4 left = load4 (raw.left.data() + j) * g, right = load4 (raw.right.data() + j) * g;
        const Float4 first = __builtin_shufflevector (left, right, 0, 4, 1, 5) * planGains;
        const Float4 second = __builtin_shufflevector (left, right, 2, 6, 3, 7) * planGains;
        storePairs (out.data() + j, first);
        storePairs (out.data() + j + 2, second);
        storePairs (meterSums + j, loadPairs (meterSums + j) + first);
        storePairs (meterSums + j + 2, loadPairs (meterSums + j + 2) + second);
    }
    for (; j < count; ++j)
    {
        const auto i = (size_t) j;
        out[i] = applyPlannedGain ({ raw.left[i] * gains[i], raw.right[i] * gains[i] }, plan);
        meterSums[j].add (out[i]);
    }
    // Sends are rare; each bus sum still takes this channel after the ones before it.
    if (plan.send1 > 0.0f || plan.send2 > 0.0f)
        for (int j = 0; j < count; ++j)
            addPlannedSends (buses[j], out[(size_t) j], plan);
}

// Every voice's filter over its run at once, then each voice's post stage; `jobs` are in voice order.
void runVoiceFilters (VoiceFilterJob* jobs, int numJobs, const FilterUnitState& settings,
                      const VoiceEngineModulation::Filter& mod, float sampleRate, int factor) noexcept
{
    for (int n = 0; n < numJobs; ++n)
        jobs[n].mod = { mod.cutoffOctaves, mod.res, mod.drive, mod.contour, mod.blend };
    runVoiceFilterBank (jobs, numJobs, settings, sampleRate, factor);
    const FilterPostStage post (settings, mod.pan, mod.gain);
    for (int n = 0; post.active && n < numJobs; ++n)
        for (int j = 0; j < jobs[n].count; ++j)
            post.apply (jobs[n].samples[j].left, jobs[n].samples[j].right);
}
} // namespace

void VoiceStepSums::clear (int numSamples, std::array<bool, kNumFilters> filterSums,
                           std::array<bool, kNumFilters> filterWeights, unsigned channels) noexcept
{
    std::fill_n (buses.begin(), numSamples, MixBuses {});
    const auto zero = [numSamples] (auto& values, bool used)
    {
        if (used)
            std::fill_n (values.begin(), numSamples, typename std::decay_t<decltype (values)>::value_type {});
    };
    zero (filter1, filterSums[0]);
    zero (filter2, filterSums[1]);
    zero (weights1, filterWeights[0]);
    zero (weights2, filterWeights[1]);
    for (int ch = 0; ch < kNumSourceChannels; ++ch)
        zero (sources[(size_t) ch], (channels >> ch & 1u) != 0);
}

template <int Capacity>
void BrimlarkAudioProcessor::runVoiceEnvelopes (int numSamples)
{
    // The voice gain divides by the number of voices sounding at each sample, which a voice whose
    // ENV 1 falls idle changes for the samples after; so every envelope runs before any voice renders.
    const float sr = (float) currentSampleRate;
    std::array<int, Capacity> sounding;
    clearFirst (sounding, numSamples);
    int soundingThroughout = 0;
    for (size_t v = 0; v < (size_t) kNumVoices; ++v)
    {
        auto& voice = (*renderVoices)[v];
        int rendered = 0;
        if (voice.active)
        {
            rendered = voice.runEnvelopes (envelopes, sr, numSamples, stepEnvelopeLevels[v].data());
            // Sounding before each sample it processed, including the one its envelope ended on.
            if (rendered >= numSamples)
                ++soundingThroughout;
            else
                for (int j = 0; j <= rendered; ++j)
                    ++sounding[(size_t) j];
        }
        stepRenderedSamples[v] = rendered;
    }
    for (int j = 0; j < numSamples; ++j)
        stepPolyphonyGains[(size_t) j] = polyphonyGains[(size_t) (sounding[(size_t) j] + soundingThroughout)];
}

void BrimlarkAudioProcessor::workOutLonePhases (int factor, float sampleRate, float bend)
{
    const auto& prepared = *renderPrepared;
    // OSC B hearing OSC A renders every source sample by sample, with no runs to work out.
    if (sourcesRenderSampleBySample (prepared))
        return;
    for (size_t o = 0; o < (size_t) kNumMainOscs; ++o)
    {
        const PreparedOscillator& p = prepared.osc[o];
        if (! (p.enabled && p.layout != nullptr && p.fusedWavetable && ! p.engineCopies && p.count == 1)
            || p.phaseStage1 || p.phaseStage2 || p.outputStage1 || p.outputStage2)
            continue;
        std::array<LonePhaseRun*, kNumVoices> runs;
        int numRuns = 0;
        for (size_t v = 0; v < (size_t) kNumVoices; ++v)
        {
            auto& voice = (*renderVoices)[v];
            // A gliding voice renders its oscillators sample by sample.
            if (stepRenderedSamples[v] == 0 || voice.currentPitch != voice.targetPitch)
                continue;
            // The held pitch the voice loop below gives every sample of the run.
            const float heldPitch = sourcePitch (global.transpose, voice.currentPitch, bend);
            auto& run = lonePhaseRuns[o][v];
            run.start = voice.unisonPhase[o][0];
            run.step = voice.loneCopyStep ((int) o, p, heldPitch, sampleRate, global.tuningHz);
            run.count = stepRenderedSamples[v] * factor;
            voice.lonePhases[o] = &run;
            runs[(size_t) numRuns++] = &run;
        }
        advanceLonePhaseRuns (runs.data(), numRuns);
    }
}

template <typename Take> int BrimlarkAudioProcessor::forVoicesHoldingThroughRun (Take&& take)
{
    int longest = 0;
    for (const int rendered : stepRenderedSamples)
        longest = rendered > longest ? rendered : longest;
    for (size_t v = 0; longest > 0 && v < (size_t) kNumVoices; ++v)
    {
        auto& voice = (*renderVoices)[v];
        if (stepRenderedSamples[v] == longest && voice.currentPitch == voice.targetPitch)
            take (voice);
    }
    return longest;
}

void BrimlarkAudioProcessor::workOutNoiseLanes (int factor, float sampleRate, float bend)
{
    // One-shots stop inside runs, and OSC B hearing OSC A renders every source sample by sample.
    const auto& prepared = *renderPrepared;
    if (! noise.enabled || noise.oneShot || sourcesRenderSampleBySample (prepared))
        return;
    // Only the voices that render the whole run at a held pitch; the rest render their own.
    auto& lanes = noiseLanes;
    std::array<BrimlarkVoice*, NoiseLanes::kMaxVoices> laneVoices;
    int numLanes = 0;
    const int longest = forVoicesHoldingThroughRun (
        [&] (BrimlarkVoice& voice)
        {
            if (numLanes < NoiseLanes::kMaxVoices && ! (voice.noiseFinished && ! voice.noiseRestart))
                laneVoices[(size_t) numLanes++] = &voice;
        });
    // A voice alone gains nothing from the lanes.
    if (numLanes < 2)
        return;

    lanes.data = &bank.noise (noise.type);
    lanes.type = noise.type;
    lanes.voices = numLanes;
    lanes.count = longest * factor;
    lanes.level = sourceLevel (noise.level, voiceModulation.sources.noiseLevel);
    for (int l = 0; l < numLanes; ++l)
    {
        auto& voice = *laneVoices[(size_t) l];
        const auto i = (size_t) l;
        // What the voice's own run would do first.
        takeNoiseRestart (noise, { voice.noisePosition, voice.noiseRestart, voice.noiseFinished, voice.pinkState,
                                   voice.brownState, voice.random });
        const float heldPitch = sourcePitch (global.transpose, voice.currentPitch, bend);
        lanes.position[i] = voice.noisePosition;
        lanes.step[i] = noiseStep (noiseTransposeSemis (noise, voiceModulation.sources.noiseTune, heldPitch),
                                   sampleRate, voice.noiseTransposeRatio);
        lanes.pink0[i] = voice.pinkState[0];
        lanes.pink1[i] = voice.pinkState[1];
        lanes.pink2[i] = voice.pinkState[2];
        lanes.brown[i] = voice.brownState;
        lanes.random[i] = &voice.random;
    }
    renderNoiseLanes (lanes);
    for (int l = 0; l < numLanes; ++l)
    {
        auto& voice = *laneVoices[(size_t) l];
        const auto i = (size_t) l;
        voice.noisePosition = lanes.position[i];
        voice.pinkState = { lanes.pink0[i], lanes.pink1[i], lanes.pink2[i] };
        voice.brownState = lanes.brown[i];
        voice.noiseAhead = &lanes;
        voice.noiseAheadLane = l;
    }
}

void BrimlarkAudioProcessor::workOutSubLanes (int factor, float sampleRate, float bend)
{
    // Only the sine shapes take lanes, and OSC B hearing OSC A renders every source sample by sample.
    const auto& prepared = *renderPrepared;
    if (! sub.enabled || (sub.shape != 0 && sub.shape != 1) || sourcesRenderSampleBySample (prepared))
        return;
    // Only the voices that render the whole run at a held pitch, from a phase in 0..1 at a step
    // below 1 (the lanes' usual case); the rest render their own.
    auto& lanes = subLanes;
    std::array<BrimlarkVoice*, SubLanes::kMaxVoices> laneVoices;
    int numLanes = 0;
    const int longest = forVoicesHoldingThroughRun (
        [&] (BrimlarkVoice& voice)
        {
            // The step the voice's own run would take, through its own memo.
            const float heldPitch = sourcePitch (global.transpose, voice.currentPitch, bend);
            const float step = subIncrement (sub, heldPitch, global.tuningHz, sampleRate, voice.subPitchRatio);
            if (numLanes == SubLanes::kMaxVoices
                || ! (voice.subPhase >= 0.0f && voice.subPhase < 1.0f && step >= 0.0f && step < 1.0f))
                return;
            lanes.phase[(size_t) numLanes] = voice.subPhase;
            lanes.step[(size_t) numLanes] = step;
            laneVoices[(size_t) numLanes++] = &voice;
        });
    // A voice alone gains nothing from the lanes.
    if (numLanes < 2)
        return;

    lanes.voices = numLanes;
    lanes.count = longest * factor;
    lanes.saturated = sub.shape == 1;
    lanes.level = sourceLevel (sub.level, voiceModulation.sources.subLevel);
    renderSubLanes (lanes);
    for (int l = 0; l < numLanes; ++l)
    {
        auto& voice = *laneVoices[(size_t) l];
        voice.subPhase = lanes.phase[(size_t) l];
        voice.subAhead = &lanes;
        voice.subAheadLane = l;
    }
}

template <int Capacity, int Factor> void BrimlarkAudioProcessor::renderVoiceStep (int numSamples, StripPeaks& peaks)
{
    // Above the host rate (Factor 2 or 4) envelopes, glide and gains move at the host rate and
    // hold for the Factor samples of each host sample; sources and filters run at the higher rate
    // into sums of their own, which decimateVoiceSums brings back to the host rate.
    static_assert (Factor == 1 || Capacity % Factor == 0);
    runVoiceEnvelopes<Capacity> (numSamples);

    const float sr = (float) currentSampleRate * (float) Factor;
    auto& sums = Factor == 1 ? stepSums : hqSums;
    const float bend = pitchBendSemis (pitchBendValue, global.bendUp, global.bendDown);
    // Work on sources done for all voices at once.
    markStage (stageTally, RenderStage::Other);
    workOutLonePhases (Factor, sr, bend);
    workOutNoiseLanes (Factor, sr, bend);
    workOutSubLanes (Factor, sr, bend);
    markStage (stageTally, RenderStage::Sources);
    const bool filter1FeedsFilter2 = filters[0].dest == (int) RouteDest::Filter2 || filters[1].serialToFilter2;
    const auto& plans = channelPlans;

    // A filter stage that is off and hears nothing adds only zeros to the sums: it is skipped.
    int feeders1 = 0, feeders2 = 0;
    for (const auto& plan : plans)
    {
        feeders1 += feedsFilter1 (plan.dest) ? 1 : 0;
        feeders2 += feedsFilter2 (plan.dest) ? 1 : 0;
    }
    const bool runs1 = feeders1 > 0 || filters[0].enabled;
    const bool runs2 = feeders2 > 0 || filters[1].enabled || (filter1FeedsFilter2 && runs1);
    stepFilterRuns = { runs1 && ! filter1FeedsFilter2, runs2 };
    // The weights share a filter's output out among the buses its feeders go to. When every feeder
    // goes to the main bus alone, all of it is the main share, which follows the filter's own flags
    // just as the whole output does without weights: then they are not kept. (The other shares would
    // add zeros to bus sums, which start at +0 and are never -0; a share of 1 changes nothing.)
    bool mixed1 = false, mixed2 = false;
    for (const auto& plan : plans)
    {
        const bool mainOnly = plan.toMain && ! plan.toBus1 && ! plan.toBus2 && ! plan.toDirect;
        mixed1 = mixed1 || (feedsFilter1 (plan.dest) && ! mainOnly);
        mixed2 = mixed2 || (feedsFilter2 (plan.dest) && ! mainOnly);
    }
    // Filter 1's weights join filter 2's when it feeds filter 2.
    const bool keep1 = mixed1 || (filter1FeedsFilter2 && mixed2);
    const bool keep2 = mixed2 || (filter1FeedsFilter2 && mixed1);
    stepFilterShares = { keep1, keep2 };
    // A filter that is off hands its input on unchanged; when that input is one source alone and
    // goes only to the filter's sum, the source adds straight into the sum. (Adding it to a zeroed
    // input first gives the same: a sum starts at +0 and is never -0, so a -0 turned +0 adds alike.)
    // (Filter 1 only: a lone source into filter 2 is rare.)
    const bool direct1 = runs1 && ! filters[0].enabled && ! filter1FeedsFilter2 && feeders1 == 1;
    const auto& prepared = *renderPrepared;
    // Only the channels whose plan plays them are read below.
    unsigned playedChannels = 0;
    for (int ch = 0; ch < kNumSourceChannels; ++ch)
        playedChannels |= plans[(size_t) ch].on ? 1u << ch : 0u;
    int noiseShownSample = -1;
    // Only what this run writes and the bus stage reads.
    sums.clear (numSamples * Factor, stepFilterRuns, { stepFilterRuns[0] && keep1, stepFilterRuns[1] && keep2 },
                playedChannels);

    // A filter that is on runs once every voice has rendered its sources into its own input, all
    // voices together; filter 2 waits too when filter 1 feeds it. Each voice's output then adds to
    // the sums in voice order, as it would voice by voice.
    const bool through1 = runs1 && ! direct1, through2 = runs2;
    const bool deferred1 = through1 && filters[0].enabled;
    const bool deferred2 = through2 && (filters[1].enabled || (deferred1 && filter1FeedsFilter2));
    auto& jobs1 = voiceFilterJobs[0];
    auto& jobs2 = voiceFilterJobs[1];
    int numJobs1 = 0, numJobs2 = 0;

    // Copied once a step, so the sums written below cannot be taken for changes to a plan. (Not once
    // a channel: reading a field straight after copying the plan stalls on the copy's stores.)
    const auto stepPlans = plans;

    // Scratch for one voice at a time. StereoPair and RouteWeights zero themselves when made, so
    // these are made once here; each voice clears the part it uses.
    std::array<float, Capacity> pitches, gains;
    std::array<StereoPair, Capacity> out;
    std::array<RouteWeights, Capacity> weights1, weights2;

    for (size_t v = 0; v < (size_t) kNumVoices; ++v)
    {
        auto& voice = (*renderVoices)[v];
        const int hostRendered = stepRenderedSamples[v];
        if (hostRendered == 0)
            continue;
        const int rendered = hostRendered * Factor;
        auto& filter1In = voiceFilterInputs[0][deferred1 ? v : 0];
        auto& filter2In = voiceFilterInputs[1][deferred2 ? v : 0];

        const float voiceGain = velocityGain (voice.velocity);
        const bool gliding = voice.currentPitch != voice.targetPitch;
        const float heldPitch = sourcePitch (global.transpose, voice.currentPitch, bend);
        for (int j = 0; j < hostRendered; ++j)
        {
            const auto i = (size_t) j;
            const float pitch =
                gliding ? sourcePitch (global.transpose, voice.advanceGlideBy (glideFactor), bend) : heldPitch;
            const float gain = stepEnvelopeLevels[v][i] * voiceGain * stepPolyphonyGains[i];
            for (int k = 0; k < Factor; ++k)
            {
                pitches[i * Factor + (size_t) k] = pitch;
                gains[i * Factor + (size_t) k] = gain;
            }
        }

        auto& sources = stepSources;
        markStage (stageTally, RenderStage::Other);
        voice.renderSourceStep (oscs, sub, noise, voiceModulation.sources, prepared, pitches.data(), rendered, bank, sr,
                                global.tuningHz, sources, playedChannels);
        markStage (stageTally, RenderStage::Sources);

        // Only a filter stage that runs reads its input and weights.
        if (runs1 && ! direct1)
        {
            clearFirst (filter1In, rendered);
            if (keep1)
                clearFirst (weights1, rendered);
        }
        if (runs2)
        {
            clearFirst (filter2In, rendered);
            if (keep2)
                clearFirst (weights2, rendered);
        }
        // Where a channel's samples (`out`) go past its strip: by its route, into filter 1's input
        // (or straight into its sum, `into1`), filter 2's input or the buses.
        const auto route = [&] (auto& into1, auto& shares1, const SourceChannelPlan& plan)
        {
            // A silent source still counts its route towards the filter weights.
            switch (plan.dest)
            {
                case (int) RouteDest::Filter1:
                    addPairs (into1.data(), out.data(), rendered);
                    for (int j = 0; keep1 && j < rendered; ++j)
                        addPlannedWeight (shares1[(size_t) j], out[(size_t) j], plan);
                    break;
                case (int) RouteDest::Filter2:
                    addPairs (filter2In.data(), out.data(), rendered);
                    for (int j = 0; keep2 && j < rendered; ++j)
                        addPlannedWeight (weights2[(size_t) j], out[(size_t) j], plan);
                    break;
                case (int) RouteDest::Filter1And2:
                    for (int j = 0; j < rendered; ++j)
                    {
                        const auto i = (size_t) j;
                        into1[i].addScaled (out[i], kDualFilterSplit);
                        filter2In[i].addScaled (out[i], kDualFilterSplit);
                    }
                    for (int j = 0; keep1 && j < rendered; ++j)
                        addPlannedWeight (shares1[(size_t) j], out[(size_t) j], plan);
                    for (int j = 0; keep2 && j < rendered; ++j)
                        addPlannedWeight (weights2[(size_t) j], out[(size_t) j], plan);
                    break;
                default:
                    // A silent source adds nothing to a bus.
                    if (plan.bypassAudible && plan.on)
                        routePlannedRun (sums.buses.data(), out.data(), rendered, plan);
                    break;
            }
        };

        // Channel by channel; each sample still takes its channels in order.
        for (int ch = 0; ch < kNumSourceChannels; ++ch)
        {
            const SourceChannelPlan& plan = stepPlans[(size_t) ch];
            const bool toFilter = feedsFilter1 (plan.dest) || feedsFilter2 (plan.dest);
            if (! plan.on && ! toFilter)
                continue; // silent and bypassing the filters: adds nothing anywhere
            if (plan.on)
                playChannel<Capacity> (sources[(size_t) ch], gains, rendered, plan, out, sums.sources[(size_t) ch].data(),
                                       sums.buses.data());
            else
                clearFirst (out, rendered);

            if (direct1)
                route (sums.filter1, sums.weights1, plan);
            else
                route (filter1In, weights1, plan);
        }

        // The weights do not depend on what the filters make of the samples: they are summed now.
        for (int j = 0; through1 && j < rendered; ++j)
        {
            const auto i = (size_t) j;
            if (filter1FeedsFilter2)
            {
                if (keep2)
                    weights2[i].add (weights1[i]);
            }
            else if (keep1)
                sums.weights1[i].add (weights1[i]);
        }
        for (int j = 0; through2 && keep2 && j < rendered; ++j)
            sums.weights2[(size_t) j].add (weights2[(size_t) j]);

        // A disabled filter passes its input unchanged, with no post stage.
        if (deferred1)
            jobs1[(size_t) numJobs1++] = { &voice.filter1, filter1In.data(), rendered, voice.note, {} };
        else
            for (int j = 0; through1 && j < rendered; ++j)
                (filter1FeedsFilter2 ? filter2In : sums.filter1)[(size_t) j].add (filter1In[(size_t) j]);
        if (deferred2)
            jobs2[(size_t) numJobs2++] = { &voice.filter2, filter2In.data(), rendered, voice.note, {} };
        else
            for (int j = 0; through2 && j < rendered; ++j)
                sums.filter2[(size_t) j].add (filter2In[(size_t) j]);

        // The noise panel's play head follows the voice that rendered last.
        if (noise.enabled && rendered - 1 >= noiseShownSample)
        {
            noiseShownSample = rendered - 1;
            noisePlayPosition = voice.noisePosition;
        }
    }

    if (deferred1)
    {
        markStage (stageTally, RenderStage::Other);
        runVoiceFilters (jobs1.data(), numJobs1, filters[0], voiceModulation.filters[0], sr, Factor);
        markStage (stageTally, RenderStage::Filters);
        for (int n = 0; n < numJobs1; ++n)
        {
            const auto& job = jobs1[(size_t) n];
            // Filter 1 feeding filter 2 has every voice's filter 2 waiting, in the same order.
            auto* into = filter1FeedsFilter2 ? jobs2[(size_t) n].samples : sums.filter1.data();
            addPairs (into, job.samples, job.count);
        }
    }
    if (deferred2)
    {
        markStage (stageTally, RenderStage::Other);
        runVoiceFilters (jobs2.data(), numJobs2, filters[1], voiceModulation.filters[1], sr, Factor);
        markStage (stageTally, RenderStage::Filters);
        for (int n = 0; n < numJobs2; ++n)
            addPairs (sums.filter2.data(), jobs2[(size_t) n].samples, jobs2[(size_t) n].count);
    }

    // A channel that is not played kept its sums at zero, which leave its peak as it is.
    for (int ch = 0; ch < kNumSourceChannels; ++ch)
    {
        StereoPair peak = peaks[(size_t) ch]; // in registers through the run
        for (int j = 0; (playedChannels >> ch & 1u) != 0 && j < numSamples * Factor; ++j)
            trackPeak (peak, sums.sources[(size_t) ch][(size_t) j]);
        peaks[(size_t) ch] = peak;
    }

    // The buses a source may have added to: by its route when it bypasses the filters, and its
    // sends. (Filter outputs reach the buses later, at the host rate.)
    unsigned buses = 0;
    for (const auto& plan : plans)
    {
        if (! plan.on)
            continue;
        const bool bypass = ! feedsFilter1 (plan.dest) && ! feedsFilter2 (plan.dest) && plan.bypassAudible;
        buses |= (plan.send1 > 0.0f || (bypass && plan.toBus1) ? 1u : 0u)
                 | (plan.send2 > 0.0f || (bypass && plan.toBus2) ? 2u : 0u) | (bypass && plan.toMain ? 4u : 0u)
                 | (bypass && plan.toDirect ? 8u : 0u);
    }
    if constexpr (Factor > 1)
        stepHeardBuses = decimateVoiceSums (numSamples, Factor, buses);
    else
        stepHeardBuses = buses;
}

unsigned BrimlarkAudioProcessor::decimateVoiceSums (int numSamples, int factor, unsigned heardBuses)
{
    unsigned written = 0;
    // What the bus stage reads of stepSums: zeroed where nothing was summed, as at the host rate.
    stepSums.clear (numSamples, stepFilterRuns, stepFilterShares, 0u);
    constexpr int busStride = (int) (sizeof (MixBuses) / sizeof (StereoPair));
    static_assert (sizeof (MixBuses) == busStride * sizeof (StereoPair));
    const auto decimate =
        [&] (SumDecimator& decimator, const StereoPair* in, int stride, StereoPair* out, int outStride, bool used)
    {
        // Silence into a settled decimator gives silence: the common case of an unused bus.
        if (used || ! decimator.isClear())
            decimator.process (in, stride, out, outStride, numSamples, factor, hqDesigns, decimatorScratch.data());
    };
    const StereoPair* buses = &hqSums.buses[0].bus1;
    StereoPair* hostBuses = &stepSums.buses[0].bus1;
    for (int b = 0; b < busStride; ++b)
    {
        auto& decimator = (*activeDecimators)[(size_t) b];
        const bool used = (heardBuses >> b & 1u) != 0;
        written |= used || ! decimator.isClear() ? 1u << b : 0u;
        decimate (decimator, buses + b, busStride, hostBuses + b, busStride, used);
    }
    // A filter stage that did not run left its sum unwritten: it rings out on zeros, then rests.
    for (int f = 0; f < kNumFilters; ++f)
    {
        auto& sum = f == 0 ? hqSums.filter1 : hqSums.filter2;
        if (! stepFilterRuns[(size_t) f] && ! (*activeDecimators)[4 + (size_t) f].isClear())
            std::fill_n (sum.begin(), numSamples * factor, StereoPair {});
        decimate ((*activeDecimators)[4 + (size_t) f], sum.data(), 1,
                  (f == 0 ? stepSums.filter1 : stepSums.filter2).data(), 1, stepFilterRuns[(size_t) f]);
    }

    // Route weights only share a filter's output out among buses: each host sample takes the sum
    // of its high-rate ones.
    const auto gather =
        [&] (const std::array<RouteWeights, kMaxVoiceRun>& in, std::array<RouteWeights, kMaxVoiceRun>& out)
    {
        for (int j = 0; j < numSamples; ++j)
        {
            RouteWeights w;
            for (int k = 0; k < factor; ++k)
                w.add (in[(size_t) (j * factor + k)]);
            out[(size_t) j] = w;
        }
    };
    if (stepFilterRuns[0] && stepFilterShares[0])
        gather (hqSums.weights1, stepSums.weights1);
    if (stepFilterRuns[1] && stepFilterShares[1])
        gather (hqSums.weights2, stepSums.weights2);
    return written;
}

template void BrimlarkAudioProcessor::renderVoiceStep<kControlInterval, 1> (int, StripPeaks&);
template void BrimlarkAudioProcessor::renderVoiceStep<kMaxVoiceRun, 1> (int, StripPeaks&);
template void BrimlarkAudioProcessor::renderVoiceStep<2 * kControlInterval, 2> (int, StripPeaks&);
template void BrimlarkAudioProcessor::renderVoiceStep<kMaxVoiceRun, 2> (int, StripPeaks&);
template void BrimlarkAudioProcessor::renderVoiceStep<4 * kControlInterval, 4> (int, StripPeaks&);
template void BrimlarkAudioProcessor::renderVoiceStep<kMaxVoiceRun, 4> (int, StripPeaks&);

} // namespace Brimlark
