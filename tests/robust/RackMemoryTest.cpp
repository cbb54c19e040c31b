// The racks' delay lines across the processor: an init instance holds none, and every path that
// places units (programs, documents, host state, editor snapshots, edits while rendering) takes
// the lines of each unit where it lands before the audio thread can play it there.
#include "editor/EngineRecordSnapshot.h"
#include "plugin/ProcessorFixture.h"

#include <atomic>
#include <functional>
#include <thread>

namespace Brimlark::testing
{
namespace
{
std::size_t linesHeld (const BrimlarkAudioProcessor& p)
{
    // The sum covers every bus processor. Zero means no bus holds any delay-line memory.
    std::size_t bytes = 0;
    for (const auto& bus : p.fxProcessors)
        bytes += bus->lineBytesHeld();
    return bytes;
}

// Positions whose unit has no lines of its own there, as "bus b position p type t".
std::vector<juce::String> unitsWithoutLines (const BrimlarkAudioProcessor& p)
{
    std::vector<juce::String> missing;
    for (int b = 0; b < kNumFXBuses; ++b)
    {
        const auto& chain = p.fxBuses[(size_t) b].chainOrder;
        // Only positions below kMaxChainUnits are checked, so a chain longer than that cap is not
        // reported past it.
        for (std::size_t pos = 0; pos < std::min (chain.size(), (std::size_t) kMaxChainUnits); ++pos)
            if (! p.fxProcessors[(size_t) b]->slots[pos].holdsLinesFor ((int) chain[pos]))
                missing.push_back ("bus " + juce::String (b) + " position " + juce::String ((int) pos) + " type "
                                   + juce::String ((int) chain[pos]));
    }
    // An empty result means every checked position holds lines for its unit. Tests compare against
    // an empty vector so that gtest prints each missing position.
    return missing;
}

// Racks that use every line group, in two orders, on all buses.
std::unique_ptr<juce::XmlElement> documentWithRacks (bool reversed)
{
    // The document is made on a separate instance, so the processor under test sees only the
    // finished document.
    auto source = std::make_unique<BrimlarkAudioProcessor>();
    for (int b = 0; b < kNumFXBuses; ++b)
    {
        auto& bus = source->fxBuses[(size_t) b];
        // Bus 0 starts from chain preset 5 and the other buses from 6. mountAllEffects then adds
        // the remaining types, which the document test relies on when it expects every type on bus
        // 0.
        bus.applyChainPreset (b == 0 ? 5 : 6);
        bus.mountAllEffects();
        // If moveUnitInChain takes the unit out and inserts it at the target, then A B C becomes C
        // A B at p=0, then C B A at p=1, and stays C B A at p=2.
        if (reversed)
            for (int p = 0; p < (int) bus.chainOrder.size(); ++p)
                bus.moveUnitInChain ((int) bus.chainOrder.size() - 1, p);
    }
    return source->createPresetXml();
}

class RackMemoryTest : public ProcessorFixture
{
};
} // namespace

TEST_F (RackMemoryTest, AnInstancePlayingTheInitSoundHoldsNoDelayLines)
{
    // A freshly constructed instance holds no delay-line memory.
    EXPECT_EQ (linesHeld (*processor), 0u);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    renderBlock (512, midi);
    // The note is rendered first, so the check after the program change also covers lines taken
    // while playing.
    processor->setCurrentProgram (0);
    EXPECT_EQ (linesHeld (*processor), 0u);
}

TEST_F (RackMemoryTest, FactoryProgramsTakeLinesOnlyWhereTheirUnitsNeedThem)
{
    int programsWithLines = 0;
    // The loop samples 52 programs: 1, 6, 11, up to 256.
    for (int program = 1; program <= 256; program += 5)
    {
        // A new instance per program keeps lines taken for one program from counting towards the
        // next.
        auto instance = std::make_unique<BrimlarkAudioProcessor>();
        auto& p = *instance;
        p.loadFactoryPreset (program);
        EXPECT_EQ (unitsWithoutLines (p), std::vector<juce::String> {}) << "program " << program;

        std::size_t needed = 0;
        for (int b = 0; b < kNumFXBuses; ++b)
            for (std::size_t pos = 0; pos < p.fxBuses[(size_t) b].chainOrder.size(); ++pos)
            {
                // A standalone slot takes the lines for one type, which gives that unit's size.
                // The sum is the exact expectation, so lines held for units that are not in a rack
                // would also fail the check.
                SingleFXSlotProcessor probe;
                probe.takeLines ((int) p.fxBuses[(size_t) b].chainOrder[pos]);
                needed += probe.lineBytesHeld();
            }
        EXPECT_EQ (linesHeld (p), needed) << "program " << program;
        programsWithLines += needed > 0 ? 1 : 0;
    }
    // This guards against a pass where every sampled program needed no lines and nothing was
    // really checked.
    EXPECT_GT (programsWithLines, 0) << "the programs checked must include racks with delay lines";
}

TEST_F (RackMemoryTest, DocumentsStatesAndSnapshotsTakeTheLinesOfTheRacksTheyBring)
{
    const auto document = documentWithRacks (false);
    struct Case
    {
        const char* what;
        std::function<void (BrimlarkAudioProcessor&)> load;
    };
    const Case cases[] {
        { "preset document", [&] (BrimlarkAudioProcessor& p) { EXPECT_TRUE (p.loadPresetFromXml (*document)); } },
        { "host state",
          [&] (BrimlarkAudioProcessor& p)
          {
              juce::MemoryBlock blob;
              // The document is wrapped in the binary form a host would store and hand back.
              juce::AudioProcessor::copyXmlToBinary (*document, blob);
              p.setStateInformation (blob.getData(), (int) blob.getSize());
          } },
        { "editor snapshot",
          [&] (BrimlarkAudioProcessor& p)
          {
              // The snapshot is captured from another instance, so any lines in p can only come
              // from the restore.
              auto source = std::make_unique<BrimlarkAudioProcessor>();
              source->loadPresetFromXml (*document);
              auto snapshot = std::make_unique<EngineRecordSnapshot>();
              snapshot->capture (*source);
              snapshot->restore (p);
          } },
    };
    for (const auto& c : cases)
    {
        auto instance = std::make_unique<BrimlarkAudioProcessor>();
        auto& p = *instance;
        c.load (p);
        // The full chain on bus 0 confirms the document was really applied before its lines are
        // checked.
        EXPECT_EQ (p.fxBuses[0].chainOrder.size(), (std::size_t) kNumFXUnitTypes) << c.what;
        EXPECT_EQ (unitsWithoutLines (p), std::vector<juce::String> {}) << c.what;
    }
}

TEST_F (RackMemoryTest, RacksLoadedFromDocumentsWhileAnotherThreadRendersSoundAtOnce)
{
    const auto forwards = documentWithRacks (false);
    const auto backwards = documentWithRacks (true);
    processor->setChannelRouteDest (kChannelOscA, (int) RouteDest::Bus1);

    std::atomic<bool> rendering { true };
    std::atomic<int> blocks { 0 }, badBlocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            // At least four blocks are rendered even if loading finishes before the thread starts.
            for (int k = 0; rendering.load() || k < 4; ++k)
            {
                juce::MidiBuffer midi;
                // A note starts every 50 blocks, at pitches 48 to 71.
                if (k % 50 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + k % 24, (juce::uint8) 100), 0);
                processor->processBlock (buffer, midi);
                // A block counts once as bad; setting ch to 2 also ends the outer loop.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                        {
                            badBlocks.fetch_add (1);
                            ch = 2;
                            break;
                        }
                blocks.fetch_add (1);
            }
        });

    // The 24 loads alternate between the two orders, so each load moves units to new positions.
    for (int load = 0; load < 24; ++load)
    {
        processor->loadPresetFromXml (load % 2 == 0 ? *forwards : *backwards);
        const int seen = blocks.load();
        // After each load the loop waits until two more blocks have rendered, so the audio thread
        // plays every loaded rack before the next load.
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    rendering.store (false);
    audio.join();

    EXPECT_EQ (badBlocks.load(), 0);
    // The last load is number 23, which is odd, so the final rack is the reversed document.
    EXPECT_EQ (unitsWithoutLines (*processor), std::vector<juce::String> {});
}

} // namespace Brimlark::testing
