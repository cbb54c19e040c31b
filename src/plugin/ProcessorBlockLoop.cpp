// The audio block loop: MIDI first, then every sample in a fixed order of work.
#include "plugin/BrimlarkAudioProcessor.h"

#include "engine/FilterPostStage.h"
#include "engine/OutputStage.h"
#include "engine/SimdFloat.h"

namespace Brimlark
{
namespace
{
constexpr float kParallelSendThreshold = 0.0005f;
} // namespace

void BrimlarkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    startStageTally (stageTally);

    buffer.clear();
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    mergeKeyboard (midi, numSamples);
    sequencer.midiOut.clear();

    // Every event is applied before any sample renders; time stamps inside the block are not used.
    // Only channel messages (three bytes at most) do anything: longer ones (sysex, meta) are not
    // even turned into a MidiMessage, which would copy them to the heap.
    for (const auto metadata : midi)
        if (metadata.numBytes <= 3)
            handleMidiEvent (metadata.getMessage());

    currentBpm = readHostTempo();
    runSequencers (numSamples);

    // The reference voice at block start: the first sounding voice, or voice 0.
    referenceVoice = 0;
    for (int v = 0; v < kNumVoices; ++v)
        if (voices[(size_t) v].active)
        {
            referenceVoice = v;
            break;
        }

    renderSamples (buffer, numSamples);
    markStage (stageTally, RenderStage::Other);
}

void BrimlarkAudioProcessor::mergeKeyboard (juce::MidiBuffer& midi, int numSamples)
{
    // Takes the keyboard state's own lock: the one lock the audio thread ever holds.
    // The keyboard state turns every event it is handed into a MidiMessage, which copies a sysex
    // to the heap; it only needs the channel messages, so it sees those one at a time, and its
    // own notes come out through a buffer whose room was reserved at construction.
    for (const auto metadata : midi)
        if (metadata.numBytes <= 3)
            keyboardState.processNextMidiEvent (metadata.getMessage());
    keyboardEvents.clear();
    keyboardState.processNextMidiBuffer (keyboardEvents, 0, numSamples, true);
    if (! keyboardEvents.isEmpty())
        midi.addEvents (keyboardEvents, 0, numSamples, 0);
}

double BrimlarkAudioProcessor::readHostTempo() const
{
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (*bpm > 20.0 && std::isfinite (*bpm))
                    return *bpm;
    return kFallbackBpm;
}

int BrimlarkAudioProcessor::quietRunSamples (int samplesLeft) const noexcept
{
    const int step = juce::jmin (kControlInterval, samplesLeft);
    if (! longVoiceRunsAllowed || samplesLeft <= kControlInterval)
        return step;
    // Above the host rate a run's samples at that rate must fit the run's buffers.
    const int longest = kMaxVoiceRun / juce::jmax (renderFactor, fadeFromFactor);
    for (const auto& slot : modSlots)
        if (slot.isActive())
            return step;
    // Voices start and stop only between blocks, except that one falls silent at the end of its
    // release: while any voice is short of its release, some voice sounds throughout.
    bool anySounding = false, anyHeld = false;
    for (const auto& voice : voices)
        if (voice.active)
        {
            anySounding = true;
            const int stage = voice.envelopes[0].stage;
            anyHeld = anyHeld || (stage != VoiceEnvelope::kRelease && stage != VoiceEnvelope::kIdle);
        }
    if (anySounding && ! anyHeld)
        return step;
    return juce::jmin (longest, samplesLeft);
}

void BrimlarkAudioProcessor::runControlStep (int lfoSteps)
{
    // Only the LFOs the slots read in the last step get their output worked out; the slots bring
    // any other they read up to date (readSlotSource).
    advanceLFOs (lfos, (float) kControlInterval / (float) currentSampleRate,
                 countSoundingVoices() > 0 || sequencersHoldNotes(), (float) currentBpm,
                 destinationSums[(size_t) ModDestination::Cycle1Rate],
                 destinationSums[(size_t) ModDestination::Cycle2Rate], lfoRandom, heardLfos, staleLfoOutputs,
                 lfoSteps);
    chooseReferenceVoice();
    evaluateModulationSlots();
    collectVoiceEngineModulation();
    for (int b = 0; b < kNumFXBuses; ++b)
        effectiveLengths[(size_t) b] = buildEffectiveUnitParams (fxBuses[(size_t) b], modSlots.data(), kNumModSlots,
                                                                 effectiveUnits[(size_t) b], effectiveLengths[(size_t) b]);
    prepareVoiceStep();
}

