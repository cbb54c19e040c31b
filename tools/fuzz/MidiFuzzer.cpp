// The libFuzzer entry point: every input goes through fuzzMidiInput into one long-lived processor.
#include "fuzz/FuzzMidiInput.h"
#include "plugin/BrimlarkAudioProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
Brimlark::BrimlarkAudioProcessor& fuzzProcessor()
{
    // Built once: constructing the processor (tables, effect lines) costs far more than an input.
    static juce::ScopedJuceInitialiser_GUI runtime;
    static auto* processor = [] {
        auto* p = new Brimlark::BrimlarkAudioProcessor();
        Brimlark::prepareFuzzProcessor (*p);
        return p;
    }();
    return *processor;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A sample that is not finite or escapes the soft clip is a finding, like a crash.
    if (! Brimlark::fuzzMidiInput (data, size, fuzzProcessor()))
        __builtin_trap();
    return 0;
}
