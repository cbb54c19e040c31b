// The equaliser's analyser: its band filters, and the two drawn curves worked out from the band
// levels at their points.
#pragma once

#include "engine/UnisonCopies.h"

namespace Brimlark
{

// Kept here, apart from the framework, for the AVX2 build of the analyser (MasterEQ.cpp checks
// they agree with the equaliser's own).
constexpr int kAnalyserCurvePoints = 64;
constexpr int kAnalyserBandCount = 16;
constexpr float kAnalyserCurveRestDb = -112.0f;

// One update of the curves: every array holds kAnalyserCurvePoints floats.
struct AnalyserCurveJob
{
    // The level at each point: the analyser band peaks read between a lower and an upper band.
    const float* peaks = nullptr;      // kAnalyserBandCount of them
    const int* lowerBand = nullptr;
    const int* upperBand = nullptr;
    const float* bandFraction = nullptr; // of the way from the lower band to the upper
    const float* sinePhase = nullptr;  // the point's jitter phase
    const float* jitterBase = nullptr; // and its jitter offset
    const float* position = nullptr;   // the point's place along the graph, 0..1
    const float* floorDb = nullptr;    // the level the curve rests on
    const float* responseDb = nullptr; // the equaliser's response at the point
    float* pre = nullptr;              // the curves, smoothed from one update to the next
    float* post = nullptr;
};

// Both widths give the same curves to the bit.
void drawAnalyserCurves (const AnalyserCurveJob& job, SimdWidth width = SimdWidth::Best) noexcept;

// A run of `count` analyser samples: every band's filter hears each of `monos` in turn and its peak
// follows. Each other array holds kAnalyserBandCount floats; both widths give the same states to
// the bit, and so does a run against its samples one call at a time.
void runAnalyserBands (const float* monos, int count, const float* coefficients, float* lowPass, float* bandPass,
                       float* peaks, SimdWidth width = SimdWidth::Best) noexcept;

} // namespace Brimlark
