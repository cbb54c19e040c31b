// The analyser four bands or points at a time, or eight where the processor has AVX2.
#include "effects/AnalyserCurves.h"

#include "effects/AnalyserCurvesKernel.h"
#include "engine/CpuFeatures.h"

namespace Brimlark
{

// Built in AnalyserCurvesAvx2.cpp with AVX2 enabled.
void drawAnalyserCurvesEightLanes (const AnalyserCurveJob& job) noexcept;
void runAnalyserBandsEightLanes (const float* monos, int count, const float* coefficients, float* lowPass,
                                 float* bandPass, float* peaks) noexcept;

void drawAnalyserCurves (const AnalyserCurveJob& job, SimdWidth width) noexcept
{
    if (width == SimdWidth::Best && processorHasAvx2())
        drawAnalyserCurvesEightLanes (job);
    else
        drawAnalyserCurvesIn<Float4> (job);
}

void runAnalyserBands (const float* monos, int count, const float* coefficients, float* lowPass, float* bandPass,
                       float* peaks, SimdWidth width) noexcept
{
    if (width == SimdWidth::Best && processorHasAvx2())
        runAnalyserBandsEightLanes (monos, count, coefficients, lowPass, bandPass, peaks);
    else
        runAnalyserBandsIn<Float4> (monos, count, coefficients, lowPass, bandPass, peaks);
}

} // namespace Brimlark
