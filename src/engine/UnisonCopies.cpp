// One sample of every unison copy of a wavetable oscillator with its stages fused, four copies at a
// time here, eight in the AVX2 build and sixteen in the AVX-512 build where the processor has them.
#include "engine/UnisonCopies.h"

#include "engine/CpuFeatures.h"
#include "engine/UnisonCopiesKernel.h"

#include <array>

namespace Brimlark
{

// Built in UnisonCopiesAvx2.cpp with AVX2 enabled.
CopySums renderWavetableCopiesEightLanes (const UnisonCopyJob& job) noexcept;
void renderWavetableCopyRunEightLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                       const CopyRunOut& out) noexcept;

// Built in UnisonCopiesAvx512.cpp with AVX-512 enabled.
CopySums renderWavetableCopiesSixteenLanes (const UnisonCopyJob& job) noexcept;
void singleCopyRunSixteenLanesGathered (const UnisonCopyJob& job, int count, const CopyRunOut& out) noexcept;
void renderWavetableCopyRunSixteenLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                         const CopyRunOut& out, PairReads reads) noexcept;

namespace
{
const bool kHasAvx2 = processorHasAvx2();
const bool kHasAvx512 = processorHasAvx512();
const bool kGathersFast = processorGathersFast();

// Each way through a run is a function of its own, so the dispatch below stays a few jumps. The lone
// copy's run carries the init sound; where it starts within a cache line moved init8 by 2-3 %.
[[gnu::noinline, gnu::aligned (64)]] void singleCopyRunFourLanes (const UnisonCopyJob& job, int count,
                                                                  const CopyRunOut& out) noexcept
{
    renderSingleCopyRun<Float4> (job, count, out);
}

[[gnu::noinline]] void copyRunOneLane (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                       const CopyRunOut& out) noexcept
{
    renderCopyRun<float> (job, count, mod1, mod2, out);
}

[[gnu::noinline]] void copyRunFourLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                         const CopyRunOut& out) noexcept
{
    renderCopyRun<Float4> (job, count, mod1, mod2, out);
}

[[gnu::noinline]] void renderCopyRunInPasses (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                              const CopyRunOut& out, SimdWidth width) noexcept
{
    for (int start = 0; start < count; start += kCopyRunPass)
        renderWavetableCopyRun (job, count - start < kCopyRunPass ? count - start : kCopyRunPass, mod1 + start,
                                mod2 + start, out.from (start), width);
}
} // namespace

PairReads pairReadsFor (SimdWidth width) noexcept
{
    return width == SimdWidth::SixteenLanesGathered || (width == SimdWidth::Best && kGathersFast) ? PairReads::Gathers
                                                                                                  : PairReads::Loads;
}

bool simdWidthRuns (SimdWidth width) noexcept
{
    switch (width)
    {
        case SimdWidth::EightLanes:
            return kHasAvx2;
        case SimdWidth::SixteenLanes:
        case SimdWidth::SixteenLanesGathered:
            return kHasAvx512;
        default:
            return true;
    }
}

CopyLanes copyLanesFor (SimdWidth width, int copies) noexcept
{
    // Wider groups only where they take fewer of them.
    if (copies > 8 && kHasAvx512
        && (width == SimdWidth::Best || width == SimdWidth::SixteenLanes || width == SimdWidth::SixteenLanesGathered))
        return CopyLanes::Sixteen;
    if (copies > 4 && kHasAvx2 && width != SimdWidth::FourLanes)
        return CopyLanes::Eight;
    return CopyLanes::Four;
}

CopySums renderWavetableCopies (const UnisonCopyJob& job, SimdWidth width) noexcept
{
    // A single copy (the usual init sound) needs no lanes to spare.
    if (job.count == 1)
        return renderCopies<float> (job);
    switch (copyLanesFor (width, job.count))
    {
        case CopyLanes::Sixteen:
            return renderWavetableCopiesSixteenLanes (job);
        case CopyLanes::Eight:
            return renderWavetableCopiesEightLanes (job);
        default:
            return renderCopies<Float4> (job);
    }
}

void renderWavetableCopyRun (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2, float* left,
                             float* right, SimdWidth width) noexcept
{
    renderWavetableCopyRun (job, count, mod1, mod2, CopyRunOut { left, right }, width);
}

