// Settings of one main oscillator (OSC A, B or C), shared by every voice.
#pragma once

#include <array>

namespace Brimlark
{

constexpr int kNumMainOscs = 3;
constexpr int kMaxUnison = 16;

struct MainOscState
{
    // The defaults below are those of OSC B and C; OSC A differs in `enabled` and `dest`
    // (see defaultMainOscState).
    bool enabled = false;
    int mode = 0; // OscEngineMode
    int bank = 0; // table index in the WavetableBank
    int octave = 0;
    int semitone = 0;
    float fineCents = 0.0f;
    float coarseSemis = 0.0f;
    int unison = 1; // used clamped to 1-16
    float detune = 0.5f;
    float blend = 0.75f;
    float width = 1.0f;
    int detuneMode = 0;  // 0 linear, 1 soft, 2 cubic, 3 outward
    int unisonStack = 0; // 0 none, 1 octave, 2 octave +2, 3 fifth, 4/5 one copy up 12/24
    float wtPos = 0.0f;
    int warp1Mode = 0, warp2Mode = 0; // WarpMode
    float warp1Amt = 0.0f, warp2Amt = 0.0f;
    float phase = 0.5f;
    float randPhase = 1.0f; // start-phase spread, also the grain jitter
    float pan = 0.0f;
    float level = 0.75f;
    int dest = 3; // RouteDest, MainBus
    float grainDensity = 0.55f;
    float grainSize = 0.45f;
    float spectralMorph = 0.35f;
    float spectralTilt = 0.5f;
    bool view3D = true; // editor display only
};

// The reset state of oscillator 0 (A), 1 (B) or 2 (C): A starts enabled and routed to filter 1.
inline MainOscState defaultMainOscState (int oscIndex) noexcept
{
    MainOscState osc;
    if (oscIndex == 0)
    {
        osc.enabled = true;
        osc.dest = 0; // RouteDest, Filter1
    }
    return osc;
}

inline std::array<MainOscState, kNumMainOscs> defaultMainOscStates() noexcept
{
    return { defaultMainOscState (0), defaultMainOscState (1), defaultMainOscState (2) };
}

} // namespace Brimlark
