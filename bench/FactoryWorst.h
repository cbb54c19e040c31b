// The factory-worst scenario: the slowest factory program of the catalogue playing its phrase over and over.
#pragma once

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark::bench
{

// The program with the lowest real-time factor in the catalogue's table (scripts/render-programs);
// look again when the engine or the recipes change.
constexpr int kFactoryWorstProgram = 87; // Pure Sine Organ-Choir Pad

void setUpFactoryWorst (BrimlarkAudioProcessor& processor, int hq);

// Plays a program's phrase from its start, block by block, starting again a second after each end.
class PhraseLoop
{
public:
    explicit PhraseLoop (int program);

    void renderBlocks (BrimlarkAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int numBlocks);

private:
    juce::MidiMessageSequence phrase;
    juce::int64 loopSamples = 0;
    juce::int64 position = 0;
    juce::MidiBuffer midi;
};

} // namespace Brimlark::bench
