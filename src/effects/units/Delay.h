// Delay: long stereo echo with a band-limited, soft-saturated feedback path and ping-pong.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/UnitRun.h"

namespace Brimlark
{

constexpr std::array<float, 8> kDelaySyncBeats { 0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };

// Echo time in seconds of one channel from its time control (free, or synced above 20 bpm).
float delayTimeSeconds (float timeControl, bool bpmSync, float bpm) noexcept;

void processDelay (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                   float bpm) noexcept;
// processDelay over samples `from` up to `end` (see runUnitSamples).
int processDelayRun (float* left, float* right, int from, int end, const FXUnitParams& p, SingleFXSlotProcessor& s,
                     float sr, float bpm) noexcept;

} // namespace Brimlark
