// One sample of every unison copy of a wavetable oscillator with its stages fused, four copies at a
// time here, eight in the AVX2 build and sixteen in the AVX-512 build where the processor has them.
#include "engine/UnisonCopies.h"

#include "engine/CpuFeatures.h"
#include "engine/UnisonCopiesKernel.h"

namespace Brimlark
{

// Built in UnisonCopiesAvx2.cpp with AVX2 enabled.
CopySums renderWavetableCopiesEightLanes (const UnisonCopyJob& job) noexcept;
void renderWavetableCopyRunEightLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                       float* left, float* right) noexcept;

// Built in UnisonCopiesAvx512.cpp with AVX-512 enabled.
CopySums renderWavetableCopiesSixteenLanes (const UnisonCopyJob& job) noexcept;
void renderWavetableCopyRunSixteenLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                         float* left, float* right) noexcept;

namespace
{
const bool kHasAvx2 = processorHasAvx2();
const bool kHasAvx512 = processorHasAvx512();

// Each way through a run is a function of its own, so the dispatch below stays a few jumps.
[[gnu::noinline]] void singleCopyRunFourLanes (const UnisonCopyJob& job, int count, float* left, float* right) noexcept
{
    renderSingleCopyRun<Float4> (job, count, left, right);
}

[[gnu::noinline]] void copyRunOneLane (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                       float* left, float* right) noexcept
{
    renderCopyRun<float> (job, count, mod1, mod2, left, right);
}

[[gnu::noinline]] void copyRunFourLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                         float* left, float* right) noexcept
{
    renderCopyRun<Float4> (job, count, mod1, mod2, left, right);
}

[[gnu::noinline]] void renderCopyRunInPasses (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                              float* left, float* right, SimdWidth width) noexcept
{
    for (int start = 0; start < count; start += kCopyRunPass)
        renderWavetableCopyRun (job, count - start < kCopyRunPass ? count - start : kCopyRunPass, mod1 + start,
                                mod2 + start, left + start, right + start, width);
}
} // namespace

bool simdWidthRuns (SimdWidth width) noexcept
{
    switch (width)
    {
        case SimdWidth::EightLanes:
            return kHasAvx2;
        case SimdWidth::SixteenLanes:
            return kHasAvx512;
        default:
            return true;
    }
}

CopyLanes copyLanesFor (SimdWidth width, int copies) noexcept
{
    // Wider groups only where they take fewer of them.
    if (copies > 8 && kHasAvx512 && (width == SimdWidth::Best || width == SimdWidth::SixteenLanes))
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
    count = count < kMaxCopyRun ? count : kMaxCopyRun;
    // One copy reads its frame four samples at a time with plain loads: on the machines measured an
    // eight-lane gather took longer.
    if (job.count == 1 && ! (job.phaseStage1 || job.phaseStage2 || job.outputStage1 || job.outputStage2))
    {
        singleCopyRunFourLanes (job, count, left, right);
        return;
    }
    // Longer runs go in passes of what the copies keep sums for.
    if (count > kCopyRunPass)
        return renderCopyRunInPasses (job, count, mod1, mod2, left, right, width);
    if (job.count == 1)
        return copyRunOneLane (job, count, mod1, mod2, left, right);
    switch (copyLanesFor (width, job.count))
    {
        case CopyLanes::Sixteen:
            return renderWavetableCopyRunSixteenLanes (job, count, mod1, mod2, left, right);
        case CopyLanes::Eight:
            return renderWavetableCopyRunEightLanes (job, count, mod1, mod2, left, right);
        default:
            return copyRunFourLanes (job, count, mod1, mod2, left, right);
    }
}

} // namespace Brimlark
