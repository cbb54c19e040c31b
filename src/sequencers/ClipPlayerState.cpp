// The clip player's built-in presets, step rates, host-parameter mirrors and display names.
#include "sequencers/ClipPlayerState.h"

#include "sequencers/SequencerHost.h"

#include <initializer_list>

namespace Brimlark
{
namespace
{
// The table is indexed by preset number. loadPreset stores an empty name for preset 0, while
// getPresetDisplayName still returns this entry.
constexpr std::array<const char*, kNumClipPresets> kClipPresetNames {
    "- Init - (Cyber Riff)",  "Empty Clip (Blank)",       "Synthwave Bassline",          "Minor Seventh Chords",
    "Acid 303 Squelch",       "Euphoric Trance Pluck",    "Dark Cyberpunk Ostinato",     "Future Bass Stabs",
    "Blade Runner Pad Prog",  "Techno Polyrhythm (12st)", "Fast Chiptune Lead",          "Octave Jumping Bass",
    "Ping-Pong Glass Melody", "Reverse Dream Sequence",   "Multi-Clip Song (Clips 1-4)", "Random Glitch Matrix"
};

// A listed note: step, length, semitone, velocity, gate (chance is 1).
struct N
{
    int step, length, semitone;
    float velocity, gate;
};

// Every listed note gets a chance of 1, so it plays on each pass.
void addNotes (ClipSlotData& clip, std::initializer_list<N> notes)
{
    for (const auto& n : notes)
        clip.notes.push_back ({ n.step, n.length, n.semitone, n.velocity, n.gate, 1.0f });
}

// All notes share one step. Without polyTrigger, takeClipStep keeps only the last passing note, so
// a chord sounds whole only with polyTrigger on.
void addChord (ClipSlotData& clip, int step, int length, std::initializer_list<int> semitones, float velocity,
               float gate)
{
    for (const int s : semitones)
        clip.notes.push_back ({ step, length, s, velocity, gate, 1.0f });
}

// The one clip of preset `index`; sets polyTrigger on `player` where the preset plays chords.
ClipSlotData presetClip (int index, ClipPlayerState& player)
{
    ClipSlotData c;
    // The flag is reset first, so only the chord presets below turn it on.
    player.polyTrigger = false;
    switch (index)
    {
        case 0:
            addNotes (c, { { 0, 2, 12, 0.95f, 0.9f },
                           { 2, 1, 19, 0.78f, 0.85f },
                           { 3, 2, 24, 0.92f, 0.9f },
                           { 6, 2, 15, 0.85f, 0.85f },
                           { 8, 2, 12, 0.95f, 0.9f },
                           { 10, 2, 22, 0.82f, 0.85f },
                           { 12, 2, 19, 0.88f, 0.9f },
                           { 14, 2, 17, 0.76f, 0.85f } });
            break;
        case 2:
            for (int s = 0; s < 16; ++s)
            {
                const bool even = s % 2 == 0;
                // Steps 0, 4, 8 and 12 are accented at 0.98, the other even steps play 0.72, and
                // odd steps play 0.84. The notes alternate between root and octave.
                const float velocity = even ? (s % 4 == 0 ? 0.98f : 0.72f) : 0.84f;
                addNotes (c, { { s, 1, even ? 0 : 12, velocity, 0.75f } });
            }
            break;
        case 3:
            player.polyTrigger = true;
            addChord (c, 0, 6, { 12, 15, 19, 22 }, 0.9f, 0.92f);
            addChord (c, 6, 6, { 8, 12, 15, 19 }, 0.86f, 0.92f);
            addChord (c, 12, 4, { 10, 14, 17, 22 }, 0.94f, 0.92f);
            break;
        case 4:
            // The clip transpose is added to every note when it plays, which lowers this whole
            // line by an octave.
            c.transposeSemis = -12;
            addNotes (c, { { 0, 1, 12, 1.0f, 0.55f },
                           { 1, 2, 12, 0.68f, 1.0f },
                           { 3, 1, 24, 0.96f, 0.5f },
                           { 4, 1, 12, 0.72f, 0.6f },
                           { 6, 2, 15, 0.92f, 0.95f },
                           { 8, 1, 12, 0.98f, 0.55f },
                           { 10, 2, 22, 0.9f, 1.0f },
                           { 12, 1, 19, 0.85f, 0.6f },
                           { 13, 2, 18, 0.94f, 0.95f },
                           { 15, 1, 24, 0.88f, 0.55f } });
            break;
        case 5:
            addNotes (c, { { 0, 1, 12, 0.95f, 0.7f },
                           { 2, 1, 19, 0.82f, 0.7f },
                           { 3, 1, 24, 0.96f, 0.75f },
                           { 4, 1, 19, 0.75f, 0.7f },
                           { 6, 1, 22, 0.92f, 0.75f },
                           { 7, 1, 19, 0.78f, 0.7f },
                           { 8, 1, 15, 0.94f, 0.75f },
                           { 10, 1, 19, 0.8f, 0.7f },
                           { 11, 1, 24, 0.95f, 0.75f },
                           { 12, 1, 22, 0.88f, 0.7f },
                           { 14, 2, 19, 0.9f, 0.85f } });
            break;
        case 6:
            addNotes (c, { { 0, 2, 0, 0.98f, 0.85f },
                           { 2, 1, 1, 0.84f, 0.75f },
                           { 3, 1, 0, 0.78f, 0.75f },
                           { 4, 2, 7, 0.92f, 0.85f },
                           { 6, 2, 8, 0.9f, 0.85f },
                           { 8, 2, 0, 0.98f, 0.85f },
                           { 10, 2, 12, 0.94f, 0.85f },
                           { 12, 2, 8, 0.88f, 0.85f },
                           { 14, 2, 7, 0.86f, 0.85f } });
            break;
        case 7:
            player.polyTrigger = true;
            for (const int step : { 0, 3, 6, 10, 12, 14 })
            {
                // Steps 0, 3 and 6 use top 12; steps 10, 12 and 14 use top 15. Each stab stacks 0,
                // 3, 7 and 11 above that top.
                const int top = step < 10 ? 12 : 15;
                addChord (c, step, 2, { 0 + top, 3 + top, 7 + top, 11 + top }, 0.92f, 0.65f);
            }
            break;
        case 8:
            player.polyTrigger = true;
            c.rateMultIndex = 1;
            addChord (c, 0, 8, { 0, 12, 19, 22 }, 0.86f, 0.98f);
            addChord (c, 8, 8, { 5, 12, 17, 20 }, 0.88f, 0.98f);
            break;
        case 9:
            c.lengthSteps = 12;
            addNotes (c, { { 0, 2, 12, 0.98f, 0.75f },
                           { 3, 2, 15, 0.86f, 0.75f },
                           { 5, 1, 24, 0.92f, 0.6f },
                           { 6, 2, 12, 0.9f, 0.75f },
                           { 9, 2, 19, 0.88f, 0.75f },
                           { 11, 1, 18, 0.8f, 0.6f } });
            break;
        case 10:
        {
            c.rateMultIndex = 3;
            // There is one semitone per step for all sixteen steps.
            const int semitones[] { 12, 15, 19, 24, 19, 15, 12, 19, 14, 17, 22, 24, 22, 17, 14, 19 };
            for (int s = 0; s < 16; ++s)
                c.notes.push_back ({ s, 1, semitones[s], 1.0f, 0.9f, 1.0f });
            break;
        }
        case 11:
            for (int s = 0; s < 16; s += 2)
                addNotes (c, { { s, 1, 0, 0.96f, 0.9f }, { s + 1, 1, 12, 0.85f, 0.9f } });
            break;
        case 12:
            c.playMode = kClipPingPong;
            addNotes (c, { { 0, 2, 12, 0.92f, 0.85f },
                           { 2, 2, 14, 0.84f, 0.85f },
                           { 4, 2, 15, 0.88f, 0.85f },
                           { 6, 2, 19, 0.94f, 0.85f },
                           { 8, 2, 22, 0.9f, 0.85f },
                           { 10, 2, 24, 0.96f, 0.85f },
                           { 12, 4, 19, 0.86f, 0.9f } });
            break;
        case 13:
            c.playMode = kClipReverse;
            addNotes (c, { { 0, 3, 12, 0.9f, 0.9f },
                           { 3, 3, 15, 0.86f, 0.9f },
                           { 6, 2, 19, 0.92f, 0.9f },
                           { 8, 4, 24, 0.96f, 0.9f },
                           { 12, 4, 22, 0.88f, 0.9f } });
            break;
        case 14:
        // Both indices build the same clip.
        case 15:
            addNotes (c, { { 0, 2, 12, 0.95f, 0.9f },
                           { 2, 2, 15, 0.85f, 0.85f },
                           { 4, 2, 19, 0.9f, 0.9f },
                           { 6, 2, 24, 0.96f, 0.9f },
                           { 8, 2, 22, 0.88f, 0.85f },
                           { 10, 2, 19, 0.84f, 0.85f },
                           { 12, 4, 15, 0.92f, 0.9f } });
            break;
        // This branch covers index 1 and any unlisted index.
        default: // 1: an empty clip
            break;
    }
    return c;
}

// A free rate is bounded to 0.5-48 Hz. A synced rate is scaled by the multiplier and by a triplet
// factor of 1.5 or a dotted factor of 2/3, then bounded to 0.25-64. For example, 8 steps per
// second becomes 12 with triplet.
double limitedRate (const ClipSlotData& clip, double syncedRate)
{
    if (! clip.bpmSync)
        return limitFinite ((double) clip.rateHz, 0.5, 48.0);
    double rate =
        syncedRate * kClipRateMultipliers[(size_t) juce::jlimit (0, kNumClipRateMults - 1, clip.rateMultIndex)];
    if (clip.triplet)
        rate *= 1.5;
    else if (clip.dotted)
        rate *= 2.0 / 3.0;
    return juce::jlimit (0.25, 64.0, rate);
}
} // namespace

double ClipSlotData::getEffectiveStepRateHz (double bpm) const noexcept
{
    // "1x" is a step per sixteenth note.
    return limitedRate (*this, sequencerTempo (bpm) / 60.0 * 4.0);
}

double ClipSlotData::getNominalStepRateHz() const noexcept
{
    // A base of 8 steps per second equals sixteenths at 120 bpm. This gives a tempo-free rate for
    // the host mirror and the audition length.
    return limitedRate (*this, 8.0);
}

juce::String ClipSlotData::getRateString() const
{
    if (bpmSync)
        return kClipRateMultNames[(size_t) juce::jlimit (0, kNumClipRateMults - 1, rateMultIndex)];
    // The rate is shown to one decimal; for example, 12.34 becomes "12.3 Hz".
    return juce::String (limitFinite ((double) rateHz, 0.5, 48.0), 1) + " Hz";
}

void ClipPlayerState::loadPreset (int index)
{
    // Out-of-range indices load the nearest preset. The shared triggering settings return to fixed
    // values before the clip is built.
    index = juce::jlimit (0, kNumClipPresets - 1, index);
    bankPresetIndex = index;
    presetName = index == 0 ? juce::String() : juce::String (kClipPresetNames[(size_t) index]);
    launchQuantIndex = 3;
    retrig = false;
    veloTrig = false;
    noteGate = false;

    const auto clip = presetClip (index, *this);
    // Every slot gets a copy of the same clip.
    for (auto& slot : slots)
        slot = clip;
    if (! clip.notes.empty())
    {
        // These assignments replace the copied values, so in preset 4 slot 1 plays at +3 rather
        // than -12, and in preset 12 slot 5 plays reversed.
        slots[1].transposeSemis = 3;
        slots[2].transposeSemis = 5;
        slots[3].transposeSemis = -2;
        slots[4].playMode = kClipPingPong;
        slots[5].playMode = kClipReverse;
    }
    syncLegacyFields();
}

// The mirrors follow the active slot, so they must be re-synced whenever the slot or its clip
// changes.
void ClipPlayerState::syncLegacyFields (bool withNotes) noexcept
{
    const auto& clip = activeSlotData();
    legacyLengthSteps = clip.effectiveLength();
    legacyRateHz = (float) clip.getNominalStepRateHz();
    if (withNotes)
        legacyNotes = clip.notes;
}

juce::String ClipPlayerState::getPresetDisplayName (int index)
{
    // Any index outside 0-15 falls back to preset 0's name.
    return juce::isPositiveAndBelow (index, kNumClipPresets) ? kClipPresetNames[(size_t) index] : kClipPresetNames[0];
}

} // namespace Brimlark
