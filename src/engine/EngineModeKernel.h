// The engine-mode formulas for any lane count, each lane a copy: EngineModeCopies.cpp builds them
// for one and four lanes, EngineModeCopiesAvx2.cpp for eight and EngineModeCopiesAvx512.cpp for
// sixteen. They repeat the one-copy formulas of EngineModes.cpp operation for operation (the values
// shared by the copies come worked out in the job), so a lane gives what the one-copy formula gives.
// Nothing from the framework is included, so the wider builds share no inline code with the rest
// of the plug-in.
#pragma once

#include "engine/EngineModeCopies.h"
#include "engine/FastMath.h"
#include "engine/FrameRead.h"
#include "engine/SimdFloat.h"
#include "engine/UnisonCopiesKernel.h"
#include "wavetables/TableGeometry.h"

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{

namespace engine_lanes
{
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kPi = 3.14159265358979f;

// WavetableBank::sample at one of the job's positions.
template <PairReads Reads, typename V> BRIMLARK_SIMD V readTable (const EngineFramePair& pair, V phase) noexcept
{
    return bilinearRead<Reads> (pair.lower, pair.upper, pair.weight, frameSpotOf (phase));
}

// wrapPhase: the fraction of a cycle, 0 for a phase that is not a finite number.
template <typename V> BRIMLARK_SIMD V wrapPhaseOf (V p) noexcept
{
    const V finite = finiteOrZero (p);
    const V wrapped = finite - floorOf (finite);
    return select (wrapped < 1.0f, wrapped, V {});
}

// readSourceAudio: a linear read of the source audio at g cycles through it.
template <PairReads Reads, typename V> BRIMLARK_SIMD V readSourceAudio (const float* audio, V g) noexcept
{
    constexpr int mask = kSourceAudioLength - 1;
    const V x = (float) kSourceAudioLength * wrapPhaseOf (g);
    const V whole = floorOf (x);
    const V f = x - whole;
    V a, b;
    readSamplePair<kSourceAudioLength, Reads> (audio, truncateToInt (whole) & mask, a, b);
    return a + (b - a) * f;
}

// The raised-cosine grain window over 0 <= u <= 1, silent outside.
template <typename V> BRIMLARK_SIMD V grainWindow (V g, float width) noexcept
{
    const V u = g / width;
    return select ((u >= 0.0f) & (u <= 1.0f), 0.5f * (1.0f - fastCos (kTwoPi * u)), V {});
}

template <PairReads Reads, typename V> BRIMLARK_SIMD V multisample (const EngineModeJob& job, V p) noexcept
{
    const float gs = job.grainSize, vs = job.zone, e = job.decay, k = job.key;
    const V s = readTable<Reads> (job.frames[0], p);

    const V w = kTwoPi * p;
    const V body = 0.62f * (0.45f + 0.45f * gs)
                   * (((1.0f - 0.35f * k) * 0.28f * gs + 0.18f) * fastSin (3.0f * w + 0.55f)
                      + (0.32f + 0.35f * gs) * fastSin (2.0f * w + 0.25f) + fastSin (w));
    const V attack = (0.38f * fastSin (4.0f * w + 0.3f) + 0.24f * fastSin (7.0f * w)) * e * (0.45f + 0.55f * vs);
    return fastTanh (1.18f * (body + (1.0f - 0.55f * gs) * s + attack));
}

template <PairReads Reads, typename V> BRIMLARK_SIMD V sample (const EngineModeJob& job, V p) noexcept
{
    const float ft = job.spectralTilt, depth = job.depth, a = job.position;
    const V q = fmodByOne ((2.2f * ft + 0.65f) * p);
    const V window = fastSin (kPi * p);
    const V s = readTable<Reads> (job.frames[0], q);
    if (job.sourceAudio != nullptr)
    {
        const V r = readSourceAudio<Reads> (job.sourceAudio, 0.25f * depth + a + p / 16.0f);
        return (0.35f * r + 0.65f * s) * (0.35f + 0.65f * window);
    }
    return (0.3f + 0.7f * window) * s;
}

template <PairReads Reads, typename V> BRIMLARK_SIMD V granular (const EngineModeJob& job, V p) noexcept
{
    const float ratio = job.grainRatio, drift = job.grainDrift, width = job.grainWidth;
    const V g1 = fmodByOne (ratio * p + drift);
    const V g2 = fmodByOne (1.19f * ratio * p - 0.73f * drift + 0.333f);
    const V g3 = fmodByOne (0.83f * ratio * p + 1.31f * drift + 0.667f);
    return 0.58f
           * (grainWindow (g1, width) * readTable<Reads> (job.frames[0], g1)
              + grainWindow (g2, width) * readTable<Reads> (job.frames[1], g2)
              + grainWindow (g3, width) * readTable<Reads> (job.frames[2], g3));
}

template <PairReads Reads, typename V> BRIMLARK_SIMD V spectral (const EngineModeJob& job, V p) noexcept
{
    const float sm = job.spectralMorph, a = job.position;
    const V l = readTable<Reads> (job.frames[0], p);
    const V n = readTable<Reads> (job.frames[1], fmodByOne (job.secondHarmonic * p));

    V sum {};
    for (int i = 0; i < kSpectralPartials; ++i)
    {
        const float k = (float) (i + 1);
        sum += job.partialAmplitude[i] * fastSin (job.partialRatio[i] * kTwoPi * p + 0.35f * k * k * sm + k * a);
    }

    const float mix = 0.42f * (1.0f - 0.45f * sm);
    return fastTanh (1.15f * (mix * l + 0.22f * n + (1.0f - mix) * sum / job.partialNorm));
}
} // namespace engine_lanes

// One sample of the job's mode for each lane's phase, its tables read as `Reads` says; a phase that
// is not a finite number reads 0.
template <PairReads Reads = PairReads::Loads, typename V>
BRIMLARK_SIMD V engineModeLanes (const EngineModeJob& job, V phase) noexcept
{
    const V p = finiteOrZero (phase);
    switch (job.mode)
    {
        case 1:
            return engine_lanes::multisample<Reads> (job, p);
        case 2:
            return engine_lanes::sample<Reads> (job, p);
        case 3:
            return engine_lanes::granular<Reads> (job, p);
        default:
            return engine_lanes::spectral<Reads> (job, p);
    }
}

// engineModeLanes over `count` phases, V lanes at a time and fewer for what is left (the arrays
// hold whole groups of four).
template <typename V>
BRIMLARK_SIMD void engineModeCopies (const EngineModeJob& job, const float* phases, float* samples, int count,
                                     PairReads reads = PairReads::Loads) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    const int lanes = (count + 3) / 4 * 4;
    int i = 0;
    withPairReads<V> (reads,
                      [&] (auto r)
                      {
                          for (; i + width <= lanes; i += width)
                              storeLanes (samples + i,
                                          engineModeLanes<decltype (r)::value> (job, loadLanes<V> (phases + i)));
                      });
#ifdef __AVX512F__
    if constexpr (width == 16)
        for (; i + 8 <= lanes; i += 8)
            storeLanes (samples + i, engineModeLanes (job, loadLanes<Float8> (phases + i)));
#endif
    for (; i < lanes; i += 4)
        storeLanes (samples + i, engineModeLanes (job, loadLanes<Float4> (phases + i)));
}

