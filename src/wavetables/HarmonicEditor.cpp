// Harmonic editing: magnitudes and phases set singly or with a repeat spacing, the edited frame
// rebuilt from the harmonic arrays, and the first harmonic the zoomed view shows.
#include "wavetables/WavetableBank.h"

#include "wavetables/HarmonicSynthesis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Brimlark
{

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;
// Harmonics at or below this magnitude are left out of the rebuilt frame.
constexpr float kResynthesisMagnitudeFloor = 0.0008f;
// A rebuilt frame is scaled to full scale only above this peak; below it the near-silence is kept.
constexpr float kResynthesisScaleThreshold = 0.001f;
constexpr float kResynthesisPeakFloor = 0.0001f;
// Each repeat step above the edited harmonic takes the value divided by 1 + 0.12 n.
constexpr float kRepeatFalloff = 0.12f;
// The zoomed view shows 128 / zoom harmonics, never fewer than 16.
constexpr int kFewestVisibleHarmonics = 16;

float clampUnit (float v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

void WavetableBank::setHarmonicMagWithRepeat (int element, float magnitude)
{
    element = std::clamp (element, 0, kHarmonicCount - 1);
    const float value = clampUnit (magnitude);
    // A spacing of 128 or more repeats onto nothing but the edited harmonic.
    const int r = std::min (harmonicRepeat, kHarmonicCount);

    if (r < 2)
        harmonicMags[(size_t) element] = value;
    else
        for (int idx = element % r; idx < kHarmonicCount; idx += r)
        {
            const int n = (idx - element) / r; // repeat steps above the edited harmonic
            harmonicMags[(size_t) idx] =
                idx < element ? value : clampUnit (value / (1.0f + kRepeatFalloff * (float) n));
        }

    resynthesiseEditedFrame();
}

void WavetableBank::setHarmonicPhaseWithRepeat (int element, float phase)
{
    element = std::clamp (element, 0, kHarmonicCount - 1);
    const float value = clampUnit (phase);
    const int r = std::min (harmonicRepeat, kHarmonicCount);

    if (r < 2)
        harmonicPhases[(size_t) element] = value;
    else
        for (int idx = element % r; idx < kHarmonicCount; idx += r)
            harmonicPhases[(size_t) idx] = value;

    resynthesiseEditedFrame();
}

int WavetableBank::getFirstVisibleHarmonic() const noexcept
{
    if (harmonicZoom <= 1)
        return 0;

    const int visible = std::max (kHarmonicCount / harmonicZoom, kFewestVisibleHarmonics);
    const int hidden = kHarmonicCount - visible;
    const float scroll = std::isfinite (harmonicScroll) ? std::clamp (harmonicScroll, 0.0f, 1.0f) : 0.0f;
    return std::clamp ((int) std::lround (scroll * (float) hidden), 0, hidden);
}

void WavetableBank::resynthesiseEditedFrame()
{
    // Stored phases are 0..1 with 0.5 for sine phase; one that is not a number reads as sine phase.
    std::array<float, kHarmonicCount> phases {};
    for (size_t k = 0; k < (size_t) kHarmonicCount; ++k)
        phases[k] = std::isfinite (harmonicPhases[k]) ? (harmonicPhases[k] - 0.5f) * kTwoPi : 0.0f;

    std::array<float, kSamplesPerFrame> frame;
    synthesiseHarmonicFrame (harmonicMags.data(), phases.data(), kHarmonicCount, kResynthesisMagnitudeFloor,
                             frame.data());

    float peak = kResynthesisPeakFloor;
    for (float v : frame)
        peak = std::max (peak, std::abs (v));
    if (peak > kResynthesisScaleThreshold)
        for (float& v : frame)
            v /= peak;

    std::copy (frame.begin(), frame.end(), editedTable().frame (editedFrame()));
    tableChanged (editTable);
}

} // namespace Brimlark
