// Phaser: a swept chain of first-order all-passes with saturated feedback.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

// All-pass stages by the mode value: 0 four, 1 six, 2 eight, any other twelve.
int phaserStageCount (int mode) noexcept;

// The chains' all-pass coefficient (1 - t) / (1 + t), t = tan(pi hz / sr), hz = centreHz 6^(sweep depth)
// held within 80 Hz..0.42 sr; the samples take it this way.
float phaserAllpassCoefficient (float sweep, float centreHz, float depth, float sr) noexcept;

void processPhaser (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                    float bpm) noexcept;
// processPhaser over samples `from` up to `end` (see runUnitSamples).
int processPhaserRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                      float sr, float bpm) noexcept;

} // namespace Brimlark
