// Renders a factory program's audition phrase through a processor, as the catalogue, the tests and the bench use it.
#pragma once

#include "plugin/BrimlarkAudioProcessor.h"

#include <optional>

namespace Brimlark
{

constexpr double kProgramRenderRate = 48000.0;
constexpr int kProgramRenderBlock = 512;
// Every random draw of a program render starts here, so renders repeat exactly.
constexpr juce::int64 kProgramRenderSeed = 0x5eed2025;

struct ProgramRender
{
    juce::AudioBuffer<float> audio; // stereo, numSamples long
    int numSamples = 0;
    int releaseSample = 0; // where the last key of the phrase was released
    double cpuSeconds = 0.0;

    double seconds() const { return numSamples / kProgramRenderRate; }
    double realtimeFactor() const { return cpuSeconds > 0.0 ? seconds() / cpuSeconds : 0.0; }
};

// Loads program p (1-256) as a host would, seeds the processor and plays the program's phrase at
// kPhraseTempo. Without `seconds` the render runs until the tail has died out (at most 60 s).
ProgramRender renderProgramPhrase (BrimlarkAudioProcessor& processor, int program,
                                   std::optional<double> seconds = std::nullopt);

} // namespace Brimlark
