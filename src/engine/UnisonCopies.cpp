// One sample of every unison copy of a wavetable oscillator with its stages fused, four copies at a
// time here, eight in the AVX2 build where the processor has it.
#include "engine/UnisonCopies.h"

#include "engine/UnisonCopiesKernel.h"

namespace Brimlark
{

// Built in UnisonCopiesAvx2.cpp with AVX2 enabled.
CopySums renderWavetableCopiesEightLanes (const UnisonCopyJob& job) noexcept;
void renderWavetableCopyRunEightLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                       float* left, float* right) noexcept;

namespace
{
bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

const bool kHasAvx2 = processorHasAvx2();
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
    if (job.count == 1 && ! (job.phaseStage1 || job.phaseStage2 || job.outputStage1 || job.outputStage2))
        renderSingleCopyRun (job, count, left, right);
    else if (job.count == 1)
        renderCopyRun<float> (job, count, mod1, mod2, left, right);
    else if (width == SimdWidth::Best && kHasAvx2 && job.count > 4)
        renderWavetableCopyRunEightLanes (job, count, mod1, mod2, left, right);
    else
        renderCopyRun<Float4> (job, count, mod1, mod2, left, right);
}

} // namespace Brimlark
