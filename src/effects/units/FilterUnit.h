// Filter unit: a driven two-pole state-variable filter with stereo cutoff spread.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

void processFilterUnit (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;
// processFilterUnit over samples `from` up to `end` (see runUnitSamples).
int processFilterUnitRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr, float bpm) noexcept;

} // namespace Brimlark
