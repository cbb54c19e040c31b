// Measurements tests make on rendered audio: pitch, level over a window, finiteness.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace Brimlark::testing
{

// Fundamental frequency by normalised autocorrelation over [start, start + length), searching
// periods for 30 Hz .. 4 kHz, refined by a parabola through the peak.
inline double estimateFrequency (const float* x, int start, int length, double sampleRate)
{
    const int minLag = (int) (sampleRate / 4000.0), maxLag = (int) (sampleRate / 30.0);
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    const int n = length - maxLag - 1;
    if (n <= 0)
        return 0.0;
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
        energy += (double) x[start + i] * x[start + i];
    for (int lag = minLag; lag <= maxLag + 1; ++lag)
    {
        double acc = 0.0, e2 = 0.0;
        for (int i = 0; i < n; ++i)
        {
            acc += (double) x[start + i] * x[start + i + lag];
            e2 += (double) x[start + i + lag] * x[start + i + lag];
        }
        r[(size_t) lag] = acc / std::sqrt (energy * e2 + 1e-30);
    }
    // The first lag whose correlation comes within 10 % of the best is the period (not a multiple).
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);
    int peak = minLag;
    for (int lag = minLag + 1; lag <= maxLag; ++lag)
        if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            peak = lag;
            break;
        }
    const double a = r[(size_t) peak - 1], b = r[(size_t) peak], c = r[(size_t) peak + 1];
    const double denom = a - 2.0 * b + c;
    const double offset = std::abs (denom) > 1e-12 ? 0.5 * (a - c) / denom : 0.0;
    return sampleRate / ((double) peak + offset);
}

inline double rms (const juce::AudioBuffer<float>& b, int start, int length)
{
    double acc = 0.0;
    int count = 0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < std::min (start + length, b.getNumSamples()); ++i, ++count)
            acc += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return count > 0 ? std::sqrt (acc / count) : 0.0;
}

inline float peakAbs (const juce::AudioBuffer<float>& b, int start, int length)
{
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < std::min (start + length, b.getNumSamples()); ++i)
            p = std::max (p, std::abs (b.getSample (ch, i)));
    return p;
}

inline bool allFiniteAndNormal (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float v = b.getSample (ch, i);
            if (! std::isfinite (v) || (v != 0.0f && std::fpclassify (v) == FP_SUBNORMAL))
                return false;
        }
    return true;
}

// Magnitude of one frequency over a window (Goertzel), scaled so a full-scale sine reads 1.
inline double toneMagnitude (const float* x, int start, int length, double freq, double sampleRate)
{
    const double w = 2.0 * 3.14159265358979323846 * freq / sampleRate;
    const double coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // A Hann window keeps neighbouring harmonics out of the measurement.
        const double hann = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * i / (length - 1));
        const double s0 = x[start + i] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2.0 * std::sqrt (std::max (power, 0.0)) / (0.5 * length);
}

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-12)); }

inline double semitonesBetween (double f, double reference) { return 12.0 * std::log2 (f / reference); }

} // namespace Brimlark::testing
