// Reverb: pre-delay, two identical comb/all-pass paths, low cut, spin and width.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

void processReverb (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;
// processReverb over samples `from` up to `end` (see runUnitSamples).
int processReverbRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                      float sr, float bpm) noexcept;

} // namespace Brimlark
