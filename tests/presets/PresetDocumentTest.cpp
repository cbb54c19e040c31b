// The preset document and the plug-in state: every stored field round-trips, the loading rules
// hold, and bad documents and blobs change nothing or load what is sound.
#include "presets/PresetDocument.h"
#include "TestAudio.h"
#include "plugin/ProcessorFixture.h"
#include "presets/DocumentCompare.h"

#include <limits>

namespace Brimlark::testing
{
namespace
{
// A sound with every element of the document in use: matrix slots, LFO points, chains with a
// repeated unit, clip notes and a reshaped equaliser.
void loadBusySound (BrimlarkAudioProcessor& p)
{
    // Program 1 brings the matrix slots and LFO points; the steps below add effect chains, where
    // bus 1 gets Delay twice so the document must keep a repeated unit, and a non-default
    // equaliser preset.
    p.loadFactoryPreset (1);
    p.fxBuses[0].mountAllEffects();
    p.fxBuses[1].addUnitToChain (FXUnitType::Delay, true);
    p.fxBuses[1].addUnitToChain (FXUnitType::Delay, true);
    p.fxBuses[1].addUnitToChain (FXUnitType::Reverb, false);
    p.fxBuses[2].addUnitToChain (FXUnitType::Chorus, true);
    p.masterEQ.applyPreset (2);
}

// A different value of the same kind for every attribute text: switches flip, counts step down,
// reals are scaled, texts are replaced. Indexes and types keep the document's structure.
juce::String changed (const juce::String& name, const juce::String& value)
{
    // These attributes place data rather than hold a setting: changing them would move a value to
    // another slot, unit or chain position, so the round trip would end up comparing unrelated
    // fields.
    if (name == "index" || name == "type" || name == "chainOrder" || name == "version")
        return value;
    if (name == "presetIndex")
        return "5";
    // A colour holds hex letters, so the text rule below would turn it into a T-prefixed value
    // that is not hex; a fixed eight-digit hex value stays a valid colour.
    if (name == "colour")
        return "ff123456";
    // Empty values and any text with characters other than digits, minus, point or e count as text
    // and become T plus the low eight bits of the name's hash, 0 to 255; every attribute of one
    // name gets the same replacement.
    const auto t = value.trim();
    if (t.isEmpty() || ! t.containsOnly ("-0123456789.e"))
        return "T" + juce::String (name.hashCode() & 0xff);
    // No point or exponent means an integer: 0 and 1 swap so switches flip, and anything else
    // steps down, e.g. 5 becomes 4.
    if (! t.containsAnyOf (".e"))
    {
        const int i = t.getIntValue();
        return juce::String (i == 0 ? 1 : (i == 1 ? 0 : i - 1)); // stepping down stays inside an enumeration
    }
    // Reals are halved and offset, e.g. 0.8 becomes 0.523 and 0.0 becomes 0.123, so zero-valued
    // reals change too.
    return juce::String (t.getDoubleValue() * 0.5 + 0.123, 6);
}

// setAttribute on an existing name replaces its value in place, so the attribute count and order
// stay fixed while the loop indexes them; children are visited depth-first, reaching every element
// of the document.
void changeEveryAttribute (juce::XmlElement& e)
{
    for (int a = 0; a < e.getNumAttributes(); ++a)
        e.setAttribute (e.getAttributeName (a), changed (e.getAttributeName (a), e.getAttributeValue (a)));
    for (auto* child : e.getChildIterator())
        changeEveryAttribute (*child);
}

// Attributes another part of the document decides: the routes follow the mixer strips, the root
// copies follow "Global", and a first unit instance's rack slot mirrors its unit record.
bool isDerived (const juce::String& element, const juce::String& name)
{
    // Matching is by prefix, so one rule covers every numbered Osc, Filter and FXBus element; any
    // attribute not named here must round-trip exactly.
    if (element.startsWith ("Osc") || element == "SubOsc" || element == "NoiseOsc")
        return name == "dest" || name == "directOut";
    if (element.startsWith ("Filter"))
        return name.startsWith ("route") || name == "serialToFilter2" || name == "dest";
    if (element.startsWith ("FXBus"))
        return name.startsWith ("src");
    if (element == "Strip")
        return name == "dest";
    // Elements not caught above have nothing derived, apart from these three attributes on the
    // root.
    return element == "BrimlarkS2State" && (name == "masterGain" || name == "oversampling" || name == "tuningHz");
}

class PresetDocumentTest : public ProcessorFixture
{
protected:
    // Seeding the random generators with the same value before preparing lets two processors
    // holding the same state produce identical samples. Renders 40 blocks of 256 at 48 kHz, 10,240
    // samples: a three-note chord starts at sample 0 and all notes are released at block 30,
    // sample 7,680, so the last 2,560 samples hold the release.
    juce::AudioBuffer<float> renderChord (BrimlarkAudioProcessor& p)
    {
        p.seedRandomGenerators (42);
        p.setRateAndBufferSizeDetails (48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> out (2, 256 * 40);
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (const int note : { 48, 55, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (b == 30)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            juce::AudioBuffer<float> block (2, 256);
            p.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * 256, block, ch, 0, 256);
        }
        return out;
    }

    // Compares bit-exact sample values on channels 0 and 1 over a's length; b must be at least as
    // long, which holds for two renderChord results of 10,240 samples each.
    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    }

