// Equalizer: a low and a high state-variable band in series.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

// One band's tuning and output mix; a shelf or bell under 0.05 dB passes its input through.
SvfBandCoefficients svfBandCoefficients (EqBandShape shape, float hz, float quality, float gainDb, float sr) noexcept;

// One sample of one band on one channel; a band that passes through leaves its state alone.
float tickSvfBand (SvfState& state, float x, const SvfBandCoefficients& c) noexcept;

// One band on one channel; a shelf or bell under 0.05 dB is skipped and its state left alone.
float processSVFBand (SvfState& state, float x, EqBandShape shape, float hz, float quality, float gainDb,
                      float sr) noexcept;

void processEqualizer (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;
// processEqualizer over samples `from` up to `end` (see runUnitSamples).
int processEqualizerRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                         float sr, float bpm) noexcept;

} // namespace Brimlark
