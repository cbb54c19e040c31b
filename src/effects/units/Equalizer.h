// Equalizer: a low and a high state-variable band in series.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

namespace Brimlark
{

enum class EqBandShape
{
    LowShelf,
    HighShelf,
    Bell,
    HighPass,
    LowPass
};

// One band on one channel; a shelf or bell under 0.05 dB is skipped and its state left alone.
float processSVFBand (SvfState& state, float x, EqBandShape shape, float hz, float quality, float gainDb,
                      float sr) noexcept;

void processEqualizer (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept;

} // namespace Brimlark
