// Chorus: two modulated taps per channel, a low-pass and saturated feedback.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

namespace Brimlark
{

void processChorus (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;

} // namespace Brimlark
