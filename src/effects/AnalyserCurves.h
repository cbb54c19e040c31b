// The equaliser's two drawn analyser curves, worked out from the analyser levels at their points.
#pragma once

#include "engine/UnisonCopies.h"

namespace Brimlark
{

// One update of the curves: every array holds kMasterEQCurvePoints floats.
struct AnalyserCurveJob
{
    const float* levels = nullptr;     // the analyser peaks read at each point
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

} // namespace Brimlark
