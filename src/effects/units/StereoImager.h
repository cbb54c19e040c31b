// Stereo imager: two-band mid/side width, haas delay, rotation and the goniometer ring.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

namespace Brimlark
{

void processStereoImager (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr) noexcept;

} // namespace Brimlark
