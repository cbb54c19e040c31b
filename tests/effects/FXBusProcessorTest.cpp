// The bus chain walk: series order, bypass and mix gates, meters, the 16-position limit, and modulation.
#include "effects/FXBusProcessor.h"

#include "EffectTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Brimlark
{
namespace
{
    using T = FXUnitType;
    constexpr float kSr = test::kSampleRate;

    // A distortion that only scales: hard clip with no drive or bias leaves |x| <= 0.8 times 0.56.
    FXUnitParams scalingDistortion()
    {
        auto p = makeFXUnitDefaults ((int) T::Distortion);
        p.enabled = true;
        p.mode = 3;
        p.subMode1 = 0;
        p.param1 = 0.0f;
        p.param4 = 0.5f;
        // With the mix at 1.0 the dry path adds nothing, so each such unit multiplies a sample by
        // exactly 0.56, and the expected values below compound that factor once per enabled
        // position.
        p.mix = 1.0f;
        return p;
    }

    // Each test gets a fresh processor and a bus emptied with bus index 0. The bus's chain storage
    // is tied to this processor, while the run tests below build their own processors and hand
    // them unit memory position by position.
    struct FXBusProcessorTest : ::testing::Test
    {
        std::unique_ptr<FXBusProcessor> processor = std::make_unique<FXBusProcessor>();
        FXBusState bus;
        EffectiveUnitParams effective {};

        void SetUp() override
        {
            // Linking comes first, then the processor is cleared and the chain emptied, so every
            // case starts from rest with an empty chain tied to this processor. That includes the
            // cases that call SetUp again by hand.
            bus.chainOrder.linkMemory (processor.get());
            processor->reset();
            bus.resetToDefaultChain (0);
        }

        // Position i is written right after its add, so this assumes the chain was empty. With 20
        // adds, the last four are refused by the 16-position limit.
        void addScalers (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                bus.addUnitToChain (T::Distortion, true);
                bus.getSlotParams ((std::size_t) i) = scalingDistortion();
            }
        }

        // processStereoSample changes the pair in place at a tempo of 120, and the copies are
        // returned so checks can read both sides. A null eff makes the processor read the bus
        // records.
        std::pair<float, float> process (float l, float r, const EffectiveUnitParams* eff = nullptr)
        {
            processor->processStereoSample (l, r, bus, kSr, 120.0f, eff);
            return { l, r };
        }
    };
} // namespace

TEST_F (FXBusProcessorTest, UnitsRunInSeries)
{
    // Two scalers in series: 0.5 becomes 0.5 * 0.56 = 0.28, then 0.28 * 0.56 = 0.1568. The right
    // side follows the same factors from -0.25.
    addScalers (2);
    auto [l, r] = process (0.5f, -0.25f);
    EXPECT_NEAR (l, 0.5f * 0.56f * 0.56f, 1e-6f);
    EXPECT_NEAR (r, -0.25f * 0.56f * 0.56f, 1e-6f);

    // Position 1 is a repeated Distortion with its own rack record, so switching it off drops one
    // factor and leaves 0.28 while position 0 still runs.
    bus.getSlotParams (1).enabled = false;
    std::tie (l, r) = process (0.5f, -0.25f);
    EXPECT_NEAR (l, 0.5f * 0.56f, 1e-6f);
}

TEST_F (FXBusProcessorTest, OnlyTheFirstSixteenPositionsRun)
{
    addScalers (20); // the chain holds 16; the rest are refused
    ASSERT_EQ (bus.chainOrder.size(), 16u);
    auto [l, r] = process (0.5f, 0.5f);
    // Sixteen factors give 0.5 * 0.56^16, about 4.7e-5. The tight tolerance would catch a
    // seventeenth factor, which would bring it near 2.6e-5.
    EXPECT_NEAR (l, 0.5f * std::pow (0.56f, 16.0f), 1e-9f);
    // Both sides start equal and pass the same chain, so they must come out bit-equal.
    EXPECT_EQ (l, r);
}

