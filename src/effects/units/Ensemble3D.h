// Ensemble 3D: several modulated voices from the short lines plus early reflections for space.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

// Voices run by a mode value: below 2 means 4, above 7 means 7.
int ensembleVoiceCount (int mode) noexcept;

void processEnsemble3D (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;
// processEnsemble3D over samples `from` up to `end` (see runUnitSamples).
int processEnsemble3DRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr, float bpm) noexcept;

} // namespace Brimlark
