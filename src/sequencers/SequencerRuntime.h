// Run-time state of the arpeggiator and the clip player: held notes, the shared step clock and
// the notes they have started. Owned by the processor, touched only on the audio thread.
#pragma once

#include "engine/FixedList.h"

#include <cstddef>
#include <cstdint>

namespace Brimlark
{

constexpr std::size_t kMaxHeldNotes = 128;
// Sequenced notes are kept once per note number, and notes run 12-108.
constexpr std::size_t kMaxSoundingArpNotes = 128;
constexpr std::size_t kMaxActiveClipNotes = 256;
// A block's sequencer MIDI: a chord of 16 note-offs and 16 note-ons, with room to spare.
constexpr std::size_t kMaxSequencerMidiEvents = 128;

using NoteList = FixedList<int, kMaxHeldNotes>;

struct ActiveClipVoiceNote
{
    int note = -1;
    double endPosition = 0.0; // in steps of the shared clock
};

// A note the sequencers sent to their MIDI output, at sample 0 of its block.
struct SequencerMidiEvent
{
    std::uint8_t status = 0x90; // note-on or note-off, channel 1
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
};

struct SequencerRuntime
{
    NoteList heldKeys;      // keys down, in order of pressing
    NoteList arpInputNotes; // notes the sequencers play from, in order of pressing
    double stepPhase = 0.0; // the shared clock, in steps
    int stepCounter = 0;    // steps taken since the last restart
    int cycleCounter = 0;   // passes through the arpeggio since the last restart
    double retrigPhase = 0.0;
    float velocityEnvelope = 1.0f;
    FixedList<int, kMaxSoundingArpNotes> soundingArpNotes;
    int currentArpNote = -1;
    bool arpNotesOn = false;
    float lastInputVelocity = 0.0f;
    int lastSequencerNote = 60; // where the next sequenced note glides from
    bool clipLaunched = false;
    FixedList<ActiveClipVoiceNote, kMaxActiveClipNotes> activeClipNotes;
    int auditionNote = -1;
    double auditionRemaining = 0.0;                                 // seconds
    FixedList<SequencerMidiEvent, kMaxSequencerMidiEvents> midiOut; // this block's
};

} // namespace Brimlark
