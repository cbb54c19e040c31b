// Prism shift: a feedback frequency shifter with spread, direction, delay, blur and balance.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

// True when the settings leave the signal untouched, so the unit skips all work.
bool prismShiftIsIdle (const FXUnitParams& p) noexcept;

void processPrismShift (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                        float bpm) noexcept;
// processPrismShift over samples `from` up to `end` (see runUnitSamples).
int processPrismShiftRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr, float bpm) noexcept;

} // namespace Brimlark
