// The fused unison kernel sixteen copies at a time, built with AVX-512 (the build gives this file
// -mavx512f -mavx512dq -mavx512bw -mavx512vl); only called where the processor and the operating
// system support it.
#define BRIMLARK_SIMD_TARGET avx512
#include "engine/UnisonCopiesKernel.h"

#ifndef __AVX512F__
#error "this file must be built with AVX-512 enabled"
#endif

namespace Brimlark
{

CopySums renderWavetableCopiesSixteenLanes (const UnisonCopyJob& job) noexcept
{
    return renderCopies<Float16> (job);
}

void renderWavetableCopyRunSixteenLanes (const UnisonCopyJob& job, int count, const float* mod1, const float* mod2,
                                         const CopyRunOut& out, PairReads reads) noexcept
{
    renderCopyRun<Float16> (job, count, mod1, mod2, out, reads);
}

void singleCopyRunSixteenLanesGathered (const UnisonCopyJob& job, int count, const CopyRunOut& out) noexcept
{
    renderSingleCopyRun<Float16, PairReads::Gathers> (job, count, out);
}

} // namespace Brimlark
