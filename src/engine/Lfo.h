// The LFOs at control rate: curve reading, attractors, sample-and-hold, note restart and FLUX.
#pragma once

#include "engine/LfoUnitState.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Brimlark
{

using LfoArray = std::array<LfoUnitState, kNumLfos>;

// The drawn curve at `phase` (0-1) after the `chaosA` offset; 0.5 with fewer than two nodes.
// Any node order, count or value reads safely: the result is always within 0..1.
float evaluateLfoCurve (const LfoUnitState& lfo, float phase) noexcept;

// One control step of all eight LFOs. `playing` is true while any voice sounds or a sequencer
// holds notes; `hostBpm` is the host tempo as reported; the two rate modulations are the summed
// slot outputs for "Cycle 1: Rate" and "Cycle 2: Rate" (each unit adds 8 Hz).
void advanceLFOs (LfoArray& lfos, float dt, bool playing, float hostBpm, float cycle1RateMod,
                  float cycle2RateMod, juce::Random& random) noexcept;

// Bits of LFOs by index (bit i for CYCLE i + 1).
constexpr unsigned kAllLfos = (1u << kNumLfos) - 1;

// advanceLFOs for `steps` steps in a row in which only the LFOs in `heard` have their output read.
// An LFO outside it whose output keeps no memory (a drawn curve without smoothing) moves on but
// leaves its output to be worked out later: its bit is set in `stale`, and refreshLfoOutputs (or a
// later step that hears it) brings the output to what the steps would have given.
void advanceLFOs (LfoArray& lfos, float dt, bool playing, float hostBpm, float cycle1RateMod,
                  float cycle2RateMod, juce::Random& random, unsigned heard, unsigned& stale,
                  int steps = 1) noexcept;

// Works out the outputs left stale among `which` and clears their bits.
void refreshLfoOutputs (LfoArray& lfos, unsigned& stale, unsigned which = kAllLfos) noexcept;

// A note played directly restarts the delay and fade of every LFO, and the phase of the
// triggered ones.
void restartLfosForNote (LfoArray& lfos) noexcept;

// A sequenced step restarts the whole cycle (delay, fade and phase) of every triggered LFO and
// leaves free-running ones alone.
void restartTriggeredLfos (LfoArray& lfos) noexcept;

// Attractor positions of CYCLE 1 (x) and CYCLE 2 (y), 0..1.
float fluxValue1 (const LfoArray& lfos) noexcept;
float fluxValue2 (const LfoArray& lfos) noexcept;

} // namespace Brimlark