void BrimlarkAudioProcessor::prepareVoiceStep()
{
    // Settings are read here once per control step, like the modulation they combine with.
    // Above the host rate, tables are read band-limited to the host rate: every harmonic below the
    // higher rate's Nyquist frequency (at 4x, half of it), and all the audible ones.
    const float bandLimitHz = renderFactor > 1 ? (float) currentSampleRate : 0.0f;
    markStage (stageTally, RenderStage::Other);
    preparedSources =
        prepareSources (oscs, sub, noise, voiceModulation.sources, bank, unisonLayouts, mixedFrames, bandLimitHz);
    markStage (stageTally, RenderStage::Sources);

    glideFactor = glideCoefficient (global.portaTime, (float) currentSampleRate);

    MixerPlanInputs inputs;
    for (size_t c = 0; c < inputs.strips.size(); ++c)
    {
        const auto& strip = mixerStrips[c];
        inputs.strips[c] = { strip.gain, strip.pan, strip.sendBus1, strip.sendBus2, strip.mute, strip.solo };
    }
    inputs.sourceOn = { sub.enabled, oscs[0].enabled, oscs[1].enabled, oscs[2].enabled, noise.enabled };
    for (int ch = 0; ch < kNumRoutedChannels; ++ch)
        inputs.dests[(size_t) ch] = sourceDest (ch);
    for (size_t b = 0; b < inputs.busFlags.size(); ++b)
        inputs.busFlags[b] = fxBuses[b].src;
    if (mixerPlansValid && inputs == mixerPlanInputs)
        return;
    mixerPlanInputs = inputs;
    mixerPlansValid = true;

    // A switched-off source renders silence: its strip gain and sends are skipped, but its route
    // still counts towards the filter weights.
    const auto solo = SoloState::from (mixerStrips);
    const auto flags = busSourceFlags();
    for (int ch = 0; ch < kNumSourceChannels; ++ch)
        channelPlans[(size_t) ch] = planSourceChannel (mixerStrips[(size_t) ch], solo.isAudible (mixerStrips, ch),
                                                      inputs.sourceOn[(size_t) ch], inputs.dests[(size_t) ch], ch,
                                                      flags, solo.filterSolo);

    for (int f = 0; f < kNumFilters; ++f)
    {
        const int ch = kChannelFilter1 + f;
        filterRoutePlans[(size_t) f] =
            planSourceChannel (mixerStrips[(size_t) ch], true, true, inputs.dests[(size_t) ch], ch, flags, false);
    }

    stepSolo = solo;
    for (const int ch : { kChannelFilter1, kChannelFilter2, kChannelBus1, kChannelBus2 })
        stripPlans[(size_t) ch] = planStripGain (mixerStrips[(size_t) ch], solo.isAudible (mixerStrips, ch));
    stripPlans[kChannelOutput] = planStripGain (mixerStrips[kChannelOutput], true);
}

