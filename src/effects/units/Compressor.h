// Compressor: a single-band peak compressor or a three-band upward/downward leveller.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

// Per-sample follower coefficient of a time in milliseconds.
float compressorTimeCoefficient (float ms, float sr) noexcept;

void processCompressor (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;
// processCompressor over samples `from` up to `end` (see runUnitSamples).
int processCompressorRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr, float bpm) noexcept;

} // namespace Brimlark
