// Counts heap allocations and frees made inside processBlock while every engine feature runs.
//
// This executable replaces every form of the global operator new and delete, and (through the
// linker's --wrap, outside sanitizer builds) malloc, calloc, realloc and free as called from our
// code and the framework's, with versions that count while the calling thread has counting on.
#include "plugin/ProcessorFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Without the wrap (sanitizer builds interpose malloc themselves) only the operators count.
#if BRIMLARK_WRAP_MALLOC
extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);
    void __real_free (void*);
}
#endif

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<int> heapCalls { 0 };

void noteHeapCall() noexcept
{
    if (countingOnThisThread)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}

// The operators allocate through these, so one allocation counts once.
void* rawMalloc (std::size_t size) noexcept
{
#if BRIMLARK_WRAP_MALLOC
    return __real_malloc (size);
#else
    return std::malloc (size);
#endif
}

void rawFree (void* p) noexcept
{
#if BRIMLARK_WRAP_MALLOC
    __real_free (p);
#else
    std::free (p);
#endif
}

void* allocateOrThrow (std::size_t size)
{
    noteHeapCall();
    if (void* p = rawMalloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteHeapCall();
    const auto align = juce::jmax ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;
    if (posix_memalign (&p, align, size > 0 ? size : 1) == 0)
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr)
        noteHeapCall();
    rawFree (p);
}
} // namespace

#if BRIMLARK_WRAP_MALLOC
extern "C"
{
    void* __wrap_malloc (std::size_t size)
    {
        noteHeapCall();
        return __real_malloc (size);
    }
    void* __wrap_calloc (std::size_t count, std::size_t size)
    {
        noteHeapCall();
        return __real_calloc (count, size);
    }
    void* __wrap_realloc (void* p, std::size_t size)
    {
        noteHeapCall();
        return __real_realloc (p, size);
    }
    void __wrap_free (void* p)
    {
        if (p != nullptr)
            noteHeapCall();
        __real_free (p);
    }
}
#endif

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteHeapCall();
    return rawMalloc (size > 0 ? size : 1);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAlignedOrThrow (size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t& t) noexcept
{
    return operator new (size, a, t);
}

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

