// The editor's thread rewrites engine records while the audio thread renders, without locks:
// racks, LFO curves, routing, matrix slots and the wavetables being played change under the
// reader. Nothing may crash or read outside a container, and the output stays finite and inside
// the soft clip. The clip player plays a clip whose notes are being edited. Run under
// ThreadSanitizer by scripts/tsan (with tests/robust/tsan.supp) and under AddressSanitizer.
#include "engine/OutputStage.h"
#include "plugin/ProcessorFixture.h"
#include "wavetables/WavetableExport.h"

#include <atomic>
#include <thread>

namespace Brimlark::testing
{
namespace
{
constexpr int kBlock = 128;
constexpr int kBlocks = 600; // 1.6 s at 48 kHz

// The test's own plain stores into engine fields, as the editor and the host make them, all in
// one function so that the ThreadSanitizer suppressions can name exactly these stores.
template <typename T>
[[gnu::noinline]] void editorStore (T& field, T value)
{
    field = value;
}

// A document of a sound that uses every part of the engine, and its state blob, made once.
const juce::XmlElement& busyDocument()
{
    static const auto document = []
    {
        BrimlarkAudioProcessor p;
        p.loadFactoryPreset (3);
        p.fxBuses[0].mountAllEffects();
        p.fxBuses[1].applyChainPreset (4);
        for (auto& osc : p.oscs)
            osc.enabled = true;
        p.clip.enabled = true;
        return p.createPresetXml();
    }();
    return *document;
}

// One random edit of the kind the editor, a host or a preset load makes on the message thread.
void applyRandomEdit (BrimlarkAudioProcessor& p, juce::Random& r)
{
    auto& bus = p.fxBuses[(size_t) r.nextInt (kNumFXBuses)];
    auto& lfo = p.lfos[(size_t) r.nextInt (kNumLfos)];
    switch (r.nextInt (21))
    {
        case 0:
        case 1: bus.addUnitToChain ((FXUnitType) r.nextInt ({ -1, kNumFXUnitTypes + 1 }), r.nextBool()); break;
        case 2: bus.moveUnitInChain (r.nextInt ({ -1, kMaxChainUnits + 1 }), r.nextInt ({ -1, kMaxChainUnits + 1 })); break;
        case 3: bus.removeUnitFromChain (r.nextInt ({ -1, kMaxChainUnits + 1 })); break;
        case 4: bus.applyChainPreset (r.nextInt (kNumChainPresets)); break;
        case 5:
            switch (r.nextInt (3))
            {
                case 0: bus.mountAllEffects(); break;
                case 1: bus.classicRack(); break;
                default: bus.clearRack(); break;
            }
            break;
        case 6: lfo.setPresetShape (r.nextInt (kNumLfoPresetShapes)); break;
        case 7:
        {
            // Drawing on the curve: points inserted, removed and dragged.
            const auto at = (std::size_t) r.nextInt ((int) lfo.nodes.size() + 1);
            if (r.nextBool())
                lfo.nodes.insert (at, { r.nextFloat(), r.nextFloat(), r.nextFloat() * 2.0f - 1.0f });
            else
                lfo.nodes.erase (at);
            if (! lfo.nodes.empty())
                editorStore (lfo.nodes[(std::size_t) r.nextInt ((int) lfo.nodes.size())].y, r.nextFloat());
            break;
        }
        case 8: editorStore (lfo.mode, r.nextInt (5)); break;
        case 9: p.setChannelRouteDest (r.nextInt (kNumMixerChannels), r.nextInt (kNumRouteDests)); break;
        case 10: p.assignModulation (r.nextInt (kNumModSources), r.nextInt (kNumModDestinations), r.nextFloat() * 2.0f - 1.0f); break;
        case 11:
        {
            auto& slot = p.modSlots[(size_t) r.nextInt (kNumModSlots)];
            editorStore (slot.source, r.nextInt (kNumModSources));
            editorStore (slot.destination, r.nextInt (kNumModDestinations));
            editorStore (slot.amount, r.nextFloat() * 2.0f - 1.0f);
            editorStore (slot.auxSource, r.nextInt (kNumModSources));
            editorStore (slot.bypassed, r.nextInt (4) == 0);
            break;
        }
        case 12:
        {
            auto& osc = p.oscs[(size_t) r.nextInt (kNumMainOscs)];
            editorStore (osc.enabled, r.nextInt (4) != 0);
            editorStore (osc.mode, r.nextInt (kNumOscEngineModes));
            editorStore (osc.unison, r.nextInt ({ 1, 9 }));
            editorStore (osc.warp1Mode, r.nextInt (kNumWarpModes));
            editorStore (osc.warp1Amt, r.nextFloat());
            editorStore (osc.bank, r.nextInt (20));
            break;
        }
        case 13:
        {
            auto& f = p.filters[(size_t) r.nextInt (kNumFilters)];
            editorStore (f.enabled, r.nextBool());
            editorStore (f.model, r.nextInt (kNumFilterModels));
            editorStore (f.cutoffHz, 50.0f + 8000.0f * r.nextFloat());
            editorStore (f.resonance, r.nextFloat());
            break;
        }
        case 14: p.masterEQ.applyPreset (r.nextInt (kNumMasterEQPresets)); break;
        case 15:
        {
            // The clip editor: notes added, removed and dragged in a clip that may be playing.
            auto& clip = p.clip.slots[(size_t) r.nextInt (kNumClipSlots)];
            if (r.nextBool())
                clip.notes.push_back ({ r.nextInt (16), r.nextInt ({ 1, 4 }), r.nextInt (25), r.nextFloat(), r.nextFloat(), 1.0f });
            else
                clip.notes.erase ((std::size_t) r.nextInt ((int) clip.notes.size() + 1));
            if (! clip.notes.empty())
                editorStore (clip.notes[(std::size_t) r.nextInt ((int) clip.notes.size())].stepStart, r.nextInt (16));
            break;
        }
        case 18:
            // A host restoring a project, a preset opened, a program chosen: each takes about a
            // millisecond, so they come now and then among the quick edits.
            if (r.nextInt (6) != 0)
            {
                editorStore (p.macroValues[(size_t) r.nextInt (kNumMacros)], r.nextFloat());
                break;
            }
            switch (r.nextInt (3))
            {
                case 0:
                    p.loadPresetFromXml (busyDocument());
                    break;
                case 1:
                {
                    juce::MemoryBlock blob;
                    juce::AudioProcessor::copyXmlToBinary (busyDocument(), blob);
                    p.setStateInformation (blob.getData(), (int) blob.getSize());
                    break;
                }
                default:
                    p.setCurrentProgram (r.nextInt (257));
                    break;
            }
            break;
        case 17:
        {
            // A host moving its parameter controls, any of them, to any position.
            auto& params = p.hostParameters;
            params[(size_t) r.nextInt ((int) params.size())]->setValue (r.nextFloat());
            break;
        }
        case 16:
            // The sequencer panels: switches, slots, shapes, launches and previews.
            switch (r.nextInt (6))
            {
                case 0: editorStore (p.arp.enabled, r.nextInt (3) == 0); break;
                case 1: editorStore (p.arp.slots[(size_t) r.nextInt (kNumArpSlots)].shape, r.nextInt (kNumArpShapes)); break;
                case 2: editorStore (p.clip.activeSlot, r.nextInt (kNumClipSlots)); break;
                case 3: p.launchClip (r.nextInt (kNumClipSlots)); break;
                case 4: p.auditionClipNote (r.nextInt (25), r.nextFloat(), r.nextInt ({ 1, 4 })); break;
                default: editorStore (p.clip.recordOn, r.nextBool()); break;
            }
            break;
        case 19: editorStore (p.global.oversampling, r.nextInt (3)); break; // HQ 1x, 2x, 4x
        default:
            if (r.nextInt (8) == 0)
                p.loadFactoryPreset (0); // a preset load rewrites every record at once
            else if (r.nextInt (8) == 0)
            {
                // A wavetable opened for editing: the bank swaps in its own copy of a shared table,
                // a frame is redrawn and its band-limited versions are handed over.
                const int t = r.nextInt (p.bank.getNumTables());
                auto& table = p.bank.editableTable (t);
                float* frame = table.frame (r.nextInt (kFramesPerTable));
                for (int i = 0; i < kSamplesPerFrame; ++i)
                    editorStore (frame[i], r.nextFloat() * 2.0f - 1.0f); // heard half-drawn for a block at most
                p.bank.tableChanged (t);
            }
            else
                editorStore (p.macroValues[(size_t) r.nextInt (kNumMacros)], r.nextFloat());
            break;
    }
}

juce::MidiBuffer randomNotes (juce::Random& r)
{
    juce::MidiBuffer midi;
    if (r.nextInt (3) == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, r.nextInt ({ 36, 96 }), (juce::uint8) r.nextInt ({ 1, 128 })), 0);
    if (r.nextInt (4) == 0)
        midi.addEvent (juce::MidiMessage::noteOff (1, r.nextInt ({ 36, 96 })), 0);
    if (r.nextInt (40) == 0)
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    return midi;
}

bool insideClip (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! (std::abs (b.getSample (ch, i)) <= kSoftClipKnee + kSoftClipRange))
                return false;
    return true;
}