TEST_F (FXBusProcessorTest, BypassAndMixGatesPassAudioAndSetTheMeterDecay)
{
    struct Case
    {
        bool enabled;
        float mix;
        float meterAfter; // from a meter of 1.0 and an input peak of 0.3
    };
    // The cases are a bypassed unit and mixes at zero, just above zero and below zero. All four
    // must pass the input through bit for bit, and only bypass decays the meter from 1.0 to 0.9995
    // rather than 0.9992.
    for (const auto c : { Case { false, 1.0f, 0.9995f }, Case { true, 0.0f, 0.9992f }, Case { true, 0.001f, 0.9992f },
                          Case { true, -0.5f, 0.9992f } })
    {
        // Calling SetUp again clears the processor and empties the chain, so each case adds its
        // reverb at position 0 with no meter history from the case before.
        SetUp();
        bus.addUnitToChain (T::Reverb, true);
        auto& p = bus.getSlotParams (0);
        p.enabled = c.enabled;
        p.mix = c.mix;
        // Seeding both meters at 1.0 puts them above the 0.3 input peak, so the value after one
        // sample shows the decay alone rather than a new peak.
        processor->slotMeters[0] = 1.0f;
        processor->typeMeters[(std::size_t) T::Reverb] = 1.0f;

        auto [l, r] = process (0.3f, -0.2f);

        EXPECT_EQ (l, 0.3f);
        EXPECT_EQ (r, -0.2f);
        EXPECT_FLOAT_EQ (processor->slotMeters[0], c.meterAfter);
        EXPECT_FLOAT_EQ (processor->typeMeters[(std::size_t) T::Reverb], c.meterAfter);

        // The gated unit holds the peak of the unchanged signal once its meter has fallen below it.
        processor->slotMeters[0] = 0.0f;
        process (0.3f, -0.2f);
        // A bypassed unit takes no peak and its meter stays at 0. A gated but enabled unit meters
        // the unchanged signal and rises to 0.3.
        EXPECT_FLOAT_EQ (processor->slotMeters[0], c.enabled ? 0.3f : 0.0f);
    }
}

TEST_F (FXBusProcessorTest, MetersFollowPositionsAndTheLastInstanceOfAType)
{
    // Slot meters read each position's own output peak: 0.28 after the first scaler and 0.1568
    // after the second. The type meter is shared by both Distortion positions.
    addScalers (2);
    process (0.5f, 0.1f);
    EXPECT_NEAR (processor->slotMeters[0], 0.5f * 0.56f, 1e-6f);
    EXPECT_NEAR (processor->slotMeters[1], 0.5f * 0.56f * 0.56f, 1e-6f);
    // Each position writes the type meter in turn: the second decays the first one's peak once.
    EXPECT_NEAR (processor->typeMeters[(std::size_t) T::Distortion], 0.5f * 0.56f * 0.9992f, 1e-6f);
    // No Reverb sits in the chain, so its type meter keeps the zero that reset left.
    EXPECT_EQ (processor->typeMeters[(std::size_t) T::Reverb], 0.0f);
}

TEST_F (FXBusProcessorTest, CompressorMetersAndScopeIndexReachTheBus)
{
    // Position 0 is a compressor in mode 1, the mode the preset tests call multiband. Position 1
    // is a stereo imager, and scopeSlot is expected to name that position.
    bus.addUnitToChain (T::Compressor, true);
    bus.addUnitToChain (T::StereoImager, true);
    bus.getSlotParams (0).mode = 1;
    // Long enough for the band envelopes to fall from 0.1 below 0.012.
    constexpr int kSamples = 24000;
    // Every sample is a tiny constant of 1e-4, so the band envelopes only fall and the band meters
    // settle at their quiet limit.
    for (int i = 0; i < kSamples; ++i)
        process (1.0e-4f, 1.0e-4f);
    for (int b = 0; b < 3; ++b)
        EXPECT_FLOAT_EQ (processor->compressorMeters[(std::size_t) b], 1.55f); // quiet bands get the upper limit
    // The scope index moves once per 64 samples and wraps at 64: 24000 / 64 = 375 steps, and 375 %
    // 64 = 55.
    EXPECT_EQ (processor->scopeIndex, (kSamples / 64) % 64);
    EXPECT_EQ (processor->scopeSlot, 1);

    processor->reset();
    // Reset puts the three band meters back to 1.0, the fourth entry to 0 and the scope index to
    // 0.
    EXPECT_EQ (processor->compressorMeters, (std::array<float, 4> { 1.0f, 1.0f, 1.0f, 0.0f }));
    EXPECT_EQ (processor->scopeIndex, 0);
}

