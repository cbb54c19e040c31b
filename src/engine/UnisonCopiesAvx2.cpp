// The fused unison kernel eight copies at a time, built with AVX2 (the build gives this file
// -mavx2); only called where the processor reports AVX2.
#define BRIMLARK_SIMD_TARGET avx2
#include "engine/UnisonCopiesKernel.h"

#ifndef __AVX2__
    #error "this file must be built with AVX2 enabled"
#endif

namespace Brimlark
{

CopySums renderWavetableCopiesEightLanes (const UnisonCopyJob& job) noexcept { return renderCopies<Float8> (job); }

void renderWavetableCopyRunEightLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                       const CopyRunOut& out) noexcept
{
    renderCopyRun<Float8> (job, count, mod1, mod2, out);
}

} // namespace Brimlark