template <int Capacity>
void BrimlarkAudioProcessor::mixBusStep (int numSamples, StripPeaks& peaks, float* left, float* right)
{
    // Stage by stage over the run's samples: the filter strips feed the buses, bus 1 may feed bus 2,
    // both return to the main bus; nothing feeds back within a run, so every sample comes out as
    // when the stages ran sample by sample.
    const float sr = (float) currentSampleRate;
    const auto bpm = (float) currentBpm;
    const auto& solo = stepSolo;
    auto& sums = stepSums;
    // The buses anything has added to so far (bits as stepHeardBuses): the others hold only +0.
    unsigned heard = stepHeardBuses;

    std::array<float, kNumFXBuses> parallelSends {};
    for (int b = 1; b <= 2; ++b)
        parallelSends[(size_t) b] = fxBuses[(size_t) b].parallelSend;

    for (int f = 0; f < kNumFilters; ++f)
    {
        if (! stepFilterRuns[(size_t) f])
            continue; // its sums are zero: nothing to meter or route
        const int channel = kChannelFilter1 + f;
        const auto& sum = f == 0 ? sums.filter1 : sums.filter2;
        const auto& weights = f == 0 ? sums.weights1 : sums.weights2;
        const auto& plan = filterRoutePlans[(size_t) f];
        // Stage by stage over the run (strip, sends, shares or flags): each bus sum still takes
        // its parts in the order one sample at a time gives.
        std::array<StereoPair, Capacity> outs;
        applyStripGainRun (sum.data(), outs.data(), numSamples, stripPlans[(size_t) channel]);
        StereoPair peak = peaks[(size_t) channel]; // in registers through the run
        for (int j = 0; j < numSamples; ++j)
            trackPeak (peak, outs[(size_t) j]);
        peaks[(size_t) channel] = peak;
        if (plan.send1 > 0.0f || plan.send2 > 0.0f)
            for (int j = 0; j < numSamples; ++j)
                addPlannedSends (sums.buses[(size_t) j], outs[(size_t) j], plan);
        heard |= (plan.send1 > 0.0f ? 1u : 0u) | (plan.send2 > 0.0f ? 2u : 0u);
        if (stepFilterShares[(size_t) f])
        {
            for (int j = 0; j < numSamples; ++j)
                routeFilterShares (sums.buses[(size_t) j], outs[(size_t) j], plan, weights[(size_t) j]);
            heard = 15;
            continue;
        }
        // Without weights the whole output follows the filter's own flags.
        routePlannedRun (sums.buses.data(), outs.data(), numSamples, plan);
        heard |=
            (plan.toBus1 ? 1u : 0u) | (plan.toBus2 ? 2u : 0u) | (plan.toMain ? 4u : 0u) | (plan.toDirect ? 8u : 0u);
    }

    // Each bus takes its parallel send of the main bus (neither reads what the other writes).
    for (int b = 1; b <= 2; ++b)
    {
        const float send = parallelSends[(size_t) b];
        if (! (send > kParallelSendThreshold))
            continue;
        const float amount = std::fmin (send, 1.0f);
        StereoPair MixBuses::*bus = b == 1 ? &MixBuses::bus1 : &MixBuses::bus2;
        for (int j = 0; j < numSamples; ++j)
            (sums.buses[(size_t) j].*bus).addScaled (sums.buses[(size_t) j].mainBus, amount);
        heard |= b == 1 ? 1u : 2u;
    }

    std::array<StereoPair, Capacity> mainReturn; // pairs start at zero
    std::array<float, Capacity> busLeft, busRight;
    // One bus strip over the step: its chain unless muted; gives the strip's input to its gain in
    // busLeft and busRight, or false when there is nothing to hear: no units and only zeros in
    // (its gain would give zeros, which add nothing where they go).
    auto runBus = [&] (int busIndex, int channel, StereoPair MixBuses::*input)
    {
        // Checked before anything is copied: most buses hear nothing in most runs. Zero is zero
        // whatever its sign; anything else (NaN included) is heard. A bus nothing added to is not
        // even read.
        if (fxBuses[(size_t) busIndex].chainOrder.empty())
        {
            if ((heard & (busIndex == 1 ? 1u : 2u)) == 0)
                return false;
            unsigned heard = 0;
            for (int j = 0; j < numSamples; ++j)
            {
                const auto in = sums.buses[(size_t) j].*input;
                heard |= (__builtin_bit_cast (unsigned, in.left) | __builtin_bit_cast (unsigned, in.right)) & 0x7fffffffu;
            }
            if (heard == 0)
                return false;
        }
        for (int j = 0; j < numSamples; ++j)
        {
            const auto in = sums.buses[(size_t) j].*input;
            busLeft[(size_t) j] = in.left;
            busRight[(size_t) j] = in.right;
        }
        markStage (stageTally, RenderStage::Other);
        if (! mixerStrips[(size_t) channel].mute)
            fxProcessors[(size_t) busIndex]->processStereoRun (busLeft.data(), busRight.data(), numSamples,
                                                               fxBuses[(size_t) busIndex], sr, bpm,
                                                               &effectiveUnits[(size_t) busIndex]);
        markStage (stageTally, RenderStage::Effects);
        return true;
    };

    if (runBus (1, kChannelBus1, &MixBuses::bus1))
    {
        const int bus1Dest = mixerStrips[kChannelBus1].dest;
        for (int j = 0; j < numSamples; ++j)
        {
            const auto s = (size_t) j;
            const auto out = applyStripGain ({ busLeft[s], busRight[s] }, stripPlans[kChannelBus1]);
            trackPeak (peaks[kChannelBus1], out);
            if (bus1Dest == (int) RouteDest::Bus2)
                sums.buses[s].bus2.add (out);
            else if (bus1Dest == (int) RouteDest::DirectOut)
                sums.buses[s].directOut.add (out);
            else
                mainReturn[s].add (out);
        }
        heard |= bus1Dest == (int) RouteDest::Bus2 ? 2u : (bus1Dest == (int) RouteDest::DirectOut ? 8u : 0u);
    }

    const bool bus2Heard = runBus (2, kChannelBus2, &MixBuses::bus2);
    const bool bus2Direct = mixerStrips[kChannelBus2].dest == (int) RouteDest::DirectOut;
    for (int j = 0; bus2Heard && j < numSamples; ++j)
    {
        const auto s = (size_t) j;
        const auto out = applyStripGain ({ busLeft[s], busRight[s] }, stripPlans[kChannelBus2]);
        trackPeak (peaks[kChannelBus2], out);
        if (bus2Direct)
            sums.buses[s].directOut.add (out);
        else
            mainReturn[s].add (out);
    }
    heard |= bus2Heard && bus2Direct ? 8u : 0u;
    // Soloing a bus strip drops the main-bus sum but keeps the bus returns.
    for (int j = 0; j < numSamples; ++j)
    {
        const auto s = (size_t) j;
        StereoPair main = mainReturn[s];
        if (! solo.busSolo)
            main.add (sums.buses[s].mainBus);
        left[j] = main.left;
        right[j] = main.right;
    }

    const auto& outputStrip = mixerStrips[kChannelOutput];
    markStage (stageTally, RenderStage::Other);
    if (! outputStrip.mute && outputStrip.dest != (int) RouteDest::DirectOut)
        fxProcessors[0]->processStereoRun (left, right, numSamples, fxBuses[0], sr, bpm, &effectiveUnits[0]);
    markStage (stageTally, RenderStage::Effects);
    // The strip's case is chosen once for the run.
    const auto& outputPlan = stripPlans[kChannelOutput];
    // Direct out adds its sums, or +0 when nothing reached it (which turns a -0 into +0 alike).
    const bool directHeard = (heard & 8u) != 0;
    const auto finish = [&] (auto gained)
    {
        for (int j = 0; j < numSamples; ++j)
        {
            auto main = gained (StereoPair { left[j], right[j] });
            main.add (directHeard ? sums.buses[(size_t) j].directOut : StereoPair {});
            left[j] = main.left;
            right[j] = main.right;
        }
    };
    if (outputPlan.silent || outputPlan.leftOnly || outputPlan.rightOnly)
        finish ([&] (StereoPair main) { return applyStripGain (main, outputPlan); });
    else
        finish ([plan = outputPlan] (StereoPair main) { return applyPannedStripGain (main, plan); });
}

