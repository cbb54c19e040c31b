// The libFuzzer entry point for preset documents: every input goes through fuzzPresetDocument.
#include "fuzz/FuzzPresetInput.h"
#include "plugin/BrimlarkAudioProcessor.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI runtime;
    static auto* processor = []
    {
        auto* p = new Brimlark::BrimlarkAudioProcessor();
        p->prepareToPlay (48000.0, 128);
        return p;
    }();
    if (! Brimlark::fuzzPresetDocument (data, size, *processor))
        __builtin_trap();
    return 0;
}
