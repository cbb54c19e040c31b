// The values of one main oscillator that every voice shares.
#include "engine/PreparedOscillator.h"

#include "engine/BrimlarkVoice.h"
#include "engine/OscillatorMath.h"
#include "engine/PhaseWarp.h"
#include "engine/SynthEnums.h"
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

// The caller must pass a bank that holds a table. framesForPosition picks the two frames and the
// weight of the upper one.
FramePair framePairAt (const WavetableBank& bank, int tableIndex, float position) noexcept
{
    const TableData& table = bank.table (tableIndex);
    const FrameChoice frames = framesForPosition (position);
    return { table.frame (frames.lower), table.frame (frames.upper), frames.weight };
}

const float* mixedFrameFor (const FramePair& pair, unsigned bankGeneration, MixedFrame& cache) noexcept
{
    // On a frame exactly (or past the ends) the lower frame is the whole answer.
    if (pair.weight == 0.0f || pair.lower == pair.upper)
        return pair.lower;
    // The generation check matters because the bank can change content behind the same frame
    // pointers. A fresh cache, with null pointers and weight -1, never matches a pair whose frames
    // differ.
    if (cache.lower != pair.lower || cache.upper != pair.upper || cache.weight != pair.weight
        || cache.generation != bankGeneration)
    {
        for (int i = 0; i < kSamplesPerFrame; ++i)
            cache.samples[(size_t) i] = pair.lower[i] + (pair.upper[i] - pair.lower[i]) * pair.weight;
        cache.lower = pair.lower;
        cache.upper = pair.upper;
        cache.weight = pair.weight;
        cache.generation = bankGeneration;
    }
    return cache.samples.data();
}

const float* bandFrameFor (const BandSource& source, BandLevelChoice levels, unsigned bankGeneration,
                           BandMixedFrame& cache) noexcept
{
    // Level 0, or a table with no band-limited versions yet, reads the plain table frame.
    const auto levelFrame = [&source] (int level, int f)
    { return level == 0 || source.bands == nullptr ? source.table->frame (f) : source.bands->frame (level, f); };
    const FrameChoice& frames = source.frames;
    const bool onFrame = frames.weight == 0.0f || frames.lower == frames.upper;
    // A richer weight of 1 or more puts everything on the richer level, so the poorer one is not
    // read.
    const bool oneLevel = levels.richerWeight >= 1.0f || levels.richer == levels.poorer;
    if (onFrame && oneLevel)
        return levelFrame (levels.richer, frames.lower);

    if (cache.table != source.table || cache.bands != source.bands || cache.frames.lower != frames.lower ||
        cache.frames.upper != frames.upper || cache.frames.weight != frames.weight || ! (cache.levels == levels) ||
        cache.generation != bankGeneration)
    {
        const float* richLower = levelFrame (levels.richer, frames.lower);
        const float* richUpper = levelFrame (levels.richer, frames.upper);
        const float* poorLower = levelFrame (levels.poorer, frames.lower);
        const float* poorUpper = levelFrame (levels.poorer, frames.upper);
        // w = 0 on a frame, and r = 1 with one level, turn the unneeded blends into plain copies
        // of one frame.
        const float w = onFrame ? 0.0f : frames.weight;
        const float r = oneLevel ? 1.0f : levels.richerWeight;
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            const float rich = richLower[i] + (richUpper[i] - richLower[i]) * w;
            const float poor = poorLower[i] + (poorUpper[i] - poorLower[i]) * w;
            // Example: rich 0.8, poor 0.4, r = 0.75 gives 0.4 + 0.4 × 0.75 = 0.7.
            cache.samples[(size_t) i] = poor + (rich - poor) * r;
        }
        cache.table = source.table;
        cache.bands = source.bands;
        cache.frames = frames;
        cache.levels = levels;
        cache.generation = bankGeneration;
    }
    return cache.samples.data();
}

