// The audition phrases: short, tempo-locked figures that show each kind of sound as it is meant to be played.
#include "catalogue/ProgramPhrases.h"

#include "presets/FactoryPresetBank.h"

#include <algorithm>

namespace Brimlark
{
namespace
{
// One beat lasts 0.5 s at 120 BPM; phrase positions are written in beats and turned into seconds
// with this.
constexpr double kBeat = 60.0 / kPhraseTempo;
constexpr int kVelocity = 100;

// Notes one after another, `step` beats apart, each held for `gate` beats.
std::vector<RenderNote> line (std::initializer_list<int> notes, double step, double gate)
{
    // Example: step 0.5 and gate 0.4 start notes at 0, 0.25, 0.5 s and so on, each held for 0.2 s.
    std::vector<RenderNote> out;
    double at = 0.0;
    for (const int note : notes)
    {
        out.push_back ({ note, at * kBeat, gate * kBeat, kVelocity });
        at += step;
    }
    return out;
}

// Every note starts at time zero and is held for the same number of beats.
std::vector<RenderNote> chord (std::initializer_list<int> notes, double beats)
{
    std::vector<RenderNote> out;
    for (const int note : notes)
        out.push_back ({ note, 0.0, beats * kBeat, kVelocity });
    return out;
}
} // namespace

PhraseKind phraseKindForCategory (int category) noexcept
{
    // Categories 2, 4 and 5, and any value outside 0-7, fall to the held chord.
    switch (category)
    {
        case 0:
            return PhraseKind::BassLine;
        case 1:
            return PhraseKind::Melody;
        case 3:
            return PhraseKind::Staccato;
        case 6:
            return PhraseKind::ArpChord;
        case 7:
            return PhraseKind::LongNote;
        default:
            return PhraseKind::HeldChord;
    }
}

const char* phraseKindName (PhraseKind kind) noexcept
{
    switch (kind)
    {
        case PhraseKind::BassLine:
            return "bass line";
        case PhraseKind::Melody:
            return "melody";
        case PhraseKind::Staccato:
            return "staccato notes";
        case PhraseKind::ArpChord:
            return "held chord (sequenced)";
        case PhraseKind::LongNote:
            return "long note";
        case PhraseKind::HeldChord:
        default:
            return "held chord";
    }
}

std::vector<RenderNote> phraseNotes (PhraseKind kind)
{
    switch (kind)
    {
        case PhraseKind::BassLine:
            // Eighths around C2 with an octave jump, then a walk down.
            return line ({ 36, 36, 48, 36, 43, 41, 39, 36 }, 0.5, 0.4);
        case PhraseKind::Melody:
        {
            // Slightly overlapping eighths, so mono leads glide, ending on a held note.
            auto notes = line ({ 60, 62, 63, 67, 65, 63, 62, 60 }, 0.5, 0.6);
            // Lengthens the last eighth to a full beat so the melody ends on a held note.
            notes.back().length = 1.0 * kBeat;
            return notes;
        }
        case PhraseKind::Staccato:
            return line ({ 60, 64, 67, 72, 67, 64, 60 }, 0.5, 0.2);
        case PhraseKind::ArpChord:
            return chord ({ 48, 55, 60, 63 }, 4.0);
        case PhraseKind::LongNote:
            return chord ({ 60 }, 6.0);
        case PhraseKind::HeldChord:
        default:
            return chord ({ 48, 55, 60, 64 }, 4.0);
    }
}

std::vector<RenderNote> programPhraseNotes (int program)
{
    // Clamping keeps any program number inside the bank, so 0 gets the first category's phrase and
    // numbers past the end get the last one's.
    const int category =
        std::clamp (program - 1, 0, FactoryPresetBank::kNumFactoryPresets - 1) / FactoryPresetBank::kPresetsPerCategory;
    return phraseNotes (phraseKindForCategory (category));
}

double phraseEndSeconds (const std::vector<RenderNote>& notes) noexcept
{
    // An empty phrase ends at 0. Example: the bass line's last note starts at 3.5 beats and is
    // held 0.4 beats, ending at 3.9 beats, 1.95 s.
    double end = 0.0;
    for (const auto& n : notes)
        end = std::max (end, n.start + n.length);
    return end;
}

} // namespace Brimlark