    // The tests dereference the result at once, so every text passed here must be a parseable
    // document.
    std::unique_ptr<juce::XmlElement> document (const juce::String& text) { return parsePresetText (text); }
};

TEST_F (PresetDocumentTest, EveryStoredFieldRoundTripsAndSoundsTheSame)
{
    loadBusySound (*processor);
    auto doc = processor->createPresetXml();
    // After this every stored value differs from what the processor holds, so a field the loader
    // ignores shows up as a difference instead of matching by chance.
    changeEveryAttribute (*doc);

    ASSERT_TRUE (processor->loadPresetFromXml (*doc));
    const auto saved = processor->createPresetXml();
    juce::StringArray differences;
    // Derived attributes are recomputed from other parts on load, so they may differ from the
    // edited values and are skipped.
    compareAttributes (*doc, *saved, isDerived, differences);
    EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString ("\n");

    // A second instance restored from the state blob holds the same and renders the same samples.
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    BrimlarkAudioProcessor second;
    second.setStateInformation (blob.getData(), (int) blob.getSize());
    // Whole-text equality also checks the derived attributes and element order that the compare
    // above skipped.
    EXPECT_EQ (second.createPresetXml()->toString(), saved->toString());
    // Both renders reseed and reprepare, so any sample difference comes from state the blob did
    // not carry.
    EXPECT_TRUE (sameSamples (renderChord (*processor), renderChord (second)));
}

TEST_F (PresetDocumentTest, TheStateBlobHasTheFrameworksLayout)
{
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // Eight header bytes plus a terminating zero, so more than 9 bytes means there is some text.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length field counts only the text, without the 8 header bytes and the final zero; e.g. a
    // 109-byte blob carries 100 bytes of text.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    // Reading from offset 8 stops at the trailing zero checked above.
    const juce::String text (reinterpret_cast<const char*> (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
    // The framework's own reader takes it, as hosts' older copies of this plug-in did.
    EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()), nullptr);
}

TEST_F (PresetDocumentTest, APresetIndexAloneLoadsThatProgram)
{
    // Setting the user flag first shows that the load clears it.
    processor->isUserPreset = true;
    ASSERT_TRUE (processor->loadPresetFromXml (*document ("<BrimlarkS2State presetIndex=\"37\"/>")));
    EXPECT_EQ (processor->presetIndex, 37);
    EXPECT_FALSE (processor->isUserPreset);
    EXPECT_EQ (processor->presetName, "Octave-Stack Trance Lead");
}

TEST_F (PresetDocumentTest, EnvelopeZoomIsLimitedAndDefaultsToOne)
{
    // A starting value unlike the expected 32 shows the clamp produced the result, not a leftover.
    processor->envelopeZoom[0] = 5.0f;
    processor->loadPresetFromXml (*document ("<BrimlarkS2State><Env0 zoom=\"100\"/><Env1 attackSec=\"0.5\"/>"
                                             "<Env2 zoom=\"0\"/></BrimlarkS2State>"));
    // 100 is cut to the 32 maximum, a missing zoom on Env1 resets to 1, and 0 is raised to the
    // 0.08 minimum.
    EXPECT_FLOAT_EQ (processor->envelopeZoom[0], 32.0f);
    EXPECT_FLOAT_EQ (processor->envelopeZoom[1], 1.0f);
    EXPECT_FLOAT_EQ (processor->envelopeZoom[2], 0.08f);
    // Env1's other attributes still load when its zoom is absent.
    EXPECT_FLOAT_EQ (processor->envelopes[1].attackSec, 0.5f);
}

TEST_F (PresetDocumentTest, TheMatrixIsClearedOnlyByAModMatrixElement)
{
    const auto usedSlots = [this]
    {
        // A slot counts as used when either its source or its destination is non-zero.
        int n = 0;
        for (const auto& s : processor->modSlots)
            n += s.source != 0 || s.destination != 0 ? 1 : 0;
        return n;
    };
    // Without a ModMatrix element the program's slots stay as loaded.
    processor->loadPresetFromXml (*document ("<BrimlarkS2State presetIndex=\"1\"/>"));
    EXPECT_EQ (usedSlots(), 12) << "the prelude's nine slots and the recipe's three";
    // Even an empty ModMatrix element clears every slot, dropping the program's twelve.
    processor->loadPresetFromXml (*document ("<BrimlarkS2State presetIndex=\"1\"><ModMatrix/></BrimlarkS2State>"));
    EXPECT_EQ (usedSlots(), 0);
    // Slots apply in document order, so the second index-3 slot overwrites the first; the index-40
    // slot leaves no used slot behind, and slot 4's unknown source and destination both fall back
    // to 0.
    processor->loadPresetFromXml (*document (
        "<BrimlarkS2State><ModMatrix><Slot index=\"3\" source=\"1\" destination=\"25\" amount=\"2\"/>"
        "<Slot index=\"40\" source=\"1\" destination=\"1\"/><Slot index=\"4\" source=\"999\" destination=\"-3\"/>"
        "<Slot index=\"3\" source=\"2\" destination=\"25\" amount=\"0.5\"/></ModMatrix></BrimlarkS2State>"));
    EXPECT_EQ (processor->modSlots[3].source, 2) << "a later slot of the same index wins";
    EXPECT_FLOAT_EQ (processor->modSlots[3].amount, 0.5f);
    EXPECT_EQ (processor->modSlots[4].source, 0) << "an unknown source acts as none";
    EXPECT_EQ (processor->modSlots[4].destination, 0);
    EXPECT_EQ (usedSlots(), 1);
}

TEST_F (PresetDocumentTest, ChainsKeepKnownTypesAndAtMostARackFull)
{
    // Bus 0's list has an empty entry and a 12 between valid types; both are dropped and the rest
    // keep their order, 3 then 5. Bus 1 lists type 7 forty times and keeps only kMaxChainUnits of
    // them.
    processor->loadPresetFromXml (*document ("<BrimlarkS2State><FXBus0 chainOrder=\"3,,12,5\"/>"
                                             "<FXBus1 chainOrder=\""
                                             + juce::String::repeatedString ("7,", 40) + "\"/></BrimlarkS2State>"));
    const auto& main = processor->fxBuses[0].chainOrder;
    ASSERT_EQ (main.size(), 2u);
    EXPECT_EQ (main[0], FXUnitType::Phaser);
    EXPECT_EQ (main[1], FXUnitType::Delay);
    EXPECT_EQ (processor->fxBuses[1].chainOrder.size(), (size_t) kMaxChainUnits);
}

TEST_F (PresetDocumentTest, ClipSlotsAndLfosFollowTheirChildren)
{
    // Slot 0 has no Note children, slot 1 one Note without attributes, slot 2 is absent; Lfo0 has
    // no Node children and Lfo1 two.
    processor->loadPresetFromXml (*document ("<BrimlarkS2State><Clip><ClipSlot index=\"0\"/>"
                                             "<ClipSlot index=\"1\"><Note/></ClipSlot></Clip><Lfo0 rateHz=\"3\"/>"
                                             "<Lfo1><Node x=\"0\" y=\"1\"/><Node x=\"1\"/></Lfo1></BrimlarkS2State>"));
    EXPECT_TRUE (processor->clip.slots[0].notes.empty()) << "a clip slot without notes is emptied";
    ASSERT_EQ (processor->clip.slots[1].notes.size(), 1u);
    // A Note's missing attributes take these defaults rather than 0, unlike an LFO node's.
    EXPECT_EQ (processor->clip.slots[1].notes[0], (ClipNote { 0, 2, 12, 0.85f, 0.9f, 1.0f }));
    EXPECT_EQ (processor->clip.slots[2].notes.size(), 8u) << "slots the document leaves out keep the program's";

    LfoUnitState factory;
    // A default-constructed LfoUnitState gives the factory node count to compare against.
    EXPECT_EQ (processor->lfos[0].nodes.size(), factory.nodes.size()) << "no nodes: the factory shape stays";
    EXPECT_FLOAT_EQ (processor->lfos[0].rateHz, 3.0f);
    ASSERT_EQ (processor->lfos[1].nodes.size(), 2u);
    EXPECT_FLOAT_EQ (processor->lfos[1].nodes[1].y, 0.0f) << "a missing attribute reads 0";
}

TEST_F (PresetDocumentTest, NumbersThatAreNotFiniteKeepTheCurrentValue)
{
    // 1e999 overflows to infinity, so it is refused like inf and nan; the expected values are
    // those the fixture's sound already held.
    processor->loadPresetFromXml (
        *document ("<BrimlarkS2State><Global tuningHz=\"nan\" masterGain=\"inf\" portaTime=\"1e999\" bendUp=\"abc\"/>"
                   "<Osc0 wtPos=\"-inf\" level=\"0.25\"/></BrimlarkS2State>"));
    EXPECT_FLOAT_EQ (processor->global.tuningHz, 440.0f);
    EXPECT_FLOAT_EQ (processor->global.masterGain, 0.82f);
    EXPECT_FLOAT_EQ (processor->global.portaTime, 0.0f);
    EXPECT_EQ (processor->global.bendUp, 0) << "a text that is no number reads 0";
    EXPECT_FLOAT_EQ (processor->oscs[0].wtPos, 0.0f);
    // A refused attribute does not stop the rest of its element: wtPos keeps its value while level
    // loads.
    EXPECT_FLOAT_EQ (processor->oscs[0].level, 0.25f);
}

TEST_F (PresetDocumentTest, TheMasterEqualiserTravelsWithTheSoundButOldDocumentsKeepTheProgramsOwn)
{
    // Preset 3 with one band edited shows the document carries the band values as well as the EQ
    // preset index.
    processor->masterEQ.applyPreset (3);
    processor->masterEQ.bands[2].gainDb = 7.5f;
    const auto doc = processor->createPresetXml();
    // Loading the init program first ensures the restored values come from the document.
    processor->loadFactoryPreset (0);
    processor->loadPresetFromXml (*doc);
    EXPECT_FLOAT_EQ (processor->masterEQ.bands[2].gainDb, 7.5f);
    EXPECT_EQ (processor->masterEQ.presetIndex, 3);

    // Without a MasterEQ element the band falls back to 0 dB, the program's own equaliser, instead
    // of keeping 7.5.
    doc->removeChildElement (doc->getChildByName ("MasterEQ"), true);
    processor->loadPresetFromXml (*doc);
    EXPECT_FLOAT_EQ (processor->masterEQ.bands[2].gainDb, 0.0f);

    // Out-of-range values clamp to the nearest end: 99 to the last band, 77 to the last shape, -4
    // to slope 0 and 9 to the last stereo mode.
    processor->loadPresetFromXml (
        *document ("<BrimlarkS2State><MasterEQ selectedBand=\"99\"><Band index=\"1\" "
                   "shape=\"77\" slope=\"-4\" stereoMode=\"9\"/></MasterEQ></BrimlarkS2State>"));
    EXPECT_EQ (processor->masterEQ.selectedBand, kNumMasterEQBands - 1);
    EXPECT_EQ (processor->masterEQ.bands[1].shape, kNumEQShapes - 1);
    EXPECT_EQ (processor->masterEQ.bands[1].slope, 0);
    EXPECT_EQ (processor->masterEQ.bands[1].stereoMode, kNumEQStereoModes - 1);
}

TEST_F (PresetDocumentTest, ProgramNamesOutsideTheListReadTheInitName)
{
    // Both -1 and the count, one past the last index, give the bare init name, while in-range
    // names carry a prefix such as BS 09: or 00:.
    EXPECT_EQ (processor->getProgramName (-1), "Init Brimlark S2");
    EXPECT_EQ (processor->getProgramName (processor->getNumPrograms()), "Init Brimlark S2");
    EXPECT_EQ (processor->getProgramName (9), "BS 09: Cyber Reese S2");
    EXPECT_EQ (processor->getProgramName (0), "00: Init Brimlark S2");
}

TEST_F (PresetDocumentTest, AHostStateRestoreMarksTheEditorZones)
{
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    // Clearing the flag first shows that the restore itself sets it.
    processor->zonesDirty.store (false);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (processor->zonesDirty.load());
}

// Bad blobs and documents: each is refused or loads what is sound, and the synth still plays.
struct BadInput
{
    // Printed by PrintTo as the case's name in test output.
    const char* name;
    // Built when the test runs, so multi-megabyte inputs exist only during their own case.
    std::function<juce::MemoryBlock()> blob;
    bool changesSound; // a document that is ours, however damaged, is applied
};

// Builds the framework's blob layout: magic, UTF-8 byte count as a little-endian int, the text, a
// zero; e.g. a 20-byte text gives a 29-byte blob, matching the size-minus-9 rule.
juce::MemoryBlock blobOf (const juce::String& text)
{
    juce::MemoryBlock b;
    juce::MemoryOutputStream out (b, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return b;
}

const BadInput kBadInputs[] {
    { "empty", [] { return juce::MemoryBlock(); }, false },
    { "eight bytes", [] { return juce::MemoryBlock (8, true); }, false },
    { "other magic",
      []
      {
          auto b = blobOf ("<BrimlarkS2State presetIndex=\"3\"/>");
          // Altering only the first magic byte leaves a valid document behind a header the reader
          // must refuse.
          b[0] = 1;
          return b;
      },
      false },
    { "not XML", [] { return blobOf ("this is not a document at all <<<"); }, false },
    { "other root", [] { return blobOf ("<PluginState presetIndex=\"3\"/>"); }, false },
    { "truncated",
      []
      {
          auto b = blobOf ("<BrimlarkS2State presetIndex=\"3\"><Global tuningHz=\"441\"/></BrimlarkS2State>");
          // Cuts inside the document and drops the terminator while the length field still claims
          // the full text.
          b.setSize (30);
          return b;
      },
      false },
    { "length past the end",
      []
      {
          auto b = blobOf ("<BrimlarkS2State presetIndex=\"3\"/>");
          // The length field becomes 0x7fffffff, the largest positive int, far past the blob's
          // end.
          b[4] = 0xff;
          b[5] = 0xff;
          b[6] = 0xff;
          b[7] = 0x7f;
          return b;
      },
      true },
    { "negative length",
      []
      {
          auto b = blobOf ("<BrimlarkS2State/>");
          // Setting the top byte's high bit makes the little-endian length negative as a signed
          // int.
          b[7] = (char) 0x80;
          return b;
      },
      false },
    { "nested a million deep",
      [] { return blobOf ("<BrimlarkS2State>" + juce::String::repeatedString ("<a>", 1000000)); }, false },
    { "huge attribute",
      []
      {
          // Four million characters in the name; the test then checks presetName is held to
          // kMaxPresetText.
          return blobOf ("<BrimlarkS2State presetIndex=\"2\" presetName=\""
                         + juce::String::repeatedString ("x", 4000000) + "\"/>");
      },
      true },
    { "hostile numbers",
      []
      {
          // Values past int range, both int limits, 1e300, a negative nan and negative enumeration
          // values.
          return blobOf ("<BrimlarkS2State presetIndex=\"99999999999\"><Global polyphony=\"-2147483648\" "
                         "bendUp=\"1e300\" scaleRoot=\"2147483647\" masterGain=\"-nan\"/>"
                         "<NoiseOsc type=\"-5\"/><Osc1 bank=\"100000\" unison=\"-9\"/></BrimlarkS2State>");
      },
      true },
    { "unknown and duplicate elements",
      []
      {
          // An unknown element, two Global elements and an Osc7 element.
          return blobOf ("<BrimlarkS2State><Wobble/><Global tuningHz=\"445\"/>"
                         "<Global tuningHz=\"446\"/><Osc7 level=\"1\"/></BrimlarkS2State>");
      },
      true },
};

// Runs the test once per kBadInputs entry.
class BadStateInputs : public PresetDocumentTest, public ::testing::WithParamInterface<BadInput>
{
};

// gtest finds this PrintTo by argument lookup and shows the case name instead of dumping the
// struct's bytes.
void PrintTo (const BadInput& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P (BadStateInputs, AreRefusedOrLoadWhatIsSoundAndTheSynthPlays)
{
    // Program 12 gives a known non-init sound, so a refused input that fell back to init would
    // also fail the comparison.
    processor->loadFactoryPreset (12);
    const auto before = processor->createPresetXml()->toString();
    const auto blob = GetParam().blob();
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    // Inputs marked as changing the sound skip this check; the bounds and playback checks below
    // apply to all.
    if (! GetParam().changesSound)
    {
        EXPECT_EQ (processor->createPresetXml()->toString(), before);
    }
    // However long or out of range the input, the name and noise type must end inside their
    // limits.
    EXPECT_LE (processor->presetName.length(), kMaxPresetText);
    EXPECT_LE (processor->noise.type, kNoiseCount - 1);
    // A note held for the first 4,800 of 9,600 samples must produce only finite output.
    const auto out = render (9600, { { 0, on (60) }, { 4800, off (60) } });
    EXPECT_TRUE (allFinite (out));
}

// ValuesIn makes one test per entry, twelve in all.
INSTANTIATE_TEST_SUITE_P (Blobs, BadStateInputs, ::testing::ValuesIn (kBadInputs));

TEST_F (PresetDocumentTest, EveryProgramRendersFiniteAudio)
{
    for (int p = 0; p < processor->getNumPrograms(); ++p)
    {
        // Each program is selected through the host interface and must report itself as current.
        processor->setCurrentProgram (p);
        EXPECT_EQ (processor->getCurrentProgram(), p);
        const auto out = render (4800, { { 0, on (48) }, { 0, on (60) }, { 2400, off (48) }, { 2400, off (60) } });
        ASSERT_TRUE (allFinite (out)) << "program " << p;
    }
    // Out-of-range program numbers clamp: -5 to 0 and 1000 to 256, the last program.
    processor->setCurrentProgram (-5);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    processor->setCurrentProgram (1000);
    EXPECT_EQ (processor->getCurrentProgram(), 256);
}

TEST_F (PresetDocumentTest, FactoryProgramsCarryTheirIdentityAndPrelude)
{
    processor->loadFactoryPreset (0);
    EXPECT_EQ (processor->presetName, "Init Brimlark S2");
    // Program 0 shows its display name in dashes rather than with a number.
    EXPECT_EQ (processor->getActivePresetDisplayName(), "- Init -");
    EXPECT_FALSE (processor->arp.enabled);
    EXPECT_TRUE (processor->fxBuses[0].chainOrder.empty());

    processor->loadFactoryPreset (1);
    EXPECT_EQ (processor->categoryName, "Bass & Reese");
    EXPECT_EQ (processor->description, "Sub, 808 & Deep Bass (01-08)");
    EXPECT_EQ (processor->getActivePresetDisplayName(), "BS 01: Submarine 808 Glide");
    // Program 1 picks its arpeggiator and clip bank presets but leaves the arpeggiator off.
    EXPECT_EQ (processor->arp.bankPresetIndex, 4);
    EXPECT_EQ (processor->clip.bankPresetIndex, 5);
    EXPECT_FALSE (processor->arp.enabled);
    EXPECT_TRUE (processor->filters[0].enabled);
    EXPECT_EQ (processor->modSlots[0].source, (int) ModSource::Macro1);
    EXPECT_EQ (processor->modSlots[8].source, (int) ModSource::ModWheel);

    // Saving, loading the same program again and comparing shows no state from the first load
    // carries into the second.
    const auto first = processor->createPresetXml()->toString();
    processor->loadFactoryPreset (1);
    EXPECT_EQ (processor->createPresetXml()->toString(), first) << "loading twice gives the same sound";

    // A user preset with an empty name falls back to a placeholder with the USR prefix.
    processor->isUserPreset = true;
    processor->presetName = {};
    EXPECT_EQ (processor->getActivePresetDisplayName(), "USR: User Preset");
}

} // namespace
} // namespace Brimlark::testing
