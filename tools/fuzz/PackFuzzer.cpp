// The libFuzzer entry point for pack import: every input is imported, through fuzzPackImport, into
// an empty library in a temporary folder of its own.
#include "fuzz/FuzzPresetInput.h"
#include "plugin/BrimlarkAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

namespace
{
// Removed when the fuzzer exits normally; a crash leaves it for the finding's replay.
struct Sandbox
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("brimlark-pack-fuzz-" + juce::String (::getpid()));
    Sandbox() { folder.createDirectory(); }
    ~Sandbox() { folder.deleteRecursively(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI runtime;
    static Sandbox sandbox;
    static auto* processor = []
    {
        auto* p = new Brimlark::BrimlarkAudioProcessor();
        p->prepareToPlay (48000.0, 128);
        return p;
    }();
    if (! Brimlark::fuzzPackImport (data, size, *processor, sandbox.folder))
        __builtin_trap();
    return 0;
}
