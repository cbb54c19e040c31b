// One sample of a group of unison copies in the multisample, sample, granular and spectral engine
// modes: what EngineModes.cpp computes for one copy, for up to sixteen phases at once.
#pragma once

#include "engine/UnisonCopies.h"

namespace Brimlark
{

constexpr int kSpectralPartials = 10;

// The frames a table read at one position mixes (see framesForPosition).
struct EngineFramePair
{
    const float* lower = nullptr;
    const float* upper = nullptr;
    float weight = 0.0f;
};

// Everything about one sample of an oscillator in an engine mode that is the same for every copy:
// the settings, the values worked out from the note's time, velocity and pitch, and the frames
// the mode's positions fall between. Built by prepareEngineModeJob (EngineModes.h).
struct EngineModeJob
{
    int mode = 4; // 1 Multisample, 2 Sample, 3 Granular, 4 Spectral
    float position = 0.0f;
    float spectralMorph = 0.0f, grainSize = 0.0f, spectralTilt = 0.0f;

    // Multisample: velocity zone, attack decay and key tracking.
    float zone = 0.0f, decay = 0.0f, key = 0.0f;
    // Sample: the scan depth; the source audio, nullptr when the table has none.
    float depth = 0.0f;
    const float* sourceAudio = nullptr;
    // Granular: grain speed ratio, drift and window width.
    float grainRatio = 0.0f, grainDrift = 0.0f, grainWidth = 0.0f;
    // Spectral: the harmonic number of the second read, the partials and their norm.
    float secondHarmonic = 1.0f;
    const float* partialRatio = nullptr;
    const float* partialAmplitude = nullptr;
    float partialNorm = 1.0f;

    // The frames of up to three positions (multisample and sample read one, spectral two,
    // granular three).
    EngineFramePair frames[3] {};
};

// samples[i] for phases[i], i < count (at most 16; the arrays hold whole groups of four past the
// count, which are computed too and mean nothing). Every width gives the same samples.
void renderEngineModeCopies (const EngineModeJob& job, const float* phases, float* samples, int count,
                             SimdWidth width) noexcept;

// The same for one copy.
float renderEngineModeCopy (const EngineModeJob& job, float phase) noexcept;

// Whether an engine mode plays as spectral, the one mode whose job holds for any time.
inline bool playsSpectral (int mode) noexcept
{
    return mode < 1 || mode > 3;
}

// The most samples renderEngineModeCopyRun takes in one call.
constexpr int kMaxEngineModeRun = 8;

// renderWavetableCopyRun for an engine mode: `count` samples (at most kMaxEngineModeRun) of the
// copies of `copies` (its frame unused), sample s evaluated with jobs[s * jobStride] (a stride of
// 0 holds one job for the run). The warp stages run around the mode's formula as they do around
// the table read.
void renderEngineModeCopyRun (const UnisonCopyJob& copies, const EngineModeJob* jobs, int jobStride, int count,
                              const float* mod1, const float* mod2, float* left, float* right,
                              SimdWidth width = SimdWidth::Best) noexcept;

} // namespace Brimlark
