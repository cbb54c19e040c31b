// The phrase each factory category is auditioned with: chords, bass lines, melodies and long notes.
#pragma once

#include "render/RenderOptions.h"

#include <vector>

namespace Brimlark
{

enum class PhraseKind
{
    HeldChord, // pads, keys, brass
    BassLine,
    Melody,   // leads
    Staccato, // plucks and mallets
    ArpChord, // held keys for the arpeggiator or the clip player
    LongNote  // effects
};

// Tempo the phrases are written for and the sequencers run at.
constexpr double kPhraseTempo = 120.0;

// The phrase of factory category c (0-7); any other value gets the held chord.
PhraseKind phraseKindForCategory (int category) noexcept;
const char* phraseKindName (PhraseKind kind) noexcept;

std::vector<RenderNote> phraseNotes (PhraseKind kind);

// The phrase of factory program p (1-256).
std::vector<RenderNote> programPhraseNotes (int program);

// When the last key of a phrase is released, in seconds.
double phraseEndSeconds (const std::vector<RenderNote>& notes) noexcept;

} // namespace Brimlark
