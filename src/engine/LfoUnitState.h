// Settings and run-time state of one of the eight global LFOs ("CYCLE 1" to "CYCLE 8").
#pragma once

#include "engine/FixedList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace Brimlark
{

constexpr int kNumLfos = 8;

// Room for any curve the editor draws; the list never reallocates under the audio thread.
constexpr std::size_t kMaxLfoPoints = 64;

constexpr int kLfoTrailLength = 64;

constexpr int kLfoModeCurve = 0;
constexpr int kLfoModePath = 1;
constexpr int kLfoModeLorenz = 2;
constexpr int kLfoModeRossler = 3;
constexpr int kLfoModeSampleHold = 4;
constexpr std::array<const char*, 5> kLfoModeNames { "Curve", "Path", "Lorenz Chaos", "Rossler Chaos", "S&H" };

constexpr int kLfoTrig = 0;    // restart on each note
constexpr int kLfoOneShot = 1; // restart on each note, stop at the end
constexpr int kLfoFree = 2;    // never restarted, runs without notes
constexpr std::array<const char*, 3> kLfoTrigModeNames { "TRIG", "ONE-SHOT", "FREE" };

constexpr int kNumLfoPresetShapes = 6;
constexpr int kNumLfoSyncDivisions = 9;

// Beats per LFO cycle, indexed by `syncDiv`.
constexpr std::array<float, kNumLfoSyncDivisions> kBeatsPerCycle { 16.0f, 8.0f, 4.0f, 2.0f, 1.0f,
                                                                   0.5f, 0.25f, 0.125f, 0.0625f };

constexpr std::array<const char*, kNumLfoSyncDivisions> kLfoSyncDivisionNames {
    "4 Bar", "2 Bar", "1 Bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"
};

// Limits of the rate in Hz: synced and modulated rates, then the free-running knob.
constexpr float kMinLfoRateHz = 0.02f;
constexpr float kMaxLfoRateHz = 64.0f;
constexpr float kMinFreeLfoRateHz = 0.05f;
constexpr float kMaxFreeLfoRateHz = 32.0f;

// One breakpoint of a drawn curve; `tension` bends the segment to the next point.
struct LfoPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float tension = 0.0f;
};

// Normalised attractor position for the editor's trail.
struct LfoTrailPoint
{
    float x = 0.5f;
    float y = 0.5f;
};

using LfoPointList = FixedList<LfoPoint, kMaxLfoPoints>;

struct LfoUnitState
{
    LfoUnitState() noexcept { setPresetShape (0); }

    int mode = kLfoModeCurve;
    float rateHz = 2.0f;
    int trigMode = kLfoTrig;
    bool mono = false;       // editor toggle only
    int presetShape = 0;
    bool hostAnchor = true;  // stored and saved only
    bool bpmSync = true;
    int syncDiv = 4;         // "1/4"
    bool triplet = false;
    bool dotted = false;
    float smooth = 0.0f;
    float delay = 0.0f;      // delay^2 * 3 seconds
    float rise = 0.0f;       // rise^2 * 4 seconds
    float chaosA = 0.5f;     // curve phase offset (0.5 = none), Lorenz sigma, Rossler a
    float chaosB = 0.45f;    // Lorenz rho, Rossler c
    LfoPointList nodes;

    // Run-time, not saved.
    float phase = 0.0f;
    float output = 0.0f;
    float delayTimer = 0.0f; // seconds since the last restart
    float fade = 1.0f;
    float chaosX = 0.1f;
    float chaosY = 0.0f;
    float chaosZ = 0.0f;
    std::array<LfoTrailPoint, kLfoTrailLength> trail {};
    int trailIndex = 0;

    // Replaces the nodes with preset shape clamp(shape, 0, 5) and remembers it.
    void setPresetShape (int shape) noexcept;

    // Rate before modulation; `tempo` is the host tempo, which counts only above 20 BPM.
    float getEffectiveRateHz (float tempo) const noexcept;

    // The division name when synced, otherwise the free rate such as "2.00 Hz".
    juce::String getRateDisplayText() const;
};

// The tempo the LFOs follow: the host's when above 20 BPM, else 120 (also when none is reported).
float lfoTempoBpm (float hostBpm) noexcept;

} // namespace Brimlark
