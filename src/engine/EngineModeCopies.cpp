// The engine-mode formulas for a group of unison copies, four at a time here, eight in the AVX2
// build and sixteen in the AVX-512 build where the processor has them.
#include "engine/EngineModeCopies.h"

#include "engine/EngineModeKernel.h"

namespace Brimlark
{

// Built in EngineModeCopiesAvx2.cpp with AVX2 enabled.
void renderEngineModeCopiesEightLanes (const EngineModeJob& job, const float* phases, float* samples,
                                       int count) noexcept;
// Declared here, defined with AVX2 enabled in EngineModeCopiesAvx2.cpp: the whole run of samples
// for a group of copies in eight lanes, stepping through jobs by jobStride.
void renderEngineModeCopyRunEightLanes (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride,
                                        int count, const float* mod1, const float* mod2, float* left,
                                        float* right) noexcept;

// Built in EngineModeCopiesAvx512.cpp with AVX-512 enabled.
void renderEngineModeCopiesSixteenLanes (const EngineModeJob& job, const float* phases, float* samples, int count,
                                         PairReads reads) noexcept;
// The sixteen-lane run, whose sample-pair reads follow the choice pairReadsFor makes for the
// width.
void renderEngineModeCopyRunSixteenLanes (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride,
                                          int count, const float* mod1, const float* mod2, float* left, float* right,
                                          PairReads reads) noexcept;
// Takes a single job, since it serves only runs whose every sample shares jobs[0], so two samples
// of eight copies can fill sixteen lanes.
void renderEngineModeCopyRunSamplePairs (const UnisonCopyJob& copies, const EngineModeJob& job, int count,
                                         const float* mod1, const float* mod2, float* left, float* right,
                                         PairReads reads) noexcept;

// Picks the lane width from copyLanesFor for the width and copy count, then hands the group to the
// matching kernel; per the header, each kernel yields the same samples.
void renderEngineModeCopies (const EngineModeJob& job, const float* phases, float* samples, int count,
                             SimdWidth width) noexcept
{
    // A lone copy needs no lane grouping, so only samples[0] is written and the padding past it is
    // left untouched.
    if (count == 1)
        samples[0] = engineModeLanes (job, phases[0]);
    else if (const auto lanes = copyLanesFor (width, count); lanes == CopyLanes::Sixteen)
        renderEngineModeCopiesSixteenLanes (job, phases, samples, count, pairReadsFor (width));
    else if (lanes == CopyLanes::Eight)
        renderEngineModeCopiesEightLanes (job, phases, samples, count);
    else
        engineModeCopies<Float4> (job, phases, samples, count);
}

float renderEngineModeCopy (const EngineModeJob& job, float phase) noexcept
{
    // The scalar form, as renderEngineModeCopies uses for a count of 1.
    return engineModeLanes (job, phase);
}

void renderEngineModeCopyRun (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride, int count,
                              const float* mod1, const float* mod2, float* left, float* right, SimdWidth width) noexcept
{
    // Longer runs are cut, not split: a count of 20 writes only the first 8 samples, so the caller
    // must loop.
    count = count < kMaxEngineModeRun ? count : kMaxEngineModeRun;
    // A lone copy runs through the scalar float instantiation and never reaches copyLanesFor.
    if (copies.count == 1)
        engineModeCopyRun<float> (copies, jobs, jobStride, count, mod1, mod2, left, right);
    else if (const auto lanes = copyLanesFor (width, copies.count); lanes == CopyLanes::Sixteen)
        renderEngineModeCopyRunSixteenLanes (copies, jobs, jobStride, count, mod1, mod2, left, right,
                                             pairReadsFor (width));
    else if (lanes == CopyLanes::Eight && jobStride == 0 && count > 1 && copyLanesFor (width, 16) == CopyLanes::Sixteen)
        // Eight copies with one job for the run: where sixteen lanes run, two samples go together.
        renderEngineModeCopyRunSamplePairs (copies, jobs[0], count, mod1, mod2, left, right, pairReadsFor (width));
    else if (lanes == CopyLanes::Eight)
        renderEngineModeCopyRunEightLanes (copies, jobs, jobStride, count, mod1, mod2, left, right);
    else
        engineModeCopyRun<Float4> (copies, jobs, jobStride, count, mod1, mod2, left, right);
}

} // namespace Brimlark