void BrimlarkAudioProcessor::renderSamples (juce::AudioBuffer<float>& buffer, int numSamples)
{
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const float sr = (float) currentSampleRate;

    StripPeaks peaks {};
    followHqSetting();
    masterEQProcessor.setCurvesShown (analyserCurvesShown.load (std::memory_order_relaxed));
    // Band-limited versions a block reads stay valid until it ends (see WavetableBank::tableChanged).
    bank.beginAudioRead();
    struct EndAudioRead
    {
        WavetableBank& bank;
        ~EndAudioRead() { bank.endAudioRead(); }
    } endAudioRead { bank };

    for (int start = 0; start < numSamples;)
    {
        // A run is one control step, or several whose steps all work out what the first does:
        // then the steps after the first only move the LFOs on (which no slot reads, so they all
        // move before the step's work), and the voices, buses and equaliser take the whole run.
        const int runSamples = quietRunSamples (numSamples - start);
        runControlStep ((runSamples + kControlInterval - 1) / kControlInterval);
        std::array<float, kMaxVoiceRun> left, right;
        if (fadeFromFactor != 0)
            renderFadingVoices (runSamples, peaks);
        else
            renderVoicesAt (renderFactor, runSamples, peaks);
        if (runSamples <= kControlInterval)
            mixBusStep<kControlInterval> (runSamples, peaks, left.data(), right.data());
        else
            mixBusStep<kMaxVoiceRun> (runSamples, peaks, left.data(), right.data());

        // The equaliser's band modulation is refreshed on its interval; within a run of several
        // steps every refresh writes the same sums, so the first one inside it is all that counts.
        // Runs start on multiples of the control interval, so refreshes fall on a step's start.
        static_assert (kMasterEqModInterval % kControlInterval == 0);
        const int refreshAt = (kMasterEqModInterval - start % kMasterEqModInterval) % kMasterEqModInterval;
        int equalised = 0;
        markStage (stageTally, RenderStage::Other);
        if (refreshAt < runSamples)
        {
            masterEQProcessor.processStereoRun (left.data(), right.data(), refreshAt, masterEQ, sr);
            equalised = refreshAt;
            for (int b = 0; b < kNumMasterEQBands; ++b)
            {
                auto& band = masterEQ.bands[(size_t) b];
                const int base = (int) ModDestination::MasterEqB1Freq + 3 * b;
                band.freqMod = destinationSums[(size_t) base];
                band.gainMod = destinationSums[(size_t) base + 1];
                band.qMod = destinationSums[(size_t) base + 2];
            }
        }
        masterEQProcessor.processStereoRun (left.data() + equalised, right.data() + equalised, runSamples - equalised,
                                            masterEQ, sr);
        markStage (stageTally, RenderStage::MasterEq);

        const float dcPole = dcBlockPole (sr);
        dcBlockRun (dcBlockers[0], dcBlockers[1], left.data(), right.data(), runSamples, dcPole);

        const float gain = effectiveMasterGain (global.masterGain, destinationSums[(size_t) ModDestination::OutputGain]);
        // Kept in a register through the run; a position written from outside is taken modulo the size.
        int scopePos = (scopeWritePos % kScopeSize + kScopeSize) % kScopeSize;
        const auto toScope = [&] (float l, float r)
        {
            scopeRing[(size_t) scopePos] = (l + r) * 0.5f;
            scopePos = (scopePos + 1) % kScopeSize;
        };
        // Four samples at a time while they stay below the clipper's knee, where it passes them as
        // they are (NaN is not below it); the lanes keep their own peaks.
        const Float4 gains { gain, gain, gain, gain };
        Float4 peakLeft {}, peakRight {};
        int j = 0;
        for (; j + 4 <= runSamples; j += 4)
        {
            const Float4 l = gains * load4 (left.data() + j), r = gains * load4 (right.data() + j);
            const Float4 levelLeft = absOf (l), levelRight = absOf (r);
            if (! allLanes ((levelLeft <= kSoftClipKnee) & (levelRight <= kSoftClipKnee)))
                break;
            store4 (outLeft + start + j, l);
            if (outRight != nullptr)
                store4 (outRight + start + j, r);
            peakLeft = select (peakLeft < levelLeft, levelLeft, peakLeft);
            peakRight = select (peakRight < levelRight, levelRight, peakRight);
            if (scopePos + 4 <= kScopeSize)
            {
                store4 (scopeRing.data() + scopePos, (l + r) * 0.5f);
                scopePos = (scopePos + 4) % kScopeSize;
            }
            else
                for (int lane = 0; lane < 4; ++lane)
                    toScope (l[lane], r[lane]);
        }
        for (int lane = 0; lane < 4; ++lane)
            trackPeak (peaks[kChannelOutput], { peakLeft[lane], peakRight[lane] });
        for (; j < runSamples; ++j)
        {
            const int i = start + j;
            const float l = softClip (gain * left[(size_t) j]);
            const float r = softClip (gain * right[(size_t) j]);

            outLeft[i] = l;
            if (outRight != nullptr)
                outRight[i] = r;

            trackPeak (peaks[kChannelOutput], { l, r });
            toScope (l, r);
        }
        scopeWritePos = scopePos;
        start += runSamples;
    }

    finishBlockMeters (peaks);
    // Every LFO output is up to date between blocks, for whoever shows or reads it.
    refreshLfoOutputs (lfos, staleLfoOutputs);
}

void BrimlarkAudioProcessor::finishBlockMeters (const StripPeaks& peaks)
{
    // A meter that is not finite (written from outside) starts again from this block's peak;
    // otherwise max() would keep a NaN for ever.
    const auto decayed = [] (float previous, float peak)
    { return juce::jmax (std::isfinite (previous) ? previous * kMeterDecay : 0.0f, peak); };

    for (int c = 0; c < kNumMixerChannels; ++c)
    {
        auto& strip = mixerStrips[(size_t) c];
        strip.peakLeft = decayed (strip.peakLeft, peaks[(size_t) c].left);
        strip.peakRight = decayed (strip.peakRight, peaks[(size_t) c].right);
    }
    outputPeakLeft.exchange (decayed (outputPeakLeft.load(), peaks[kChannelOutput].left));
    outputPeakRight.exchange (decayed (outputPeakRight.load(), peaks[kChannelOutput].right));

    float highestEnvelope = 0.0f;
    for (const auto& voice : voices)
        if (voice.active)
            highestEnvelope = juce::jmax (highestEnvelope, voice.envelopes[0].level);
    activeVoiceCount.exchange (countSoundingVoices());
    peakEnvelopeLevel.exchange (highestEnvelope);
}

} // namespace Brimlark
