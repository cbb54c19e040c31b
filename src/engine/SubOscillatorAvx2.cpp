// The sub's sine shapes eight phases at a time, and the sub lanes eight voices to a vector, built
// with AVX2 (the build gives this file -mavx2); only called where the processor reports AVX2.
#define BRIMLARK_SIMD_TARGET avx2
#include "engine/FastMath.h"
#include "engine/SubLanesKernel.h"

#ifndef __AVX2__
#error "this file must be built with AVX2 enabled"
#endif

namespace Brimlark
{

void subSineShapesEight (bool saturated, __m128 firstPhases, __m128 lastPhases, float* shapes) noexcept
{
    constexpr float twoPi = 6.28318530717959f; // as kTwoPi, whose header is not built for AVX2
    // The phases lie in 0..1: the sine's argument is within its range, and the saturated sine
    // within tanh's saturation point.
    Float8 s = fastSinInRange (twoPi * (Float8) _mm256_set_m128 (lastPhases, firstPhases));
    if (saturated)
        s = 0.9f * fastTanhWithinSaturation (1.65f * s);
    storeLanes (shapes, s);
}

void renderSubLanesEight (SubLanes& lanes) noexcept
{
    sub_lanes::run<Float8> (lanes);
}

} // namespace Brimlark