class ConcurrentEditTest : public ProcessorFixture
{
};

TEST_F (ConcurrentEditTest, RecordsEditedFromASecondThreadWhileTheFirstRenders)
{
    for (auto& bus : processor->fxBuses)
        bus.mountAllEffects();
    for (auto& osc : processor->oscs)
        osc.enabled = true;
    // The clip player runs a launched clip fast, so edits meet it mid-step.
    processor->clip.enabled = true;
    processor->clip.auditionOn = true;
    for (auto& clip : processor->clip.slots)
    {
        clip.bpmSync = false;
        clip.rateHz = 48.0f;
    }
    processor->launchClip (0);

    std::atomic<bool> rendering { true };
    std::atomic<int> edits { 0 };
    std::thread editor ([&] {
        juce::Random r (99);
        while (rendering.load (std::memory_order_relaxed))
        {
            applyRandomEdit (*processor, r);
            edits.fetch_add (1, std::memory_order_relaxed);
            if (r.nextInt (16) == 0)
                std::this_thread::yield();
        }
    });

    juce::Random r (7);
    int badBlocks = 0;
    juce::AudioBuffer<float> buffer (2, kBlock);
    // However fast the blocks render, they go on until the edits have overlapped them.
    for (int block = 0; block < kBlocks || (edits.load() <= kBlocks && block < 50 * kBlocks); ++block)
    {
        auto midi = randomNotes (r);
        processor->processBlock (buffer, midi);
        badBlocks += insideClip (buffer) ? 0 : 1;
    }
    rendering.store (false);
    editor.join();

    EXPECT_EQ (badBlocks, 0);
    EXPECT_GT (edits.load(), kBlocks) << "the edits must overlap the rendering";
    // Every unit the edits left in a rack found the delay lines it needs where it landed.
    for (int b = 0; b < kNumFXBuses; ++b)
    {
        const auto& chain = processor->fxBuses[(size_t) b].chainOrder;
        for (std::size_t pos = 0; pos < chain.size(); ++pos)
            EXPECT_TRUE (processor->fxProcessors[(size_t) b]->slots[pos].holdsLinesFor ((int) chain[pos]))
                << "bus " << b << " position " << pos;
    }
}

