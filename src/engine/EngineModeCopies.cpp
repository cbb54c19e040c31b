// The engine-mode formulas for a group of unison copies, four at a time here, eight in the AVX2
// build where the processor has it.
#include "engine/EngineModeCopies.h"

#include "engine/CpuFeatures.h"
#include "engine/EngineModeKernel.h"

namespace Brimlark
{

// Built in EngineModeCopiesAvx2.cpp with AVX2 enabled.
void renderEngineModeCopiesEightLanes (const EngineModeJob& job, const float* phases, float* samples,
                                       int count) noexcept;
void renderEngineModeCopyRunEightLanes (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride,
                                        int count, const float* mod1, const float* mod2, float* left,
                                        float* right) noexcept;

namespace
{
const bool kHasAvx2 = processorHasAvx2();
}

void renderEngineModeCopies (const EngineModeJob& job, const float* phases, float* samples, int count,
                             SimdWidth width) noexcept
{
    if (count == 1)
        samples[0] = engineModeLanes (job, phases[0]);
    else if (width == SimdWidth::Best && kHasAvx2 && count > 4)
        renderEngineModeCopiesEightLanes (job, phases, samples, count);
    else
        engineModeCopies<Float4> (job, phases, samples, count);
}

float renderEngineModeCopy (const EngineModeJob& job, float phase) noexcept
{
    return engineModeLanes (job, phase);
}

void renderEngineModeCopyRun (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride, int count,
                              const float* mod1, const float* mod2, float* left, float* right, SimdWidth width) noexcept
{
    count = count < kMaxEngineModeRun ? count : kMaxEngineModeRun;
    if (copies.count == 1)
        engineModeCopyRun<float> (copies, jobs, jobStride, count, mod1, mod2, left, right);
    else if (width == SimdWidth::Best && kHasAvx2 && copies.count > 4)
        renderEngineModeCopyRunEightLanes (copies, jobs, jobStride, count, mod1, mod2, left, right);
    else
        engineModeCopyRun<Float4> (copies, jobs, jobStride, count, mod1, mod2, left, right);
}

} // namespace Brimlark
