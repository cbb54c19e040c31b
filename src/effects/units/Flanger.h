// Flanger: a short modulated delay per channel with bipolar, soft-saturated feedback.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

void processFlanger (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                     float bpm) noexcept;
// processFlanger over samples `from` up to `end` (see runUnitSamples).
int processFlangerRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                       float sr, float bpm) noexcept;

} // namespace Brimlark
