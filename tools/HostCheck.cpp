// brimlark-hostcheck: loads the built VST3 bundle (and the LV2 bundle, when given) through the
// framework's own plug-in hosting and checks what a host sees. Prints one line per check; exits
// non-zero when any check fails.
#include "HostStateBridge.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/HostParameterCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace
{
int failures = 0;

void check (bool ok, const juce::String& what)
{
    std::printf ("%s %s\n", ok ? "ok  " : "FAIL", what.toRawUTF8());
    if (! ok)
        ++failures;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::AudioPluginFormat& format,
                                                           const juce::PluginDescription& desc)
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

// How a format's host names a parameter: the VST3 number derived from the ID string, or the
// LV2 parameter URI made of the plug-in's URI and the ID.
using HostedIdOf = std::function<juce::String (const juce::String& parameterId)>;

juce::String vst3HostedId (const juce::String& id)
{
    return juce::String (Brimlark::vst3ParameterNumber (id));
}

// The hosted parameters by the ID the host keeps them under.
std::map<juce::String, juce::AudioProcessorParameter*> hostedParameters (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, juce::AudioProcessorParameter*> byId;
    for (auto* parameter : plugin.getParameters())
        if (auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            byId[p->getParameterID()] = p;
    return byId;
}

// Every catalogue parameter is there under its hosted ID, with its name (beside them the format
// wrapper adds its own: bypass, program, MIDI controllers).
bool checkParameters (juce::AudioPluginInstance& plugin, const juce::String& format, const HostedIdOf& hostedId)
{
    Brimlark::BrimlarkAudioProcessor reference;
    const auto hosted = hostedParameters (plugin);
    const auto& expected = reference.hostParameters;
    int found = 0;
    bool allThere = true;
    for (auto* p : expected)
    {
        const auto it = hosted.find (hostedId (p->getParameterID()));
        if (it == hosted.end() || it->second->getName (128) != p->getName (128))
        {
            std::printf ("     missing or misnamed: %s \"%s\"\n", p->getParameterID().toRawUTF8(),
                         p->getName (128).toRawUTF8());
            allThere = false;
        }
        else
            ++found;
    }
    if (! allThere)
    {
        std::printf ("     the host names its parameters like:");
        int shown = 0;
        for (const auto& [id, p] : hosted)
            if (shown++ < 4)
                std::printf (" %s (\"%s\")", id.toRawUTF8(), p->getName (64).toRawUTF8());
        std::printf ("\n");
    }
    const auto& first = *expected.front();
    const auto& last = *expected.back();
    check (found == Brimlark::kNumHostParameters && allThere,
           format + " parameters: " + juce::String (found) + " of " + juce::String ((int) hosted.size())
               + " hosted ones are the catalogue's, first \"" + first.getParameterID() + "\" as "
               + hostedId (first.getParameterID()) + " (\"" + first.getName (128) + "\"), last \""
               + last.getParameterID() + "\" as " + hostedId (last.getParameterID()) + " (\"" + last.getName (128)
               + "\")");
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
    auto* enabled = hosted.at (vst3HostedId ("filter1_enabled"));
    auto* cutoff = hosted.at (vst3HostedId ("filter1_cutoff"));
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

// A chord rendered from a fresh instance, as one channel after the other.
std::vector<float> renderChord (juce::AudioPluginInstance& plugin)
{
    plugin.setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);
    std::vector<float> samples;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 24; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (const int note : { 48, 55, 63 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (block == 16)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            samples.insert (samples.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 512);
    }
    plugin.releaseResources();
    return samples;
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

// The LV2 build beside the VST3: the same plug-in to a host, the same sound, and state that moves
// between the two.
void runLv2Checks (const juce::File& lv2Bundle, juce::VST3PluginFormat& vst3Format,
                   const juce::PluginDescription& vst3Desc)
{
    // The framework's LV2 hosting loads the standard folders first and keeps the first bundle of a
    // URI, so an installed copy of another build would be checked instead of this one.
    for (const auto* folder : { "~/.lv2", "/usr/local/lib/lv2", "/usr/lib/lv2" })
    {
        const auto installed = juce::File (folder).getChildFile ("Brimlark.lv2");
        if (installed.isDirectory() && installed != lv2Bundle
            && ! installed.getChildFile ("libBrimlark.so")
                     .hasIdenticalContentTo (lv2Bundle.getChildFile ("libBrimlark.so")))
        {
            check (false, "the LV2 installed at " + installed.getFullPathName()
                              + " is another build and would be loaded in place of this one: install this"
                                " build or remove that one");
            return;
        }
    }

    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (
        juce::FileSearchPath (lv2Bundle.getParentDirectory().getFullPathName()), false, false);
    const juce::String uri ("https://corvellan.example/plugins/brimlark");
    check (uris.contains (uri), "LV2 bundle holds " + uri);
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
    {
        check (false, "LV2 plug-in found");
        return;
    }
    const auto& desc = *found[0];
    check (desc.name == "Brimlark" && desc.isInstrument, "LV2 name \"" + desc.name + "\", an instrument");

    auto lv2 = createInstance (format, desc);
    auto vst3 = createInstance (vst3Format, vst3Desc);
    if (lv2 == nullptr || vst3 == nullptr)
        return;
    // An LV2 host lists the programs as presets in an order of its own: the names are what matter.
    const auto programNames = [] (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray names;
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add (plugin.getProgramName (i));
        names.sort (false);
        return names;
    };
    check (programNames (*lv2) == programNames (*vst3),
           "LV2 presets " + juce::String (lv2->getNumPrograms()) + ", the names of the VST3's programs");
    // The framework's LV2 host names a parameter by its property URI, behind a prefix of its own.
    const auto lv2HostedId = [&uri] (const juce::String& id) { return "des:" + uri + ":" + id; };
    checkParameters (*lv2, "LV2", lv2HostedId);

    // Both builds seed their random draws from the environment (see main), so a fresh instance of
    // each plays a chord to the same samples.
    const auto difference = largestDifference (renderChord (*vst3), renderChord (*lv2));
    check (difference == 0.0f,
           "a chord renders the same samples in VST3 and LV2 (largest difference " + juce::String (difference) + ")");

    // A sound made in one format loads in the other: a program and an edit, each way.
    vst3->setCurrentProgram (45);
    hostedParameters (*vst3).at (vst3HostedId ("osc_b_enabled"))->setValueNotifyingHost (1.0f);
    const auto fromVst3 = Brimlark::hostcheck::blobFromVst3 (*vst3);
    Brimlark::hostcheck::blobIntoLv2 (*lv2, fromVst3);
    const auto vst3Document = Brimlark::hostcheck::documentOf (fromVst3);
    check (vst3Document.isNotEmpty()
               && Brimlark::hostcheck::documentOf (Brimlark::hostcheck::blobFromLv2 (*lv2)) == vst3Document,
           "state saved by the VST3 loads in the LV2 and reads back the same document");

    // Program 77 picked by name, as the LV2 host lists the presets in its own order.
    const auto wanted = vst3->getProgramName (77);
    for (int i = 0; i < lv2->getNumPrograms(); ++i)
        if (lv2->getProgramName (i) == wanted)
            lv2->setCurrentProgram (i);
    hostedParameters (*lv2).at (lv2HostedId ("master_gain"))->setValueNotifyingHost (0.3f);
    const auto fromLv2 = Brimlark::hostcheck::blobFromLv2 (*lv2);
    Brimlark::hostcheck::blobIntoVst3 (*vst3, fromLv2);
    const auto lv2Document = Brimlark::hostcheck::documentOf (fromLv2);
    const auto vst3Reads = Brimlark::hostcheck::documentOf (Brimlark::hostcheck::blobFromVst3 (*vst3));
    check (lv2Document.contains ("presetIndex=\"77\"") && vst3Reads == lv2Document,
           "state saved by the LV2 (program \"" + wanted
               + "\", an edit) loads in the VST3 and reads back the same document");
    if (vst3Reads != lv2Document || ! lv2Document.contains ("presetIndex=\"77\""))
        std::printf ("     LV2 document: %s\n", lv2Document.substring (0, 300).toRawUTF8());
}

int runChecks (const juce::String& bundlePath, const juce::String& lv2Path)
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
    checkParameters (*plugin, "VST3", vst3HostedId);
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

    if (lv2Path.isNotEmpty())
        runLv2Checks (juce::File (lv2Path), format, desc);

    second.reset();
    plugin.reset();
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf (stderr, "usage: brimlark-hostcheck PATH/Brimlark.vst3 [PATH/Brimlark.lv2]\n");
        return 2;
    }
    // Every instance, in either format, seeds its random draws from here, so renders compare.
    setenv ("BRIMLARK_RANDOM_SEED", "20261213", 1);
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const int result =
        runChecks (juce::String::fromUTF8 (argv[1]), argc == 3 ? juce::String::fromUTF8 (argv[2]) : juce::String());
    std::printf ("%s\n", result == 0 ? "host check passed" : "host check FAILED");
    return result;
}
