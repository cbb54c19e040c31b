// Drives a processor offline, block by block, the way a host would.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace Brimlark
{

struct OfflineRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tempo = 120.0;
    std::optional<double> seconds; // fixed length; otherwise until the tail has died out
    double maxSeconds = 60.0;      // cap for the automatic length
};

struct OfflineRenderStats
{
    juce::int64 samples = 0;
    double seconds = 0.0;
    float peak = 0.0f;
    double sumSquares = 0.0; // over both channels
    bool allFinite = true;

    float peakDb() const;
    float rmsDb() const;
};

// Called with each rendered block (2 channels) and its length.
using RenderSink = std::function<void (const juce::AudioBuffer<float>&, int)>;
using RenderProgress = std::function<void (double fraction)>;

OfflineRenderStats renderSequence (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                                   const OfflineRenderSettings& settings, const RenderSink& sink,
                                   const RenderProgress& progress = {});

// Renders into memory; convenient for tests.
juce::AudioBuffer<float> renderToBuffer (juce::AudioProcessor& processor, const juce::MidiMessageSequence& events,
                                         const OfflineRenderSettings& settings, OfflineRenderStats* stats = nullptr);

} // namespace Brimlark
