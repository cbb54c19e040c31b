// The arpeggiator: held keys into a tempo-locked sequence of notes on the synthesizer's voices.
#pragma once

#include "sequencers/ArpState.h"
#include "sequencers/SequencerHost.h"
#include "sequencers/SequencerRuntime.h"

namespace Brimlark
{

// What a key-down found before it changed the held lists.
struct KeyDown
{
    int key = 0;
    bool keysWereHeld = false; // some key was already down
    bool wasEmpty = true;      // the arpeggio had no notes to play
};

// The first step of every note-on, whichever sequencer is on: the held lists and the key velocity.
KeyDown sequencerKeyDown (const ArpState& arp, SequencerRuntime& rt, int key, int velocity) noexcept;
// The held lists on a key-up (a latching arpeggiator keeps its notes).
void sequencerKeyUp (const ArpState& arp, SequencerRuntime& rt, int key) noexcept;

// An enabled arpeggiator's reaction to a key-down: restarts and the velocity envelope.
void arpNoteOn (const ArpState& arp, SequencerRuntime& rt, const KeyDown& key) noexcept;
// An enabled arpeggiator's reaction to a key-up: when nothing is left to play, its notes end.
void arpNoteOff (const ArpState& arp, SequencerRuntime& rt, SequencerHost& host) noexcept;

// Releases every note the arpeggiator sounds (with note-offs on its MIDI output).
void releaseArpNotes (const ArpState& arp, SequencerRuntime& rt, SequencerHost& host) noexcept;

// Steps per second of `slot` at `bpm`, before swing.
double arpStepRate (const ArpSlotParams& slot, double bpm) noexcept;
// A step rate with the swing of `swing` applied to the step `stepCounter` is heading for.
double swungStepRate (double rate, float swing, int stepCounter) noexcept;

// Whether the arpeggiator runs in this block (after its block-start check).
bool arpRunsThisBlock (const ArpState& arp, SequencerRuntime& rt, SequencerHost& host) noexcept;
// One block of `numSamples` at `sampleRate`: clock, gate end, and at most one new step.
void runArpeggiatorBlock (ArpState& arp, SequencerRuntime& rt, SequencerHost& host, double bpm, int numSamples,
                          double sampleRate) noexcept;

// Adds a note event to the block's sequencer MIDI (dropped when the block's list is full).
void sendSequencerNote (SequencerRuntime& rt, bool on, int note, float velocity) noexcept;

} // namespace Brimlark
