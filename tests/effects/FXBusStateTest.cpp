// Chain management of an effect bus: reset, add, move, remove, presets, rack actions, slot lookup.
#include "effects/FXBusState.h"

#include <gtest/gtest.h>

#include <vector>

namespace Brimlark
{
namespace
{
    using T = FXUnitType;

    // Copies the chain into a vector so whole chains compare with EXPECT_EQ and print on failure.
    std::vector<T> chainOf (const FXBusState& bus) { return { bus.chainOrder.begin(), bus.chainOrder.end() }; }

    // Starts from a chain emptied with bus index 0 and adds each type enabled, in the order given.
    FXBusState busWith (std::initializer_list<T> types)
    {
        FXBusState bus;
        bus.resetToDefaultChain (0);
        for (auto t : types)
            bus.addUnitToChain (t, true);
        return bus;
    }

    // The invariant every chain operation must leave behind.
    void expectFirstInstancesMirrorUnits (const FXBusState& bus)
    {
        // The record list must match the chain length before positions are compared.
        ASSERT_EQ (bus.rackSlots.size(), bus.chainOrder.size());
        for (std::size_t p = 0; p < bus.chainOrder.size(); ++p)
        {
            // Only the first position of each type mirrors the shared units record; later
            // instances keep records of their own.
            if (! bus.isFirstInstance (p))
                continue;
            EXPECT_EQ (bus.rackSlots[p], bus.units[(std::size_t) bus.chainOrder[p]]) << "position " << p;
        }
    }
} // namespace

TEST (FXBusStateTest, ResetRewritesUnitsAndChainAndRoutesByBusIndex)
{
    struct Case
    {
        int busIndex;
        bool srcBefore, srcAfter;
    };
    // Bus index 0 sets every src flag, 2 clears them all, and -1 leaves them as they were, which
    // the two starting values show.
    for (const auto c : { Case { 0, false, true }, Case { 2, true, false }, Case { -1, true, true },
                          Case { -1, false, false } })
    {
        FXBusState bus = busWith ({ T::Reverb, T::Delay });
        // A changed units record, a send and a name are set first so the reset can be seen
        // rewriting each of them.
        bus.units[(std::size_t) T::Reverb].param1 = 0.99f;
        bus.parallelSend = 0.7f;
        bus.presetName = "Something";
        bus.src.fill (c.srcBefore);

        bus.resetToDefaultChain (c.busIndex);

        EXPECT_TRUE (bus.chainOrder.empty());
        EXPECT_TRUE (bus.rackSlots.empty());
        EXPECT_EQ (bus.presetName, "- Init Empty -");
        EXPECT_EQ (bus.parallelSend, 0.0f);
        // Every type's units record goes back to exactly its defaults.
        for (int t = 0; t < kNumFXUnitTypes; ++t)
            EXPECT_EQ (bus.units[(std::size_t) t], makeFXUnitDefaults (t));
        for (bool flag : bus.src)
            EXPECT_EQ (flag, c.srcAfter) << "bus index " << c.busIndex;
    }
}

TEST (FXBusStateTest, TypeDefaultsOutsideTheRangeAreTheFilterValues)
{
    // Types 12 and -3 both lie outside the type range and get the Filter defaults.
    EXPECT_EQ (makeFXUnitDefaults (12), makeFXUnitDefaults ((int) T::Filter));
    EXPECT_EQ (makeFXUnitDefaults (-3), makeFXUnitDefaults ((int) T::Filter));
    EXPECT_EQ (makeFXUnitDefaults ((int) T::Delay).mode, 1);
    EXPECT_TRUE (makeFXUnitDefaults ((int) T::Delay).flag2);
    EXPECT_FLOAT_EQ (makeFXUnitDefaults ((int) T::StereoImager).param2, 0.58f);
    // Default records are not enabled, as the Reverb case shows.
    EXPECT_FALSE (makeFXUnitDefaults ((int) T::Reverb).enabled);
}

TEST (FXBusStateTest, AddingToAFullChainChangesNothing)
{
    FXBusState bus;
    bus.resetToDefaultChain (0);
    // Types repeat through i % kNumFXUnitTypes, so the full chain holds repeated types with rack
    // records of their own.
    for (int i = 0; i < kMaxChainUnits; ++i)
        bus.addUnitToChain ((T) (i % kNumFXUnitTypes), true);
    ASSERT_EQ (bus.chainOrder.size(), 16u);

    const FXBusState before = bus;
    // The seventeenth add must leave the chain, units and every rack record as they were, even for
    // a type already in the chain.
    bus.addUnitToChain (T::Reverb, false);

    EXPECT_EQ (chainOf (bus), chainOf (before));
    EXPECT_EQ (bus.units, before.units);
    EXPECT_EQ (bus.rackSlots.size(), 16u);
    for (std::size_t p = 0; p < 16; ++p)
        EXPECT_EQ (bus.rackSlots[p], before.rackSlots[p]);
}

TEST (FXBusStateTest, RepeatedTypesKeepTheirOwnRecords)
{
    FXBusState bus = busWith ({ T::Reverb });
    bus.getSlotParams (0).param1 = 0.9f;
    // A second Reverb starts from the type's defaults, switched on, rather than copying the first
    // instance's 0.9.
    bus.addUnitToChain (T::Reverb, true);

    auto expectedSecond = makeFXUnitDefaults ((int) T::Reverb);
    expectedSecond.enabled = true;
    EXPECT_EQ (bus.rackSlots[1], expectedSecond);
    EXPECT_EQ (&bus.getSlotParams (0), &bus.units[(std::size_t) T::Reverb]); // host-bound record
    EXPECT_EQ (&bus.getSlotParams (1), &bus.rackSlots[1]);

    bus.getSlotParams (1).param1 = 0.1f;
    // Syncing copies units into first instances only, so the second Reverb keeps its 0.1 and units
    // keeps 0.9.
    bus.syncUnitsToFirstInstances();
    EXPECT_FLOAT_EQ (bus.units[(std::size_t) T::Reverb].param1, 0.9f);
    EXPECT_FLOAT_EQ (bus.rackSlots[1].param1, 0.1f);
    expectFirstInstancesMirrorUnits (bus);
}

TEST (FXBusStateTest, ReAddingKeepsSettingsUnlessTheRackWasCleared)
{
    FXBusState bus = busWith ({ T::Chorus });
    bus.getSlotParams (0).param3 = 0.8f;
    bus.getSlotParams (0).mix = 0.01f;
    // Removing the only Chorus switches its units record off but keeps its settings.
    bus.removeUnitFromChain (0);
    EXPECT_FALSE (bus.units[(std::size_t) T::Chorus].enabled);

    bus.addUnitToChain (T::Chorus, true);
    EXPECT_FLOAT_EQ (bus.getSlotParams (0).param3, 0.8f);
    EXPECT_FLOAT_EQ (bus.getSlotParams (0).mix, 0.5f); // a silent unit comes back audible
    EXPECT_TRUE (bus.getSlotParams (0).enabled);

    // clearRack also drops the kept settings, so the next add with false gives the bare defaults.
    bus.clearRack();
    bus.addUnitToChain (T::Chorus, false);
    auto expected = makeFXUnitDefaults ((int) T::Chorus);
    EXPECT_EQ (bus.getSlotParams (0), expected);
}

TEST (FXBusStateTest, MoveUnitInChain)
{
    using Chain = std::vector<T>;
    struct Case
    {
        int from, to;
        Chain expected;
    };
    // A unit taken from one position is inserted at the target and the others close up, so 2 to 0
    // turns D R C F into C D R F. Moves with equal or out-of-range ends leave the chain as it was.
    const Chain start { T::Delay, T::Reverb, T::Chorus, T::Filter };
    const std::vector<Case> cases {
        { 2, 0, { T::Chorus, T::Delay, T::Reverb, T::Filter } },
        { 0, 3, { T::Reverb, T::Chorus, T::Filter, T::Delay } },
        { 3, 0, { T::Filter, T::Delay, T::Reverb, T::Chorus } },
        { 1, 2, { T::Delay, T::Chorus, T::Reverb, T::Filter } },
        { 1, 1, start },
        { -1, 0, start },
        { 0, -1, start },
        { 4, 0, start },
        { 0, 4, start },
    };
    for (const auto& c : cases)
    {
        FXBusState bus = busWith ({ T::Delay, T::Reverb, T::Chorus, T::Filter });
        for (std::size_t p = 0; p < 4; ++p)
            bus.getSlotParams (p).param8 = 0.1f * (float) (p + 1); // tags that must travel with the unit

        bus.moveUnitInChain (c.from, c.to);

        EXPECT_EQ (chainOf (bus), c.expected) << c.from << " -> " << c.to;
        for (std::size_t p = 0; p < 4; ++p)
        {
            // All four types are distinct, so finding a type in start gives the position its tag
            // came from.
            const auto original = (std::size_t) (std::find (start.begin(), start.end(), c.expected[p]) - start.begin());
            EXPECT_FLOAT_EQ (bus.getSlotParams (p).param8, 0.1f * (float) (original + 1));
        }
        expectFirstInstancesMirrorUnits (bus);
    }
}

TEST (FXBusStateTest, MovingASecondInstanceFirstMakesItTheSharedRecord)
{
    FXBusState bus = busWith ({ T::Delay, T::Reverb, T::Delay });
    bus.getSlotParams (0).param1 = 0.2f;
    bus.getSlotParams (2).param1 = 0.7f;
    const FXUnitParams second = bus.getSlotParams (2);

    // Moving position 2 to the front makes it the first Delay, so its record becomes the units
    // record and the old first instance's 0.2 lands at position 1.
    bus.moveUnitInChain (2, 0);

    EXPECT_EQ (chainOf (bus), (std::vector<T> { T::Delay, T::Delay, T::Reverb }));
    EXPECT_EQ (bus.units[(std::size_t) T::Delay], second);
    EXPECT_FLOAT_EQ (bus.getSlotParams (1).param1, 0.2f);
    expectFirstInstancesMirrorUnits (bus);
}

TEST (FXBusStateTest, RemovingTheFirstInstanceHandsTheSharedRecordOn)
{
    FXBusState bus = busWith ({ T::Delay, T::Reverb, T::Delay });
    bus.getSlotParams (2).param3 = 0.77f;
    // Removing the first Delay makes the later one first, so its 0.77 moves into the units record.
    bus.removeUnitFromChain (0);

    EXPECT_EQ (chainOf (bus), (std::vector<T> { T::Reverb, T::Delay }));
    EXPECT_FLOAT_EQ (bus.units[(std::size_t) T::Delay].param3, 0.77f);
    expectFirstInstancesMirrorUnits (bus);

    bus.removeUnitFromChain (5); // outside: nothing happens
    bus.removeUnitFromChain (-1);
    EXPECT_EQ (bus.chainOrder.size(), 2u);
}

TEST (FXBusStateTest, ChainPresetsBuildTheirChains)
{
    using Chain = std::vector<T>;
    struct Case
    {
        int index;
        Chain chain;
        const char* name;
    };
    Chain all;
    for (int t = 0; t < kNumFXUnitTypes; ++t)
        all.push_back ((T) t);
    // Index 1 and an unknown index 9 both give the empty chain; preset 3 holds every type once, in
    // type order.
    const std::vector<Case> cases {
        { 1, {}, "- Init Empty -" },
        { 2, { T::PrismShift, T::Compressor, T::Equalizer }, "Classic Studio" },
        { 3, all, "Full Studio Rack" },
        { 4, { T::Ensemble3D, T::Distortion, T::Compressor, T::StereoImager, T::Equalizer }, "Monster Bass Chain" },
        { 5, { T::Ensemble3D, T::Chorus, T::StereoImager, T::Delay, T::Reverb }, "Lush Synthwave" },
        { 6, { T::PrismShift, T::Phaser, T::Flanger, T::Delay }, "Sci-Fi Modulation" },
        { 7, { T::Filter, T::Distortion, T::Compressor }, "Filter & Drive" },
        { 9, {}, "- Init Empty -" },
    };
    for (const auto& c : cases)
    {
        FXBusState bus = busWith ({ T::Reverb, T::Reverb });
        // A single true at index 3 shows that presets keep src while they zero the parallel send.
        bus.src.fill (false);
        bus.src[3] = true;
        bus.parallelSend = 0.4f;

        bus.applyChainPreset (c.index);

        EXPECT_EQ (chainOf (bus), c.chain) << "preset " << c.index;
        EXPECT_EQ (bus.presetName, c.name);
        EXPECT_EQ (bus.parallelSend, 0.0f);
        EXPECT_TRUE (bus.src[3]);
        EXPECT_FALSE (bus.src[0]);
        // Every preset unit is switched on.
        for (std::size_t p = 0; p < bus.chainOrder.size(); ++p)
            EXPECT_TRUE (bus.getSlotParams (p).enabled);
        expectFirstInstancesMirrorUnits (bus);
    }
}

TEST (FXBusStateTest, ChainPresetSettingsReachTheSlots)
{
    FXBusState bus;
    // A default-constructed bus is used without a reset. Preset 4 puts the compressor at position
    // 2 in mode 1 and writes values to positions 1 and 4.
    bus.applyChainPreset (4);
    EXPECT_EQ (bus.getSlotParams (2).mode, 1); // compressor multiband
    EXPECT_FLOAT_EQ (bus.getSlotParams (1).param1, 0.65f);
    EXPECT_FLOAT_EQ (bus.getSlotParams (4).param3, 0.65f);
    EXPECT_FLOAT_EQ (bus.getSlotParams (4).param6, 0.62f);

    bus.applyChainPreset (6);
    // Position 0 of preset 6 is PrismShift; reading rackSlots directly shows that the preset's
    // values reached the rack record, not only units.
    EXPECT_FLOAT_EQ (bus.rackSlots[0].param1, 0.64f);
    EXPECT_FLOAT_EQ (bus.rackSlots[0].param6, 0.45f);
    EXPECT_FLOAT_EQ (bus.units[(std::size_t) T::Distortion].param1, 0.35f); // reset by the second preset
}

TEST (FXBusStateTest, MountAllAddsMissingTypesUpToTheCapacity)
{
    FXBusState bus = busWith ({ T::Reverb, T::Delay, T::Chorus, T::Phaser, T::Flanger, T::Filter, T::Equalizer,
                                T::Compressor, T::PrismShift, T::StereoImager });
    // Ensemble3D and Distortion, the two missing types, are appended in that order, and the preset
    // name changes.
    bus.mountAllEffects();
    EXPECT_EQ (bus.chainOrder.size(), 12u);
    EXPECT_EQ (bus.chainOrder[10], T::Ensemble3D);
    EXPECT_EQ (bus.chainOrder[11], T::Distortion);
    EXPECT_EQ (bus.presetName, "All 12 FX");
    for (int t = 0; t < kNumFXUnitTypes; ++t)
        EXPECT_EQ (bus.countUnitsOfType ((T) t), 1);

    // Fifteen units of ten types: only the first missing type fits.
    FXBusState full = busWith ({ T::Reverb, T::Delay, T::Chorus, T::Phaser, T::Flanger, T::Filter, T::Equalizer,
                                 T::Compressor, T::StereoImager, T::Ensemble3D, T::Reverb, T::Reverb, T::Delay,
                                 T::Delay, T::Chorus });
    ASSERT_EQ (full.chainOrder.size(), 15u);
    full.mountAllEffects();
    EXPECT_EQ (full.chainOrder.size(), 16u);
    // Distortion is appended at position 15, and PrismShift, also missing, is left out by the
    // 16-unit limit.
    EXPECT_EQ (full.chainOrder[15], T::Distortion);
    EXPECT_EQ (full.countUnitsOfType (T::PrismShift), 0);
    expectFirstInstancesMirrorUnits (full);
}

TEST (FXBusStateTest, RackActionsKeepTheRouting)
{
    FXBusState bus = busWith ({ T::Reverb });
    bus.src.fill (false);
    bus.src[5] = true;

    // classicRack builds the same three units as preset 2 under a different name and keeps src.
    bus.classicRack();
    EXPECT_EQ (chainOf (bus), (std::vector<T> { T::PrismShift, T::Compressor, T::Equalizer }));
    EXPECT_EQ (bus.presetName, "Classic 3-Unit");
    EXPECT_TRUE (bus.src[5]);

    // clearRack empties the chain and restores the empty name, again leaving src alone.
    bus.clearRack();
    EXPECT_TRUE (bus.chainOrder.empty());
    EXPECT_EQ (bus.presetName, "- Init Empty -");
    EXPECT_TRUE (bus.src[5]);
    EXPECT_FALSE (bus.src[0]);
}

TEST (FXBusStateTest, SlotLookupPastTheEndAndWithShortSlots)
{
    FXBusState bus = busWith ({ T::Delay, T::Delay, T::Reverb });
    // Past the end of a three-unit chain both lookups return units[0], the record of type 0.
    EXPECT_EQ (&bus.getSlotParams (3), &bus.units[0]);
    EXPECT_EQ (&bus.getEffectiveSlotParams (7), &bus.units[0]);

    // A torn load: the records lag the chain. The audio-side lookup falls back, never grows.
    bus.rackSlots.truncate (1);
    // Positions without a rack record read the shared units record of their type, and the record
    // list is not grown.
    EXPECT_EQ (&bus.getEffectiveSlotParams (1), &bus.units[(std::size_t) T::Delay]);
    EXPECT_EQ (&bus.getEffectiveSlotParams (2), &bus.units[(std::size_t) T::Reverb]);
    EXPECT_EQ (bus.rackSlots.size(), 1u);

    // The message-thread lookup repairs the lengths: a repeated type gets its defaults, switched on.
    auto& second = bus.getSlotParams (1);
    // getSlotParams grows the record list to the chain length.
    EXPECT_EQ (bus.rackSlots.size(), 3u);
    auto expected = makeFXUnitDefaults ((int) T::Delay);
    expected.enabled = true;
    EXPECT_EQ (second, expected);
}

TEST (FXBusStateTest, SyncTrimsSurplusRecords)
{
    FXBusState bus = busWith ({ T::Filter, T::Delay });
    // A surplus record is appended past the two-unit chain.
    bus.rackSlots.push_back (makeFXUnitDefaults (0));
    bus.units[(std::size_t) T::Delay].param2 = 0.11f;
    bus.syncUnitsToFirstInstances();
    // Sync trims the list back to two and copies the changed Delay units record into position 1,
    // its first instance.
    EXPECT_EQ (bus.rackSlots.size(), 2u);
    EXPECT_FLOAT_EQ (bus.rackSlots[1].param2, 0.11f);
}

TEST (FXBusStateTest, AddEffectMenuTextCountsTheType)
{
    FXBusState bus = busWith ({ T::Reverb, T::Reverb, T::Delay });
    EXPECT_EQ (bus.countUnitsOfType (T::Reverb), 2);
    // A count of 0 gives the bare name; non-zero counts append the count and a click hint.
    EXPECT_EQ (formatAddEffectMenuText ("CHORUS", 0), "CHORUS");
    EXPECT_EQ (formatAddEffectMenuText ("DELAY", 1).toStdString(), "DELAY (x1 in Rack \xe2\x80\x94 Click for +1)");
    EXPECT_EQ (formatAddEffectMenuText ("REVERB", 2).toStdString(), "REVERB (x2 in Rack \xe2\x80\x94 Click for +1)");
}

} // namespace Brimlark