void renderWavetableCopyRun (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                             const CopyRunOut& out, SimdWidth width) noexcept
{
    count = count < kMaxCopyRun ? count : kMaxCopyRun;
    // One copy reads its frame four samples at a time with plain loads (on the machines measured an
    // eight-lane gather took longer), or sixteen at a time where sample pairs are gathered.
    if (job.count == 1 && ! (job.phaseStage1 || job.phaseStage2 || job.outputStage1 || job.outputStage2))
    {
        // (copyLanesFor says whether the width runs sixteen lanes on this processor.)
        if (pairReadsFor (width) == PairReads::Gathers && copyLanesFor (width, 16) == CopyLanes::Sixteen)
            singleCopyRunSixteenLanesGathered (job, count, out);
        else
            singleCopyRunFourLanes (job, count, out);
        return;
    }
    // Longer runs go in passes of what the copies keep sums for.
    if (count > kCopyRunPass)
        return renderCopyRunInPasses (job, count, mod1, mod2, out, width);
    if (job.count == 1)
        return copyRunOneLane (job, count, mod1, mod2, out);
    switch (copyLanesFor (width, job.count))
    {
        case CopyLanes::Sixteen:
            return renderWavetableCopyRunSixteenLanes (job, count, mod1, mod2, out, pairReadsFor (width));
        case CopyLanes::Eight:
            return renderWavetableCopyRunEightLanes (job, count, mod1, mod2, out);
        default:
            return copyRunFourLanes (job, count, mod1, mod2, out);
    }
}

void advanceLonePhaseRuns (LonePhaseRun* const* runs, int numRuns) noexcept
{
    // Four runs to a register and up to four registers interleaved, so their additions overlap.
    constexpr int kMaxGroups = 4, kMaxRuns = 4 * kMaxGroups;
    std::array<LonePhaseRun*, kMaxRuns> usual {};
    int numUsual = 0, longest = 0;
    for (int r = 0; r < numRuns; ++r)
    {
        LonePhaseRun& run = *runs[r];
        const bool counts = run.start >= 0.0f && run.start < 1.0f && run.step >= 0.0f && run.step < 1.0f
                            && run.count > 0 && run.count <= kMaxCopyRun && numUsual < kMaxRuns;
        if (! counts)
        {
            run.count = 0;
            continue;
        }
        usual[(size_t) numUsual++] = &run;
        longest = run.count > longest ? run.count : longest;
    }
    if (numUsual == 0)
        return;

    // Lanes without a run step through a scratch run of their own.
    LonePhaseRun spare;
    const int numGroups = (numUsual + 3) / 4;
    std::array<Float4, kMaxGroups> phase {}, step {};
    std::array<std::array<float*, 4>, kMaxGroups> out {};
    for (int g = 0; g < numGroups; ++g)
        for (int lane = 0; lane < 4; ++lane)
        {
            const int r = 4 * g + lane;
            LonePhaseRun& run = r < numUsual ? *usual[(size_t) r] : spare;
            phase[(size_t) g][lane] = run.start;
            step[(size_t) g][lane] = run.step;
            out[(size_t) g][(size_t) lane] = run.phases.data();
        }

    // The copy run's own step (every lane is in its usual case), so each phase comes out as there.
    const auto advance = [] (Float4 p, Float4 s) { return advanceCopyPhases (p, s); };
    // Four samples of each group, turned so each run's four land side by side (runs hold whole groups
    // of four: kMaxCopyRun is a multiple of four, and what lies past a run's count is not read).
    for (int s = 0; s < longest; s += 4)
        for (int g = 0; g < numGroups; ++g)
        {
            const Float4 st = step[(size_t) g];
            const Float4 a = advance (phase[(size_t) g], st), b = advance (a, st), c = advance (b, st),
                         d = advance (c, st);
            phase[(size_t) g] = d;
            const Float4 ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5),
                         ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
            const Float4 cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5),
                         cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
            auto& to = out[(size_t) g];
            store4 (to[0] + s, __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5));
            store4 (to[1] + s, __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7));
            store4 (to[2] + s, __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5));
            store4 (to[3] + s, __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7));
        }
    for (int r = 0; r < numUsual; ++r)
    {
        LonePhaseRun& run = *usual[(size_t) r];
        run.end = run.phases[(size_t) run.count - 1];
    }
}

} // namespace Brimlark