TEST_F (FXBusProcessorTest, EffectiveRecordsOverrideTheBus)
{
    addScalers (1);
    // The effective record replaces the bus record at position 0 for this call only. Its mix of
    // 0.5 blends dry and wet: 0.5 * (0.5 + 0.5 * 0.56) = 0.39.
    effective[0] = scalingDistortion();
    effective[0].mix = 0.5f;
    auto [l, r] = process (0.5f, 0.5f, &effective);
    EXPECT_NEAR (l, 0.5f * (0.5f + 0.5f * 0.56f), 1e-6f);

    // Disabling the effective record passes the input dry even though the bus record at position 0
    // is still enabled.
    effective[0].enabled = false;
    std::tie (l, r) = process (0.5f, 0.5f, &effective);
    EXPECT_EQ (l, 0.5f);
}

TEST_F (FXBusProcessorTest, UnknownTypesAndNonFiniteInputPassSafely)
{
    addScalers (1);
    // Pushing straight onto chainOrder skips addUnitToChain, so the unknown type gets no record
    // from an add; syncUnitsToFirstInstances is then called before processing.
    bus.chainOrder.push_back ((T) 40); // a type no build knows, as a damaged document could hold
    bus.syncUnitsToFirstInstances();
    auto [l, r] = process (0.5f, 0.5f);
    // The unknown position adds no factor, so the output is one scaler's 0.5 * 0.56 = 0.28.
    EXPECT_NEAR (l, 0.5f * 0.56f, 1e-6f);

    std::tie (l, r) = process (std::numeric_limits<float>::quiet_NaN(), 0.5f);
    // A NaN on the left silences the whole pair, so the finite right side of 0.5 also comes out as
    // 0.
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

// Over a long run, with an empty chain and with a unit, every pair with a side that is not finite
// becomes silence wherever it lies, and every finite sample (the largest, the smallest) stays.
TEST_F (FXBusProcessorTest, NonFinitePairsOfARunBecomeSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Bad
    {
        int at;
        bool leftSide;
        float value;
    };
    // The bad values sit at the first and last samples and in between, on both sides, and include
    // both infinities and a negated NaN.
    const Bad bads[] { { 0, true, nan }, { 17, false, inf }, { 150, true, -inf }, { 299, false, -nan } };
    // The bus is kept across both passes, so the first pass runs an empty chain and the second
    // adds one scaler to it.
    for (const bool withUnit : { false, true })
    {
        if (withUnit)
            addScalers (1);
        std::vector<float> left (300), right (300);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = 0.25f * std::sin (0.1f * (float) i);
            right[i] = -left[i];
        }
        // The largest finite float and the smallest denormal must not count as bad; they reach the
        // chain like any other finite sample.
        left[40] = std::numeric_limits<float>::max();
        right[41] = std::numeric_limits<float>::denorm_min();
        for (const auto& bad : bads)
            (bad.leftSide ? left : right)[(size_t) bad.at] = bad.value;
        auto expectedLeft = left, expectedRight = right;
        // Silence covers both sides of a bad pair, whichever side held the bad value.
        for (const auto& bad : bads)
            expectedLeft[(size_t) bad.at] = expectedRight[(size_t) bad.at] = 0.0f;
        // With a unit, the expected output is the silenced input sent one sample at a time through
        // the fixture's processor. That processor starts from rest just like runProcessor.
        if (withUnit)
            for (size_t i = 0; i < left.size(); ++i)
            {
                auto [l, r] = process (expectedLeft[i], expectedRight[i]);
                expectedLeft[i] = l;
                expectedRight[i] = r;
            }
        // A separate processor is used because the fixture's has just produced the expected pass.
        // It receives unit memory for every chain position before the single 300-sample run.
        auto runProcessor = std::make_unique<FXBusProcessor>();
        runProcessor->reset();
        for (std::size_t pos = 0; pos < bus.chainOrder.size(); ++pos)
            runProcessor->takeUnitMemory (pos, bus.chainOrder[pos]);
        runProcessor->processStereoRun (left.data(), right.data(), (int) left.size(), bus, kSr, 120.0f, nullptr);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Exact equality is required: the run must give the same bits as the per-sample pass,
            // not just close values.
            ASSERT_EQ (left[i], expectedLeft[i]) << (withUnit ? "with a unit" : "empty chain") << ", sample " << i;
            ASSERT_EQ (right[i], expectedRight[i]) << (withUnit ? "with a unit" : "empty chain") << ", sample " << i;
        }
    }
}

