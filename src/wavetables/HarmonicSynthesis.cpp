// Harmonic sums by one inverse FFT of the frame length, and the 128-point analysis by one forward FFT.
#include "wavetables/HarmonicSynthesis.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace Brimlark
{

namespace
{
constexpr int kFrameOrder = 11;   // 2048
constexpr int kAnalysisOrder = 7; // 128
static_assert ((1 << kFrameOrder) == kSamplesPerFrame && (1 << kAnalysisOrder) == kMorphAnalysisPoints);

// Built once and then only read: a transform keeps no state between calls.
const juce::dsp::FFT& frameTransform()
{
    static const juce::dsp::FFT fft (kFrameOrder);
    return fft;
}

const juce::dsp::FFT& analysisTransform()
{
    static const juce::dsp::FFT fft (kAnalysisOrder);
    return fft;
}
} // namespace

void synthesiseHarmonicFrame (const float* amplitudes, const float* phases, int count, float amplitudeFloor,
                              float* frame) noexcept
{
    // The inverse transform sums X_k e^(i 2 pi k n / N) over all N bins and divides by N; bin k and its
    // mirror N - k together give (2 / N) Re (X_k e^(i w)). With X_k = (N / 2) a (sin p - i cos p) that is
    // a Re (-i e^(i (p + w))) = a sin (p + w).
    std::array<float, 2 * kSamplesPerFrame> bins {};
    const float scale = 0.5f * (float) kSamplesPerFrame;
    count = std::clamp (count, 0, kSamplesPerFrame / 2 - 1);
    for (int k = 1; k <= count; ++k)
    {
        const float a = amplitudes[k - 1];
        if (! (a > amplitudeFloor))
            continue;
        bins[(size_t) (2 * k)] = scale * a * std::sin (phases[k - 1]);
        bins[(size_t) (2 * k + 1)] = -scale * a * std::cos (phases[k - 1]);
    }
    frameTransform().performRealOnlyInverseTransform (bins.data());
    std::copy (bins.begin(), bins.begin() + kSamplesPerFrame, frame);
}

CoarseHarmonics analyseCoarseHarmonics (const float* frame) noexcept
{
    constexpr int stride = kSamplesPerFrame / kMorphAnalysisPoints;
    std::array<float, 2 * kMorphAnalysisPoints> data {};
    for (int n = 0; n < kMorphAnalysisPoints; ++n)
        data[(size_t) n] = frame[n * stride];
    analysisTransform().performRealOnlyForwardTransform (data.data());

    // X_k = sum x_n e^(-i 2 pi k n / 128) = c_k - i s_k.
    CoarseHarmonics h;
    for (int k = 1; k <= kMorphHarmonics; ++k)
    {
        h.cosineSums[(size_t) (k - 1)] = data[(size_t) (2 * k)];
        h.sineSums[(size_t) (k - 1)] = -data[(size_t) (2 * k + 1)];
    }
    return h;
}

} // namespace Brimlark
