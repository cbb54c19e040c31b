// The clip player: steps through the active clip on the shared clock, transposed by the held key,
// and records played keys into it.
#pragma once

#include "sequencers/Arpeggiator.h"
#include "sequencers/ClipPlayerState.h"

namespace Brimlark
{

// Writes key `key` (velocity 0-127) into the active clip at its current step.
void recordClipNote (ClipPlayerState& clip, int key, int velocity) noexcept;

// An enabled player's reaction to a key-down while not recording and with the arpeggiator off.
void clipNoteOn (const ClipPlayerState& clip, SequencerRuntime& rt, const KeyDown& key) noexcept;
// An enabled player's reaction to a key-up: with no key left and no launched clip its notes end.
void clipNoteOff (const ClipPlayerState& clip, SequencerRuntime& rt, SequencerHost& host) noexcept;

// Starts clip `slot` from its first step, or stops it when it is the launched one.
void launchClip (ClipPlayerState& clip, SequencerRuntime& rt, int slot) noexcept;

// Where clip step counter `c` lands in a clip of `length` steps by `playMode`; -1 once a one-shot
// has played through. "Random" draws from `random`.
int clipPosition (int playMode, int c, int length, juce::Random& random) noexcept;
// The note a clip's semitone 0 plays: from the newest held key (`referenceKey`, -1 for none)
// and the keyboard span mode.
int clipRootNote (int kbSpanMode, int referenceKey) noexcept;

// One block: ends notes whose time is up, then moves the clock and plays at most one step.
// `arpEnabled` keeps the player quiet while the arpeggiator runs.
void runClipPlayerBlock (ClipPlayerState& clip, ArpState& arp, SequencerRuntime& rt, SequencerHost& host, double bpm,
                         int numSamples, double sampleRate) noexcept;

// The editor's preview of a clip note on voice 0 (only while `auditionOn`).
void startClipAudition (const ClipPlayerState& clip, SequencerRuntime& rt, SequencerHost& host, int semitone,
                        float velocity, int lengthSteps) noexcept;
void stopClipAudition (SequencerRuntime& rt, SequencerHost& host) noexcept;
// Counts the preview down by a block of `seconds` and stops it when its time is up.
void tickClipAudition (SequencerRuntime& rt, SequencerHost& host, double seconds) noexcept;

} // namespace Brimlark
