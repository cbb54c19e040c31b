/*
 * Checks the mixer routing helpers in the order a signal meets them: per-strip gain, pan and mute,
 * then solo groups, send amounts, bus-flag routing, and the weighted split of a filter's output
 * among the buses of the channels that feed it. Each test builds strips or flag arrays by hand and
 * compares the outputs with exact or tolerant float checks.
 */
#include "engine/MixerRouting.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Brimlark
{
namespace
{
using Strips = std::array<MixerStrip, kNumMixerChannels>;
using Flags = std::array<bool, kNumRoutedChannels>;

TEST (StripGain, UnityPanLawAndMute)
{
    MixerStrip strip;
    const StereoPair in { 0.5f, -0.25f };

    // A default strip leaves the pair untouched, so its default gain and pan act as unity.
    auto out = applyStripGain (in, strip, true);
    EXPECT_FLOAT_EQ (out.left, 0.5f);
    EXPECT_FLOAT_EQ (out.right, -0.25f);

    struct Case
    {
        float gain, pan, left, right;
    };
    // Worked values: gain 0.85 keeps the level and 1.19 scales it by 1.4 (0.5 becomes 0.7). Pan
    // 0.5 halves only the left side and pan -0.5 only the right. Pans past plus or minus one
    // silence the far side, as a full pan would.
    for (const auto& c : { Case { 1.19f, 0.0f, 0.7f, -0.35f }, Case { 0.85f, 0.5f, 0.25f, -0.25f },
                           Case { 0.85f, -0.5f, 0.5f, -0.125f }, Case { 0.85f, -1.5f, 0.5f, 0.0f },
                           Case { 0.85f, 1.5f, 0.0f, -0.25f } })
    {
        strip.gain = c.gain;
        strip.pan = c.pan;
        out = applyStripGain (in, strip, true);
        EXPECT_FLOAT_EQ (out.left, c.left) << c.gain << " " << c.pan;
        EXPECT_FLOAT_EQ (out.right, c.right) << c.gain << " " << c.pan;
    }

    // Both a muted strip and a strip passed as not audible give zero output.
    strip = {};
    strip.mute = true;
    out = applyStripGain (in, strip, true);
    EXPECT_EQ (out.left, 0.0f);
    strip.mute = false;
    out = applyStripGain (in, strip, false);
    EXPECT_EQ (out.right, 0.0f);
}

// A run takes each plan's case once and gives what one pair at a time gives, to the bit.
TEST (StripGain, ARunGivesWhatOnePairAtATimeGives)
{
    struct Case
    {
        float gain, pan;
        bool mute, audible;
    };
    // The inputs include negative zero, a tiny 1e-30 and values above one. Comparing bytes with
    // memcmp therefore also catches sign-of-zero and rounding differences that float equality
    // would hide.
    const std::array<StereoPair, 5> in { { { 0.5f, -0.25f }, { -0.0f, 0.0f }, { 1.5f, -2.0f }, { 1.0e-30f, 3.0f },
                                           { -0.7f, 0.7f } } };
    for (const auto& c : { Case { 0.85f, 0.0f, false, true }, Case { 1.19f, 0.3f, false, true },
                           Case { 0.6f, -1.5f, false, true }, Case { 0.6f, 1.5f, false, true },
                           Case { 0.85f, 0.0f, true, true }, Case { 0.85f, 0.0f, false, false } })
    {
        MixerStrip strip;
        strip.gain = c.gain;
        strip.pan = c.pan;
        strip.mute = c.mute;
        // The plan is made once per case. The last two cases cover a muted strip and one passed as
        // not audible.
        const auto plan = planStripGain (strip, c.audible);
        std::array<StereoPair, 5> run;
        applyStripGainRun (in.data(), run.data(), (int) in.size(), plan);
        for (size_t j = 0; j < in.size(); ++j)
        {
            const auto one = applyStripGain (in[j], plan);
            EXPECT_EQ (std::memcmp (&run[j], &one, sizeof one), 0) << c.gain << " " << c.pan << " sample " << j;
        }
    }
}

TEST (Solo, ThreeIndependentGroupsAndAnAlwaysAudibleOutput)
{
    // Solo acts within each group. Soloing OscB silences the other sources and soloing Bus1
    // silences Bus2. No filter strip is soloed, so both filters stay audible.
    Strips strips {};
    strips[kChannelOscB].solo = true;
    strips[kChannelBus1].solo = true;
    const auto solo = SoloState::from (strips);

    EXPECT_TRUE (solo.isAudible (strips, kChannelOscB));
    for (int c : { kChannelSub, kChannelOscA, kChannelOscC, kChannelNoise })
        EXPECT_FALSE (solo.isAudible (strips, c)) << c;
    EXPECT_TRUE (solo.isAudible (strips, kChannelFilter1)) << "no filter strip is soloed";
    EXPECT_TRUE (solo.isAudible (strips, kChannelFilter2));
    EXPECT_TRUE (solo.isAudible (strips, kChannelBus1));
    EXPECT_FALSE (solo.isAudible (strips, kChannelBus2));
    // The output strip's audibility is checked with its solo flag off, and it still counts as
    // audible.
    strips[kChannelOutput].solo = false;
    EXPECT_TRUE (solo.isAudible (strips, kChannelOutput));
    EXPECT_FALSE (solo.filterSolo);
}

TEST (Sends, SkipAmountsAtOrBelowTheThreshold)
{
    MixBuses buses;
    MixerStrip strip;
    // A send of 0.0005 is at or below the threshold and adds nothing, while 0.5 times a unit input
    // lands on bus 2.
    strip.sendBus1 = 0.0005f;
    strip.sendBus2 = 0.5f;
    addStripSends (buses, { 1.0f, 1.0f }, strip);
    EXPECT_EQ (buses.bus1.left, 0.0f);
    EXPECT_FLOAT_EQ (buses.bus2.left, 0.5f);
}

TEST (BusFlags, EverySetBusTakesTheSignalAndNoneMeansDirectOut)
{
    Flags main {}, bus1 {}, bus2 {};
    main[0] = true;
    bus1[1] = true;
    bus2[1] = true;
    const BusSourceFlags flags { &main, &bus1, &bus2 };

    MixBuses buses;
    // Channel 0 goes only to main and channel 1 to both buses at once. Channel 2 has no flag set,
    // so it goes to the direct output.
    routeByBusFlags (buses, { 1.0f, 2.0f }, 0, flags);
    routeByBusFlags (buses, { 3.0f, 4.0f }, 1, flags);
    routeByBusFlags (buses, { 5.0f, 6.0f }, 2, flags);
    EXPECT_EQ (buses.mainBus.right, 2.0f);
    EXPECT_EQ (buses.bus1.left, 3.0f);
    EXPECT_EQ (buses.bus2.left, 3.0f);
    EXPECT_EQ (buses.directOut.left, 5.0f);
}

TEST (FilterRouting, WeightsSplitTheFilterOutputAmongItsFeedersBuses)
{
    Flags main {}, bus1 {}, bus2 {};
    main[kChannelFilter1] = true; // the filter strip itself goes to the main bus
    bus1[kChannelOscA] = true;    // A feeds the filter but belongs to bus 1
    main[kChannelOscB] = true;    // B feeds the filter and belongs to the main bus
    const BusSourceFlags flags { &main, &bus1, &bus2 };

    RouteWeights weights;
    // Each feeder's weight here equals its left plus its right sample. The weight is added under
    // the bus that the feeder's own flags pick.
    addRouteWeight (weights, { 0.5f, 0.5f }, kChannelOscA, flags); // w = 1
    addRouteWeight (weights, { 1.5f, 1.5f }, kChannelOscB, flags); // w = 3
    EXPECT_NEAR (weights.bus1, 1.0f, 1e-6f);
    EXPECT_NEAR (weights.main, 3.0f, 1e-6f);

    // The filter strip's own plan, made when it routes (as every control step does).
    const auto routeFilterSum = [&] (MixBuses& buses, StereoPair s, const RouteWeights& w)
    {
        routePlannedFilterSum (buses, s, planSourceChannel (MixerStrip {}, true, true, 0, kChannelFilter1, flags, false),
                               w);
    };
    MixBuses buses;
    // A filter output of 4 splits by weight share: 4 times 1/4 goes to bus 1 and 4 times 3/4 to
    // main, with none going direct.
    routeFilterSum (buses, { 4.0f, 4.0f }, weights);
    EXPECT_NEAR (buses.bus1.left, 1.0f, 1e-5f);
    EXPECT_NEAR (buses.mainBus.left, 3.0f, 1e-5f);
    EXPECT_NEAR (buses.directOut.left, 0.0f, 1e-6f);

    // With every feeder on the main bus alone, the whole output follows the strip's own flags.
    MixBuses followStrip;
    // Moving the filter strip to bus 2 shows that weight on the main bus alone follows the strip's
    // own flags rather than forcing main.
    main[kChannelFilter1] = false;
    bus2[kChannelFilter1] = true;
    RouteWeights mainOnly;
    mainOnly.main = 2.0f;
    routeFilterSum (followStrip, { 1.0f, 1.0f }, mainOnly);
    EXPECT_FLOAT_EQ (followStrip.bus2.left, 1.0f);
    EXPECT_EQ (followStrip.mainBus.left, 0.0f);

    // No weights at all: the strip's flags decide alone.
    MixBuses noWeights;
    routeFilterSum (noWeights, { 1.0f, 1.0f }, RouteWeights {});
    EXPECT_FLOAT_EQ (noWeights.bus2.left, 1.0f);
}
} // namespace
} // namespace Brimlark
