// The noise oscillator's per-sample formulas: restart, transposition, read, one-shot fade and
// the colouring of the looped noises.
#pragma once

#include "engine/NoiseOscState.h"
#include "engine/SubOscillator.h"
#include "wavetables/WavetableBank.h"

#include <array>

namespace Brimlark
{

constexpr float kNoiseOutputScale = 0.36f;
constexpr float kMaxNoiseTransposeSemis = 36.0f;
constexpr float kOneShotStartLimit = 0.92f;
constexpr float kOneShotFadeStart = 0.96f;
// The recordings advance one entry per output sample at this rate when untransposed.
constexpr float kNoiseNativeRate = 44100.0f;

// The voice's noise run-time fields, gathered by reference so one call can advance them all.
struct NoiseRunState
{
    float& position; // 0-1 through the recording
    bool& restart;
    bool& finished;
    std::array<float, 3>& pinkState;
    float& brownState;
    juce::Random& random;
};

// Start position after a restart, from the random draw r (0-1).
float noiseStartPosition (const NoiseOscState& noise, float r) noexcept;

// A restart asked for by a note's start: a new start position (one random draw) and unfinished.
// A run takes it before its first sample.
void takeNoiseRestart (const NoiseOscState& noise, const NoiseRunState& run) noexcept;

// Transposition in semitones: pitch knob plus its modulation (+-24), fine, key tracking around
// note 60; the total is held to +-36.
float noiseTransposeSemis (const NoiseOscState& noise, float tuneMod, float voicePitch) noexcept;

// Read-position step per output sample (a fraction of the recording).
float noiseStep (float transposeSemis, float sampleRate) noexcept;
float noiseStep (float transposeSemis, float sampleRate, SemitoneRatioMemo& transposeRatio) noexcept;

// Linear read of the recording at `position` (its fractional part).
float readNoise (const NoiseSampleData& data, float position) noexcept;

// A looped read position one step on, back into 0..1.
float wrapNoisePosition (float position) noexcept;

// Fade-out of a one-shot over the last 4 % of the recording.
float oneShotFade (float position) noexcept;

// Fills out[0..count) with the values count calls of random.nextFloat() would give, and leaves
// random where those calls would.
void nextFloats (juce::Random& random, float* out, int count) noexcept;

// The same into out[0], out[stride], out[2 * stride] ...
void nextFloats (juce::Random& random, float* out, int count, int stride) noexcept;

// Moves random on as count calls of random.nextFloat() would.
void skipFloats (juce::Random& random, int count) noexcept;

// Colours a looped noise with the white value `white` (-1..1) by type: white mix (1), pink
// (2, 5, 7), brown (3); other types pass unchanged.
float colourNoise (int type, float s, float white, std::array<float, 3>& pinkState, float& brownState) noexcept;

// One sample of an enabled noise oscillator.
SourceSample renderNoiseSample (const NoiseOscState& noise, const WavetableBank& bank, const NoiseRunState& run,
                                float voicePitch, float levelMod, float tuneMod, float sampleRate) noexcept;

// The same with the pan gains of noise.pan worked out by the caller and the voice's memo of its
// transposition ratio.
SourceSample renderNoiseSample (const NoiseOscState& noise, const WavetableBank& bank, const NoiseRunState& run,
                                float voicePitch, float levelMod, float tuneMod, float sampleRate, SourcePan pan,
                                SemitoneRatioMemo& transposeRatio) noexcept;

// renderNoiseSample for `count` samples in a row at voicePitches[0..count) into out[0..count), the
// settings and modulation holding for the run.
void renderNoiseRun (const NoiseOscState& noise, const WavetableBank& bank, const NoiseRunState& run,
                     const float* voicePitches, int count, float levelMod, float tuneMod, float sampleRate,
                     SourcePan pan, SemitoneRatioMemo& transposeRatio, SourceRunOut out) noexcept;

} // namespace Brimlark
