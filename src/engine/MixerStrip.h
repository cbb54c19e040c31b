// One of the ten mixer strips (five sources, two filters, three buses).
#pragma once

#include <juce_core/juce_core.h>

namespace Brimlark
{

// The strip gain at which the strip passes its input unchanged.
constexpr float kUnityStripGain = 0.85f;
// The fader's top; a stored gain above it is played at this level.
constexpr float kMaxStripGain = 1.25f;

struct MixerStrip
{
    juce::String name;
    float gain = kUnityStripGain;
    float pan = 0.0f;
    float filterBalance = 0.0f; // stored and saved only
    float sendBus1 = 0.0f, sendBus2 = 0.0f;
    bool mute = false;
    bool solo = false;
    int dest = 3; // RouteDest, MainBus (WAVE A defaults to Filter1)
    float peakLeft = 0.0f, peakRight = 0.0f; // meters, not saved
};

} // namespace Brimlark