TEST_F (FXBusProcessorTest, RunsGiveWhatOneCallPerSampleGives)
{
    // Units with state and feedback, a bypassed one, and two of a type sharing a type meter.
    for (const auto type : { T::Chorus, T::Delay, T::Distortion, T::Compressor, T::Distortion })
        bus.addUnitToChain (type, true);
    // Position 2 is the first Distortion, so bypassing it leaves the later Distortion to write the
    // shared type meter alone.
    bus.getSlotParams (2).enabled = false;
    // This processor runs one sample per call while the fixture's processor runs blocks. Both
    // start from reset with unit memory for each position.
    auto bySample = std::make_unique<FXBusProcessor>();
    bySample->reset();
    for (std::size_t p = 0; p < bus.chainOrder.size(); ++p)
        bySample->takeUnitMemory (p, bus.chainOrder[p]);

    juce::Random random (3);
    // Lengths cycle through r % 6, mixing single samples, short blocks and a 40-sample block. The
    // 60 runs total 10 * 73 = 730 samples, so unit state carries across many block boundaries.
    const int lengths[] = { 1, 8, 3, 16, 40, 5 };
    for (int r = 0; r < 60; ++r)
    {
        const int length = lengths[(size_t) r % std::size (lengths)];
        std::vector<float> left, right;
        for (int i = 0; i < length; ++i)
        {
            left.push_back (0.6f * (2.0f * random.nextFloat() - 1.0f));
            right.push_back (0.6f * (2.0f * random.nextFloat() - 1.0f));
        }
        auto sampleLeft = left, sampleRight = right;
        processor->processStereoRun (left.data(), right.data(), length, bus, kSr, 120.0f, nullptr);
        for (int i = 0; i < length; ++i)
            bySample->processStereoSample (sampleLeft[(size_t) i], sampleRight[(size_t) i], bus, kSr, 120.0f, nullptr);
        // Each run must match exactly; the run number is printed on failure.
        ASSERT_EQ (left, sampleLeft) << r;
        ASSERT_EQ (right, sampleRight) << r;
    }
    EXPECT_EQ (processor->slotMeters, bySample->slotMeters);
    EXPECT_EQ (processor->typeMeters, bySample->typeMeters);
    EXPECT_EQ (processor->compressorMeters, bySample->compressorMeters);
    // A non-zero Distortion type meter shows that the enabled second instance wrote it even though
    // the first instance is bypassed.
    EXPECT_GT (processor->typeMeters[(size_t) T::Distortion], 0.0f);
}

