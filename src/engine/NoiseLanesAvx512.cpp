// The noise lanes sixteen voices to a vector, built with AVX-512 (the build gives this file
// -mavx512f -mavx512dq -mavx512bw -mavx512vl); only called where the processor and the operating
// system support it.
#define BRIMLARK_SIMD_TARGET avx512
#include "engine/NoiseFormulas.h"

#include <cstdint>
#include <limits>

#ifndef __AVX512F__
#error "this file must be built with AVX-512 enabled"
#endif

namespace Brimlark
{

void renderNoiseLanesSixteen (NoiseLanes& lanes) noexcept
{
    noise_lanes::run<Float16> (lanes);
}

void drawNoiseLanesSixteen (std::uint64_t* seeds, int voices, int count, float* draws) noexcept
{
    // nextFloats's generator and conversion, eight voices' seeds to a vector: seed' = (seed * a + 11)
    // mod 2^48, each value the seed's bits 16-47 over 2^32, one that rounds to 1 kept just below it.
    using Seeds = std::uint64_t __attribute__ ((vector_size (64)));
    using Bits = std::uint32_t __attribute__ ((vector_size (32)));
    constexpr std::uint64_t mask = (std::uint64_t (1) << 48) - 1, a = 0x5deece66dull, c = 11;
    const float scale = static_cast<float> (std::numeric_limits<std::uint32_t>::max()) + 1.0f;
    const Float8 belowOne = Float8 {} + (1.0f - std::numeric_limits<float>::epsilon());
    for (int first = 0; first < voices; first += 8)
    {
        Seeds seed;
        __builtin_memcpy (&seed, seeds + first, sizeof seed);
        for (int j = 0; j < count; ++j)
        {
            seed = (seed * a + c) & mask;
            const Float8 value = __builtin_convertvector(__builtin_convertvector(seed >> 16, Bits), Float8) / scale;
            storeLanes (draws + j * NoiseLanes::kMaxVoices + first, select (value == 1.0f, belowOne, value));
        }
        __builtin_memcpy (seeds + first, &seed, sizeof seed);
    }
}

} // namespace Brimlark
