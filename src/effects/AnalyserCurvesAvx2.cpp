// The analyser eight bands or points at a time, built with AVX2 (the build gives this file -mavx2);
// only called where the processor reports AVX2.
#define BRIMLARK_SIMD_TARGET avx2
#include "effects/AnalyserCurvesKernel.h"

#ifndef __AVX2__
    #error "this file must be built with AVX2 enabled"
#endif

namespace Brimlark
{

void drawAnalyserCurvesEightLanes (const AnalyserCurveJob& job) noexcept { drawAnalyserCurvesIn<Float8> (job); }

void runAnalyserBandsEightLanes (const float* monos, int count, const float* coefficients, float* lowPass,
                                 float* bandPass, float* peaks) noexcept
{
    runAnalyserBandsIn<Float8> (monos, count, coefficients, lowPass, bandPass, peaks);
}

} // namespace Brimlark
