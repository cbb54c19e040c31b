// A wavetable's band-limited versions, which oscillators rendering above the host rate read so that
// no harmonic of a note reaches past what the rate can hold.
#pragma once

#include "wavetables/TableGeometry.h"

#include <array>
#include <memory>

namespace Brimlark
{

struct TableData;

// Level k of a table holds harmonics 1 .. (1024 >> k) of every frame: level 0 is the table itself
// (a 2048-sample cycle holds 1024), level 10 its fundamentals alone.
constexpr int kBandLimitLevels = 11;
constexpr int kMostHarmonics = kSamplesPerFrame / 2;

constexpr int harmonicsAtLevel (int level) noexcept
{
    return kMostHarmonics >> level;
}

// Levels 1 to 10 of one table, frame-major like the table (about 5 MiB).
struct BandLimitedTable
{
    static constexpr int kFrameSamples = kFramesPerTable * kSamplesPerFrame;
    std::array<std::array<float, kFrameSamples>, kBandLimitLevels - 1> levels;

    // Frame f of level 1..10.
    const float* frame (int level, int f) const noexcept
    {
        return levels[(size_t) (level - 1)].data() + f * kSamplesPerFrame;
    }
};

// Builds every level of `table` from its frames (message thread: it allocates and takes a few ms).
std::unique_ptr<BandLimitedTable> buildBandLimitedTable (const TableData& table);

// The harmonics of one 2048-sample frame kept up to `harmonics` (the rest removed), into `out`.
void bandLimitFrame (const float* frame, int harmonics, float* out);

// Which levels a voice reads for the highest frequency it plays (in Hz, after unison, stacking
// and phase warps) so that every harmonic stays at or below `limitHz`: the richer level that fits
// and the next poorer one, with the richer one's weight. Just past the pitch where the richer level
// starts to fit it fades in over a quarter octave, so a glide never switches levels at once.
struct BandLevelChoice
{
    int richer = 0, poorer = 0;
    float richerWeight = 1.0f;

    bool operator== (const BandLevelChoice&) const = default;
};

BandLevelChoice chooseBandLevels (float highestHz, float limitHz) noexcept;

} // namespace Brimlark
