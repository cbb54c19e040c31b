// How long effect units and buses keep sounding after their input falls silent: the decay of their
// feedback paths, down by kTailRangeDb. The host is told the sound's tail from these.
#pragma once

#include "effects/FXBusState.h"

namespace Brimlark
{

// A tail counts as over once it has fallen this far below the level that fed it.
constexpr float kTailRangeDb = 80.0f;

// Ring time of one unit with these settings at this tempo and sample rate, in seconds.
float effectUnitTailSeconds (FXUnitType type, const FXUnitParams& p, float bpm, float sampleRate) noexcept;

// The bus's enabled units in series: their ring times add up.
float effectBusTailSeconds (const FXBusState& bus, float bpm, float sampleRate) noexcept;

} // namespace Brimlark
