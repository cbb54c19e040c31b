// One sample of every unison copy of a wavetable oscillator with its stages fused: phase advance,
// warp phase stages, the table read, warp output stages and the stereo sum.
#pragma once

#include <array>

namespace Brimlark
{

struct LonePhaseRun;

struct UnisonCopyJob
{
    float* runningPhases = nullptr; // 16 entries, advanced in place
    const float* steps = nullptr;   // 16 phase steps, 0 past the count
    const float* gainLeft = nullptr; // 16 copy gains times pan gains, 0 past the count
    const float* gainRight = nullptr;
    int count = 1;

    // The warp slots: a stage runs only when its flag is set (the slot is active and its mode
    // has that stage); amounts are clamped, modulators finite.
    int mode1 = 0, mode2 = 0;
    float amount1 = 0.0f, amount2 = 0.0f, mod1 = 0.0f, mod2 = 0.0f;
    bool phaseStage1 = false, phaseStage2 = false, outputStage1 = false, outputStage2 = false;

    // The frame to read: the position's two frames already mixed (see MixedFrame).
    const float* frame = nullptr;

    // A lone copy's phases through the run worked out ahead, or null (see LonePhaseRun).
    const LonePhaseRun* lonePhases = nullptr;
};

struct CopySums
{
    float left = 0.0f, right = 0.0f;
};

enum class SimdWidth
{
    Best,                // the widest the processor runs: sixteen lanes with AVX-512, eight with AVX2, else
                         // four (sixteen gathering where processorGathersFast says so)
    FourLanes,           // the baseline every x86-64 processor runs
    EightLanes,          // AVX2 where the processor has it, else four
    SixteenLanes,        // AVX-512 where the processor has it, else as Best
    SixteenLanesGathered // as SixteenLanes, reading tables with gathers (see PairReads)
};

// How a group reads its sample pairs: each pair as one load (gatherAdjacentPairs), or as gathers (each
// pair one element of a 64-bit gather, see gatherPairs). Which is faster depends on the processor (see
// processorGathersFast); both read the same samples.
enum class PairReads
{
    Loads,
    Gathers
};

// How sixteen lanes of a width read their tables: gathers for SixteenLanesGathered, and for Best
// where processorGathersFast says so; loads otherwise.
PairReads pairReadsFor (SimdWidth width) noexcept;

// Whether a width runs as it says on this processor (Best and FourLanes always do).
bool simdWidthRuns (SimdWidth width) noexcept;

// How many copies a group takes for a width and a copy count on this processor.
enum class CopyLanes
{
    Four,
    Eight,
    Sixteen
};
CopyLanes copyLanesFor (SimdWidth width, int copies) noexcept;

// Renders one sample of the job's copies and returns their gain-weighted stereo sums. All
// widths give the same phases and samples; only the order of the final sums differs.
CopySums renderWavetableCopies (const UnisonCopyJob& job, SimdWidth width = SimdWidth::Best) noexcept;

// The most samples renderWavetableCopyRun takes in one call.
constexpr int kMaxCopyRun = 256;

// Where a copy run's sums go: sample s's into left[s] and right[s], or with `mono` each times
// `scale` and their mean, ((scale left) + (scale right)) 0.5, into mono[s]: the oscillator's output
// written as the sums come, instead of in a pass of its own.
struct CopyRunOut
{
    float* left = nullptr;
    float* right = nullptr;
    float* mono = nullptr;
    float scale = 1.0f;

    CopyRunOut from (int start) const noexcept
    {
        return { left + start, right + start, mono != nullptr ? mono + start : nullptr, scale };
    }
};

// `count` samples (at most kMaxCopyRun) of the job's copies in a row with the phase steps held: sample s
// takes the modulators mod1[s] and mod2[s] (finite) and writes its sums to left[s] and right[s].
// The same results as one renderWavetableCopies call per sample.
void renderWavetableCopyRun (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2, float* left,
                             float* right, SimdWidth width = SimdWidth::Best) noexcept;
// The same into `out`.
void renderWavetableCopyRun (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                             const CopyRunOut& out, SimdWidth width = SimdWidth::Best) noexcept;

// The phases of a lone copy (one copy, no warp stage) through a run, worked out ahead with other
// voices' side by side: each voice's phases follow one another, so a voice alone waits on every
// addition in turn, while several share each wait. A run of the job's copy uses them only when
// they were made from its start phase, step and length, which then ends at `end`.
struct LonePhaseRun
{
    float start = 0.0f, step = 0.0f, end = 0.0f;
    int count = 0; // 0: nothing worked out
    alignas (16) std::array<float, kMaxCopyRun> phases {};
};

// Works out each run's phases from its start, step and count (up to kMaxCopyRun), as the copy run
// would one sample after another; a run outside the usual case (a phase outside 0..1, a step of a
// cycle or more) gets count 0 and is left to the copy run.
void advanceLonePhaseRuns (LonePhaseRun* const* runs, int numRuns) noexcept;

} // namespace Brimlark