// One edit of the wavetable editor, on the tables the voices play: processes, generators, morphs,
// frame moves, harmonic bars, painting, and imports that append a table or rewrite one in place.
void applyRandomTableEdit (WavetableBank& bank, juce::Random& r, const std::vector<juce::MemoryBlock>& files)
{
    bank.editTable = r.nextInt ({ -1, bank.getNumTables() + 1 });
    bank.editFrame = r.nextInt ({ -2, kFramesPerTable + 2 });
    switch (r.nextInt (9))
    {
        case 0:
            bank.applySingleFrameProcess (r.nextInt (19));
            break;
        case 1:
            bank.applyAllFramesProcess (r.nextInt (19));
            break;
        case 2:
            bank.morphBetweenFramesSpectral (bank.editTable, r.nextInt (64), r.nextInt (64), r.nextBool());
            break;
        case 3:
            bank.morphBetweenFramesCrossfade (bank.editTable, r.nextInt (64), r.nextInt (64));
            break;
        case 4:
            if (r.nextBool())
                bank.duplicateAndInsertFrameAfter (r.nextInt (64));
            else
                bank.deleteFrame (r.nextInt (64));
            break;
        case 5:
            bank.harmonicRepeat = r.nextInt (9);
            bank.setHarmonicMagWithRepeat (r.nextInt (128), r.nextFloat());
            break;
        case 6:
            bank.gridX = r.nextInt (40);
            bank.brush = r.nextInt (12);
            bank.paintGridCell ({ r.nextFloat(), r.nextFloat() * 2.0f - 1.0f });
            break;
        case 7:
            bank.nudgeFrameHorizontal (r.nextBool() ? 1 : -1);
            break;
        default:
        {
            const auto& bytes = files[(size_t) r.nextInt ((int) files.size())];
            bank.importAudioDataAsWavetable (bytes.getData(), bytes.getSize(), "shared " + juce::String (r.nextInt (3)),
                                             nullptr);
            break;
        }
    }
}

