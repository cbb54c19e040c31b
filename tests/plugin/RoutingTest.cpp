#include "ProcessorFixture.h"
#include "TestAudio.h"

#include <functional>
#include <string>

namespace Brimlark::testing
{
namespace
{
using Routing = ProcessorFixture;

TEST_F (Routing, SourceDestinationsUpdateEveryMirror)
{
    struct Case
    {
        int dest;
        bool toFilter1, toFilter2, mainSrc, bus1Src, bus2Src;
    };
    const Case cases[] {
        { (int) RouteDest::Filter1, true, false, true, false, false },
        { (int) RouteDest::Filter2, false, true, true, false, false },
        { (int) RouteDest::Filter1And2, true, true, true, false, false },
        { (int) RouteDest::MainBus, false, false, true, false, false },
        { (int) RouteDest::Bus1, false, false, false, true, false },
        { (int) RouteDest::Bus2, false, false, false, false, true },
        { (int) RouteDest::DirectOut, false, false, false, false, false },
    };
    for (int channel = kChannelSub; channel <= kChannelNoise; ++channel)
    {
        for (const auto& c : cases)
        {
            processor->setChannelRouteDest (channel, c.dest);
            EXPECT_EQ (processor->getChannelRouteDest (channel), c.dest);
            EXPECT_EQ (processor->mixerStrips[(size_t) channel].dest, c.dest);
            const auto flag = [&] (const FilterUnitState& f) {
                switch (channel)
                {
                    case kChannelSub: return f.routeSub;
                    case kChannelOscA: return f.routeOscA;
                    case kChannelOscB: return f.routeOscB;
                    case kChannelOscC: return f.routeOscC;
                    default: return f.routeNoise;
                }
            };
            EXPECT_EQ (flag (processor->filters[0]), c.toFilter1) << channel << " " << c.dest;
            EXPECT_EQ (flag (processor->filters[1]), c.toFilter2) << channel << " " << c.dest;
            EXPECT_EQ (processor->fxBuses[0].src[(size_t) channel], c.mainSrc);
            EXPECT_EQ (processor->fxBuses[1].src[(size_t) channel], c.bus1Src);
            EXPECT_EQ (processor->fxBuses[2].src[(size_t) channel], c.bus2Src);
            if (channel == kChannelSub)
            {
                EXPECT_EQ (processor->sub.directOut, c.dest == (int) RouteDest::DirectOut);
            }
        }
    }
}

TEST_F (Routing, FilterAndBusStripsRewriteWhatTheyCannotTake)
{
    struct Case
    {
        int channel, requested, stored;
    };
    const Case cases[] {
        { kChannelFilter1, (int) RouteDest::Filter1, (int) RouteDest::Filter2 },
        { kChannelFilter1, (int) RouteDest::Filter1And2, (int) RouteDest::Filter2 },
        { kChannelFilter1, (int) RouteDest::Bus1, (int) RouteDest::Bus1 },
        { kChannelFilter2, (int) RouteDest::Filter1, (int) RouteDest::MainBus },
        { kChannelFilter2, (int) RouteDest::Filter2, (int) RouteDest::MainBus },
        { kChannelFilter2, (int) RouteDest::DirectOut, (int) RouteDest::DirectOut },
        { kChannelBus1, (int) RouteDest::Bus1, (int) RouteDest::MainBus },
        { kChannelBus1, (int) RouteDest::Filter1, (int) RouteDest::MainBus },
        { kChannelBus1, (int) RouteDest::Bus2, (int) RouteDest::Bus2 },
        { kChannelBus2, (int) RouteDest::Bus2, (int) RouteDest::MainBus },
        { kChannelBus2, (int) RouteDest::DirectOut, (int) RouteDest::DirectOut },
        { kChannelOutput, (int) RouteDest::Bus1, (int) RouteDest::MainBus },
    };
    for (const auto& c : cases)
    {
        processor->setChannelRouteDest (c.channel, c.requested);
        EXPECT_EQ (processor->getChannelRouteDest (c.channel), c.stored) << c.channel << " " << c.requested;
    }
    processor->setChannelRouteDest (kChannelFilter1, (int) RouteDest::Filter2);
    EXPECT_TRUE (processor->filters[1].serialToFilter2);
    processor->setChannelRouteDest (kChannelFilter1, (int) RouteDest::MainBus);
    EXPECT_FALSE (processor->filters[1].serialToFilter2);
    EXPECT_EQ (processor->getChannelRouteDest (42), (int) RouteDest::MainBus);
}

// The init sound (OSC A through filter 1 to the main bus) rendered with one note.
class RoutedSignal : public ProcessorFixture
{
protected:
    double levelOfNote()
    {
        render (4800, { { 0, juce::MidiMessage::allNotesOff (1) } });
        const auto audio = render (9600, { { 0, on (60) } });
        render (4800, { { 0, off (60) } });
        return rms (audio, 2400, 7200);
    }
};

TEST_F (RoutedSignal, MuteAndSoloFollowTheirGroups)
{
    const double base = levelOfNote();
    ASSERT_GT (base, 0.01);

    processor->mixerStrips[kChannelOscA].mute = true;
    EXPECT_LT (levelOfNote(), 1e-6);
    processor->mixerStrips[kChannelOscA].mute = false;

    processor->mixerStrips[kChannelOscB].solo = true; // another source soloed silences A
    EXPECT_LT (levelOfNote(), 1e-6);
    processor->mixerStrips[kChannelOscB].solo = false;

    processor->setChannelRouteDest (kChannelOscA, (int) RouteDest::MainBus);
    processor->mixerStrips[kChannelFilter1].solo = true; // sources bypassing the filters drop out
    EXPECT_LT (levelOfNote(), 1e-6);
    processor->mixerStrips[kChannelFilter1].solo = false;

    processor->setChannelRouteDest (kChannelOscA, (int) RouteDest::DirectOut);
    processor->mixerStrips[kChannelOutput].mute = true; // direct out stays audible
    EXPECT_NEAR (levelOfNote(), base, base * 0.05);
    processor->setChannelRouteDest (kChannelOscA, (int) RouteDest::MainBus);
    EXPECT_LT (levelOfNote(), 1e-6);
}

// The mixer keeps its plans while nothing they come from changes: every such change between
// notes must still be heard.
TEST_F (RoutedSignal, StripChangesBetweenNotesAreHeard)
{
    const double base = levelOfNote();
    ASSERT_GT (base, 0.01);
    auto& p = *processor;
    struct Case
    {
        const char* name;
        std::function<void (bool)> silence; // true silences, false undoes it
    };
    const Case cases[] {
        { "source gain", [&] (bool on) { p.mixerStrips[kChannelOscA].gain = on ? 0.0f : kUnityStripGain; } },
        { "filter strip gain", [&] (bool on) { p.mixerStrips[kChannelFilter1].gain = on ? 0.0f : kUnityStripGain; } },
        { "output gain", [&] (bool on) { p.mixerStrips[kChannelOutput].gain = on ? 0.0f : kUnityStripGain; } },
        { "source off", [&] (bool on) { p.oscs[0].enabled = ! on; } },
        { "bus flags", [&] (bool on) { p.fxBuses[0].src[kChannelFilter1] = ! on; } }, // filter 1 to direct out
    };
    p.mixerStrips[kChannelOutput].dest = (int) RouteDest::MainBus;
    for (const auto& c : cases)
    {
        if (std::string (c.name) == "bus flags")
            p.mixerStrips[kChannelOutput].mute = true; // only what bypasses the output strip is heard
        c.silence (true);
        const double silenced = levelOfNote();
        c.silence (false);
        const double restored = levelOfNote();
        if (std::string (c.name) == "bus flags")
        {
            // Direct out is heard even with the output strip muted; the main bus is not.
            EXPECT_NEAR (silenced, base, base * 0.05) << c.name;
            EXPECT_LT (restored, 1e-6) << c.name << " undone";
            p.mixerStrips[kChannelOutput].mute = false;
            continue;
        }
        EXPECT_LT (silenced, 1e-6) << c.name;
        EXPECT_NEAR (restored, base, base * 0.05) << c.name << " undone";
    }
}

TEST_F (RoutedSignal, EveryDestinationReachesTheOutput)
{
    const double base = levelOfNote();
    for (int dest = 0; dest < kNumRouteDests; ++dest)
    {
        processor->setChannelRouteDest (kChannelOscA, dest);
        const double level = levelOfNote();
        // Dual filter splits at -3 dB into two unity paths: the sum is about +3 dB.
        const double expected = dest == (int) RouteDest::Filter1And2 ? base * 1.4142 : base;
        EXPECT_NEAR (level, expected, expected * 0.05) << getRouteDestName (dest);
    }
}

// Signal that reaches a bus only from another stage of the bus mix is heard: the main bus sent
// in parallel to a bus (soloed, so the main bus itself drops out), bus 1 into bus 2, and the
// bus strips into direct out (the output strip muted, which direct out passes by).
TEST_F (RoutedSignal, EveryBusPathReachesTheOutput)
{
    const double base = levelOfNote();
    ASSERT_GT (base, 0.01);
    struct Case
    {
        const char* name;
        RouteDest oscDest;
        int busChannel = -1; // a bus strip routed to busDest
        RouteDest busDest = RouteDest::MainBus;
        int parallelBus = 0; // a bus taking the whole main bus in parallel, soloed
        bool muteOutput = false;
    };
    const Case cases[] {
        { "main bus in parallel to bus 1", RouteDest::Filter1, -1, RouteDest::MainBus, 1 },
        { "main bus in parallel to bus 2", RouteDest::Filter1, -1, RouteDest::MainBus, 2 },
        { "bus 1 into bus 2", RouteDest::Bus1, kChannelBus1, RouteDest::Bus2 },
        { "bus 1 into direct out", RouteDest::Bus1, kChannelBus1, RouteDest::DirectOut, 0, true },
        { "bus 2 into direct out", RouteDest::Bus2, kChannelBus2, RouteDest::DirectOut, 0, true },
    };
    auto& p = *processor;
    const auto apply = [&p] (const Case& c, bool on)
    {
        p.setChannelRouteDest (kChannelOscA, (int) (on ? c.oscDest : RouteDest::Filter1));
        if (c.busChannel >= 0)
            p.setChannelRouteDest (c.busChannel, (int) (on ? c.busDest : RouteDest::MainBus));
        if (c.parallelBus > 0)
        {
            p.fxBuses[(size_t) c.parallelBus].parallelSend = on ? 1.0f : 0.0f;
            p.mixerStrips[(size_t) (c.parallelBus == 1 ? kChannelBus1 : kChannelBus2)].solo = on;
        }
        p.mixerStrips[kChannelOutput].mute = on && c.muteOutput;
    };
    for (const auto& c : cases)
    {
        apply (c, true);
        EXPECT_NEAR (levelOfNote(), base, base * 0.05) << c.name;
        apply (c, false);
        EXPECT_NEAR (levelOfNote(), base, base * 0.05) << c.name << " undone";
    }
}

// A filter's output is shared out by where its feeders go: with OSC A's flags on the main bus and
// on bus 1, half of it goes through bus 1, so muting bus 1 halves it. Filter 1 hands its share on
// to filter 2 when it feeds filter 2.
TEST_F (RoutedSignal, AFilterSharesItsOutputByItsFeedersBusFlags)
{
    const double base = levelOfNote();
    ASSERT_GT (base, 0.01);
    for (const bool serial : { false, true })
    {
        processor->filters[1].serialToFilter2 = serial;
        processor->fxBuses[1].src[(size_t) kChannelOscA] = true;
        EXPECT_NEAR (levelOfNote(), base, base * 0.05) << serial;
        processor->mixerStrips[kChannelBus1].mute = true;
        EXPECT_NEAR (levelOfNote(), 0.5 * base, base * 0.05) << serial;
        processor->fxBuses[1].src[(size_t) kChannelOscA] = false;
        EXPECT_NEAR (levelOfNote(), base, base * 0.05) << serial;
        processor->mixerStrips[kChannelBus1].mute = false;
    }
}

// A source alone in filter 1 while the filter is off adds straight into the filter's sum. A second,
// silent source routed there takes the way through the filter's input instead: the two must
// render alike to the bit, and so must their meters, with the source at -3 dB into both filters
// and with its strip muted (its samples then come out as signed zeros).
TEST (RoutingSums, ALoneSourceInAnIdleFilterSumsAsThroughTheFilterInput)
{
    const auto renderWith = [] (bool secondFeeder, int destA, bool muteA)
    {
        auto p = std::make_unique<BrimlarkAudioProcessor>();
        p->setRateAndBufferSizeDetails (48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        p->seedRandomGenerators (3);
        p->setChannelRouteDest (kChannelOscA, destA);
        if (secondFeeder)
            p->setChannelRouteDest (kChannelOscB, destA); // OSC B is off: it adds only zeros
        p->mixerStrips[kChannelOscA].mute = muteA;
        p->mixerStrips[kChannelFilter1].sendBus1 = 0.3f;
        juce::MidiBuffer midi;
        for (const int note : { 48, 55, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> out (2, 4096), block (2, 512);
        for (int start = 0; start < 4096; start += 512)
        {
            block.clear();
            p->processBlock (block, midi);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, 512);
        }
        return std::make_pair (out, p->mixerStrips[kChannelFilter1].peakLeft);
    };
    for (const int dest : { (int) RouteDest::Filter1, (int) RouteDest::Filter1And2 })
        for (const bool mute : { false, true })
        {
            const auto [alone, aloneMeter] = renderWith (false, dest, mute);
            const auto [joined, joinedMeter] = renderWith (true, dest, mute);
            EXPECT_EQ (aloneMeter, joinedMeter) << dest << " " << mute;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 4096; ++i)
                    ASSERT_EQ (alone.getSample (ch, i), joined.getSample (ch, i)) << dest << " " << mute << " " << i;
            if (! mute)
            {
                EXPECT_GT (aloneMeter, 0.0f);
            }
        }
}
} // namespace
} // namespace Brimlark::testing
