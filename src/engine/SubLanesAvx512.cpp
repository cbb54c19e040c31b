// The sub lanes sixteen voices to a vector, built with AVX-512 (the build gives this file
// -mavx512f -mavx512dq -mavx512bw -mavx512vl); only called where the processor and the operating
// system support it.
#define BRIMLARK_SIMD_TARGET avx512
#include "engine/SubLanesKernel.h"

#ifndef __AVX512F__
#error "this file must be built with AVX-512 enabled"
#endif

namespace Brimlark
{

void renderSubLanesSixteen (SubLanes& lanes) noexcept
{
    sub_lanes::run<Float16> (lanes);
}

} // namespace Brimlark
