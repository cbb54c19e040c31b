// Signals, measurements and runners shared by the effect tests.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>
#include <xmmintrin.h>

namespace Brimlark::test
{

constexpr float kSampleRate = 48000.0f;
// Windows of a multiple of 0.1 s hold whole cycles of every multiple of 10 Hz, so tone
// measurements on such a grid do not leak into each other.
constexpr std::size_t kToneWindow = 9600;

struct Stereo
{
    std::vector<float> l, r;
};

inline std::vector<float> makeSine (float hz, float amplitude, std::size_t n, float sr = kSampleRate)
{
    std::vector<float> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * (double) i / sr);
    return x;
}

inline std::vector<float> makeNoise (float amplitude, std::size_t n, unsigned seed = 1)
{
    std::vector<float> x (n);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((float) (seed >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
    }
    return x;
}

// Amplitude of the sinusoid at hz within x[start, start + count).
inline float toneAmplitude (const std::vector<float>& x, float hz, std::size_t start, std::size_t count,
                            float sr = kSampleRate)
{
    std::complex<double> acc;
    for (std::size_t i = 0; i < count; ++i)
        acc += (double) x[start + i] * std::polar (1.0, -2.0 * std::numbers::pi * hz * (double) (start + i) / sr);
    return (float) (2.0 * std::abs (acc) / (double) count);
}

inline float rms (const std::vector<float>& x, std::size_t start, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = start; i < start + count; ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / (double) count);
}

inline float peakAbs (const std::vector<float>& x, std::size_t start, std::size_t count)
{
    float peak = 0.0f;
    for (std::size_t i = start; i < start + count; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline std::size_t indexOfPeak (const std::vector<float>& x, std::size_t start, std::size_t count)
{
    std::size_t best = start;
    for (std::size_t i = start; i < start + count; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

// How much a steady tone's level wanders: (max - min) / mean of 10 ms RMS windows.
inline float levelVariation (const std::vector<float>& x, std::size_t start, std::size_t count)
{
    constexpr std::size_t window = 480;
    float lo = 1.0e30f, hi = 0.0f, sum = 0.0f;
    int n = 0;
    for (std::size_t i = start; i + window <= start + count; i += window, ++n)
    {
        const float level = rms (x, i, window);
        lo = std::min (lo, level);
        hi = std::max (hi, level);
        sum += level;
    }
    return n > 0 && sum > 0.0f ? (hi - lo) / (sum / (float) n) : 0.0f;
}

inline float decibels (float ratio) { return 20.0f * std::log10 (ratio); }

inline bool allFinite (const Stereo& s)
{
    auto finite = [] (float v) { return std::isfinite (v); };
    return std::all_of (s.l.begin(), s.l.end(), finite) && std::all_of (s.r.begin(), s.r.end(), finite);
}

inline Stereo sideSignal (const Stereo& s)
{
    Stereo out { std::vector<float> (s.l.size()), {} };
    for (std::size_t i = 0; i < s.l.size(); ++i)
        out.l[i] = 0.5f * (s.l[i] - s.r[i]);
    return out;
}

// The engine renders with denormals flushed; the tests that run tails to silence do too.
struct ScopedFlushDenormals
{
    ScopedFlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
    unsigned saved;
};

// A position's state holding the lines of every unit type, attached, as a unit called alone needs.
inline std::unique_ptr<SingleFXSlotProcessor> makeSlotState()
{
    auto state = std::make_unique<SingleFXSlotProcessor>();
    for (int t = 0; t < kNumFXUnitTypes; ++t)
    {
        state->takeLines (t);
        state->attachLines (t);
    }
    return state;
}

using UnitFunction = std::function<void (float&, float&, const FXUnitParams&, SingleFXSlotProcessor&, float)>;

// Runs one unit over a stereo signal with its own fresh slot state (or the given one).
inline Stereo renderUnit (const UnitFunction& unit, const FXUnitParams& p, const Stereo& in,
                          SingleFXSlotProcessor* state = nullptr, float sr = kSampleRate)
{
    std::unique_ptr<SingleFXSlotProcessor> own;
    if (state == nullptr)
    {
        own = makeSlotState();
        state = own.get();
    }
    Stereo out = in;
    for (std::size_t i = 0; i < in.l.size(); ++i)
        unit (out.l[i], out.r[i], p, *state, sr);
    return out;
}

inline Stereo impulse (std::size_t n, float left = 1.0f, float right = 1.0f)
{
    Stereo s { std::vector<float> (n), std::vector<float> (n) };
    s.l[0] = left;
    s.r[0] = right;
    return s;
}

} // namespace Brimlark::test
