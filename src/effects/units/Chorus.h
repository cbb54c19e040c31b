// Chorus: two modulated taps per channel, a low-pass and saturated feedback.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

void processChorus (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;
// processChorus over samples `from` up to `end` (see runUnitSamples).
int processChorusRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                      float sr, float bpm) noexcept;

} // namespace Brimlark
