// The libFuzzer entry point for audio import: every input goes through fuzzTableImport into one long-lived bank.
#include "fuzz/FuzzTableImport.h"
#include "wavetables/WavetableBank.h"

#include <juce_events/juce_events.h>

namespace
{
Brimlark::WavetableBank& fuzzBank()
{
    static juce::ScopedJuceInitialiser_GUI runtime;
    static auto* bank = new Brimlark::WavetableBank();
    return *bank;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A broken rule is a finding, like a crash.
    if (! Brimlark::fuzzTableImport (data, size, fuzzBank()))
        __builtin_trap();
    return 0;
}
