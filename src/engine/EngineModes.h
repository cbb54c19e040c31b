// The five engine modes of a main oscillator: how one copy turns position and phase into a sample.
#pragma once

#include "engine/EngineModeCopies.h"
#include "engine/MainOscState.h"
#include "wavetables/WavetableBank.h"

#include <array>
#include <limits>

namespace Brimlark
{

// The spectral mode's partial frequencies (multiples of the cycle) and amplitudes depend only on
// the MRPH and TILT settings; a caller playing many copies builds them once per setting change.
struct SpectralPartials
{
    // The settings they were built for; NaN (never equal) marks a set not built yet.
    float spectralMorph = std::numeric_limits<float>::quiet_NaN();
    float spectralTilt = std::numeric_limits<float>::quiet_NaN();
    std::array<float, kSpectralPartials> ratio {}, amplitude {};
    float norm = 1.0f;
};

SpectralPartials makeSpectralPartials (float spectralMorph, float spectralTilt) noexcept;

// One sample of oscillator `osc` at frame position 0-1, phase in cycles, `time` seconds since the
// note started, note velocity 0-1 and the oscillator's pitch in semitones (before unison detune).
// Modes: 0 Wavetable, 1 Multisample, 2 Sample, 3 Granular, 4 (and any other value) Spectral.
float evaluateEngineModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                                float time, float velocity, float pitch) noexcept;

// The same with the spectral partials already built for `osc` (they are rebuilt when stale).
float evaluateEngineModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                                float time, float velocity, float pitch, const SpectralPartials& partials) noexcept;

float multisampleModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                             float time, float velocity, float pitch) noexcept;
float sampleModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                        float time) noexcept;
float granularModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                          float time) noexcept;
float spectralModeSample (const MainOscState& osc, const WavetableBank& bank, float position, float phase,
                          const SpectralPartials& partials) noexcept;

// What every copy of `osc` shares in one sample of its engine mode (not Wavetable): the values
// the one-copy formulas work out from time, velocity and pitch, and the frames they read. The bank
// must hold a table; `partials` must be current for `osc` in the spectral mode and outlive the job.
EngineModeJob prepareEngineModeJob (const MainOscState& osc, const WavetableBank& bank, float position, float time,
                                    float velocity, float pitch, const SpectralPartials& partials) noexcept;

// Linear read of a table's source audio at g (cycles through the 16384 samples, wrapping).
float readSourceAudio (const TableData& table, float g) noexcept;

} // namespace Brimlark
