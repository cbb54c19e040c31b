// Reverb: pre-delay, two identical comb/all-pass paths, low cut, spin and width.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

namespace Brimlark
{

void processReverb (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;

} // namespace Brimlark
