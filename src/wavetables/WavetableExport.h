// A table as a WAV file: 64 frames of 2048 samples, mono, 44.1 kHz, 24-bit, with its frame size declared.
#pragma once

#include "wavetables/WavetableBank.h"

namespace Brimlark
{

constexpr double kExportSampleRate = 44100.0;
constexpr int kExportBitsPerSample = 24;

// The complete WAV file of the table, frame 0 first, every sample clamped to -1..1 (a sample that
// is not a number is written as 0). False when the framework's writer fails.
bool encodeTableAsWav (const TableData& table, juce::MemoryBlock& wav);

} // namespace Brimlark
