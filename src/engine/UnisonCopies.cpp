// One sample of every unison copy of a wavetable oscillator with its stages fused, four copies at a
// time here, eight in the AVX2 build where the processor has it.
#include "engine/UnisonCopies.h"

#include "engine/CpuFeatures.h"
#include "engine/UnisonCopiesKernel.h"

namespace Brimlark
{

// Built in UnisonCopiesAvx2.cpp with AVX2 enabled.
CopySums renderWavetableCopiesEightLanes (const UnisonCopyJob& job) noexcept;
void renderWavetableCopyRunEightLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                       float* left, float* right) noexcept;

namespace
{
const bool kHasAvx2 = processorHasAvx2();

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

CopySums renderWavetableCopies (const UnisonCopyJob& job, SimdWidth width) noexcept
{
    // A single copy (the usual init sound) needs no lanes to spare.
    if (job.count == 1)
        return renderCopies<float> (job);
    if (width == SimdWidth::Best && kHasAvx2 && job.count > 4)
        return renderWavetableCopiesEightLanes (job);
    return renderCopies<Float4> (job);
}

void renderWavetableCopyRun (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2, float* left,
                             float* right, SimdWidth width) noexcept
{
    count = count < kMaxCopyRun ? count : kMaxCopyRun;
    const bool eightLanes = width == SimdWidth::Best && kHasAvx2;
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
        copyRunOneLane (job, count, mod1, mod2, left, right);
    else if (eightLanes && job.count > 4)
        renderWavetableCopyRunEightLanes (job, count, mod1, mod2, left, right);
    else
        copyRunFourLanes (job, count, mod1, mod2, left, right);
}

} // namespace Brimlark
