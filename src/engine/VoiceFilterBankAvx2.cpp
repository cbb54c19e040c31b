// The voice filter bank's loops four voices at a time, built with AVX2 (the build gives this file
// -mavx2); only called where the processor reports AVX2.
#define BRIMLARK_SIMD_TARGET avx2
#include "engine/VoiceFilterBankKernel.h"

#ifndef __AVX2__
#error "this file must be built with AVX2 enabled"
#endif

namespace Brimlark
{

void runVoiceFilterLanesEight (VoiceFilterLanes& group) noexcept
{
    voice_filter::runLanes<Float8> (group);
}

} // namespace Brimlark
