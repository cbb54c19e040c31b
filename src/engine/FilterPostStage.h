// The pan and gain a filter applies after processing, in the voice loop.
#pragma once

#include "engine/FilterUnitState.h"

namespace Brimlark
{

constexpr float kMaxFilterGain = 2.0f; // level 1 doubles; level 0.5 is unity

// Pan p = pan + panMod in -1..1 and gain G = 2 level + gainMod in 0..2; each side keeps full level
// until the pan moves away from it (left x min(1, 1 - p), right x min(1, 1 + p)). A disabled
// filter has no post stage. NaN settings read as centre and unity. Worked out once for a run of
// samples.
struct FilterPostStage
{
    bool active = false;
    float gain = 1.0f, leftPan = 1.0f, rightPan = 1.0f;

    FilterPostStage (const FilterUnitState& settings, float panMod, float gainMod) noexcept
    {
        if (! settings.enabled)
            return;
        active = true;
        float p = settings.pan + panMod;
        p = p != p ? 0.0f : (p < -1.0f ? -1.0f : (p > 1.0f ? 1.0f : p));
        float g = 2.0f * settings.level + gainMod;
        gain = g != g ? 1.0f : (g < 0.0f ? 0.0f : (g > kMaxFilterGain ? kMaxFilterGain : g));
        leftPan = 1.0f - p < 1.0f ? 1.0f - p : 1.0f;
        rightPan = 1.0f + p < 1.0f ? 1.0f + p : 1.0f;
    }

    void apply (float& left, float& right) const noexcept
    {
        if (! active)
            return;
        left = left * gain * leftPan;
        right = right * gain * rightPan;
    }
};

inline void applyFilterPostStage (float& left, float& right, const FilterUnitState& settings, float panMod,
                                  float gainMod) noexcept
{
    FilterPostStage (settings, panMod, gainMod).apply (left, right);
}

} // namespace Brimlark