// A unit whose output stops being finite inside a run gives that sample back dry and starts again
// from rest: the samples before it come out as they would have, those after as from a fresh unit.
TEST_F (FXBusProcessorTest, AUnitGoingNonFiniteInsideARunStartsAgainFromRest)
{
    bus.addUnitToChain (T::Delay, true);
    bus.getSlotParams (0).mix = 0.5f;
    // Each processor made here starts from reset with unit memory for position 0, so twin and
    // fresh begin exactly where the fixture's processor began.
    const auto withLines = [this]
    {
        auto made = std::make_unique<FXBusProcessor>();
        made->reset();
        made->takeUnitMemory (0, bus.chainOrder[0]);
        return made;
    };
    auto twin = withLines(), fresh = withLines();
    const auto noise = [] (int length, int seed)
    {
        juce::Random random (seed);
        std::vector<float> left, right;
        for (int i = 0; i < length; ++i)
        {
            left.push_back (0.6f * (2.0f * random.nextFloat() - 1.0f));
            right.push_back (0.6f * (2.0f * random.nextFloat() - 1.0f));
        }
        return std::pair { left, right };
    };

    // The same history in both, so the line holds sound; then one value the next run reads goes bad.
    for (auto* p : { processor.get(), twin.get() })
    {
        // The fixture's processor and twin get the same 400 samples from seed 5, so their delay
        // lines hold identical history before the bad cell is written.
        auto [left, right] = noise (400, 5);
        p->processStereoRun (left.data(), right.data(), 400, bus, kSr, 120.0f, nullptr);
    }
    constexpr int bad = 13, length = 40;
    auto& slot = processor->slots[0];
    // The long line is a ring wrapped with kLongLineMask. Starting from the write index, moving
    // bad samples ahead and distanceLeft back picks the left cell that sample 13 of the next run
    // reads, given one write per sample.
    slot.longL[(std::size_t) ((slot.longWrite + bad - slot.coefficients.delay.distanceLeft) & kLongLineMask)] =
        std::numeric_limits<float>::quiet_NaN();

    const auto [inLeft, inRight] = noise (length, 6);
    auto left = inLeft, right = inRight;
    processor->processStereoRun (left.data(), right.data(), length, bus, kSr, 120.0f, nullptr);

    auto beforeLeft = inLeft, beforeRight = inRight;
    // Twin runs only the first 13 samples, which gives what the corrupted processor should produce
    // before the bad read.
    twin->processStereoRun (beforeLeft.data(), beforeRight.data(), bad, bus, kSr, 120.0f, nullptr);
    // The samples after the bad one, 40 - 13 - 1 = 26 of them, go through fresh, a processor at
    // rest, because the unit must restart from rest after sample 13.
    std::vector<float> afterLeft (inLeft.begin() + bad + 1, inLeft.end()),
        afterRight (inRight.begin() + bad + 1, inRight.end());
    fresh->processStereoRun (afterLeft.data(), afterRight.data(), length - bad - 1, bus, kSr, 120.0f, nullptr);
    for (int i = 0; i < length; ++i)
    {
        const auto at = (std::size_t) i;
        // Sample 13 itself must equal the dry input on both sides.
        const float wantLeft = i < bad ? beforeLeft[at] : (i == bad ? inLeft[at] : afterLeft[at - bad - 1]);
        const float wantRight = i < bad ? beforeRight[at] : (i == bad ? inRight[at] : afterRight[at - bad - 1]);
        ASSERT_EQ (left[at], wantLeft) << i;
        ASSERT_EQ (right[at], wantRight) << i;
    }
}

