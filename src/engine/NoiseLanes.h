// The looped noise of several voices side by side, one voice to a lane: each voice's read position
// waits on the one before it every sample, so a voice alone waits on each addition in turn, while
// voices side by side share each wait.
#pragma once

#include "wavetables/WavetableBank.h"

#include <array>

namespace Brimlark
{

// The longest run the lanes take at once, in samples.
constexpr int kMaxNoiseLaneRun = 256;

// Up to kMaxVoices voices of one looped noise type over `count` samples, all starting unfinished
// at their own position, step and colouring state. Each lane's samples come out as renderNoiseRun
// gives its voice's mono output, bit for bit, and its state ends where renderNoiseRun leaves it.
struct NoiseLanes
{
    static constexpr int kMaxVoices = 16;

    const NoiseSampleData* data = nullptr;
    int type = 0; // the noise type, which picks the colouring
    int voices = 0;
    int count = 0;
    float level = 0.0f; // sourceLevel of the noise level and its modulation

    // Per voice, advanced in place.
    alignas (64) std::array<float, kMaxVoices> position {}, step {}, pink0 {}, pink1 {}, pink2 {}, brown {};
    std::array<juce::Random*, kMaxVoices> random {};

    // Row j holds every voice's sample j (column v: voice v); `draws` is scratch for the white values.
    alignas (64) std::array<float, kMaxNoiseLaneRun * kMaxVoices> mono, draws;

    float sampleOf (int voice, int j) const noexcept { return mono[(size_t) (j * kMaxVoices + voice)]; }
};

// Runs the lanes four voices to a vector, eight where the processor has AVX2, sixteen where it has
// AVX-512.
void renderNoiseLanes (NoiseLanes& lanes) noexcept;

// The same with the vector width chosen by the caller (4, 8 only where the processor has AVX2, 16 only
// where it has AVX-512), so every width can be checked on one machine.
void renderNoiseLanesWithWidth (NoiseLanes& lanes, int width) noexcept;

} // namespace Brimlark
