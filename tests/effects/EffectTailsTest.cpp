// Ring times of effect units and chains: longer with more feedback or longer lines, nothing from a unit that is off.
#include "effects/EffectTails.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
constexpr float kSr = 48000.0f, kBpm = 120.0f;

// Starts from the type's defaults, forces the unit on and, when a member pointer is given, sets
// that one field; with no field it returns the enabled defaults unchanged.
FXUnitParams unit (FXUnitType type, float FXUnitParams::*field = nullptr, float value = 0.0f)
{
    auto p = makeFXUnitDefaults ((int) type);
    p.enabled = true;
    if (field != nullptr)
        p.*field = value;
    return p;
}

TEST (EffectTails, MoreFeedbackOrALongerLineRingsLonger)
{
    // Each case names one parameter of one unit type and two settings of it, where the longer one
    // is expected to ring longer.
    struct Case
    {
        const char* what;
        FXUnitType type;
        float FXUnitParams::*field;
        float shorter, longer;
    };
    const Case kCases[] {
        { "reverb size", FXUnitType::Reverb, &FXUnitParams::param1, 0.2f, 0.9f },
        { "reverb pre-delay", FXUnitType::Reverb, &FXUnitParams::param2, 0.0f, 1.0f },
        { "delay feedback", FXUnitType::Delay, &FXUnitParams::param3, 0.1f, 0.8f },
        { "delay time", FXUnitType::Delay, &FXUnitParams::param1, 0.1f, 0.9f },
        { "prism feedback", FXUnitType::PrismShift, &FXUnitParams::param6, 0.1f, 0.8f },
        { "flanger feedback", FXUnitType::Flanger, &FXUnitParams::param3, 0.5f, 0.95f },
        { "chorus feedback", FXUnitType::Chorus, &FXUnitParams::param5, 0.0f, 1.0f },
    };
    for (const auto& c : kCases)
    {
        // Both tails come from otherwise identical units, so any difference between them comes
        // from the one field being tested.
        const float a = effectUnitTailSeconds (c.type, unit (c.type, c.field, c.shorter), kBpm, kSr);
        const float b = effectUnitTailSeconds (c.type, unit (c.type, c.field, c.longer), kBpm, kSr);
        EXPECT_GT (b, a) << c.what;
        // A positive shorter tail and a bound of 60 s keep a case from passing when one tail is
        // zero or runs unbounded.
        EXPECT_GT (a, 0.0f) << c.what;
        EXPECT_LT (b, 60.0f) << c.what;
    }

    // A large reverb takes its 80 dB over some seconds; a silent one adds nothing.
    const float big =
        effectUnitTailSeconds (FXUnitType::Reverb, unit (FXUnitType::Reverb, &FXUnitParams::param1, 0.9f), kBpm, kSr);
    EXPECT_GT (big, 1.5f);
    EXPECT_LT (big, 6.0f);
    // A mix of zero means the unit is heard not at all, so its tail is exactly zero and is not
    // merely short.
    EXPECT_EQ (
        effectUnitTailSeconds (FXUnitType::Reverb, unit (FXUnitType::Reverb, &FXUnitParams::mix, 0.0f), kBpm, kSr),
        0.0f);
    // A synced delay's echoes slow down with the tempo.
    const auto delay = unit (FXUnitType::Delay);
    // One beat lasts 1 s at 60 bpm and about 0.33 s at 180 bpm, so the same default delay rings
    // longer at the slower tempo.
    EXPECT_GT (effectUnitTailSeconds (FXUnitType::Delay, delay, 60.0f, kSr),
               effectUnitTailSeconds (FXUnitType::Delay, delay, 180.0f, kSr));
}

TEST (EffectTails, AChainAddsItsEnabledUnits)
{
    FXBusState bus;
    bus.resetToDefaultChain (0);
    // The reset chain holds no enabled unit, so its total tail is zero.
    EXPECT_EQ (effectBusTailSeconds (bus, kBpm, kSr), 0.0f);

    bus.addUnitToChain (FXUnitType::Delay, true);
    bus.addUnitToChain (FXUnitType::Reverb, true);
    bus.addUnitToChain (FXUnitType::Reverb, false); // a second reverb, switched off
    bus.syncUnitsToFirstInstances();
    // The expected tails are read from the per-type records in bus.units, so the disabled second
    // reverb should add nothing to the bus total.
    const float delay = effectUnitTailSeconds (FXUnitType::Delay, bus.units[(size_t) FXUnitType::Delay], kBpm, kSr);
    const float reverb = effectUnitTailSeconds (FXUnitType::Reverb, bus.units[(size_t) FXUnitType::Reverb], kBpm, kSr);
    EXPECT_FLOAT_EQ (effectBusTailSeconds (bus, kBpm, kSr), delay + reverb);
}

} // namespace
} // namespace Brimlark