// renderCopyRun with the engine mode's formula in place of the table read.
template <typename V>
BRIMLARK_SIMD void engineModeCopyRun (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride, int count,
                                      const float* mod1, const float* mod2, float* left, float* right,
                                      PairReads reads = PairReads::Loads) noexcept
{
    static_assert (kMaxEngineModeRun <= kCopyRunPass);
    renderCopyRunWith<V> (
        copies, count, mod1, mod2, left, right,
        [ jobs, jobStride, reads ](const V* phases, V* samples, int n, StageInputs) __attribute__ ((always_inline)) {
            withPairReads<V> (
                reads, [&](auto r) __attribute__ ((always_inline)) {
                    for (int s = 0; s < n; ++s)
                        samples[s] = engineModeLanes<decltype (r)::value> (jobs[s * jobStride], phases[s]);
                });
        });
}

#ifdef __AVX512F__
// engineModeCopyRun for groups of eight copies and one job for the whole run: the phases of two
// samples share a sixteen-lane register through the mode's formula, each lane as before.
BRIMLARK_SIMD void engineModeCopyRunSamplePairs (const UnisonCopyJob& copies, const EngineModeJob& job, int count,
                                                 const float* mod1, const float* mod2, float* left, float* right,
                                                 PairReads reads) noexcept
{
    renderCopyRunWith<Float8> (
        copies, count, mod1, mod2, left, right,
        [&job, reads ](const Float8* phases, Float8* samples, int n, StageInputs) __attribute__ ((always_inline)) {
            int s = 0;
            withPairReads<Float16> (
                reads, [&](auto r) __attribute__ ((always_inline)) {
                    for (; s + 2 <= n; s += 2)
                    {
                        const Float16 both = __builtin_shufflevector (phases[s], phases[s + 1], 0, 1, 2, 3, 4, 5, 6, 7,
                                                                      8, 9, 10, 11, 12, 13, 14, 15);
                        const Float16 out = engineModeLanes<decltype (r)::value> (job, both);
                        samples[s] = __builtin_shufflevector (out, out, 0, 1, 2, 3, 4, 5, 6, 7);
                        samples[s + 1] = __builtin_shufflevector (out, out, 8, 9, 10, 11, 12, 13, 14, 15);
                    }
                });
            for (; s < n; ++s)
                samples[s] = engineModeLanes (job, phases[s]);
        });
}
#endif

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