TEST (FXModulationTest, ModulatedControlsAreSummedAndHeldToTheUnitRange)
{
    struct Case
    {
        int type;
        int destination;
        float base, offset;
        float FXUnitParams::*field;
        float expected;
    };
    // Each expected value is the base plus the offset, held to 0 to 1: 0.9 + 0.5 becomes 1.0, 0.1
    // - 0.5 becomes 0.0, and a base of 1.7 is held even with no offset. Destination 43 on a Reverb
    // leaves the mix at its base.
    const Case cases[] {
        { (int) T::Reverb, 42, 0.35f, 0.25f, &FXUnitParams::mix, 0.6f },
        { (int) T::Delay, 43, 0.4f, -0.1f, &FXUnitParams::mix, 0.3f },
        { (int) T::Distortion, 44, 0.35f, 0.1f, &FXUnitParams::param1, 0.45f },
        { (int) T::Distortion, 51, 0.72f, 0.2f, &FXUnitParams::param2, 0.92f },
        { (int) T::Reverb, 84, 0.9f, 0.5f, &FXUnitParams::param1, 1.0f },
        { (int) T::Reverb, 89, 0.1f, -0.5f, &FXUnitParams::param6, 0.0f },
        { (int) T::Delay, 77, 0.45f, 0.2f, &FXUnitParams::param5, 0.65f },
        { (int) T::PrismShift, 110, 0.15f, 0.3f, &FXUnitParams::param8, 0.45f },
        { (int) T::StereoImager, 117, 0.5f, 0.25f, &FXUnitParams::mix, 0.75f },
        { (int) T::Reverb, 43, 0.35f, 0.5f, &FXUnitParams::mix, 0.35f }, // the delay's mix: not ours
        { (int) T::Ensemble3D, 45, 1.7f, 0.0f, &FXUnitParams::param1, 1.0f }, // held even without offset
    };
    for (const auto& c : cases)
    {
        FXUnitParams p = makeFXUnitDefaults (c.type);
        p.*c.field = c.base;
        ModulationSlot slots[3];
        for (auto& s : slots)
        {
            // Any non-zero source counts as active here; the next test uses source 0 for an empty
            // slot.
            s.source = 5;
            s.destination = c.destination;
            s.currentOutput = c.offset / 2.0f;
        }
        // Each of the two active slots carries half the offset, so their sum is the offset. The
        // bypassed third slot, with an output of 1.0, must add nothing.
        slots[2].bypassed = true;
        slots[2].currentOutput = 1.0f;

        const auto result = getModulatedFXUnitParams (c.type, p, slots, 3);
        EXPECT_NEAR (result.*c.field, c.expected, 1e-6f) << "type " << c.type << " destination " << c.destination;
    }
}

TEST (FXModulationTest, InactiveSlotsOtherTypesAndUnmappedControlsAreLeftAlone)
{
    FXUnitParams p = makeFXUnitDefaults ((int) T::Compressor);
    p.param6 = 1.4f; // band level: no destination, so not held
    ModulationSlot slots[2];
    slots[0].source = 0; // None
    slots[0].destination = 78;
    slots[0].currentOutput = 0.5f;
    slots[1].source = 3;
    slots[1].destination = 78;
    slots[1].currentOutput = std::numeric_limits<float>::quiet_NaN();

    // Slot 0 has source 0 and slot 1 has a NaN output, so neither moves param1 from its base.
    const auto result = getModulatedFXUnitParams ((int) T::Compressor, p, slots, 2);
    EXPECT_FLOAT_EQ (result.param1, p.param1);
    EXPECT_FLOAT_EQ (result.param6, 1.4f);

    // Type 12 lies past the last type. The record comes back equal to its input even with param1
    // at 3.0, so no holding to range happens there.
    p.param1 = 3.0f;
    EXPECT_EQ (getModulatedFXUnitParams (12, p, slots, 2), p);
}

