// The engine-mode formulas sixteen copies at a time, built with AVX-512 (the build gives this file
// -mavx512f -mavx512dq -mavx512bw -mavx512vl); only called where the processor and the operating
// system support it.
#define BRIMLARK_SIMD_TARGET avx512
#include "engine/EngineModeKernel.h"

#ifndef __AVX512F__
#error "this file must be built with AVX-512 enabled"
#endif

namespace Brimlark
{

void renderEngineModeCopiesSixteenLanes (const EngineModeJob& job, const float* phases, float* samples, int count,
                                         PairReads reads) noexcept
{
    engineModeCopies<Float16> (job, phases, samples, count, reads);
}

void renderEngineModeCopyRunSixteenLanes (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride,
                                          int count, const float* mod1, const float* mod2, float* left, float* right,
                                          PairReads reads) noexcept
{
    engineModeCopyRun<Float16> (copies, jobs, jobStride, count, mod1, mod2, left, right, reads);
}

void renderEngineModeCopyRunSamplePairs (const UnisonCopyJob& copies, const EngineModeJob& job, int count,
                                         const float* mod1, const float* mod2, float* left, float* right,
                                         PairReads reads) noexcept
{
    engineModeCopyRunSamplePairs (copies, job, count, mod1, mod2, left, right, reads);
}

} // namespace Brimlark
