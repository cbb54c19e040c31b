// The pan and gain a filter applies after processing, in the voice loop.
#pragma once

#include "engine/FilterUnitState.h"

namespace Brimlark
{

constexpr float kMaxFilterGain = 2.0f; // level 1 doubles; level 0.5 is unity

// Pan p = pan + panMod in -1..1 and gain G = 2 level + gainMod in 0..2; each side keeps full level
// until the pan moves away from it (left x min(1, 1 - p), right x min(1, 1 + p)). A disabled
// filter has no post stage. NaN settings read as centre and unity.
inline void applyFilterPostStage (float& left, float& right, const FilterUnitState& settings, float panMod,
                                  float gainMod) noexcept
{
    if (! settings.enabled)
        return;

    float p = settings.pan + panMod;
    p = p != p ? 0.0f : (p < -1.0f ? -1.0f : (p > 1.0f ? 1.0f : p));
    float g = 2.0f * settings.level + gainMod;
    g = g != g ? 1.0f : (g < 0.0f ? 0.0f : (g > kMaxFilterGain ? kMaxFilterGain : g));

    const float leftPan = 1.0f - p < 1.0f ? 1.0f - p : 1.0f;
    const float rightPan = 1.0f + p < 1.0f ? 1.0f + p : 1.0f;
    left = left * g * leftPan;
    right = right * g * rightPan;
}

} // namespace Brimlark
