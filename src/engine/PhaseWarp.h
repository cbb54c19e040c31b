// The 24 phase-warp modes: a phase stage before the wavetable read and an output stage after it.
#pragma once

namespace Brimlark
{

// Amounts at or below this leave a slot inactive.
constexpr float kWarpActiveThreshold = 0.0005f;

bool isWarpActive (int mode, float amount) noexcept;

// Whether a mode has a phase stage, and whether it has an output stage; the stage a mode lacks
// only clears non-finite values, which the table read and the other stages do anyway.
bool warpHasPhaseStage (int mode) noexcept;
bool warpHasOutputStage (int mode) noexcept;

// How much faster than the oscillator's own phase an active slot's phase stage runs through the
// table at its steepest (1 for modes without a phase stage): band-limited reads choose their
// harmonics for the oscillator's frequency times this. PINCH+ is steepest at the cycle start, where
// its slope has no bound; it counts as the slope of its mirror image, STRETCH-.
float warpPhaseSpeedUp (int mode, float amount) noexcept;

// Phase stage: returns the new phase (modes without one return the phase unchanged).
float warpPhaseStage (int mode, float amount, float phase, float mod) noexcept;

// Output stage: returns the new sample; `phase` is the final phase the table was read at.
float warpOutputStage (int mode, float amount, float phase, float sample, float mod) noexcept;

// The same two stages over the `count` unison copies of one oscillator, in place: the mode is
// chosen once per call instead of once per copy. Results equal the single-copy functions'.
void warpPhaseStageCopies (int mode, float amount, float* phases, int count, float mod) noexcept;
void warpOutputStageCopies (int mode, float amount, const float* phases, float* samples, int count, float mod) noexcept;

} // namespace Brimlark
