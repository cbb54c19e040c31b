// The formulas of the frame processes: pure functions over one frame of 2048 samples.
#pragma once

#include "wavetables/TableGeometry.h"

namespace Brimlark
{

// Subtracts the mean (summed in double precision), then clamps every sample to -1..1.
void removeDcOffset (float* frame) noexcept;

// Rotates the frame so that it starts at its first rising zero crossing (t[j-1] <= 0 < t[j],
// j in 1..2047); a frame without one stays as it is.
void rotateToRisingZeroCrossing (float* frame) noexcept;

// new t[i] = old t[(i - shift) mod 2048]: a positive shift moves the waveform later in the cycle.
void rotateFrame (float* frame, int shift) noexcept;

// Multiplies samples i and 2047 - i, i < width, by the raised-cosine 0.5 (1 - cos ((i + 1) pi / width)).
void taperFrameEdges (float* frame, int width) noexcept;

// The nonlinear shapers, each followed by normalising.
void sineShapeFrame (float* frame) noexcept;
void wavefoldFrame (float* frame) noexcept;

// 32 held steps of 64 samples on a grid of eighths.
void sampleAndHoldFrame (float* frame) noexcept;

// The init shapes of the single-frame menu.
void fillSawtoothFrame (float* frame) noexcept;
void fillSineFrame (float* frame) noexcept;
void fillSquareFrame (float* frame) noexcept;
void fillTriangleFrame (float* frame) noexcept;

} // namespace Brimlark
