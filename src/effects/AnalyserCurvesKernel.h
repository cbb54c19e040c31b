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
// A run of analyser samples keeps each group's states in registers from the first to the last.
template <typename V>
BRIMLARK_SIMD void runAnalyserBandsIn (const float* monos, int count, const float* coefficients, float* lowPass,
                                       float* bandPass, float* peaks) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    static_assert (kAnalyserBandCount % width == 0);
    for (int j = 0; j < kAnalyserBandCount; j += width)
    {
        const V d = loadLanes<V> (coefficients + j);
        V lp = loadLanes<V> (lowPass + j), bp = loadLanes<V> (bandPass + j), peak = loadLanes<V> (peaks + j);
        for (int i = 0; i < count; ++i)
        {
            V m;
            for (int lane = 0; lane < width; ++lane)
                m[lane] = monos[i];
            bp += d * (m - lp - 0.55f * bp);
            lp += d * bp;
            const V level = absOf (bp);
            peak = select (level > peak, peak + 0.25f * (level - peak), peak * 0.9965f);
        }
        storeLanes (bandPass + j, bp);
        storeLanes (lowPass + j, lp);
        storeLanes (peaks + j, peak);
    }
}

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
