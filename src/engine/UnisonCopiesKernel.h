// The fused unison kernel, written once for any lane count: UnisonCopies.cpp builds it for four
// lanes and UnisonCopiesAvx2.cpp for eight. It includes nothing from the framework, so the AVX2
// build of it shares no inline code with the rest of the plug-in.
#pragma once

#include "engine/FrameRead.h"
#include "engine/PhaseWarpFormulas.h"
#include "engine/SimdFloat.h"
#include "engine/UnisonCopies.h"
#include "wavetables/TableGeometry.h"

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{

// The read of WavetableBank::sample for a group of copies, on the frame pair mixed into one.
template <typename V> BRIMLARK_SIMD V readFramePair (const UnisonCopyJob& job, V phase) noexcept
{
    const auto spot = frameSpotOf (phase);
    const V s0 = gatherLanes (job.frame, spot.index), s1 = gatherLanes (job.frame, nextFrameIndex (spot.index));
    return s0 + (s1 - s0) * spot.fraction;
}

// advancePhase for a group of running phases and their steps (0..0.48): the same results, with
// branches only between the usual case and the rest.
template <typename V> BRIMLARK_SIMD V advanceCopyPhases (V running, V step) noexcept
{
    const V next = running + step;
    if (allLanes ((running >= 0.0f) & (running < 1.0f)))
        return select (next >= 1.0f, next - 1.0f, next);
    // Any phase: whole cycles removed, anything left outside 0..1 wrapped, a phase that is not a
    // finite number restarted at 0.
    const V reduced = select (next >= 1.0f, next - floorOf (next), next);
    const V finite = finiteOrZero (reduced);
    const V wrapped = finite - floorOf (finite);
    return select ((reduced >= 0.0f) & (reduced < 1.0f), reduced, select (wrapped < 1.0f, wrapped, V {}));
}

// The stages of UnisonCopyJob for every copy, `V` holding a group of them.
template <typename V> BRIMLARK_SIMD CopySums renderCopies (const UnisonCopyJob& job) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    // Whole groups cover the copies (at most 16); the lanes past the count have a step and gains
    // of 0, so they stay put and add nothing.
    const int lanes = (job.count + width - 1) / width * width;
    V sumLeft {}, sumRight {};
    for (int i = 0; i < lanes; i += width)
    {
        const V running = loadLanes<V> (job.runningPhases + i);
        const V step = loadLanes<V> (job.steps + i);
        V phase = advanceCopyPhases (running, step);
        storeLanes (job.runningPhases + i, phase);

        if (job.phaseStage1)
            phase = warp::activePhaseStage (job.mode1, job.amount1, phase, job.mod1);
        if (job.phaseStage2)
            phase = warp::activePhaseStage (job.mode2, job.amount2, phase, job.mod2);

        V sample = readFramePair (job, phase);

        // Both output stages see the final phase.
        if (job.outputStage1)
            sample = warp::activeOutputStage (job.mode1, job.amount1, phase, sample, job.mod1);
        if (job.outputStage2)
            sample = warp::activeOutputStage (job.mode2, job.amount2, phase, sample, job.mod2);

        sumLeft += sample * loadLanes<V> (job.gainLeft + i);
        sumRight += sample * loadLanes<V> (job.gainRight + i);
    }
    return { sumOfLanes (sumLeft), sumOfLanes (sumRight) };
}

// renderCopies for a run of samples, each with its own modulators.
template <typename V>
BRIMLARK_SIMD void renderCopyRun (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2, float* left,
                                  float* right) noexcept
{
    UnisonCopyJob sampleJob = job;
    for (int s = 0; s < count; ++s)
    {
        sampleJob.mod1 = mod1[s];
        sampleJob.mod2 = mod2[s];
        const CopySums sums = renderCopies<V> (sampleJob);
        left[s] = sums.left;
        right[s] = sums.right;
    }
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
