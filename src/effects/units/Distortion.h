// Distortion: drive, bias and one of seven shapers, with an optional pre or post filter.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

// The memoryless shapers (every algorithm but 5, the sample-and-hold), after drive and bias.
float distortionShape (int algorithm, float x, float bias) noexcept;

void processDistortion (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;
// processDistortion over samples `from` up to `end` (see runUnitSamples).
int processDistortionRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr, float bpm) noexcept;

} // namespace Brimlark
