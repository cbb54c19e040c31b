// Arbitrary bytes played into the processor as live MIDI, or read as a MIDI file by the renderer's
// reader and played: the one input path the libFuzzer target and the corpus replay test share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Brimlark
{

class BrimlarkAudioProcessor;

// Input layout: byte 0 chooses how the rest is read.
//   bit 0      0: a live byte stream, split into messages (running status, sysex, meta);
//              1: a MIDI file, read from disk by readMidiFile, its events then played in order.
//   bit 1      stream: messages parsed by the MidiMessage reader (else the MidiBuffer's own
//              length rule); file: a header and one track chunk are put in front of the bytes.
//   bit 2      stream: sysex carries an embedded length (as inside a file).
//   bits 3-4   block length: 1, 32, 64 or 128 samples.
//   bits 5-7   blocks per burst of events: 1-8.
// At most kMaxFuzzBlocks blocks are rendered per input. The processor must have been prepared.
// Returns false when any output sample was non-finite or outside the soft clip's bound.
bool fuzzMidiInput (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor);

// Prepares a processor for fuzzing: 48 kHz, and every sound source on, so stray notes reach
// every oscillator path.
void prepareFuzzProcessor (BrimlarkAudioProcessor& processor);

constexpr int kMaxFuzzBlocks = 8;

} // namespace Brimlark