TEST_F (ConcurrentEditTest, TablesEditedAndImportedWhileVoicesPlayThem)
{
    // Audio to import: a table written out, and a plain sine that goes through cycle detection.
    std::vector<juce::MemoryBlock> files (2);
    ASSERT_TRUE (encodeTableAsWav (sharedFactoryContent().tables[6], files[0]));
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (files[1], false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        stream.release();
        juce::AudioBuffer<float> sine (1, 20000);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, 0.7f * std::sin (0.05f * (float) i));
        writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples());
    }

    // The oscillators read frames, source audio and grains from the factory tables and the imports.
    const int firstImport = processor->bank.getNumTables();
    const std::array<OscEngineMode, kNumMainOscs> modes { OscEngineMode::Wavetable, OscEngineMode::Sample,
                                                          OscEngineMode::Granular };
    for (int o = 0; o < kNumMainOscs; ++o)
    {
        auto& osc = processor->oscs[(size_t) o];
        osc.enabled = true;
        osc.mode = (int) modes[(size_t) o];
        osc.bank = o == 1 ? 0 : firstImport + o;
        osc.unison = 4;
    }

    std::atomic<bool> rendering { true };
    std::atomic<int> edits { 0 };
    std::thread editor (
        [&]
        {
            juce::Random r (4242);
            while (rendering.load (std::memory_order_relaxed))
            {
                applyRandomTableEdit (processor->bank, r, files);
                if (r.nextInt (8) == 0)
                    editorStore (processor->oscs[(size_t) r.nextInt (kNumMainOscs)].wtPos, r.nextFloat());
                edits.fetch_add (1, std::memory_order_relaxed);
            }
        });

    juce::Random r (11);
    int badBlocks = 0;
    juce::AudioBuffer<float> buffer (2, kBlock);
    // Each edit rebuilds its table's band-limited versions, so on a slow machine the rendering
    // goes on (within a bound) until enough edits have overlapped it.
    for (int block = 0; block < kBlocks || (edits.load() <= 50 && block < 20 * kBlocks); ++block)
    {
        auto midi = randomNotes (r);
        processor->processBlock (buffer, midi);
        badBlocks += insideClip (buffer) ? 0 : 1;
    }
    rendering.store (false);
    editor.join();

    EXPECT_EQ (badBlocks, 0);
    EXPECT_GT (edits.load(), 50) << "the edits must overlap the rendering";
    EXPECT_GT (processor->bank.getNumTables(), firstImport) << "imports appended tables while the voices played";
}

} // namespace
} // namespace Brimlark::testing
