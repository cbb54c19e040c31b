// Documents and state blobs written by released versions load in this one and keep everything
// they hold: each is loaded, saved again, and compared attribute by attribute.
#include "plugin/ProcessorFixture.h"
#include "presets/DocumentCompare.h"
#include "presets/PresetDocument.h"

namespace Brimlark::testing
{
namespace
{
class PresetCorpusTest : public ProcessorFixture
{
protected:
    static juce::Array<juce::File> corpusFiles (const juce::String& pattern)
    {
        return juce::File (BRIMLARK_PRESET_CORPUS).findChildFiles (juce::File::findFiles, false, pattern);
    }

    void expectHeldAfterLoading (const juce::XmlElement& kept, const juce::String& what)
    {
        const auto saved = processor->createPresetXml();
        juce::StringArray differences;
        compareAttributes (kept, *saved, {}, differences);
        EXPECT_TRUE (differences.isEmpty()) << what << ":\n" << differences.joinIntoString ("\n");
    }
};

TEST_F (PresetCorpusTest, EveryKeptDocumentLoadsWithEverythingItHolds)
{
    const auto files = corpusFiles ("*.xml");
    ASSERT_FALSE (files.isEmpty()) << BRIMLARK_PRESET_CORPUS;
    for (const auto& file : files)
    {
        const auto kept = readPresetFile (file);
        ASSERT_NE (kept, nullptr) << file.getFileName();
        processor->loadFactoryPreset (0);
        ASSERT_TRUE (processor->loadPresetFromXml (*kept)) << file.getFileName();
        expectHeldAfterLoading (*kept, file.getFileName());
    }
}

TEST_F (PresetCorpusTest, EveryKeptStateBlobRestoresWithEverythingItHolds)
{
    const auto files = corpusFiles ("*.state");
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (file.loadFileAsData (blob));
        const auto kept = readStateBlob (blob.getData(), (int) blob.getSize());
        ASSERT_NE (kept, nullptr) << file.getFileName();
        processor->loadFactoryPreset (0);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        expectHeldAfterLoading (*kept, file.getFileName());
    }
}

// Writes this version's documents and blobs into the folder named by BRIMLARK_WRITE_PRESET_CORPUS
// (skipped without it): the init sound, some factory programs, and a sound that uses every element.
// A released version's files are added to the corpus and never changed afterwards.
TEST_F (PresetCorpusTest, WriteThisVersionsDocuments)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("BRIMLARK_WRITE_PRESET_CORPUS", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set BRIMLARK_WRITE_PRESET_CORPUS to a folder to write the corpus";
    const juce::File target (folder);
    ASSERT_TRUE (target.createDirectory());
    const auto prefix = "v" + juce::String (kPresetDocumentVersion) + "-";

    const auto write = [&] (const juce::String& name)
    {
        ASSERT_TRUE (processor->createPresetXml()->writeTo (target.getChildFile (prefix + name + ".xml")));
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        ASSERT_TRUE (target.getChildFile (prefix + name + ".state").replaceWithData (blob.getData(), blob.getSize()));
    };
    processor->loadFactoryPreset (0);
    write ("init");
    for (const int program : { 1, 77, 150, 209, 256 })
    {
        processor->loadFactoryPreset (program);
        write ("program-" + juce::String (program));
    }

    // Every element in use: user identity, macros, all sources, both filters, matrix slots with
    // every field, routes, chains with repeated units, both sequencers, the equaliser.
    auto& p = *processor;
    p.loadFactoryPreset (33);
    p.isUserPreset = true;
    p.presetName = "Every Element";
    p.packName = "Corpus";
    p.authorName = "Brimlark";
    p.macroValues = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    p.macroNames[2] = "AIR";
    for (auto& osc : p.oscs)
    {
        osc.enabled = true;
        osc.unison = 3;
        osc.warp1Mode = 5;
        osc.warp1Amt = 0.4f;
    }
    p.sub.enabled = true;
    p.noise.enabled = true;
    p.noise.type = 7;
    p.filters[1].enabled = true;
    p.filters[1].model = 9;
    p.setChannelRouteDest (kChannelOscB, (int) RouteDest::Filter1And2);
    p.setChannelRouteDest (kChannelFilter1, (int) RouteDest::Filter2);
    p.setChannelRouteDest (kChannelNoise, (int) RouteDest::Bus1);
    p.envelopeZoom[2] = 2.5f;
    p.lfos[3].setPresetShape (4);
    p.lfos[3].nodes[1].tension = 0.6f;
    auto& slot = p.modSlots[20];
    slot = { (int) ModSource::Cycle3,
             (int) ModDestination::WaveBPitch,
             -0.4f,
             0.3f,
             (int) ModSource::Velocity,
             0.2f,
             true,
             true,
             0.7f,
             true };
    p.mixerStrips[kChannelOscC].mute = true;
    p.mixerStrips[kChannelSub].sendBus2 = 0.4f;
    p.fxBuses[0].mountAllEffects();
    p.fxBuses[0].addUnitToChain (FXUnitType::Delay, true);
    p.fxBuses[0].rackSlots[p.fxBuses[0].rackSlots.size() - 1].param3 = 0.9f;
    p.fxBuses[1].applyChainPreset (4);
    p.fxBuses[1].parallelSend = 0.25f;
    p.arp.loadPreset (14);
    p.arp.enabled = true;
    p.arp.slots[7].transposeShift = 5;
    p.clip.loadPreset (3);
    p.clip.slots[11].notes.clear();
    p.masterEQ.applyPreset (4);
    p.masterEQ.bands[5].gainDb = -3.5f;
    write ("every-element");
}

} // namespace
} // namespace Brimlark::testing
