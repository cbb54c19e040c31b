// What the engine tests share: one bank of factory tables, and a pitch measure for clean tones.
#pragma once

#include "engine/CpuFeatures.h"
#include "wavetables/WavetableBank.h"

#include <vector>

namespace Brimlark
{

// Built once per test run: construction computes every factory table.
inline WavetableBank& testBank()
{
    static WavetableBank bank;
    return bank;
}

// The lane counts the voice-lane loops run at on this processor: four always, eight with AVX2,
// sixteen with AVX-512.
inline std::vector<int> laneWidthsHere()
{
    std::vector<int> widths { 4 };
    if (processorHasAvx2())
        widths.push_back (8);
    if (processorHasAvx512())
        widths.push_back (16);
    return widths;
}

// Frequency from rising zero crossings, interpolated between samples.
inline double measureFrequency (const std::vector<float>& x, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) -x[i - 1] / (double) (x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

} // namespace Brimlark
