// Offline rendering: a play head that plays at a fixed tempo from position 0, MIDI placed into blocks, and a tail detector.
#include "render/OfflineRenderer.h"

namespace Brimlark
{
namespace
{
// Below this level (about -90 dBFS) for a quarter second, the tail counts as died out.
constexpr float kSilenceLevel = 3.0e-5f;
constexpr double kSilenceSeconds = 0.25;

// Stands in for a host's transport: renderSequence sets samplePosition to each block's first
// sample before processBlock, and every position field is derived from it.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double bpmIn) : bpm (bpmIn) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / sampleRate);
        // Quarter notes since the start. At 48000 Hz and 120 bpm, sample 96000 is 2 s, which is 2
        // * 120 / 60 = 4 quarter notes.
        info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
        info.setIsPlaying (true);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        return info;
    }

    double bpm;
    // Overwritten by renderSequence with the settings' rate before any block is processed.
    double sampleRate = 48000.0;
    juce::int64 samplePosition = 0;
};
} // namespace

float OfflineRenderStats::peakDb() const
{
    return juce::Decibels::gainToDecibels (peak, -200.0f);
}

float OfflineRenderStats::rmsDb() const
{
    // Guards the division below when nothing was rendered.
    if (samples <= 0)
        return -200.0f;
    // sumSquares covers both channels, so the mean divides by twice the frame count.
    return juce::Decibels::gainToDecibels ((float) std::sqrt (sumSquares / (double) (samples * 2)), -200.0f);
}

OfflineRenderStats renderSequence (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                                   const OfflineRenderSettings& settings, const RenderSink& sink,
                                   const RenderProgress& progress)
{
    const double sr = settings.sampleRate;
    // Clamped so that every pass through the loop advances the position by at least one sample.
    const int blockSize = juce::jmax (1, settings.blockSize);

    FixedTempoPlayHead playHead (settings.tempo);
    playHead.sampleRate = sr;
    // The play head is a local, so it is detached again before returning.
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sr, blockSize);
    processor.prepareToPlay (sr, blockSize);

    const double lastEvent = events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
    // -1 marks the automatic length, which stops once the tail dies out or at maxSeconds.
    const auto fixedLength = settings.seconds.has_value() ? (juce::int64) std::llround (*settings.seconds * sr) : (juce::int64) -1;
    const auto maxLength = fixedLength >= 0 ? fixedLength : (juce::int64) std::llround (settings.maxSeconds * sr);
    const auto lastEventSample = (juce::int64) std::llround (lastEvent * sr);
    const auto silenceNeeded = (juce::int64) std::llround (kSilenceSeconds * sr);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    OfflineRenderStats stats;
    int nextEvent = 0;
    juce::int64 position = 0, silentRun = 0;

    while (position < maxLength)
    {
        // The last block may be short. With maxLength 100 and blockSize 64, the blocks are 64 and
        // then 36 samples.
        const int n = (int) juce::jmin ((juce::int64) blockSize, maxLength - position);
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        while (nextEvent < events.getNumEvents())
        {
            const auto& msg = events.getEventPointer (nextEvent)->message;
            const auto at = (juce::int64) std::llround (msg.getTimeStamp() * sr);
            // Events at or past this block's end wait for a later block, which relies on the
            // sequence being in time order.
            if (at >= position + n)
                break;
            // Clamped into the block, so an event stamped before the current position plays at
            // sample 0.
            midi.addEvent (msg, (int) juce::jlimit ((juce::int64) 0, (juce::int64) n - 1, at - position));
            ++nextEvent;
        }

        playHead.samplePosition = position;
        processor.processBlock (buffer, midi);

        float blockPeak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* d = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (d[i]))
                    stats.allFinite = false;
                blockPeak = juce::jmax (blockPeak, std::abs (d[i]));
                stats.sumSquares += (double) d[i] * (double) d[i];
            }
        }
        stats.peak = juce::jmax (stats.peak, blockPeak);
        if (sink)
            sink (buffer, n);
        position += n;

        if (fixedLength < 0)
        {
            // Any block peaking at or above the level resets the run. At 48 kHz, 12000 quiet
            // samples are needed.
            silentRun = blockPeak < kSilenceLevel ? silentRun + n : 0;
            // The render stops only after the last event's time, with all events sent and the
            // silence run long enough.
            if (position >= lastEventSample && nextEvent >= events.getNumEvents() && silentRun >= silenceNeeded)
                break;
        }
        if (progress)
            progress ((double) position / (double) maxLength);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    stats.samples = position;
    stats.seconds = (double) position / sr;
    return stats;
}

juce::AudioBuffer<float> renderToBuffer (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                                         const OfflineRenderSettings& settings, OfflineRenderStats* statsOut)
{
    juce::AudioBuffer<float> out (2, 0);
    juce::int64 written = 0;
    const auto stats = renderSequence (processor, events, settings, [&] (const juce::AudioBuffer<float>& block, int n) {
        if (written + n > out.getNumSamples())
            out.setSize (2, (int) juce::jmax (written + n, (juce::int64) out.getNumSamples() * 2), true, true, false);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, (int) written, block, ch, 0, n);
        written += n;
    });
    // Trimmed to exactly what was written.
    out.setSize (2, (int) written, true, true, false);
    if (statsOut != nullptr)
        *statsOut = stats;
    return out;
}

} // namespace Brimlark
