// Ring times of the effect units: feedback loops decay by a fixed step per trip round the loop, so
// the trips needed to fall kTailRangeDb times the loop's length bounds the tail.
#include "effects/EffectTails.h"

#include "effects/SingleFXSlotProcessor.h"
#include "effects/units/Delay.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{
namespace
{
// Seconds for a loop of `loopSeconds` with gain `feedback` per trip to fall kTailRangeDb; a gain
// too small to measure still takes one trip.
float feedbackTailSeconds (float feedback, float loopSeconds) noexcept
{
    const float g = std::clamp (std::abs (feedback), 1.0e-4f, 0.999f);
    const float trips = kTailRangeDb / (-20.0f * std::log10 (g));
    return (std::ceil (trips) + 1.0f) * loopSeconds;
}

float clampedParam (float v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
}

// Units without a feedback path ring no longer than their filters and envelope followers.
constexpr float kShortRingSeconds = 0.1f;
// The longest line of the flanger, chorus and ensemble, and of the prism shift's delay (seconds
// at 48 kHz and below; the lines are counted in samples).
constexpr float kModulatedLineSeconds = 0.03f;
constexpr int kPrismLineSamples = 4092;
} // namespace

float effectUnitTailSeconds (FXUnitType type, const FXUnitParams& p, float bpm, float sampleRate) noexcept
{
    const float sr = std::isfinite (sampleRate) && sampleRate > 1000.0f ? sampleRate : 44100.0f;
    switch (type)
    {
        case FXUnitType::Reverb:
        {
            if (! (p.mix > 0.001f))
                return 0.0f;
            // The same feedback as the comb filters use; the longest comb sets the trip.
            const float feedback = std::clamp (0.6f + 0.32f * clampedParam (p.param1), 0.5f, 0.94f);
            const float loop = (float) *std::max_element (kReverbCombLengths.begin(), kReverbCombLengths.end()) / sr;
            const float allpasses = (float) (kReverbAllpassLengths[2] + kReverbAllpassLengths[3]) / sr;
            return 0.12f * clampedParam (p.param2) + feedbackTailSeconds (feedback, loop) + allpasses;
        }
        case FXUnitType::Delay:
        {
            if (! (p.mix > 0.001f))
                return 0.0f;
            const float rightControl = p.flag1 ? p.param1 : p.param2;
            const float loop = std::max (delayTimeSeconds (clampedParam (p.param1), p.flag2, bpm),
                                         delayTimeSeconds (clampedParam (rightControl), p.flag2, bpm));
            return feedbackTailSeconds (std::clamp (p.param3, 0.0f, 0.88f), loop);
        }
        case FXUnitType::PrismShift:
            return feedbackTailSeconds (std::clamp (p.param6, 0.0f, 0.88f), (float) kPrismLineSamples / sr);
        case FXUnitType::Flanger:
            return feedbackTailSeconds ((clampedParam (p.param3) - 0.5f) * 1.84f, kModulatedLineSeconds);
        case FXUnitType::Phaser:
            return feedbackTailSeconds (0.86f * clampedParam (p.param4), kModulatedLineSeconds);
        case FXUnitType::Chorus:
            return feedbackTailSeconds (0.72f * clampedParam (p.param5), kModulatedLineSeconds);
        case FXUnitType::Ensemble3D:
            return 2.0f * kModulatedLineSeconds + kShortRingSeconds;
        case FXUnitType::Compressor:
            return 0.5f; // its slowest release
        default:
            return kShortRingSeconds;
    }
}

float effectBusTailSeconds (const FXBusState& bus, float bpm, float sampleRate) noexcept
{
    float total = 0.0f;
    const auto n = bus.chainOrder.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto type = bus.chainOrder[i];
        if (! isValidFXUnitType ((int) type))
            continue;
        const auto& p = bus.getEffectiveSlotParams (i);
        if (p.enabled)
            total += effectUnitTailSeconds (type, p, bpm, sampleRate);
    }
    return total;
}

} // namespace Brimlark
