// The sine-shaped sub of several voices side by side, one voice to a lane: a voice alone waits on
// each step of its phase in turn and shapes a few samples at a time, while voices side by side
// share each wait and every shape's arithmetic.
#pragma once

#include <array>
#include <cstddef>

namespace Brimlark
{

// The longest run the lanes take at once, in samples.
constexpr int kMaxSubLaneRun = 256;

// Up to kMaxVoices voices of the sub with a sine shape over `count` samples, each at its own held
// phase step, every phase in 0..1 (1 excluded) and every step in 0..1 (1 excluded). Each lane's
// samples come out as renderSubRun gives its voice's mono output at that step, bit for bit, and its
// phase ends where renderSubRun leaves it.
struct SubLanes
{
    static constexpr int kMaxVoices = 16;

    int voices = 0;
    int count = 0;
    bool saturated = false; // shape 1 (the saturated sine) rather than shape 0
    float level = 0.0f;     // sourceLevel of the sub level and its modulation
    float scale = 0.0f;     // the sub's output scale, set by renderSubLanes

    // Per voice, advanced in place.
    alignas (64) std::array<float, kMaxVoices> phase {}, step {};

    // Row j holds every voice's sample j (column v: voice v).
    alignas (64) std::array<float, kMaxSubLaneRun * kMaxVoices> mono;

    float sampleOf (int voice, int j) const noexcept { return mono[(std::size_t) (j * kMaxVoices + voice)]; }
};

// Runs the lanes four voices to a vector, eight where the processor has AVX2, sixteen where it has
// AVX-512.
void renderSubLanes (SubLanes& lanes) noexcept;

// The same with the vector width chosen by the caller (4, 8 only where the processor has AVX2, 16 only
// where it has AVX-512), so every width can be checked on one machine.
void renderSubLanesWithWidth (SubLanes& lanes, int width) noexcept;

} // namespace Brimlark
