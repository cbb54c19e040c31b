// The values of one main oscillator that every voice shares: its settings with the
// (voice-independent) modulation applied, worked out once per control step instead of per voice.
#pragma once

#include "engine/MainOscState.h"
#include "engine/SubOscillator.h"
#include "engine/Unison.h"
#include "wavetables/BandLimitedTable.h"
#include "wavetables/TableGeometry.h"
#include "wavetables/WavetableBank.h"

#include <array>

namespace Brimlark
{

class WavetableBank;
struct OscModulation;

// The two frames a wavetable position falls between and the weight of the upper one.
struct FramePair
{
    const float* lower = nullptr;
    const float* upper = nullptr;
    float weight = 0.0f;
};

// The bank must hold a table. Garbage and negative positions read frame 0 alone, positions past 1
// the last frame.
FramePair framePairAt (const WavetableBank& bank, int tableIndex, float position) noexcept;

// The two frames of a position mixed into one, so each unison copy reads one frame instead of two.
// Kept with what it was mixed from and rebuilt only when that changes.
struct MixedFrame
{
    alignas (32) std::array<float, kSamplesPerFrame> samples {};
    const float* lower = nullptr;
    const float* upper = nullptr;
    float weight = -1.0f;
    unsigned generation = 0;
};

using MixedFrames = std::array<MixedFrame, kNumMainOscs>;

// The frame to read for `pair`: the lower frame itself when the upper one has no weight, else
// `cache`, mixed again if the pair, the weight or the bank's content (`bankGeneration`) changed.
const float* mixedFrameFor (const FramePair& pair, unsigned bankGeneration, MixedFrame& cache) noexcept;

// What a voice needs to read an oscillator's frames band-limited: the table, its versions, the
// position's frame pair and how much faster than the voice's pitch its warps read the table.
struct BandSource
{
    const TableData* table = nullptr;
    const BandLimitedTable* bands = nullptr; // nullptr: the table has none yet, so every level is the table
    FrameChoice frames {};
    float speedUp = 1.0f;      // the warp slots' phase speed-ups multiplied
    float highestRatio = 1.0f; // of the unison copies' frequencies to the oscillator's
};

// One voice's frame of an oscillator mixed from the levels it reads: the position's two frames in
// each of two levels. Kept with what it was mixed from and mixed again only when that changes.
struct BandMixedFrame
{
    alignas (32) std::array<float, kSamplesPerFrame> samples {};
    const TableData* table = nullptr;
    const BandLimitedTable* bands = nullptr;
    FrameChoice frames { -1, -1, -1.0f };
    BandLevelChoice levels { -1, -1, -1.0f };
    unsigned generation = 0;
};

// The frame a voice reads for `source` at `levels`: one level frame itself when nothing is mixed,
// else `cache`, mixed again if anything it was mixed from (or the bank's content) changed.
const float* bandFrameFor (const BandSource& source, BandLevelChoice levels, unsigned bankGeneration,
                           BandMixedFrame& cache) noexcept;

struct PreparedOscillator
{
    bool enabled = false;
    // The pitch is pitchBase + voice pitch + coarse + pitchMod, added in that order.
    float pitchBase = 0.0f, coarse = 0.0f, pitchMod = 0.0f;
    float position = 0.0f, amount1 = 0.0f, amount2 = 0.0f, level = 0.0f;
    int mode1 = 0, mode2 = 0;
    // A stage the slot's mode lacks would only clear non-finite values, which the table read and
    // the stages after it do themselves, so it is skipped.
    bool phaseStage1 = false, phaseStage2 = false, outputStage1 = false, outputStage2 = false;
    int count = 1;
    const UnisonLayout* layout = nullptr;
    bool fusedWavetable = false; // wavetable engine with a table to read: the fused copy kernel runs
    bool engineCopies = false;   // another engine with a table to read: the copies run as a group
    const float* frame = nullptr; // the position's frame pair mixed into one (see MixedFrame)
    BandSource band;              // filled only when the voices render above the host rate
};

// Everything about the voices' sources that is the same for every voice.
struct PreparedSources
{
    std::array<PreparedOscillator, kNumMainOscs> osc;
    SourcePan subPan, noisePan;
    // Above the host rate, wavetable reads keep every harmonic at or below this (Hz); 0 at the
    // host rate, where tables are read as they are.
    float bandLimitHz = 0.0f;
    unsigned bankGeneration = 0;
};

// Also brings `layout` up to date for the modulated detune and pan, and `mixed` for the position.
PreparedOscillator prepareOscillator (const MainOscState& osc, const OscModulation& mod, const WavetableBank& bank,
                                      UnisonLayout& layout, MixedFrame& mixed) noexcept;

// Fills `p.band` for band-limited reads (after prepareOscillator).
void prepareBandSource (PreparedOscillator& p, const MainOscState& osc, const WavetableBank& bank) noexcept;

} // namespace Brimlark
