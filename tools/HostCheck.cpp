// brimlark-hostcheck: loads the built VST3 bundle through the framework's own VST3 hosting and
// checks what a host sees. Prints one line per check; exits non-zero when any check fails.
#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/HostParameterCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <map>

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

// The hosted parameters by the VST3 number the host keeps them under, leaving out the wrapper's
// own: bypass, program, and the hidden ones that carry MIDI controllers (16 channels of 130).
std::map<juce::uint32, juce::AudioProcessorParameter*> hostedParameters (juce::AudioPluginInstance& plugin)
{
    std::map<juce::uint32, juce::AudioProcessorParameter*> byNumber;
    for (auto* parameter : plugin.getParameters())
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        if (p == nullptr)
            continue;
        const auto number = (juce::uint32) p->getParameterID().getLargeIntValue();
        const bool midiController = number >= 0x6d636d00u && number < 0x6d636d00u + 16u * 130u; // 'mdm*'
        if (number != 0x62797073u && number != 0x70727374u && ! midiController)                 // 'byps', 'prst'
            byNumber[number] = p;
    }
    return byNumber;
}

// Every catalogue parameter is there under the number derived from its ID, with its name.
bool checkParameters (juce::AudioPluginInstance& plugin)
{
    Brimlark::BrimlarkAudioProcessor reference;
    const auto hosted = hostedParameters (plugin);
    const auto& expected = reference.hostParameters;
    bool allThere = true;
    for (auto* p : expected)
    {
        const auto it = hosted.find (Brimlark::vst3ParameterNumber (p->getParameterID()));
        if (it == hosted.end() || it->second->getName (128) != p->getName (128))
        {
            std::printf ("     missing or misnamed: %s \"%s\"\n", p->getParameterID().toRawUTF8(),
                         p->getName (128).toRawUTF8());
            allThere = false;
        }
    }
    const auto& first = *expected.front();
    const auto& last = *expected.back();
    check (hosted.size() == (size_t) Brimlark::kNumHostParameters && allThere,
           "parameters: " + juce::String ((int) hosted.size()) + ", first \"" + first.getParameterID() + "\" (#"
               + juce::String (Brimlark::vst3ParameterNumber (first.getParameterID())) + ", \"" + first.getName (128)
               + "\"), last \"" + last.getParameterID() + "\" (#"
               + juce::String (Brimlark::vst3ParameterNumber (last.getParameterID())) + ", \"" + last.getName (128)
               + "\"); every ID and name as built");
    return allThere;
}

// Spectral centroid in Hz of a window of a signal, by a plain DFT under a Hann window.
double spectralCentroid (const std::vector<float>& x, int start, int length, double sampleRate)
{
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k < length / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (length - 1));
            const double a = 2.0 * juce::MathConstants<double>::pi * k * i / length;
            re += w * x[(size_t) (start + i)] * std::cos (a);
            im -= w * x[(size_t) (start + i)] * std::sin (a);
        }
        const double magnitude = std::sqrt (re * re + im * im);
        weighted += magnitude * k * sampleRate / length;
        total += magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// Automation through the host path: filter 1 on, a held note, and "filter1_cutoff" ramped from
// 0.15 to 0.85 block by block; the sound must get brighter as the ramp rises.
void checkCutoffAutomation (juce::AudioPluginInstance& plugin)
{
    const auto hosted = hostedParameters (plugin);
    auto* enabled = hosted.at (Brimlark::vst3ParameterNumber ("filter1_enabled"));
    auto* cutoff = hosted.at (Brimlark::vst3ParameterNumber ("filter1_cutoff"));
    constexpr double rate = 48000.0;
    constexpr int block = 512, blocks = 188; // 2 s
    plugin.setPlayConfigDetails (0, 2, rate, block);
    plugin.prepareToPlay (rate, block);
    enabled->setValueNotifyingHost (1.0f);

    std::vector<float> mono;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        cutoff->setValueNotifyingHost (0.15f + 0.7f * (float) b / (float) (blocks - 1));
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
            mono.push_back (0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i)));
    }
    plugin.releaseResources();

    constexpr int window = 2048;
    const double start = spectralCentroid (mono, (int) (0.1 * rate), window, rate);
    const double end = spectralCentroid (mono, (int) mono.size() - window, window, rate);
    check (end > 2.0 * start, "\"filter1_cutoff\" automated 0.15 -> 0.85 over 2 s: spectral centroid "
                                  + juce::String (juce::roundToInt (start)) + " Hz at the start, "
                                  + juce::String (juce::roundToInt (end)) + " Hz at the end");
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
    checkParameters (*plugin);
    checkCutoffAutomation (*plugin);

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
