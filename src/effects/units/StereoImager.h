// Stereo imager: two-band mid/side width, haas delay, rotation and the goniometer ring.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

void processStereoImager (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr) noexcept;
// processStereoImager over samples `from` up to `end` (see runUnitSamples).
int processStereoImagerRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                            SingleFXSlotProcessor& s, float sr, float bpm) noexcept;

} // namespace Brimlark
