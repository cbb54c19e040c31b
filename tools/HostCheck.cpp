// brimlark-hostcheck: loads the built VST3 bundle through the framework's own VST3 hosting and
// checks what a host sees. Prints one line per check; exits non-zero when any check fails.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

namespace
{
int failures = 0;

void check (bool ok, const juce::String& what)
{
    std::printf ("%s %s\n", ok ? "ok  " : "FAIL", what.toRawUTF8());
    if (! ok)
        ++failures;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::VST3PluginFormat& format, const juce::PluginDescription& desc)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (desc, 48000.0, 512, error);
    if (instance == nullptr)
        std::printf ("FAIL cannot instantiate: %s\n", error.toRawUTF8());
    return instance;
}

bool renderFinite (juce::AudioPluginInstance& plugin)
{
    plugin.setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    bool finite = true;
    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (block == 6)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
    }
    plugin.releaseResources();
    return finite;
}

int runChecks (const juce::String& bundlePath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    check (found.size() == 1, "bundle holds one plug-in (" + juce::String (found.size()) + ")");
    if (found.isEmpty())
        return 1;

    const auto& desc = *found[0];
    check (desc.name == "Brimlark", "name \"" + desc.name + "\"");
    check (desc.manufacturerName == "Corvellan", "vendor \"" + desc.manufacturerName + "\"");
    check (desc.category == "Instrument|Synth", "category \"" + desc.category + "\"");
    check (desc.isInstrument, "is an instrument");
    check (desc.version == "1.0.0", "version \"" + desc.version + "\"");

    auto plugin = createInstance (format, desc);
    if (plugin == nullptr)
        return 1;

    juce::AudioProcessor::BusesLayout stereoOut, monoOut, withInput;
    stereoOut.outputBuses.add (juce::AudioChannelSet::stereo());
    monoOut.outputBuses.add (juce::AudioChannelSet::mono());
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    withInput.outputBuses.add (juce::AudioChannelSet::stereo());
    check (plugin->checkBusesLayoutSupported (stereoOut), "stereo output accepted");
    check (! plugin->checkBusesLayoutSupported (monoOut), "mono output refused");
    check (plugin->getBusCount (true) == 0, "no input bus (" + juce::String (plugin->getBusCount (true)) + ")");
    check (plugin->getBusCount (false) == 1 && plugin->getBus (false, 0)->getName() == "Output",
           "one output bus \"" + (plugin->getBusCount (false) > 0 ? plugin->getBus (false, 0)->getName() : juce::String()) + "\"");
    check (plugin->acceptsMidi(), "accepts MIDI");
    check (! plugin->producesMidi(), "produces no MIDI");
    check (std::abs (plugin->getTailLengthSeconds() - 1.5) < 1.0e-6, "tail " + juce::String (plugin->getTailLengthSeconds()) + " s");
    check (plugin->getNumPrograms() == 257, "programs " + juce::String (plugin->getNumPrograms()));
    check (plugin->getProgramName (0) == "00: Init Brimlark S2", "program 0 \"" + plugin->getProgramName (0) + "\"");
    check (plugin->getProgramName (1) == "BS 01: Submarine 808 Glide", "program 1 \"" + plugin->getProgramName (1) + "\"");
    check (plugin->getProgramName (256) == "FX 32: Obsidian Mirror Glass Texture", "program 256 \"" + plugin->getProgramName (256) + "\"");
    check (renderFinite (*plugin), "a note over 512-sample blocks renders finite samples");

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    check (state.getSize() > 0, "state blob of " + juce::String ((int) state.getSize()) + " bytes");

    auto second = createInstance (format, desc);
    if (second == nullptr)
        return 1;
    second->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock secondState;
    second->getStateInformation (secondState);
    check (secondState == state, "state blob loads into a second instance and reads back the same");

    second.reset();
    plugin.reset();
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: brimlark-hostcheck PATH/Brimlark.vst3\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const int result = runChecks (juce::String::fromUTF8 (argv[1]));
    std::printf ("%s\n", result == 0 ? "host check passed" : "host check FAILED");
    return result;
}
