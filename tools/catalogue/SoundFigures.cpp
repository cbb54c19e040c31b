// Level, DC, clip share, spectral centroid, tail length and spectrograms of a stereo render.
#include "catalogue/SoundFigures.h"

#include <cmath>
#include <complex>

namespace Brimlark
{
namespace
{
constexpr int kFftOrder = 11;
// 2048 points; at 48 kHz one bin spans 23.4375 Hz.
constexpr int kFftSize = 1 << kFftOrder;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLowestHz = 30.0, kHighestHz = 20000.0;

// In-place radix-2 transform of kFftSize points.
void fft (std::vector<std::complex<float>>& x)
{
    // n must be a power of two. The first pass reorders the points into bit-reversed index order,
    // counting j upwards in reversed bit order.
    const int n = (int) x.size();
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[(size_t) i], x[(size_t) j]);
    }
    // Butterfly stages double in length from 2 up to n; wk steps through the twiddle factors of
    // each stage.
    for (int len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * kPi / len;
        const std::complex<float> w ((float) std::cos (angle), (float) std::sin (angle));
        for (int i = 0; i < n; i += len)
        {
            std::complex<float> wk (1.0f, 0.0f);
            for (int k = 0; k < len / 2; ++k)
            {
                const auto u = x[(size_t) (i + k)];
                const auto v = x[(size_t) (i + k + len / 2)] * wk;
                x[(size_t) (i + k)] = u + v;
                x[(size_t) (i + k + len / 2)] = u - v;
                wk *= w;
            }
        }
    }
}

// Magnitudes of bins 0..kFftSize/2 of the Hann-windowed mono mix starting at `start`.
std::vector<float> frameMagnitudes (const juce::AudioBuffer<float>& audio, int numSamples, int start)
{
    std::vector<std::complex<float>> x ((size_t) kFftSize);
    const int channels = audio.getNumChannels();
    for (int i = 0; i < kFftSize; ++i)
    {
        // Samples before 0 or past numSamples count as zero, so frames at either end of the render
        // are zero-padded.
        const int at = start + i;
        float v = 0.0f;
        if (at >= 0 && at < numSamples)
            for (int ch = 0; ch < channels; ++ch)
                v += audio.getSample (ch, at);
        const double hann = 0.5 - 0.5 * std::cos (2.0 * kPi * i / (kFftSize - 1));
        // The channel sum divided by the channel count gives the mono average, then the window is
        // applied.
        x[(size_t) i] = { (float) (v / (float) juce::jmax (1, channels) * hann), 0.0f };
    }
    fft (x);
    std::vector<float> mags ((size_t) kFftSize / 2 + 1);
    for (size_t k = 0; k < mags.size(); ++k)
        mags[k] = std::abs (x[k]) * (4.0f / (float) kFftSize); // a full-scale sine reads about 1
    return mags;
}
} // namespace

double SoundFigures::peakDb() const
{
    // Silence reads -200 dB rather than minus infinity.
    return juce::Decibels::gainToDecibels ((double) peak, -200.0);
}

double SoundFigures::rmsDb() const
{
    return juce::Decibels::gainToDecibels (rmsWhilePlayed, -200.0);
}