TEST (FXModulationTest, EffectiveRecordsModulateOnlyEnabledUnits)
{
    FXBusState bus;
    // Bus index 1, with a chain of an enabled Reverb, a disabled Reverb and an enabled Delay.
    bus.resetToDefaultChain (1);
    bus.addUnitToChain (T::Reverb, true);
    bus.addUnitToChain (T::Reverb, false);
    bus.addUnitToChain (T::Delay, true);
    ModulationSlot slot;
    slot.source = 13;
    slot.destination = 42; // reverb mix
    slot.currentOutput = 0.3f;

    EffectiveUnitParams out;
    out.fill (makeFXUnitDefaults (0));
    // Position 5 lies past the three-unit chain. It is switched on first so the build can be seen
    // turning it off.
    out[5].enabled = true;
    buildEffectiveUnitParams (bus, &slot, 1, out);

    // 0.65 is the reverb's default mix of 0.35 plus the slot's 0.3, well inside the range, so
    // nothing is held.
    EXPECT_NEAR (out[0].mix, 0.65f, 1e-6f);
    // The disabled second Reverb comes out as its rack record, unmodulated. The Delay, which no
    // slot reaches, comes out as the shared Delay record.
    EXPECT_EQ (out[1], bus.rackSlots[1]);
    EXPECT_EQ (out[2], bus.units[(std::size_t) T::Delay]);
    EXPECT_FALSE (out[5].enabled);

    // A shorter chain disables the positions it left, back to the length built last time.
    EXPECT_EQ (buildEffectiveUnitParams (bus, &slot, 1, out), 3u);
    bus.removeUnitFromChain (2);
    bus.removeUnitFromChain (1);
    // Given the previous length of 3, the build switches off positions 1 and 2, which the
    // shortened chain no longer holds. Position 0 stays enabled.
    EXPECT_EQ (buildEffectiveUnitParams (bus, &slot, 1, out, 3), 1u);
    EXPECT_TRUE (out[0].enabled);
    EXPECT_FALSE (out[1].enabled);
    EXPECT_FALSE (out[2].enabled);
}

TEST (FXModulationTest, EffectiveRecordsTakeEverySlotThatReachesTheirUnits)
{
    // Every unit of the chain as getModulatedFXUnitParams makes it from all the slots: slots to
    // the first and last effect destinations, several on one control whose order shows in the sum,
    // slots elsewhere or inactive in between, more slots than the matrix has, and none.
    FXBusState bus;
    bus.resetToDefaultChain (1);
    for (const auto type : { T::Reverb, T::Delay, T::StereoImager, T::Compressor, T::Chorus })
        bus.addUnitToChain (type, true);
    const auto slotTo = [] (int destination, float output, int source = 7, bool bypassed = false)
    {
        ModulationSlot slot;
        slot.source = source;
        slot.destination = destination;
        slot.currentOutput = output;
        slot.bypassed = bypassed;
        return slot;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<ModulationSlot> slots;
    };
    // The crowd has kNumModSlots + 8 slots alternating between destinations 42 and 117, with
    // outputs from -0.015 to 0.025, so both builders must agree on how many slots they read.
    std::vector<ModulationSlot> crowd;
    for (int i = 0; i < kNumModSlots + 8; ++i)
        crowd.push_back (slotTo (i % 2 == 0 ? 42 : 117, 0.01f * (float) (i % 5) - 0.015f));
    const Case cases[] = {
        { "ends of the range", { slotTo (42, 0.2f), slotTo (117, -0.3f), slotTo (41, 0.5f), slotTo (118, 0.5f) } },
        { "order of one control's sum",
          { slotTo (42, 0.7f), slotTo (3, 0.4f), slotTo (42, -0.6f), slotTo (42, 1e-8f) } },
        { "inactive between",
          { slotTo (42, 0.1f, 0), slotTo (42, 0.2f, 7, true), slotTo (42, nan), slotTo (42, 0.05f) } },
        { "more than the matrix holds", crowd },
        { "none", {} },
    };
    for (const auto& c : cases)
    {
        EffectiveUnitParams out;
        // The empty case passes a null pointer with a count of 0.
        const auto* slots = c.slots.empty() ? nullptr : c.slots.data();
        const auto n = buildEffectiveUnitParams (bus, slots, (int) c.slots.size(), out);
        ASSERT_EQ (n, bus.chainOrder.size()) << c.name;
        // The reference starts each position from getEffectiveSlotParams, the lookup the audio
        // side uses.
        for (std::size_t j = 0; j < n; ++j)
            EXPECT_EQ (out[j], getModulatedFXUnitParams ((int) bus.chainOrder[j], bus.getEffectiveSlotParams (j), slots,
                                                         (int) c.slots.size()))
                << c.name << ", unit " << j;
    }
}

} // namespace Brimlark
