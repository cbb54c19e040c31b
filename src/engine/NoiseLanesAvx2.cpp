// The noise lanes eight voices to a vector, built with AVX2 (the build gives this file -mavx2); only
// called where the processor reports AVX2.
#define BRIMLARK_SIMD_TARGET avx2
#include "engine/NoiseFormulas.h"

#ifndef __AVX2__
#error "this file must be built with AVX2 enabled"
#endif

namespace Brimlark
{

void renderNoiseLanesEight (NoiseLanes& lanes) noexcept
{
    noise_lanes::run<Float8> (lanes);
}

} // namespace Brimlark