namespace Brimlark::testing
{
namespace
{
constexpr int kBlock = 256;

// Everything that can sound, sounding: three oscillators with unison, sub and noise, both
// filters in series, sends into both buses, full racks on all three buses, the master
// equaliser, and matrix slots on voice, effect and equaliser destinations.
void loadEverything (BrimlarkAudioProcessor& p)
{
    p.loadFactoryPreset (0);
    for (auto& osc : p.oscs)
    {
        osc.enabled = true;
        osc.unison = 4;
        osc.warp1Amt = 0.6f;
        osc.warp2Amt = 0.4f;
    }
    p.sub.enabled = true;
    p.noise.enabled = true;
    for (auto& f : p.filters)
        f.enabled = true;
    p.setChannelRouteDest (kChannelFilter1, (int) RouteDest::Filter2);
    p.setChannelRouteDest (kChannelOscB, (int) RouteDest::Filter1And2);
    p.setChannelRouteDest (kChannelOscC, (int) RouteDest::Bus1);
    p.setChannelRouteDest (kChannelNoise, (int) RouteDest::Bus2);
    p.setChannelRouteDest (kChannelBus1, (int) RouteDest::Bus2);
    p.mixerStrips[kChannelSub].sendBus1 = 0.5f;
    p.mixerStrips[kChannelFilter2].sendBus2 = 0.5f;
    p.fxBuses[1].parallelSend = 0.3f;
    for (auto& bus : p.fxBuses)
    {
        bus.mountAllEffects();
        // A second instance of some types gives the rack slots their own records.
        bus.addUnitToChain (FXUnitType::Delay, true);
        bus.addUnitToChain (FXUnitType::Reverb, true);
    }
    p.clip.loadPreset (3); // chords
    p.masterEQ.autoGain = true;
    for (auto& band : p.masterEQ.bands)
    {
        band.gainDb = 6.0f;
        band.dynRange = -6.0f;
    }

    int s = 0;
    const auto slot = [&] (ModSource source, int destination) {
        auto& m = p.modSlots[(size_t) s++];
        m.source = (int) source;
        m.destination = destination;
        m.amount = 0.3f;
        m.auxSource = (int) ModSource::ModWheel;
    };
    slot (ModSource::Cycle1, (int) ModDestination::Filter1Cutoff);
    slot (ModSource::Cycle2, (int) ModDestination::WaveAPitch);
    slot (ModSource::Cycle3, (int) ModDestination::WaveBMorph);
    slot (ModSource::Cycle4, (int) ModDestination::Cycle1Rate);
    slot (ModSource::Env2, (int) ModDestination::WaveCTwist1);
    slot (ModSource::Velocity, (int) ModDestination::TextureTune);
    slot (ModSource::KeyTrack, (int) ModDestination::Filter2Res);
    slot (ModSource::Flux1, (int) ModDestination::OutputGain);
    slot (ModSource::Flux2, (int) ModDestination::MasterEqB1Freq);
    slot (ModSource::Macro1, (int) ModDestination::MasterEqB6Q);
    slot (ModSource::PitchBend, (int) ModDestination::SubLevel);
    for (int d = (int) ModDestination::FxReverbMix; d <= (int) ModDestination::FxImagerLowWidth + 5 && s < kNumModSlots; d += 4)
        slot (ModSource::Cycle5, d);
}

// Step k of the run: every enumerated choice of the engine takes its turn.
void selectStep (BrimlarkAudioProcessor& p, int k)
{
    for (int o = 0; o < kNumMainOscs; ++o)
    {
        auto& osc = p.oscs[(size_t) o];
        osc.mode = (k + o) % kNumOscEngineModes;
        osc.warp1Mode = (k + 8 * o) % kNumWarpModes;
        osc.warp2Mode = (k + 8 * o + 5) % kNumWarpModes;
        osc.detuneMode = k % 4;
        osc.unisonStack = k % 6;
        osc.bank = k + o;
    }
    p.sub.shape = k % 6;
    // Every HQ setting, changed while notes sound (a crossfade between two factors).
    p.global.oversampling = k % 3;
    p.noise.type = k % kNoiseCount;
    p.noise.oneShot = k % 5 == 4;
    p.filters[0].model = k % kNumFilterModels;
    p.filters[1].model = (k + 12) % kNumFilterModels;
    for (int l = 0; l < kNumLfos; ++l)
    {
        auto& lfo = p.lfos[(size_t) l];
        lfo.mode = (k + l) % 5;
        lfo.trigMode = (k + l) % 3;
        lfo.bpmSync = (k + l) % 2 == 0;
        lfo.smooth = (k % 3) * 0.3f;
    }
    for (int b = 0; b < kNumMasterEQBands; ++b)
    {
        auto& band = p.masterEQ.bands[(size_t) b];
        band.shape = (k + b) % kNumEQShapes;
        band.slope = (k + b) % kNumEQSlopes;
        band.stereoMode = (k + b) % kNumEQStereoModes;
    }
    for (auto& bus : p.fxBuses)
        for (auto& unit : bus.units)
        {
            unit.mode = k % 8;
            unit.subMode1 = k % 3;
            unit.subMode2 = (k / 3) % 3;
            unit.flag1 = k % 2 == 0;
            unit.flag2 = (k / 2) % 2 == 0;
        }
    p.global.monoMode = k % 4 == 3;
    p.global.legato = k % 8 == 3;
    p.global.portaTime = (k % 3) * 0.05f;
    p.global.scaleMode = k % kNumScaleModes;
    p.macroValues[0] = (float) (k % 5) / 4.0f;

    // The sequencers take turns: off, the arpeggiator, the clip player, the clip player recording.
    // Free rates fast enough to take a step every few blocks.
    const int sequencer = k % 4;
    auto& arp = p.arp;
    arp.enabled = sequencer == 1;
    arp.midiOut = true;
    arp.latch = k % 8 == 1;
    arp.retrigRateOn = k % 2 == 0;
    arp.velocityEnabled = true;
    arp.swing = 0.3f;
    auto& slot = arp.slots[0];
    slot.shape = k % kNumArpShapes;
    slot.bpmSync = false;
    slot.rateHz = 40.0f;
    slot.gatePct = k % 3 == 0 ? 150.0f : 60.0f;
    slot.transposeRange = k % 5 - 2;
    slot.chancePct = 80.0f;
    auto& clip = p.clip;
    clip.enabled = sequencer >= 2;
    clip.recordOn = sequencer == 3;
    clip.extendOn = true;
    clip.polyTrigger = k % 2 == 0;
    clip.clipMidiOut = true;
    clip.auditionOn = true;
    for (auto& c : clip.slots)
    {
        c.playMode = k % 5;
        c.bpmSync = false;
        c.rateHz = 48.0f;
    }
    if (k % 5 == 0)
        p.launchClip (k % kNumClipSlots);
    if (k % 7 == 0)
        p.auditionClipNote (k % 25, 0.8f, 2);
}

// Notes on, notes off, more notes than voices, and every controller the processor reads.
juce::MidiBuffer stepMidi (int k)
{
    juce::MidiBuffer midi;
    for (int n = 0; n < 5; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (k * 5 + n * 7) % 60, (juce::uint8) (20 + (k * 13 + n) % 108)), n);
    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((k - 2) * 5) % 60), 7);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (k * 17) % 128), 9);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, (k * 977) % 16384), 11);
    if (k % 6 == 5)
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 13);
    if (k % 7 == 6)
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 13);
    if (k % 5 == 2)
    {
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 };
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 15);
    }
    return midi;
}

