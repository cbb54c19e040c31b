// Distortion: drive, bias and one of seven shapers, with an optional pre or post filter.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

namespace Brimlark
{

// The memoryless shapers (every algorithm but 5, the sample-and-hold), after drive and bias.
float distortionShape (int algorithm, float x, float bias) noexcept;

void processDistortion (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;

} // namespace Brimlark
