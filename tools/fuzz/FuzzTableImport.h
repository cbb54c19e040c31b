// Arbitrary bytes imported into a wavetable bank as an audio file held in memory: the one input path
// the libFuzzer target and the corpus replay test share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Brimlark
{

class WavetableBank;

// Imports the bytes under one fixed name, so a bank takes any number of inputs without filling up
// (each success replaces the same table). A success is written back out as a WAV file and imported
// again. Returns false when anything broke a rule: a failure without a one-line message or that
// changed the table count, a success outside the list, or frames or source audio that are not
// finite numbers within -1..1.
bool fuzzTableImport (const uint8_t* data, size_t size, WavetableBank& bank);

} // namespace Brimlark
