// The benchmark scenarios: processors set up with a patch and held notes, shared by the bench and the reference test.
#pragma once

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark::bench
{

constexpr double kBenchSampleRate = 48000.0;
constexpr int kBenchBlockSize = 512;
// Every random generator the engine owns starts here, so two renders of a scenario are identical.
constexpr juce::int64 kBenchSeed = 0x5eed2024;

// The HQ settings as stored: 0 "1x", 1 "2x", 2 "4x".
constexpr int kHq1x = 0, kHq2x = 1, kHq4x = 2;

// Prepares for 48 kHz, 512-sample blocks at the HQ setting `hq` and seeds the engine's random
// generators.
void prepareForBench (BrimlarkAudioProcessor& processor, int hq = kHq1x);

// The init sound with eight held notes.
void setUpInit8 (BrimlarkAudioProcessor& processor, int hq = kHq1x);

// Everything expensive at once: 16 held notes; three oscillators with 16 unison copies and both warp
// slots; sub and noise; a 24 dB ladder and a comb; reverb, delay, chorus and distortion on the main
// bus, phaser and flanger on bus 1; six master equaliser bands; eight matrix slots.
void setUpHeavy (BrimlarkAudioProcessor& processor, int hq = kHq1x);

// Renders numBlocks blocks of kBenchBlockSize into `buffer` (2 channels, resized if needed).
void renderBlocks (BrimlarkAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int numBlocks);

// The heavy reference render: a fresh processor, kReferenceBlocks blocks, left then right channel.
constexpr int kReferenceBlocks = 24; // 0.256 s
juce::AudioBuffer<float> renderHeavyReference();

// The init8 scenario from a fresh processor through the decay into sustain.
constexpr int kInitRenderBlocks = 120; // 1.28 s
juce::AudioBuffer<float> renderInit8();

// Notes that start, glide, steal and end in blocks of an odd size, with every source, both filters in
// series, curved envelopes and the matrix on: renders of it show whether a change to the engine kept
// every sample (compare two builds' --write-render output byte for byte).
constexpr int kChurnBlockSize = 100;
constexpr int kChurnBlocks = 120;
juce::AudioBuffer<float> renderChurn();

// One note of the init saw (or the saw with a HARD SYNC warp at `syncAmount`) at the HQ setting
// `hq`: `numSamples` samples of the left channel from `skipSeconds` in.
std::vector<float> renderSawNote (int note, int hq, float syncAmount, double skipSeconds, int numSamples);

// The aliasing of a periodic render at `fundamentalHz`: the energy between the harmonics against
// the energy within +-6 bins of each harmonic (DC counting as one), in dB, from a Blackman-Harris
// windowed spectrum of the samples (a power of two of them) up to `upToHz`.
double aliasingDb (const std::vector<float>& samples, double sampleRate, double fundamentalHz, double upToHz);

} // namespace Brimlark::bench
