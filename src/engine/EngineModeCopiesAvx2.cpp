// The engine-mode formulas eight copies at a time, built with AVX2 (the build gives this file
// -mavx2); only called where the processor reports AVX2.
#define BRIMLARK_SIMD_TARGET avx2
#include "engine/EngineModeKernel.h"

#ifndef __AVX2__
#error "this file must be built with AVX2 enabled"
#endif

namespace Brimlark
{

void renderEngineModeCopiesEightLanes (const EngineModeJob& job, const float* phases, float* samples,
                                       int count) noexcept
{
    engineModeCopies<Float8> (job, phases, samples, count);
}

void renderEngineModeCopyRunEightLanes (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride,
                                        int count, const float* mod1, const float* mod2, float* left,
                                        float* right) noexcept
{
    engineModeCopyRun<Float8> (copies, jobs, jobStride, count, mod1, mod2, left, right);
}

} // namespace Brimlark