void prepareBandSource (PreparedOscillator& p, const MainOscState& osc, const WavetableBank& bank) noexcept
{
    // Only the fused wavetable path reads band-limited; otherwise `band` keeps its defaults. This
    // must run after prepareOscillator, which sets the flags, modes and layout used here.
    if (! p.fusedWavetable)
        return;
    p.band.table = &bank.table (osc.bank);
    p.band.bands = bank.bandLimited (osc.bank);
    p.band.frames = framesForPosition (p.position);
    // Only slots with an active phase stage count, and the two speed-ups multiply. Hard sync at w
    // = 1 (8) with reflect at w = 0 (2) gives 16.
    p.band.speedUp = (p.phaseStage1 ? warpPhaseSpeedUp (p.mode1, p.amount1) : 1.0f) *
                     (p.phaseStage2 ? warpPhaseSpeedUp (p.mode2, p.amount2) : 1.0f);
    float highest = 0.0f;
    // The highest unison frequency ratio sets how fast the fastest copy reads the table.
    for (int c = 0; c < p.count; ++c)
        highest = std::fmax (highest, p.layout->frequencyRatio[(size_t) c]);
    p.band.highestRatio = highest;
}

PreparedOscillator prepareOscillator (const MainOscState& osc, const OscModulation& mod, const WavetableBank& bank,
                                      UnisonLayout& layout, MixedFrame& mixed) noexcept
{
    PreparedOscillator p;
    p.enabled = osc.enabled;
    if (! p.enabled)
        return p;

    // Fine is in cents, so it is scaled to semitones: fine 50, semitone 2, octave -1 gives 0.5 + 2
    // - 12 = -9.5.
    p.pitchBase = osc.fineCents * 0.01f + (float) osc.semitone + 12.0f * (float) osc.octave;
    p.coarse = osc.coarseSemis;
    p.pitchMod = 24.0f * mod.pitch;
    // Base setting and modulation are summed first, then clamped together.
    p.position = clampUnit (osc.wtPos + mod.morph);
    p.amount1 = clampUnit (osc.warp1Amt + mod.twist1);
    p.amount2 = clampUnit (osc.warp2Amt + mod.twist2);
    p.level = clampUnit (osc.level + mod.level);
    const float detune = clampUnit (osc.detune + mod.spread);
    const float pan = clampOr (osc.pan + mod.pan, -1.0f, 1.0f, 0.0f);

    p.mode1 = osc.warp1Mode;
    p.mode2 = osc.warp2Mode;
    const bool warp1 = isWarpActive (p.mode1, p.amount1);
    const bool warp2 = isWarpActive (p.mode2, p.amount2);
    // A stage is flagged only when its slot is active and its mode has that stage, so voices skip
    // stages that would only clear non-finite values.
    p.phaseStage1 = warp1 && warpHasPhaseStage (p.mode1);
    p.phaseStage2 = warp2 && warpHasPhaseStage (p.mode2);
    p.outputStage1 = warp1 && warpHasOutputStage (p.mode1);
    p.outputStage2 = warp2 && warpHasOutputStage (p.mode2);

    p.count = unisonCount (osc.unison);
    // `p` keeps a pointer to the caller's layout, so that layout must outlive the prepared
    // oscillator.
    updateUnisonLayout (layout, osc, p.count, detune, pan);
    p.layout = &layout;

    // With an empty bank both flags are false. fusedWavetable and engineCopies never hold
    // together, and `frame` stays null unless the path is fused.
    p.fusedWavetable = osc.mode == (int) OscEngineMode::Wavetable && bank.getNumTables() > 0;
    p.engineCopies = osc.mode != (int) OscEngineMode::Wavetable && bank.getNumTables() > 0;
    if (p.fusedWavetable)
        p.frame = mixedFrameFor (framePairAt (bank, osc.bank, p.position), bank.getContentGeneration(), mixed);
    return p;
}

} // namespace Brimlark
