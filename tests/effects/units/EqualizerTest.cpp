// Equalizer: band gain at the centre, shelves, pass shapes, and the flat identity.
#include "effects/units/Equalizer.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Gain controls at 0.5 mean 0 dB for both bands, because controlForGainDb(0) is 0.5.
    FXUnitParams flatEq()
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Equalizer);
        p.enabled = true;
        p.param3 = 0.5f;
        p.param6 = 0.5f;
        p.mix = 1.0f;
        return p;
    }

    // This inverts a 20 Hz x 1000^control map, so 200 Hz gives log 10 / log 1000 = 1/3 and 20 kHz
    // gives 1.
    float controlForHz (float hz) { return std::log (hz / 20.0f) / std::log (1000.0f); }
    // The control covers -18 to +18 dB, so 12 dB gives 0.5 + 12/36, about 0.833.
    float controlForGainDb (float db) { return 0.5f + db / 36.0f; }

    // The helper renders three tone windows at 0.1 amplitude and measures only the last window,
    // after the filter has settled. It returns the gain in dB against the input level.
    float gainDbAt (const FXUnitParams& p, float hz)
    {
        const auto tone = makeSine (hz, 0.1f, kToneWindow * 3);
        const auto out = renderUnit (processEqualizer, p, Stereo { tone, tone });
        return decibels (toneAmplitude (out.l, hz, kToneWindow * 2, kToneWindow) / 0.1f);
    }
} // namespace

TEST (EqualizerTest, BandGainAtTheBandFrequency)
{
    struct Case
    {
        bool highBand;
        int shape;
        float hz, gainDb, measureHz, tolerance;
    };
    // shape 1 is a bell and 0 a shelf, and measureHz can differ from the band frequency. Shelf
    // cases get looser tolerances.
    const Case cases[] {
        { false, 1, 200.0f, 12.0f, 200.0f, 0.1f },   // bell at its centre
        { false, 1, 1000.0f, -9.0f, 1000.0f, 0.1f },
        { true, 1, 4000.0f, 15.0f, 4000.0f, 0.1f },
        { true, 1, 10000.0f, -6.0f, 10000.0f, 0.1f },
        { false, 0, 400.0f, 9.0f, 20.0f, 0.3f },     // low shelf, far below
        { false, 0, 400.0f, 9.0f, 12000.0f, 0.2f },  // ... and far above: flat
        { true, 0, 2000.0f, -9.0f, 20000.0f, 0.3f }, // high shelf, far above
        { true, 0, 2000.0f, -9.0f, 50.0f, 0.2f },
    };
    for (const auto& c : cases)
    {
        auto p = flatEq();
        // A shelf is flat on the side of its frequency that it does not lift.
        const bool flatHere = c.shape == 0 && (c.highBand ? c.measureHz < c.hz : c.measureHz > c.hz);
        (c.highBand ? p.param4 : p.param1) = controlForHz (c.hz);
        (c.highBand ? p.param6 : p.param3) = controlForGainDb (c.gainDb);
        (c.highBand ? p.subMode2 : p.subMode1) = c.shape;
        (c.highBand ? p.param5 : p.param2) = 0.5f;
        // A low shelf at 400 Hz measured at 12 kHz has measureHz above hz, so flatHere is true and
        // 0 dB is expected.
        EXPECT_NEAR (gainDbAt (p, c.measureHz), flatHere ? 0.0f : c.gainDb, c.tolerance)
            << (c.highBand ? "high " : "low ") << c.shape << " " << c.hz << " at " << c.measureHz;
    }
}

TEST (EqualizerTest, PassShapesIgnoreTheGain)
{
    auto p = flatEq();
    // The gain stays at 0 dB, yet 40 Hz still drops by more than 20 dB, so the pass shape ignores
    // the gain control.
    p.subMode1 = 2; // high-pass
    p.param1 = controlForHz (500.0f);
    EXPECT_LT (gainDbAt (p, 40.0f), -20.0f);
    EXPECT_NEAR (gainDbAt (p, 8000.0f), 0.0f, 0.2f);

    p = flatEq();
    p.subMode2 = -4; // low-pass
    p.param4 = controlForHz (1000.0f);
    EXPECT_LT (gainDbAt (p, 12000.0f), -20.0f);
    EXPECT_NEAR (gainDbAt (p, 60.0f), 0.0f, 0.2f);
}

TEST (EqualizerTest, FlatBandsReturnTheInput)
{
    const auto in = Stereo { makeNoise (0.5f, 4000, 1), makeNoise (0.5f, 4000, 2) };
    for (int shape : { 0, 1 })
    {
        auto p = flatEq();
        p.subMode1 = p.subMode2 = shape;
        p.param3 = 0.5f + 0.04f / 36.0f; // below 0.05 dB counts as flat
        const auto out = renderUnit (processEqualizer, p, in);
        // The comparison is exact: flat bands must copy the samples unchanged, not just come
        // close.
        EXPECT_EQ (out.l, in.l);
        EXPECT_EQ (out.r, in.r);
    }
}

} // namespace Brimlark
