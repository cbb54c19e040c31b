/*
 * Checks how BrimlarkAudioProcessor presents itself to a host: name, MIDI flags, tail and bus
 * layout. It also covers the factory program list and program changes, state save and restore into
 * a second instance, and the rejection of damaged state or non-finite preset values. The last test
 * checks how MIDI controller and pitch-wheel messages set the processor's fields. Each test uses
 * the fixture's processor prepared at 48 kHz with 512-sample blocks.
 */
#include "ProcessorFixture.h"

namespace Brimlark::testing
{
namespace
{
using ProcessorShell = ProcessorFixture;

// There is no input bus and one output bus. Only a stereo layout is accepted; mono and an empty
// layout are refused.
TEST_F (ProcessorShell, PresentsItselfAsAStereoInstrument)
{
    EXPECT_EQ (processor->getName(), "Brimlark");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 1.5);
    EXPECT_EQ (processor->getBusCount (true), 0);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");

    juce::AudioProcessor::BusesLayout stereo, mono, none;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (processor->checkBusesLayoutSupported (stereo));
    EXPECT_FALSE (processor->checkBusesLayoutSupported (mono));
    EXPECT_FALSE (processor->checkBusesLayoutSupported (none));
}

TEST_F (ProcessorShell, ProgramListNamesEveryFactoryPreset)
{
    // Index 0 is the init program and indexes 1 to 256 are factory presets, making 257 in all.
    EXPECT_EQ (processor->getNumPrograms(), 257);
    EXPECT_EQ (processor->getProgramName (0), "00: Init Brimlark S2");
    EXPECT_EQ (processor->getProgramName (1), "BS 01: Submarine 808 Glide");
    EXPECT_EQ (processor->getProgramName (9), "BS 09: Cyber Reese S2");
    EXPECT_EQ (processor->getProgramName (33), "LD 01: Spectral HyperLead");
    EXPECT_EQ (processor->getProgramName (256), "FX 32: Obsidian Mirror Glass Texture");
    // Indexes 257 and -1 fall outside the list and return the init name without its "00: " prefix.
    EXPECT_EQ (processor->getProgramName (257), "Init Brimlark S2");
    EXPECT_EQ (processor->getProgramName (-1), "Init Brimlark S2");

    processor->changeProgramName (2, "Renamed");
    EXPECT_EQ (processor->getProgramName (2), "Renamed");
    // Renaming an index past the end changes nothing, and the count stays 257.
    processor->changeProgramName (999, "Nowhere");
    EXPECT_EQ (processor->getNumPrograms(), 257);
}

TEST_F (ProcessorShell, ProgramChangesSetIdentityAndClampTheIndex)
{
    // A program change also sets presetName, categoryName and description from that preset.
    processor->setCurrentProgram (9);
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_EQ (processor->presetName, "Cyber Reese S2");
    EXPECT_EQ (processor->categoryName, "Bass & Reese");
    EXPECT_EQ (processor->description, "Reese, Neuro & DnB Bass (09-16)");

    // Out-of-range indexes are clamped: 1000 becomes 256 and -5 becomes 0.
    processor->setCurrentProgram (1000);
    EXPECT_EQ (processor->getCurrentProgram(), 256);
    processor->setCurrentProgram (-5);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->presetName, "Init Brimlark S2");
    EXPECT_EQ (processor->categoryName, "Init / Default");
    EXPECT_EQ (processor->description, "Clean Sawtooth Init");
}

TEST_F (ProcessorShell, StateRoundTripsIntoASecondInstance)
{
    processor->global.tuningHz = 432.0f;
    processor->global.monoMode = true;
    processor->global.bendUp = 12;
    processor->global.masterGain = 0.5f;
    processor->presetName = "My Sound";
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto second = std::make_unique<BrimlarkAudioProcessor>();
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (second->global.tuningHz, 432.0f);
    EXPECT_TRUE (second->global.monoMode);
    EXPECT_EQ (second->global.bendUp, 12);
    EXPECT_EQ (second->global.masterGain, 0.5f);
    EXPECT_EQ (second->presetName, "My Sound");

    juce::MemoryBlock again;
    second->getStateInformation (again);
    // Saving the restored instance again must give byte-identical state.
    EXPECT_EQ (again, state);
}

TEST_F (ProcessorShell, DamagedStateChangesNothing)
{
    processor->global.tuningHz = 441.0f;
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    const char garbage[] = "not a state blob at all";
    // Three kinds of damaged state are fed in: text that is not state, a null pointer with size 0,
    // and the first half of a valid blob.
    processor->setStateInformation (garbage, (int) sizeof (garbage));
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (before.getData(), (int) before.getSize() / 2);

    juce::MemoryBlock after;
    processor->getStateInformation (after);
    EXPECT_EQ (after, before);
}

TEST_F (ProcessorShell, NonFiniteNumbersInADocumentKeepTheCurrentValue)
{
    auto xml = processor->createPresetXml();
    // Non-finite attribute values are skipped, the load still reports success, and the defaults
    // 440 and 0.82 stay.
    xml->getChildByName ("Global")->setAttribute ("tuningHz", "nan");
    xml->getChildByName ("Global")->setAttribute ("masterGain", "inf");
    ASSERT_TRUE (processor->loadPresetFromXml (*xml));
    EXPECT_EQ (processor->global.tuningHz, 440.0f);
    EXPECT_EQ (processor->global.masterGain, 0.82f);

    juce::XmlElement wrongRoot ("SomethingElse");
    EXPECT_FALSE (processor->loadPresetFromXml (wrongRoot));
}

TEST_F (ProcessorShell, ControllersAndPitchWheel)
{
    juce::MidiBuffer midi;
    // Controller 1 arrives on channel 3, yet the mod wheel value is still set, to 64 / 127.
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 1, 64), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
    renderBlock (16, midi);
    EXPECT_FLOAT_EQ (processor->modWheelValue, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (processor->pitchBendValue, -1.0f);

    midi.clear();
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    renderBlock (16, midi);
    // Wheel value 0 gives -1 and 16383 gives (16383 - 8192) / 8192 = 8191 / 8192.
    EXPECT_FLOAT_EQ (processor->pitchBendValue, 8191.0f / 8192.0f);
}
} // namespace
} // namespace Brimlark::testing
