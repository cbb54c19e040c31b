// The HQ setting: the voices at the factor it asks for, and a change of it while voices sound
// crossfaded from the old factor to the new one.
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
// While the new factor's decimators settle (their longest-ringing section falls below -60 dB in
// about 230 samples at 44.1 kHz) only the old factor is heard; then a raised-cosine crossfade.
constexpr int kHqSettleSamples = 256;
constexpr int kHqFadeSamples = 1024;

float fadeWeight (int sample) noexcept
{
    const float t = juce::jlimit (0.0f, 1.0f, (float) (sample - kHqSettleSamples) / (float) kHqFadeSamples);
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * t);
}
} // namespace

void BrimlarkAudioProcessor::followHqSetting()
{
    const int factor = hqFactor (global.oversampling);
    if (factor == renderFactor)
        return;
    const int previous = renderFactor;
    renderFactor = factor;
    // The new factor starts from settled decimators of its own.
    auto& fresh = activeDecimators == &decimatorSets[0] ? decimatorSets[1] : decimatorSets[0];
    for (auto& decimator : fresh)
        decimator.reset();
    if (countSoundingVoices() == 0)
    {
        activeDecimators = &fresh;
        fadeFromFactor = 0;
        return;
    }
    // A change during a change: the copies keep the factor they fade from, the voices start again.
    if (fadeFromFactor == 0)
    {
        fadingVoices = voices;
        fadeFromFactor = previous;
    }
    fadeSamplesDone = 0;
}

void BrimlarkAudioProcessor::renderVoicesAt (int factor, int runSamples, StripPeaks& peaks)
{
    const bool oneStep = runSamples <= kControlInterval;
    if (factor == 2)
        oneStep ? renderVoiceStep<2 * kControlInterval, 2> (runSamples, peaks)
                : renderVoiceStep<kMaxVoiceRun, 2> (runSamples, peaks);
    else if (factor == 4)
        oneStep ? renderVoiceStep<4 * kControlInterval, 4> (runSamples, peaks)
                : renderVoiceStep<kMaxVoiceRun, 4> (runSamples, peaks);
    else if (oneStep)
        renderVoiceStep<kControlInterval> (runSamples, peaks);
    else
        renderVoiceStep<kMaxVoiceRun> (runSamples, peaks);
}

void BrimlarkAudioProcessor::renderFadingVoices (int runSamples, StripPeaks& peaks)
{
    // The old factor keeps the decimators it had; the new one has the other set.
    SumDecimators* fresh = activeDecimators == &decimatorSets[0] ? &decimatorSets[1] : &decimatorSets[0];
    SumDecimators* old = activeDecimators;

    // A voice that started, released or was reset since the change began: its copy takes its state.
    for (size_t v = 0; v < (size_t) kNumVoices; ++v)
        if (fadingVoices[v].noteEvents != voices[v].noteEvents)
            fadingVoices[v] = voices[v];

    // The old factor, on the copies; its meters are not the ones shown.
    fadingPrepared = prepareSources (oscs, sub, noise, voiceModulation.sources, bank, unisonLayouts, mixedFrames,
                                     fadeFromFactor > 1 ? (float) currentSampleRate : 0.0f);
    renderVoices = &fadingVoices;
    renderPrepared = &fadingPrepared;
    StripPeaks unshown {};
    renderVoicesAt (fadeFromFactor, runSamples, unshown);
    const auto n = (size_t) runSamples;
    std::copy_n (stepSums.buses.begin(), n, fadeSums.buses.begin());
    std::copy_n (stepSums.filter1.begin(), n, fadeSums.filter1.begin());
    std::copy_n (stepSums.filter2.begin(), n, fadeSums.filter2.begin());
    std::copy_n (stepSums.weights1.begin(), n, fadeSums.weights1.begin());
    std::copy_n (stepSums.weights2.begin(), n, fadeSums.weights2.begin());
    const auto oldRuns = stepFilterRuns, oldShares = stepFilterShares;

    // The new factor, on the voices themselves.
    renderVoices = &voices;
    renderPrepared = &preparedSources;
    activeDecimators = fresh;
    renderVoicesAt (renderFactor, runSamples, peaks);
    activeDecimators = old;
    // Either factor's voices may have added to any bus.
    stepHeardBuses = 15;

    const auto mix = [] (StereoPair from, StereoPair to, float w) {
        return StereoPair { from.left + (to.left - from.left) * w, from.right + (to.right - from.right) * w };
    };
    for (size_t j = 0; j < n; ++j)
    {
        const float w = fadeWeight (fadeSamplesDone + (int) j);
        auto& to = stepSums.buses[j];
        const auto& from = fadeSums.buses[j];
        to = { mix (from.bus1, to.bus1, w), mix (from.bus2, to.bus2, w), mix (from.mainBus, to.mainBus, w),
               mix (from.directOut, to.directOut, w) };
        // A filter stage runs or not alike in both (the plans are shared).
        if (stepFilterRuns[0] && oldRuns[0])
            stepSums.filter1[j] = mix (fadeSums.filter1[j], stepSums.filter1[j], w);
        if (stepFilterRuns[1] && oldRuns[1])
            stepSums.filter2[j] = mix (fadeSums.filter2[j], stepSums.filter2[j], w);
        const auto mixWeights = [w] (const RouteWeights& a, RouteWeights& b)
        {
            b.main = a.main + (b.main - a.main) * w;
            b.bus1 = a.bus1 + (b.bus1 - a.bus1) * w;
            b.bus2 = a.bus2 + (b.bus2 - a.bus2) * w;
            b.none = a.none + (b.none - a.none) * w;
        };
        if (stepFilterShares[0] && oldShares[0])
            mixWeights (fadeSums.weights1[j], stepSums.weights1[j]);
        if (stepFilterShares[1] && oldShares[1])
            mixWeights (fadeSums.weights2[j], stepSums.weights2[j]);
    }

    fadeSamplesDone += runSamples;
    if (fadeSamplesDone >= kHqSettleSamples + kHqFadeSamples)
    {
        fadeFromFactor = 0;
        activeDecimators = fresh;
    }
}

} // namespace Brimlark
