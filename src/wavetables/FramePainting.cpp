// Painting into the edited frame with the pointer: freehand segments and grid cells filled with a
// brush shape, optionally mirrored about the centre of the cycle.
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace Brimlark
{

namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr int kLastSample = kSamplesPerFrame - 1;
constexpr int kMaxGridCells = 64;
// A stroke's first event draws from this many samples to the left.
constexpr int kStrokeLeadIn = 8;
// "Scale ^v" moves a sample by this share of the pointer value per event.
constexpr float kScaleBrushStep = 0.08f;

constexpr std::array<const char*, 12> kBrushNames { "Flat / Step", "Sine Cycle",   "Ramp Up",     "Ramp Down",
                                                    "Curve Up",    "Curve Down",   "Half-Sine ^", "Half-Sine v",
                                                    "S-Curve Up",  "S-Curve Down", "Scale ^v",    "Harmonic Noise" };

float clampSample (float v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, -1.0f, 1.0f) : 0.0f;
}

// The canvas maps its width onto sample indexes 0..2047.
int sampleIndexAt (float position) noexcept
{
    if (! std::isfinite (position))
        return 0;
    return (int) std::clamp (position * (float) kLastSample, 0.0f, (float) kLastSample);
}

// Fixed noise per sample and frame, so repainting a cell gives the same texture.
float harmonicNoiseHash (int sampleIndex, int frameIndex) noexcept
{
    const float v = 43758.547f * std::sin (12.9898f * (float) sampleIndex + 78.233f * (float) frameIndex);
    return v - std::floor (v);
}

// The brush's value at a (0..1 across the cell) for pointer value y; `present` is the sample's
// value before the stroke touches it.
float brushShape (int brush, float a, float y, float present, int sampleIndex, int frameIndex) noexcept
{
    switch (brush)
    {
        case 1:
            return y * std::sin (2.0f * kPi * a);
        case 2:
            return 2.0f * y * a - y;
        case 3:
            return y - 2.0f * y * a;
        case 4:
            return y * (2.0f * a * a - 1.0f);
        case 5:
            return y * (1.0f - 2.0f * a * a);
        case 6:
            return std::abs (y) * std::sin (kPi * a);
        case 7:
            return -std::abs (y) * std::sin (kPi * a);
        case 8:
            return -y * std::cos (kPi * a);
        case 9:
            return y * std::cos (kPi * a);
        case 10:
            return present + kScaleBrushStep * y;
        case 11:
            return 0.6f * y * std::sin (2.0f * kPi * a)
                   + 0.4f * y * (2.0f * harmonicNoiseHash (sampleIndex, frameIndex) - 1.0f);
        default:
            return y; // "Flat / Step", and any brush number without a shape
    }
}
} // namespace

juce::String WavetableBank::getBrushName (int brushIndex)
{
    if (brushIndex < 0 || brushIndex >= (int) kBrushNames.size())
        return kBrushNames[0];
    return kBrushNames[(size_t) brushIndex];
}

void WavetableBank::paintFreehand (PaintPoint current, const PaintPoint* previous)
{
    const int to = sampleIndexAt (current.position);
    const float toValue = clampSample (current.value);
    const int from = previous != nullptr ? sampleIndexAt (previous->position) : std::max (to - kStrokeLeadIn, 0);
    const float fromValue = previous != nullptr ? clampSample (previous->value) : toValue;

    float* frame = editedTable().frame (editedFrame());
    const int distance = std::abs (to - from);
    const int direction = to >= from ? 1 : -1;
    const float steps = (float) std::max (distance, 1);
    for (int s = 0; s <= distance; ++s)
    {
        const int i = from + direction * s;
        const float v = clampSample (fromValue + (toValue - fromValue) * (float) s / steps);
        frame[i] = v;
        if (mirror)
            frame[kLastSample - i] = -v;
    }
    tableChanged (editTable);
}

void WavetableBank::paintGridCell (PaintPoint current)
{
    const int cells = std::clamp (gridX, 1, kMaxGridCells);
    const float position = std::isfinite (current.position) ? std::clamp (current.position, 0.0f, 1.0f) : 0.0f;
    const int c = std::min ((int) ((float) cells * position), cells - 1);
    const int start = c * kSamplesPerFrame / cells;
    const int end = (c * kSamplesPerFrame + kSamplesPerFrame) / cells - 1;
    const float length = (float) std::max (end - start, 1);
    const float y = clampSample (current.value);
    const int frameIndex = editedFrame();

    float* frame = editedTable().frame (frameIndex);
    for (int n = 0; n <= end - start; ++n)
    {
        const int i = start + n;
        const float v = clampSample (brushShape (brush, (float) n / length, y, frame[i], i, frameIndex));
        frame[i] = v;
        if (mirror)
            frame[kLastSample - i] = -v;
    }
    tableChanged (editTable);
}

} // namespace Brimlark
