// LFO preset shapes, the rate rule (free or tempo-synced) and its label.
#include "engine/LfoUnitState.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

namespace
{
    struct LfoPresetShape
    {
        int count;
        std::array<LfoPoint, 5> points;
    };

    // Triangle, falling ramp, rising ramp, square, sine-like, decay.
    constexpr std::array<LfoPresetShape, kNumLfoPresetShapes> kLfoPresetShapes { {
        { 3, { { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } } },
        { 2, { { { 0.0f, 1.0f, 0.25f }, { 1.0f, 0.0f, 0.0f } } } },
        { 2, { { { 0.0f, 0.0f, -0.25f }, { 1.0f, 1.0f, 0.0f } } } },
        { 4, { { { 0.0f, 1.0f, 0.0f }, { 0.499f, 1.0f, 0.0f }, { 0.5f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } } } },
        { 5, { { { 0.0f, 0.5f, -0.45f }, { 0.25f, 1.0f, 0.45f }, { 0.5f, 0.5f, 0.45f }, { 0.75f, 0.0f, -0.45f }, { 1.0f, 0.5f, 0.0f } } } },
        { 3, { { { 0.0f, 1.0f, 0.65f }, { 0.35f, 0.25f, 0.45f }, { 1.0f, 0.0f, 0.0f } } } },
    } };

    // NaN falls to the low end, so a broken rate crawls instead of poisoning the phase.
    float clampRate (float r, float lo, float hi) noexcept
    {
        if (! (r > lo))
            return lo;
        return r < hi ? r : hi;
    }
} // namespace

float lfoTempoBpm (float hostBpm) noexcept
{
    return hostBpm > 20.0f ? hostBpm : 120.0f;
}

void LfoUnitState::setPresetShape (int shape) noexcept
{
    const int index = std::clamp (shape, 0, kNumLfoPresetShapes - 1);
    const auto& preset = kLfoPresetShapes[(size_t) index];

    // A reader during the swap sees a shorter list for a moment, never memory outside it.
    nodes.clear();
    for (int i = 0; i < preset.count; ++i)
        nodes.push_back (preset.points[(size_t) i]);

    presetShape = index;
}

float LfoUnitState::getEffectiveRateHz (float tempo) const noexcept
{
    if (! bpmSync)
        return clampRate (rateHz, kMinFreeLfoRateHz, kMaxFreeLfoRateHz);

    const float beats = kBeatsPerCycle[(size_t) std::clamp (syncDiv, 0, kNumLfoSyncDivisions - 1)];
    float r = lfoTempoBpm (tempo) / 60.0f / beats;
    if (triplet)
        r *= 1.5f;
    if (dotted)
        r *= 2.0f / 3.0f;
    return clampRate (r, kMinLfoRateHz, kMaxLfoRateHz);
}

juce::String LfoUnitState::getRateDisplayText() const
{
    if (bpmSync)
        return kLfoSyncDivisionNames[(size_t) std::clamp (syncDiv, 0, kNumLfoSyncDivisions - 1)];

    // The free rate as it is played, after its limits.
    return juce::String (getEffectiveRateHz (120.0f), 2) + " Hz";
}

} // namespace Brimlark
