// Prism shift: a feedback frequency shifter with spread, direction, delay, blur and balance.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

namespace Brimlark
{

// True when the settings leave the signal untouched, so the unit skips all work.
bool prismShiftIsIdle (const FXUnitParams& p) noexcept;

void processPrismShift (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                        float bpm) noexcept;

} // namespace Brimlark
