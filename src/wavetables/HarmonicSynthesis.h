// Sums of harmonics into one frame, and the coarse harmonic analysis the spectral morph uses,
// both through the framework's FFT.
#pragma once

#include "wavetables/TableGeometry.h"

#include <array>

namespace Brimlark
{

// The spectral morph reads harmonics 1..64 from 128 points of a frame (every 16th sample).
constexpr int kMorphHarmonics = 64;
constexpr int kMorphAnalysisPoints = 128;

// frame[i] = sum over k = 1..count of amplitudes[k-1] sin (phases[k-1] + k 2 pi i / 2048), leaving out
// every harmonic whose amplitude is not above `amplitudeFloor`. count is at most 1023.
void synthesiseHarmonicFrame (const float* amplitudes, const float* phases, int count, float amplitudeFloor,
                              float* frame) noexcept;

struct CoarseHarmonics
{
    // c_k = sum x_n cos (2 pi k n / 128) and s_k = sum x_n sin (2 pi k n / 128) over x_n = frame[16 n],
    // element k-1 for harmonic k: unscaled, so a full-scale sine analyses to 64.
    std::array<float, kMorphHarmonics> cosineSums {};
    std::array<float, kMorphHarmonics> sineSums {};
};

CoarseHarmonics analyseCoarseHarmonics (const float* frame) noexcept;

} // namespace Brimlark
