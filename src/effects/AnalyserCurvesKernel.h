// The analyser written once for any lane count: AnalyserCurves.cpp builds it for four lanes and
// AnalyserCurvesAvx2.cpp for eight. Like the unison kernel it includes nothing from the framework,
// so the AVX2 build shares no inline code with the rest of the plug-in.
#pragma once

#include "effects/AnalyserCurves.h"
#include "engine/FastMath.h"

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{

// Float arithmetic with a float sine and logarithm without library calls is exact enough for a
// drawn curve.
template <typename V> BRIMLARK_SIMD void drawAnalyserCurvesIn (const AnalyserCurveJob& job) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    static_assert (kAnalyserCurvePoints % width == 0);
    const auto clampOr = [] (V v, float lo, float hi, float fallback)
    {
        const V held = select (v < lo, V {} + lo, select (v > hi, V {} + hi, v));
        return select (v == v, held, V {} + fallback);
    };
    // The levels one point at a time: plain loads beat a gather from sixteen bands.
    alignas (32) float levels[kAnalyserCurvePoints];
    for (int k = 0; k < kAnalyserCurvePoints; ++k)
    {
        const float lower = job.peaks[job.lowerBand[k]], upper = job.peaks[job.upperBand[k]];
        levels[k] = lower + job.bandFraction[k] * (upper - lower);
    }
    for (int k = 0; k < kAnalyserCurvePoints; k += width)
    {
        const V b = loadLanes<V> (levels + k);
        const V logArgument = 2.6f * b;
        V logLevel = fastLog10OfNormals (logArgument);
        if (! allLanes (arePositiveNormals (logArgument)))
            for (int lane = 0; lane < width; ++lane)
                logLevel[lane] = fastLog10 (logArgument[lane]); // the library's answer for odd values

        const V sine = fastSin (35.0f * b + loadLanes<V> (job.sinePhase + k));
        const V jitter = select (b > 0.0002f, 1.6f * sine + loadLanes<V> (job.jitterBase + k), V {});
        const V levelDb =
            clampOr (20.0f * logLevel - 16.0f - 10.5f * loadLanes<V> (job.position + k) + jitter, -112.0f, -8.0f, -112.0f);
        const V floorDb = loadLanes<V> (job.floorDb + k);
        const V value = select ((b > 0.00003f) & (levelDb >= floorDb), levelDb, floorDb);
        const V post = clampOr (value + loadLanes<V> (job.responseDb + k), -116.0f, -4.0f, -116.0f);

        const V preBefore = clampOr (loadLanes<V> (job.pre + k), -116.0f, 0.0f, kAnalyserCurveRestDb);
        const V postBefore = clampOr (loadLanes<V> (job.post + k), -116.0f, 0.0f, kAnalyserCurveRestDb);
        storeLanes (job.pre + k, 0.72f * preBefore + 0.28f * value);
        storeLanes (job.post + k, 0.72f * postBefore + 0.28f * post);
    }
}

// Each band on its own, a group of bands to a vector: the same arithmetic as one band at a time.
// Through a run of analyser samples every group's states stay in registers.
template <typename V>
BRIMLARK_SIMD void runAnalyserBandsIn (const float* monos, int count, const float* coefficients, float* lowPass,
                                       float* bandPass, float* peaks) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    constexpr int groups = kAnalyserBandCount / width;
    static_assert (kAnalyserBandCount % width == 0);
    V d[groups], lp[groups], bp[groups], peak[groups];
    for (int g = 0; g < groups; ++g)
    {
        d[g] = loadLanes<V> (coefficients + g * width);
        lp[g] = loadLanes<V> (lowPass + g * width);
        bp[g] = loadLanes<V> (bandPass + g * width);
        peak[g] = loadLanes<V> (peaks + g * width);
    }
    for (int i = 0; i < count; ++i)
    {
        const V m = monos[i] - V {}; // in every lane; subtracting +0 keeps the sign of a zero
        for (int g = 0; g < groups; ++g)
        {
            bp[g] += d[g] * (m - lp[g] - 0.55f * bp[g]);
            lp[g] += d[g] * bp[g];
            const V level = absOf (bp[g]);
            peak[g] = select (level > peak[g], peak[g] + 0.25f * (level - peak[g]), peak[g] * 0.9965f);
        }
    }
    for (int g = 0; g < groups; ++g)
    {
        storeLanes (lowPass + g * width, lp[g]);
        storeLanes (bandPass + g * width, bp[g]);
        storeLanes (peaks + g * width, peak[g]);
    }
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
