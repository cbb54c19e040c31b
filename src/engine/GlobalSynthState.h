// Global voicing, tuning and output settings.
#pragma once

#include <array>

namespace Brimlark
{

struct GlobalSynthState
{
    int oversampling = 1; // shown and saved; the audio path always runs at the host rate
    float tuningHz = 440.0f;
    bool monoMode = false;
    bool legato = false;
    bool portaAlways = false; // stored only
    float portaTime = 0.0f;   // seconds, glide time constant
    float portaCurve = 0.0f;  // stored only
    float veloCurve = 0.0f;
    float veloStartY = 0.0f, veloEndY = 1.0f;
    float noteCurve = 0.0f;
    float noteStartY = 0.0f, noteEndY = 1.0f;
    int bendUp = 2, bendDown = 2;
    int transpose = 0;
    int polyphony = 8; // stored only; the engine always has 16 voices
    int scaleRoot = 0;
    int scaleMode = 0;
    float masterGain = 0.82f;
};

constexpr int kNumScaleModes = 5;

// Degrees that belong to each scale, semitone 0 = root.
constexpr std::array<std::array<bool, 12>, kNumScaleModes> kScales { {
    { true, true, true, true, true, true, true, true, true, true, true, true },            // Chromatic
    { true, false, true, true, false, true, false, true, true, false, true, false },      // Natural Minor
    { true, false, true, false, true, true, false, true, false, true, false, true },      // Major
    { true, true, false, true, false, true, false, true, true, false, true, false },      // Phrygian
    { true, false, false, true, false, true, false, true, false, false, true, false },    // Minor Pent
} };

} // namespace Brimlark
