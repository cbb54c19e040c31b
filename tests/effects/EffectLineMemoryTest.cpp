// Delay lines taken on demand: which positions hold which lines after each chain edit, and a unit
// whose lines are missing passing its input.
#include "effects/FXBusProcessor.h"

#include "EffectTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace Brimlark
{
namespace
{
using T = FXUnitType;
constexpr float kSr = test::kSampleRate;

std::size_t linesOf (T type)
{
    switch (lineGroupOf ((int) type))
    {
        case LineGroup::Modulation:
        case LineGroup::Flanger:
        case LineGroup::Prism:
            return sizeof (ShortLinePair);
        case LineGroup::Reverb:
            return sizeof (ReverbLines);
        case LineGroup::Haas:
            return sizeof (ShortLine);
        case LineGroup::Echo:
            return sizeof (LongLinePair);
        case LineGroup::None:
            break;
    }
    return 0;
}

test::Stereo noise (int samples, unsigned seed)
{
    juce::Random random ((juce::int64) seed);
    test::Stereo out { std::vector<float> ((size_t) samples), std::vector<float> ((size_t) samples) };
    for (std::size_t i = 0; i < out.l.size(); ++i)
    {
        out.l[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
        out.r[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    }
    return out;
}

struct EffectLineMemoryTest : ::testing::Test
{
    std::unique_ptr<FXBusProcessor> processor = std::make_unique<FXBusProcessor>();
    FXBusState bus;

    void SetUp() override
    {
        bus.chainOrder.linkMemory (processor.get());
        processor->reset();
        bus.resetToDefaultChain (0);
    }

    void build (std::initializer_list<T> types)
    {
        for (auto t : types)
            bus.addUnitToChain (t, true);
    }

    // Every unit in the chain finds its lines at its position.
    void expectEveryUnitHoldsItsLines (const char* what) const
    {
        for (std::size_t p = 0; p < bus.chainOrder.size(); ++p)
            EXPECT_TRUE (processor->slots[p].holdsLinesFor ((int) bus.chainOrder[p]))
                << what << ": position " << p << " type " << (int) bus.chainOrder[p];
    }

    // Noise through the chain, every unit at full mix.
    test::Stereo render (int samples, unsigned seed = 1)
    {
        for (std::size_t p = 0; p < bus.chainOrder.size(); ++p)
            bus.getSlotParams (p).mix = 1.0f;
        auto out = noise (samples, seed);
        processor->processStereoRun (out.l.data(), out.r.data(), samples, bus, kSr, 120.0f, nullptr);
        return out;
    }
};
} // namespace

TEST_F (EffectLineMemoryTest, OnlyUnitsThatPlayThroughLinesTakeThemAndOnlyWhereTheyArePlaced)
{
    EXPECT_EQ (processor->lineBytesHeld(), 0u) << "an empty rack holds no lines";
    for (int t = 0; t < kNumFXUnitTypes; ++t)
    {
        auto fresh = std::make_unique<FXBusProcessor>();
        processor.swap (fresh);
        bus.chainOrder.linkMemory (processor.get());
        bus.resetToDefaultChain (0);
        build ({ T::Filter, (T) t });
        const auto lines = linesOf ((T) t);
        EXPECT_EQ (processor->lineBytesHeld(), lines) << "type " << t;
        EXPECT_EQ (processor->slots[1].lineBytesHeld(), lines) << "type " << t;
        EXPECT_EQ (processor->slots[0].lineBytesHeld(), 0u) << "type " << t;

        // Removed and placed again, the unit finds the lines its position kept.
        bus.removeUnitFromChain (1);
        bus.addUnitToChain ((T) t, true);
        EXPECT_EQ (processor->lineBytesHeld(), lines) << "type " << t;
    }
    EXPECT_EQ (linesOf (T::Delay), 2u * kLongLineLength * sizeof (float));
    EXPECT_EQ (linesOf (T::Chorus), linesOf (T::Ensemble3D)) << "they share their lines";
}

TEST_F (EffectLineMemoryTest, EveryChainEditTakesTheLinesOfTheUnitsItPutsInPlace)
{
    using Edit = std::function<void (FXBusState&)>;
    struct Case
    {
        const char* what;
        Edit edit;
    };
    const Case cases[] {
        { "added", [] (FXBusState& b) { b.addUnitToChain (T::Reverb, true); } },
        // Removing and moving shift every unit behind the edit to a new position.
        { "removed first", [] (FXBusState& b) { b.removeUnitFromChain (0); } },
        { "moved to front", [] (FXBusState& b) { b.moveUnitInChain (4, 0); } },
        { "moved to back", [] (FXBusState& b) { b.moveUnitInChain (0, 4); } },
        { "chain preset", [] (FXBusState& b) { b.applyChainPreset (5); } },
        { "all mounted", [] (FXBusState& b) { b.mountAllEffects(); } },
        // A whole bus record copied in, as an editor snapshot is restored or a document read.
        { "assigned",
          [] (FXBusState& b)
          {
              FXBusState other;
              for (auto t : { T::Delay, T::StereoImager, T::Flanger, T::PrismShift, T::Ensemble3D, T::Reverb })
                  other.addUnitToChain (t, true);
              b = other;
          } },
    };
    for (const auto& c : cases)
    {
        auto fresh = std::make_unique<FXBusProcessor>();
        processor.swap (fresh);
        bus.chainOrder.linkMemory (processor.get());
        bus.resetToDefaultChain (0);
        build ({ T::Delay, T::Filter, T::Chorus, T::Compressor, T::Reverb });
        c.edit (bus);
        expectEveryUnitHoldsItsLines (c.what);
    }

    // A copy plays nowhere: editing it takes nothing from the processor of the bus it came from.
    const auto held = processor->lineBytesHeld();
    FXBusState copy = bus;
    copy.clearRack();
    copy.mountAllEffects();
    EXPECT_EQ (processor->lineBytesHeld(), held);
}

TEST_F (EffectLineMemoryTest, AUnitWhoseLinesWereNeverTakenPassesItsInput)
{
    // Each type with lines, placed in a chain no processor took memory for.
    for (int t = 0; t < kNumFXUnitTypes; ++t)
    {
        if (lineGroupOf (t) == LineGroup::None)
            continue;
        bus.chainOrder.linkMemory (nullptr);
        bus.resetToDefaultChain (0);
        bus.addUnitToChain ((T) t, true);
        for (auto control : { &FXUnitParams::param1, &FXUnitParams::param2, &FXUnitParams::param3,
                              &FXUnitParams::param4, &FXUnitParams::param5, &FXUnitParams::param6 })
            bus.getSlotParams (0).*control = 0.5f;
        auto fresh = std::make_unique<FXBusProcessor>();
        processor.swap (fresh);
        processor->reset();

        const auto dry = noise (600, 3);
        auto wet = render (600, 3);
        EXPECT_EQ (wet.l, dry.l) << "type " << t;
        EXPECT_EQ (wet.r, dry.r) << "type " << t;
        EXPECT_GT (processor->slotMeters[0], 0.0f) << "the meter still follows the signal";

        // Once the lines are taken, the same unit is heard.
        processor->takeUnitMemory (0, (T) t);
        wet = render (600, 3);
        float change = 0.0f;
        for (std::size_t i = 0; i < dry.l.size(); ++i)
            change = std::max ({ change, std::abs (wet.l[i] - dry.l[i]), std::abs (wet.r[i] - dry.r[i]) });
        EXPECT_GT (change, 0.01f) << "type " << t;
    }
}

TEST_F (EffectLineMemoryTest, AUnitMovedBetweenPositionsKeepsSounding)
{
    // The reverb and the delay trade places with a filter and a compressor that held no lines.
    build ({ T::Filter, T::Reverb, T::Compressor, T::Delay });
    bus.getSlotParams (0).enabled = false;
    bus.getSlotParams (2).enabled = false;
    render (4096);
    const std::vector<std::pair<int, int>> moves { { 1, 0 }, { 3, 2 }, { 0, 3 }, { 2, 0 } };
    for (const auto& [from, to] : moves)
    {
        bus.moveUnitInChain (from, to);
        expectEveryUnitHoldsItsLines ("moved");
        const auto after = render (4096, (unsigned) (from * 10 + to));
        float largest = 0.0f, difference = 0.0f;
        for (std::size_t i = 0; i < after.l.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (after.l[i]) && std::isfinite (after.r[i]));
            largest = std::max (largest, std::abs (after.l[i]));
        }
        // The units still run after the move: the reverb's tail and the delay's echoes ring on in
        // silence fed after the noise.
        std::vector<float> silenceL (4096, 0.0f), silenceR (4096, 0.0f);
        processor->processStereoRun (silenceL.data(), silenceR.data(), 4096, bus, kSr, 120.0f, nullptr);
        for (auto x : silenceL)
            difference = std::max (difference, std::abs (x));
        EXPECT_GT (difference, 1.0e-3f) << from << " -> " << to;
        EXPECT_LT (largest, 4.0f);
    }
}

} // namespace Brimlark