SoundFigures measureSound (const juce::AudioBuffer<float>& audio, int numSamples, double sampleRate, int releaseSample)
{
    SoundFigures f;
    const int channels = audio.getNumChannels();
    // Both counts are clamped into the buffer, so arguments out of range shrink the measured span
    // instead of reading past it.
    numSamples = juce::jlimit (0, audio.getNumSamples(), numSamples);
    releaseSample = juce::jlimit (0, numSamples, releaseSample);
    f.seconds = numSamples / sampleRate;

    double playedSquares = 0.0;
    juce::int64 onClip = 0;
    int lastLoud = -1;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* d = audio.getReadPointer (ch);
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = d[i];
            // A non-finite sample marks the render and is left out of every other figure.
            if (! std::isfinite (v))
            {
                f.allFinite = false;
                continue;
            }
            const float a = std::abs (v);
            f.peak = juce::jmax (f.peak, a);
            // The channel's sum gives its mean; dcOffset keeps the largest absolute mean over the
            // channels.
            sum += v;
            if (i < releaseSample)
                playedSquares += (double) v * v;
            if (a >= kOnClipLevel)
                ++onClip;
            // lastLoud ends up as the latest sample index at or above the floor on any channel.
            if (a >= kTailFloor)
                lastLoud = juce::jmax (lastLoud, i);
        }
        if (numSamples > 0)
            f.dcOffset = juce::jmax (f.dcOffset, std::abs (sum / numSamples));
    }
    if (releaseSample > 0 && channels > 0)
        f.rmsWhilePlayed = std::sqrt (playedSquares / ((double) releaseSample * channels));
    if (numSamples > 0 && channels > 0)
        f.onClipShare = (double) onClip / ((double) numSamples * channels);
    // Example: release at 93600 and last loud sample at 141599 give 48000 samples, a 1 s tail; a
    // sound that fades before release gives 0.
    f.tailSeconds = juce::jmax (0, lastLoud + 1 - releaseSample) / sampleRate;

    // The centroid of the spectrum summed over half-overlapping frames while the phrase plays.
    double weighted = 0.0, total = 0.0;
    // Frames hop by 1024, half a frame; a phrase shorter than one frame still gets one frame at 0.
    // With releaseSample 93600 the last start is 91136, 90 frames in all.
    for (int start = 0; start + kFftSize <= juce::jmax (releaseSample, kFftSize); start += kFftSize / 2)
    {
        const auto mags = frameMagnitudes (audio, numSamples, start);
        // Bin 0, the DC level, is left out of the centroid.
        for (size_t k = 1; k < mags.size(); ++k)
        {
            weighted += (double) mags[k] * (double) k * sampleRate / kFftSize;
            total += mags[k];
        }
    }
    // A silent span gives a centroid of 0.
    f.centroidHz = total > 0.0 ? weighted / total : 0.0;
    return f;
}

Spectrogram computeSpectrogram (const juce::AudioBuffer<float>& audio, int numSamples, double sampleRate, int columns,
                                int rows)
{
    Spectrogram s;
    // At least one column and one row; every cell starts at the -120 dB floor.
    s.columns = juce::jmax (1, columns);
    s.rows = juce::jmax (1, rows);
    s.db.assign ((size_t) (s.columns * s.rows), -120.0f);
    const double binHz = sampleRate / kFftSize;
    for (int c = 0; c < s.columns; ++c)
    {
        // Each column's frame is centred on the middle of its equal slice of the render.
        const int centre = (int) ((c + 0.5) * numSamples / s.columns);
        const auto mags = frameMagnitudes (audio, numSamples, centre - kFftSize / 2);
        for (int r = 0; r < s.rows; ++r)
        {
            // Each row spans a band of log frequency; it shows the loudest bin inside it.
            const double lo = kLowestHz * std::pow (kHighestHz / kLowestHz, (double) r / s.rows);
            const double hi = kLowestHz * std::pow (kHighestHz / kLowestHz, (double) (r + 1) / s.rows);
            // Example with 80 rows at 48 kHz: row 0 spans 30 to about 32.5 Hz, bins 1 to 2; low
            // rows share bins, so neighbouring rows there can show the same level.
            const int k0 = juce::jlimit (1, (int) mags.size() - 1, (int) std::floor (lo / binHz));
            const int k1 = juce::jlimit (k0, (int) mags.size() - 1, (int) std::ceil (hi / binHz));
            float m = 0.0f;
            for (int k = k0; k <= k1; ++k)
                m = juce::jmax (m, mags[(size_t) k]);
            s.db[(size_t) (c * s.rows + r)] = juce::Decibels::gainToDecibels (m, -120.0f);
        }
    }
    return s;
}

} // namespace Brimlark
