// Arbitrary bytes imported as an audio file, checked against the import's rules, and a success exported and imported
// again.
#include "fuzz/FuzzTableImport.h"

#include "wavetables/WavetableBank.h"
#include "wavetables/WavetableExport.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{
namespace
{
// Normalised samples may round a hair above 1.
constexpr float kLargestSample = 1.0001f;

bool samplesInRange (const float* begin, const float* end)
{
    return std::all_of (begin, end, [] (float v) { return std::isfinite (v) && std::abs (v) <= kLargestSample; });
}

// Imports and checks; the table's index, -1 for a rule-abiding failure, -2 for a broken rule.
int importAndCheck (const void* data, size_t size, WavetableBank& bank)
{
    const int tablesBefore = bank.getNumTables();
    juce::String error;
    const int index = bank.importAudioDataAsWavetable (data, size, "fuzz", &error);
    if (index < 0)
        return error.isNotEmpty() && ! error.containsAnyOf ("\r\n") && bank.getNumTables() == tablesBefore ? -1 : -2;

    if (index >= bank.getNumTables() || bank.getNumTables() > tablesBefore + 1)
        return -2;
    const TableData& table = bank.table (index);
    const bool sane = table.name == "USR: fuzz" && table.hasSourceAudio
                      && samplesInRange (table.frames.data(), table.frames.data() + table.frames.size())
                      && samplesInRange (table.sourceAudio.data(), table.sourceAudio.data() + table.sourceAudio.size());
    return sane ? index : -2;
}
} // namespace

bool fuzzTableImport (const uint8_t* data, size_t size, WavetableBank& bank)
{
    const int index = importAndCheck (data, size, bank);
    if (index < 0)
        return index == -1;

    // What import makes, export writes and import reads again, into the same place.
    juce::MemoryBlock wav;
    if (! encodeTableAsWav (bank.table (index), wav))
        return false;
    return importAndCheck (wav.getData(), wav.getSize(), bank) == index;
}

} // namespace Brimlark
