// The arpeggiator's patterns: the order of notes each shape builds from the held chord, and the
// octave transpositions laid over it.
#pragma once

#include "sequencers/ArpState.h"

#include <array>
#include <cstddef>

namespace Brimlark
{

// The longest pattern: "Pinky U/D" and "Thumb U/D" over 128 held notes take about four entries each.
constexpr std::size_t kMaxArpPatternLength = 512;
constexpr std::size_t kMaxArpOctaves = 2 * kMaxArpOctaveRange + 1;

template <std::size_t Capacity> struct NoteRow
{
    std::array<int, Capacity> values {};
    int length = 0;

    void add (int v) noexcept
    {
        if (length < (int) Capacity)
            values[(size_t) length++] = v;
    }
    int operator[] (int i) const noexcept { return values[(size_t) juce::jlimit (0, (int) Capacity - 1, i)]; }
};

using ArpPatternNotes = NoteRow<kMaxArpPatternLength>;
using ArpOctaveList = NoteRow<kMaxArpOctaves>; // in octaves, signed

// The notes of `shape` from `count` held notes, `sorted` ascending and `played` in order of pressing.
// With no notes at all the pattern is the single note 60.
ArpPatternNotes buildArpPattern (int shape, const int* sorted, const int* played, int count) noexcept;

// The octave offsets, in the order `transposeMode` visits them, for `transposeRange` extra octaves
// (limited to -4..4; negative goes down).
ArpOctaveList buildArpOctaves (int transposeMode, int transposeRange) noexcept;

// The acid melody added by "Acid Step" and the on/off gate of "Trance Gate", by step modulo 16.
constexpr std::array<int, 16> kAcidStepOffsets { 0, 0, 12, 0, 7, 0, 12, 10, 0, 7, 12, 15, 12, 7, 10, 7 };
constexpr std::array<bool, 16> kTranceGateSteps { true, true,  false, true,  true, false, true,  true,
                                                  true, false, true,  false, true, true,  false, true };

} // namespace Brimlark