class NoAllocationTest : public ProcessorFixture
{
protected:
    // Renders one block with counting on for exactly the processBlock call.
    int countedBlock (juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        heapCalls.store (0);
        countingOnThisThread = true;
        processor->processBlock (buffer, midi);
        countingOnThisThread = false;
        return heapCalls.load();
    }
};

TEST_F (NoAllocationTest, TheCounterSeesAllocationsOnTheCountingThread)
{
    countingOnThisThread = true;
    auto* block = new float[64];
    delete[] block;
    auto text = std::make_unique<juce::String> ("an allocation the counter must see");
    text.reset();
#if BRIMLARK_WRAP_MALLOC
    juce::HeapBlock<char> heap (100); // the framework's containers call malloc directly
    heap.free();
    countingOnThisThread = false;
    EXPECT_GE (heapCalls.exchange (0), 6);
#else
    countingOnThisThread = false;
    EXPECT_GE (heapCalls.exchange (0), 4);
#endif
}

TEST_F (NoAllocationTest, ProcessBlockNeitherAllocatesNorFreesWhileEveryFeatureRuns)
{
    loadEverything (*processor);
    selectStep (*processor, 0);
    auto warmUp = stepMidi (0);
    countedBlock (warmUp);

    int total = 0;
    for (int k = 1; k <= 64; ++k)
    {
        selectStep (*processor, k);
        auto midi = stepMidi (k);
        const int calls = countedBlock (midi);
        EXPECT_EQ (calls, 0) << "step " << k;
        total += calls;
        juce::MidiBuffer none;
        total += countedBlock (none);
    }
    EXPECT_EQ (total, 0);
}

TEST_F (NoAllocationTest, HostWritesToEveryParameterNeitherAllocateNorFree)
{
    // Hosts deliver automation on the audio thread, between and around the blocks.
    loadEverything (*processor);
    juce::Random r (5);
    int total = 0;
    for (int round = 0; round < 6; ++round)
    {
        for (auto* p : processor->hostParameters)
        {
            const float v = round == 0 ? 0.0f : (round == 1 ? 1.0f : r.nextFloat());
            heapCalls.store (0);
            countingOnThisThread = true;
            p->setValue (v);
            countingOnThisThread = false;
            EXPECT_EQ (heapCalls.load(), 0) << p->getParameterID();
            total += heapCalls.load();
        }
        auto midi = stepMidi (round);
        total += countedBlock (midi);
    }
    EXPECT_EQ (total, 0);
}

} // namespace
TEST_F (NoAllocationTest, UnitsPlacedInRacksBetweenBlocksNeitherAllocateNorFreeInTheBlocks)
{
    // A document with every type on every bus, made before anything counts.
    std::unique_ptr<juce::XmlElement> fullRacks;
    {
        auto source = std::make_unique<BrimlarkAudioProcessor>();
        for (auto& bus : source->fxBuses)
            bus.mountAllEffects();
        fullRacks = source->createPresetXml();
    }

    // Notes sound into every bus while the message side builds the racks up between the blocks:
    // each type placed on each bus, then moved, removed and replaced by a whole document.
    processor->loadFactoryPreset (0);
    processor->setChannelRouteDest (kChannelOscA, (int) RouteDest::Bus1);
    processor->setChannelRouteDest (kChannelSub, (int) RouteDest::Bus2);
    processor->sub.enabled = true;
    auto notes = stepMidi (0);
    countedBlock (notes);

    int total = 0;
    const auto block = [&] (const char* what, int type)
    {
        juce::MidiBuffer none;
        const int calls = countedBlock (none);
        EXPECT_EQ (calls, 0) << what << " " << type;
        total += calls;
    };
    for (int t = 0; t < kNumFXUnitTypes; ++t)
        for (auto& bus : processor->fxBuses)
        {
            bus.addUnitToChain ((FXUnitType) t, true);
            bus.getSlotParams (bus.chainOrder.size() - 1).mix = 1.0f;
            block ("added", t);
        }
    for (int m = 0; m < 6; ++m)
    {
        for (auto& bus : processor->fxBuses)
            bus.moveUnitInChain (m, kNumFXUnitTypes - 1 - m);
        block ("moved", m);
        processor->fxBuses[(size_t) m % kNumFXBuses].removeUnitFromChain (0);
        block ("removed", m);
    }
    processor->loadPresetFromXml (*fullRacks);
    block ("document", 0);
    for (int k = 0; k < 8; ++k)
        block ("after", k);
    EXPECT_EQ (total, 0);
}

} // namespace Brimlark::testing
