// Filter unit: a driven two-pole state-variable filter with stereo cutoff spread.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

namespace Brimlark
{

void processFilterUnit (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;

} // namespace Brimlark
