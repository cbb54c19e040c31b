// The fused unison kernel, written once for any lane count: UnisonCopies.cpp builds it for four
// lanes, UnisonCopiesAvx2.cpp for eight and UnisonCopiesAvx512.cpp for sixteen. It includes nothing
// from the framework, so the wider builds of it share no inline code with the rest of the plug-in.
#pragma once

#include "engine/FrameRead.h"
#include "engine/PhaseWarpFormulas.h"
#include "engine/SimdFloat.h"
#include "engine/UnisonCopies.h"
#include "engine/WarpMode.h"
#include "wavetables/TableGeometry.h"

#include <type_traits>

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{

// What a warp stage or the read knows of a run's phases: nothing (each sample is tested), that they
// passed the stage's test (sane, see warp::isSanePhase), that every phase is in 0..1 with 1 included
// (only the read is told this), or in 0..1 with 1 excluded.
enum class StageInputs
{
    Unknown,
    Sane,
    UnitOrOnePhases,
    UnitPhases
};

// Calls f with `known` as a compile-time constant (std::integral_constant<StageInputs, ...>), so each
// kind of read gets a loop of its own.
template <typename F> BRIMLARK_SIMD void withKnownInputs (StageInputs known, F&& f)
{
    using std::integral_constant;
    switch (known)
    {
        case StageInputs::UnitPhases:
            f (integral_constant<StageInputs, StageInputs::UnitPhases> {});
            return;
        case StageInputs::UnitOrOnePhases:
            f (integral_constant<StageInputs, StageInputs::UnitOrOnePhases> {});
            return;
        case StageInputs::Sane:
            f (integral_constant<StageInputs, StageInputs::Sane> {});
            return;
        case StageInputs::Unknown:
            break;
    }
    f (integral_constant<StageInputs, StageInputs::Unknown> {});
}

// Samples s onwards (one per lane) of a copy run's output from its sums: as they are, or with `Scaled`
// each times out.scale and their mean into out.mono (see CopyRunOut). Callers hand it a local copy of
// `out`, which the stores cannot be taken to change.
template <bool Scaled, typename V> BRIMLARK_SIMD void storeCopyOutput (CopyRunOut out, int s, V left, V right) noexcept
{
    if constexpr (Scaled)
    {
        left = out.scale * left;
        right = out.scale * right;
        storeLanes (out.mono + s, (left + right) * 0.5f);
    }
    storeLanes (out.left + s, left);
    storeLanes (out.right + s, right);
}

// Calls f with whether `out` asks for the scaled output, as a compile-time constant.
template <typename F> BRIMLARK_SIMD void withCopyOutput (const CopyRunOut& out, F&& f)
{
    if (out.mono != nullptr)
        f (std::true_type {});
    else
        f (std::false_type {});
}

// The read of WavetableBank::sample for a group of copies, on the frame pair mixed into one.
template <typename V, StageInputs Known = StageInputs::Unknown, PairReads Reads = PairReads::Loads>
BRIMLARK_SIMD V readFramePair (const UnisonCopyJob& job, V phase) noexcept
{
    const auto spot = Known == StageInputs::UnitPhases        ? frameSpotOfUnit (phase)
                      : Known == StageInputs::UnitOrOnePhases ? frameSpotOfUnitOrOne (phase)
                      : Known == StageInputs::Sane            ? frameSpotOfSane (phase)
                                                              : frameSpotOf (phase);
    V s0, s1;
    readSamplePair<kSamplesPerFrame, Reads> (job.frame, spot.index, s0, s1);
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

// advanceCopyPhases over a run of samples, each phase stored. When every phase starts in 0..1 and
// every step is below 1, the usual case holds for the whole run (a phase plus a step stays below 2,
// and one subtraction brings it back), so it is checked once. Returns whether it held, leaving
// every phase in 0..1.
template <typename V> BRIMLARK_SIMD bool advancePhaseRun (V& running, V step, V* phases, int count) noexcept
{
    if (allLanes ((running >= 0.0f) & (running < 1.0f) & (step >= 0.0f) & (step < 1.0f)))
    {
        const auto advance = [&] (int s)
        {
            const V next = running + step;
            running = select (next >= 1.0f, next - 1.0f, next);
            phases[s] = running;
        };
        // One phase after another, four to a loop turn.
        int s = 0;
        for (; s + 4 <= count; s += 4)
        {
            advance (s);
            advance (s + 1);
            advance (s + 2);
            advance (s + 3);
        }
        for (; s < count; ++s)
            advance (s);
        return true;
    }
    for (int s = 0; s < count; ++s)
    {
        running = advanceCopyPhases (running, step);
        phases[s] = running;
    }
    return false;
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
    CopySums sums;
    sumOfLanes (sumLeft, sumRight, sums.left, sums.right);
    return sums;
}

// Whether every lane of the run's phases is sane (see warp::isSanePhase): then the stages and the
// read skip the clean-up each would otherwise check for sample by sample.
template <typename V> BRIMLARK_SIMD bool allSanePhases (const V* phases, int count) noexcept
{
    auto sane = warp::isSanePhase (V {});
    for (int s = 0; s < count; ++s)
        sane = sane & warp::isSanePhase (phases[s]);
    return allLanes (sane);
}

// Whether the run's phases are sane and its samples (and modulators, for a mode that reads them)
// small enough for the output formula to stay finite: activeOutputStage's test for the whole run at
// once.
template <typename V>
BRIMLARK_SIMD bool allSaneOutputInputs (int mode, bool sanePhases, const V* samples, const float* mods,
                                        int count) noexcept
{
    if (! sanePhases)
        return false;
    if (warp::outputStageReadsModulator (mode))
        for (int s = 0; s < count; ++s)
            if (! (absOf (mods[s]) <= warp::kSaneSampleLimit))
                return false;
    // The largest magnitude's bits: a non-negative float's bits order as the float does, and NaN's
    // come above every finite value's.
    using I = decltype (truncateToInt (V {}));
    I largest = __builtin_bit_cast(I, absOf (V {}));
    for (int s = 0; s < count; ++s)
    {
        const I bits = __builtin_bit_cast(I, absOf (samples[s]));
        largest = largest > bits ? largest : bits;
    }
    return allLanes (largest <= __builtin_bit_cast(int, warp::kSaneSampleLimit));
}

// What a phase stage is given: phases in 0..1 (`unit`), ones already found sane, or ones tested now.
template <typename V> BRIMLARK_SIMD StageInputs knownInputs (bool unit, bool sane, const V* phases, int count) noexcept
{
    if (unit)
        return StageInputs::UnitPhases;
    return sane || allSanePhases (phases, count) ? StageInputs::Sane : StageInputs::Unknown;
}

// Whether a phase stage given phases in 0..1 (1 included) gives phases in 0..1 with 1 excluded: the
// sync modes keep the fraction of a product of two non-negative numbers, with the amount in 0..1 as
// the job promises (checked all the same: the read trusts such phases to stay inside the frame).
constexpr bool keepsUnitPhases (int mode, float amount) noexcept
{
    return (mode == (int) WarpMode::HardSync || mode == (int) WarpMode::WindowSync) && amount >= 0.0f && amount <= 1.0f;
}

// Whether a phase stage given phases in 0..1 (1 included) keeps them there: besides the sync modes,
// pulse width and skew map 0..1 onto itself, the curves raise a phase to a positive power and the
// cross modes wrap whatever they are given.
constexpr bool keepsPhasesWithinUnit (int mode, float amount) noexcept
{
    switch ((WarpMode) mode)
    {
        case WarpMode::PulseWidth:
        case WarpMode::SkewPlus:
        case WarpMode::SkewMinus:
        case WarpMode::SkewBipolar:
        case WarpMode::PinchPlus:
        case WarpMode::StretchMinus:
        case WarpMode::Flex:
        case WarpMode::CrossFmWave:
        case WarpMode::CrossPhase:
        case WarpMode::TexFm:
        case WarpMode::SubFm:
            return amount >= 0.0f && amount <= 1.0f;
        default:
            return keepsUnitPhases (mode, amount);
    }
}

// One warp stage over a run of samples of one group of copies, the mode's formula chosen once
// for the run (a compile-time Mode lets the formula's switch fold away).
template <typename V, int Mode, StageInputs Known>
BRIMLARK_SIMD void phaseStageLoop (float w, V* phases, int count, const float* mods) noexcept
{
    for (int s = 0; s < count; ++s)
        phases[s] = Known == StageInputs::Unknown
                        ? warp::activePhaseStage (Mode, w, phases[s], mods[s])
                        : warp::phaseStageFormula<Known == StageInputs::UnitPhases> (Mode, w, phases[s], mods[s]);
}

template <typename V, int Mode, bool Sane>
BRIMLARK_SIMD void outputStageLoop (float w, const V* phases, V* samples, int count, const float* mods) noexcept
{
    for (int s = 0; s < count; ++s)
        samples[s] = Sane ? warp::outputStageFormula<true> (Mode, w, phases[s], samples[s], mods[s])
                          : warp::activeOutputStage (Mode, w, phases[s], samples[s], mods[s]);
}

template <typename V>
BRIMLARK_SIMD void phaseStageRun (int mode, float w, V* phases, int count, const float* mods,
                                  StageInputs known) noexcept
{
#define BRIMLARK_PHASE_CASE(m)                                                                                        \
    case WarpMode::m:                                                                                                 \
        if (known == StageInputs::UnitPhases)                                                                         \
            phaseStageLoop<V, (int) WarpMode::m, StageInputs::UnitPhases> (w, phases, count, mods);                   \
        else if (known == StageInputs::Sane)                                                                          \
            phaseStageLoop<V, (int) WarpMode::m, StageInputs::Sane> (w, phases, count, mods);                         \
        else                                                                                                          \
            phaseStageLoop<V, (int) WarpMode::m, StageInputs::Unknown> (w, phases, count, mods);                      \
        break;
    switch ((WarpMode) mode)
    {
        BRIMLARK_PHASE_CASE (HardSync)
        BRIMLARK_PHASE_CASE (WindowSync)
        BRIMLARK_PHASE_CASE (PinchPlus)
        BRIMLARK_PHASE_CASE (StretchMinus)
        BRIMLARK_PHASE_CASE (Flex)
        BRIMLARK_PHASE_CASE (PulseWidth)
        BRIMLARK_PHASE_CASE (SkewPlus)
        BRIMLARK_PHASE_CASE (SkewMinus)
        BRIMLARK_PHASE_CASE (SkewBipolar)
        BRIMLARK_PHASE_CASE (Reflect)
        BRIMLARK_PHASE_CASE (CrossFmWave)
        BRIMLARK_PHASE_CASE (CrossPhase)
        BRIMLARK_PHASE_CASE (TexFm)
        BRIMLARK_PHASE_CASE (SubFm)
        default:
            for (int s = 0; s < count; ++s)
                phases[s] = warp::activePhaseStage (mode, w, phases[s], mods[s]);
            break;
    }
#undef BRIMLARK_PHASE_CASE
}

template <typename V>
BRIMLARK_SIMD void outputStageRun (int mode, float w, const V* phases, V* samples, int count, const float* mods,
                                   bool sane) noexcept
{
#define BRIMLARK_OUTPUT_CASE(m)                                                                                       \
    case WarpMode::m:                                                                                                 \
        if (sane)                                                                                                     \
            outputStageLoop<V, (int) WarpMode::m, true> (w, phases, samples, count, mods);                            \
        else                                                                                                          \
            outputStageLoop<V, (int) WarpMode::m, false> (w, phases, samples, count, mods);                           \
        break;
    switch ((WarpMode) mode)
    {
        BRIMLARK_OUTPUT_CASE (WindowSync)
        BRIMLARK_OUTPUT_CASE (Invert)
        BRIMLARK_OUTPUT_CASE (BitStep)
        BRIMLARK_OUTPUT_CASE (CurveMap)
        BRIMLARK_OUTPUT_CASE (WaveFold)
        BRIMLARK_OUTPUT_CASE (ValveDrive)
        BRIMLARK_OUTPUT_CASE (CrossAmp)
        BRIMLARK_OUTPUT_CASE (CrossRing)
        default:
            for (int s = 0; s < count; ++s)
                samples[s] = warp::activeOutputStage (mode, w, phases[s], samples[s], mods[s]);
            break;
    }
#undef BRIMLARK_OUTPUT_CASE
}

// The most samples renderCopyRun takes in one pass: its sums for every sample and group stay on
// the stack.
constexpr int kCopyRunPass = 8;

// renderCopies for a run of `count` (up to kCopyRunPass) samples, each with its own modulators: each
// group of copies runs its stages over the whole run, and every sample's sums add the groups in the
// same order as renderCopies does. `read (phases, samples, count, known)` gives the group's samples at
// its final phases, of which StageInputs `known` is known. `Count` is int, or a constant for a full
// pass, whose loops are then laid out whole.
template <typename V, typename Count, typename Read>
BRIMLARK_SIMD void renderCopyPassWith (const UnisonCopyJob& job, Count count, const float* mod1, const float* mod2,
                                       const CopyRunOut& out, Read& read) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    const int lanes = (job.count + width - 1) / width * width;
    float* const left = out.left;
    float* const right = out.right;
    const CopyRunOut to = out;
    if (lanes <= 0)
    {
        withCopyOutput (
            out, [&](auto scaled) __attribute__ ((always_inline)) {
                for (int s = 0; s < count; ++s)
                    storeCopyOutput<decltype (scaled)::value> (to, s, 0.0f, 0.0f);
            });
        return;
    }
    // The samples of the group of copies from lane i on.
    const auto renderGroup = [&] (int i, V* samples) __attribute__ ((always_inline))
    {
        V phases[kCopyRunPass];
        V running = loadLanes<V> (job.runningPhases + i);
        const V step = loadLanes<V> (job.steps + i);
        const bool unitPhases = advancePhaseRun (running, step, phases, count);
        storeLanes (job.runningPhases + i, running);

        // The phases are tested only where nothing is known of them: a phase stage takes phases in
        // 0..1 to sane ones, whatever its mode. (`within`: in 0..1, 1 included; `unit`: excluded.)
        bool unit = unitPhases, within = unitPhases, sane = unitPhases;
        const auto stage = [&](int mode, float amount, const float* mods) __attribute__ ((always_inline))
        {
            phaseStageRun (mode, amount, phases, count, mods, knownInputs (unit, sane, phases, count));
            sane = within;
            unit = within && keepsUnitPhases (mode, amount);
            within = within && keepsPhasesWithinUnit (mode, amount);
        };
        if (job.phaseStage1)
            stage (job.mode1, job.amount1, mod1);
        if (job.phaseStage2)
            stage (job.mode2, job.amount2, mod2);
        if (! sane)
            sane = allSanePhases (phases, count);
        read (phases, samples, count,
              unit     ? StageInputs::UnitPhases
              : within ? StageInputs::UnitOrOnePhases
                       : (sane ? StageInputs::Sane : StageInputs::Unknown));

        // Both output stages see the final phase.
        if (job.outputStage1)
            outputStageRun (job.mode1, job.amount1, phases, samples, count, mod1,
                            allSaneOutputInputs (job.mode1, sane, samples, mod1, count));
        if (job.outputStage2)
            outputStageRun (job.mode2, job.amount2, phases, samples, count, mod2,
                            allSaneOutputInputs (job.mode2, sane, samples, mod2, count));
    };

    // The first group's products start the sums. renderCopies starts them from +0, which turns a -0
    // product into +0; that can only change the sign of a sum of zero, so +0 added to each sum at
    // the end gives the same results without an addition per lane.
    V samples[kCopyRunPass], sumLeft[kCopyRunPass], sumRight[kCopyRunPass];
    renderGroup (0, samples);
    V gainLeft = loadLanes<V> (job.gainLeft), gainRight = loadLanes<V> (job.gainRight);
    for (int s = 0; s < count; ++s)
    {
        sumLeft[s] = samples[s] * gainLeft;
        sumRight[s] = samples[s] * gainRight;
    }
    for (int i = width; i < lanes; i += width)
    {
        renderGroup (i, samples);
        gainLeft = loadLanes<V> (job.gainLeft + i);
        gainRight = loadLanes<V> (job.gainRight + i);
        for (int s = 0; s < count; ++s)
        {
            sumLeft[s] += samples[s] * gainLeft;
            sumRight[s] += samples[s] * gainRight;
        }
    }
    if constexpr (std::is_same_v<Count, std::integral_constant<int, 8>> && width >= 8)
    {
        sumsOfLanes (sumLeft, left);
        sumsOfLanes (sumRight, right);
    }
    else
        for (int s = 0; s < count; ++s)
            sumOfLanes (sumLeft[s], sumRight[s], left[s], right[s]);
    // Four samples at a time, then one by one.
    withCopyOutput (
        out, [&](auto scaled) __attribute__ ((always_inline)) {
            constexpr bool Scaled = decltype (scaled)::value;
            int s = 0;
            for (; s + 4 <= count; s += 4)
                storeCopyOutput<Scaled> (to, s, load4 (left + s) + 0.0f, load4 (right + s) + 0.0f);
            for (; s < count; ++s)
                storeCopyOutput<Scaled> (to, s, left[s] + 0.0f, right[s] + 0.0f);
        });
}

// renderCopyPassWith for up to kCopyRunPass samples; a full pass, the usual case, with its length fixed.
template <typename V, typename Read>
BRIMLARK_SIMD void renderCopyRunWith (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                      const CopyRunOut& out, Read&& read) noexcept
{
    if (count >= kCopyRunPass)
        renderCopyPassWith<V> (job, std::integral_constant<int, kCopyRunPass> {}, mod1, mod2, out, read);
    else
        renderCopyPassWith<V> (job, count, mod1, mod2, out, read);
}

template <typename V, typename Read>
BRIMLARK_SIMD void renderCopyRunWith (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                      float* left, float* right, Read&& read) noexcept
{
    renderCopyRunWith<V> (job, count, mod1, mod2, CopyRunOut { left, right }, read);
}

// renderCopyRunWith reading the job's frame, its pairs as `reads` says.
template <typename V>
BRIMLARK_SIMD void renderCopyRun (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                  const CopyRunOut& out, PairReads reads = PairReads::Loads) noexcept
{
    renderCopyRunWith<V> (
        job, count, mod1, mod2, out,
        [&job, reads ](const V* phases, V* samples, int n, StageInputs known) __attribute__ ((always_inline)) {
            withKnownInputs (
                known, [&](auto k) __attribute__ ((always_inline)) {
                    withPairReads<V> (
                        reads, [&](auto r) __attribute__ ((always_inline)) {
                            for (int s = 0; s < n; ++s)
                                samples[s] =
                                    readFramePair<V, decltype (k)::value, decltype (r)::value> (job, phases[s]);
                        });
                });
        });
}

// renderCopyRun for a single copy without warp stages (the init sound), for up to kMaxCopyRun
// samples: the phases advance one after another as before (or come worked out ahead), then the
// frame reads (their pairs as `Reads` says) and gains take a group of samples at a time.
template <typename V, PairReads Reads = PairReads::Loads>
BRIMLARK_SIMD void renderSingleCopyRun (const UnisonCopyJob& job, int count, const CopyRunOut& out) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    count = count < kMaxCopyRun ? count : kMaxCopyRun;
    alignas (32) float ownPhases[kMaxCopyRun];
    const float* phases = ownPhases;
    float running = job.runningPhases[0];
    const float step = job.steps[0];
    const LonePhaseRun* ahead = job.lonePhases;
    // Phases worked out ahead are in the usual case, so in 0..1.
    bool unit = true;
    if (ahead != nullptr && ahead->count == count && ahead->start == running && ahead->step == step)
    {
        phases = ahead->phases.data();
        running = ahead->end;
    }
    else
        unit = advancePhaseRun (running, step, ownPhases, count);
    job.runningPhases[0] = running;

    // Each sum starts at 0 as a group's does, so a -0 product still sums to +0.
    const float gainLeft = job.gainLeft[0], gainRight = job.gainRight[0];
    const CopyRunOut to = out;
    const auto readAll = [&](auto known, auto scaled) __attribute__ ((always_inline))
    {
        constexpr StageInputs Known = decltype (known)::value;
        int s = 0;
        constexpr bool Scaled = decltype (scaled)::value;
        for (; s + width <= count; s += width)
        {
            const V sample = readFramePair<V, Known, Reads> (job, loadLanes<V> (phases + s));
            storeCopyOutput<Scaled> (to, s, V {} + sample * gainLeft, V {} + sample * gainRight);
        }
        for (; s < count; ++s)
        {
            const float sample = readFramePair<float, Known> (job, phases[s]);
            storeCopyOutput<Scaled> (to, s, 0.0f + sample * gainLeft, 0.0f + sample * gainRight);
        }
    };
    withKnownInputs (
        unit ? StageInputs::UnitPhases : StageInputs::Unknown, [&](auto known) __attribute__ ((always_inline)) {
            withCopyOutput (
                out, [&](auto scaled) __attribute__ ((always_inline)) { readAll (known, scaled); });
        });
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
