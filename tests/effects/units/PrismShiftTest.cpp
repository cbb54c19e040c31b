// Prism shift: frequency shift up, down and mirrored, spread, idle settings, feedback and balance.
#include "effects/units/PrismShift.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Shift f = 2 (control - 0.5) x 537.5 Hz with range 0.5; no spread, delay, feedback or blur.
    FXUnitParams shifter (float shiftHz, float direction)
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::PrismShift);
        p.enabled = true;
        // Inverts the shift map, so 200 Hz gives 0.5 + 200/1075, about 0.686, and 0 Hz gives 0.5.
        p.param1 = 0.5f + shiftHz / (2.0f * 537.5f);
        p.param2 = 0.5f;
        // In the cases below, direction 1 shifts only, 0 mirrors only, and 0.5 gives both
        // sidebands equally.
        p.param3 = direction;
        p.param4 = 0.0f;
        p.param5 = 0.0f;
        p.param6 = 0.0f;
        // Balance at 0.5 is centred; setting it to 1 silences the left side of the wet signal.
        p.param7 = 0.5f;
        p.param8 = 0.0f;
        p.mix = 1.0f;
        return p;
    }

    // The tempo is fixed at 120 bpm through the lambda, since renderUnit passes no tempo.
    Stereo renderShifter (const FXUnitParams& p, const Stereo& in)
    {
        return renderUnit ([] (float& l, float& r, const FXUnitParams& q, SingleFXSlotProcessor& s,
                               float sr) { processPrismShift (l, r, q, s, sr, 120.0f); },
                           p, in);
    }

    Stereo sine1k (std::size_t n = kToneWindow * 3)
    {
        const auto tone = makeSine (1000.0f, 0.1f, n);
        return { tone, tone };
    }

    // Measures two tone windows after skipping the first, so start-up transients are left out.
    float level (const std::vector<float>& x, float hz) { return toneAmplitude (x, hz, kToneWindow, kToneWindow * 2); }
} // namespace

TEST (PrismShiftTest, MovesASineByTheShift)
{
    struct Case
    {
        float inputHz, shiftHz, direction;
        float expectedHz, imageHz;
    };
    // Each case lists the shifted frequency (input plus the signed shift) and its mirror image
    // (input minus it). For example, 1000 Hz shifted by 200 Hz gives 1200 Hz and 800 Hz.
    const Case cases[] {
        { 1000.0f, 200.0f, 1.0f, 1200.0f, 800.0f }, // shifted only
        { 1000.0f, -200.0f, 1.0f, 800.0f, 1200.0f },
        { 1000.0f, 200.0f, 0.0f, 800.0f, 1200.0f }, // mirrored only
        { 1000.0f, 350.0f, 0.75f, 1350.0f, 650.0f }, // mostly shifted
        { 150.0f, 100.0f, 1.0f, 250.0f, 50.0f },
        { 9000.0f, -500.0f, 1.0f, 8500.0f, 9500.0f },
    };
    for (const auto& c : cases)
    {
        const auto tone = makeSine (c.inputHz, 0.1f, kToneWindow * 3);
        const auto out = renderShifter (shifter (c.shiftHz, c.direction), Stereo { tone, tone });
        const float wanted = level (out.l, c.expectedHz);
        EXPECT_GT (wanted, 0.05f) << c.inputHz << " by " << c.shiftHz << ", direction " << c.direction;
        // The input tone must be cancelled to below 2% of the shifted tone.
        EXPECT_LT (level (out.l, c.inputHz), 0.02f * wanted);
        const float imageRatio = level (out.l, c.imageHz) / wanted;
        // The exact float comparison works because the case stores the same 0.75f literal.
        if (c.direction == 0.75f)
            EXPECT_NEAR (imageRatio, 0.5f, 0.03f); // weights 1 and 0.5, normalised to 2/3 and 1/3
        else
            EXPECT_LT (imageRatio, 0.03f) << c.inputHz << " by " << c.shiftHz << ", direction " << c.direction;
    }
}

TEST (PrismShiftTest, CentredDirectionGivesBothSidebands)
{
    const auto out = renderShifter (shifter (300.0f, 0.5f), sine1k());
    // A centred direction should give equal sidebands at 1000 plus and minus 300 Hz, within 5%.
    EXPECT_NEAR (level (out.l, 1300.0f) / level (out.l, 700.0f), 1.0f, 0.05f);
}

TEST (PrismShiftTest, SpreadShiftsTheChannelsApart)
{
    auto p = shifter (200.0f, 1.0f);
    p.param4 = 0.5f; // w = (35 + 170) x 0.5 = 102.5 Hz
    const auto out = renderShifter (p, sine1k());
    // The left channel moves up by another 102.5 Hz, from 1200 to 1302.5 Hz, and the right channel
    // moves down to 1097.5 Hz.
    EXPECT_GT (toneAmplitude (out.l, 1302.5f, kToneWindow, kToneWindow * 2), 0.05f);
    EXPECT_GT (toneAmplitude (out.r, 1097.5f, kToneWindow, kToneWindow * 2), 0.05f);
}

TEST (PrismShiftTest, IdleSettingsReturnTheInput)
{
    const auto in = Stereo { makeNoise (0.5f, 4000, 1), makeNoise (0.5f, 4000, 2) };
    auto p = shifter (0.0f, 0.5f);
    // ASSERT stops the test here, because the exact-equality checks only make sense for an idle
    // setting.
    ASSERT_TRUE (prismShiftIsIdle (p));
    const auto out = renderShifter (p, in);
    EXPECT_EQ (out.l, in.l);
    EXPECT_EQ (out.r, in.r);

    p.flag1 = true; // mono in is never idle
    EXPECT_FALSE (prismShiftIsIdle (p));
}

TEST (PrismShiftTest, FeedbackIsLimitedAndBounded)
{
    auto atLimit = shifter (150.0f, 1.0f);
    // A short delay with feedback at 0.88, taken here as the limit. Raising the feedback control
    // to 1 must render the same samples, so the feedback stops at 0.88.
    atLimit.param5 = 0.05f;
    atLimit.param6 = 0.88f;
    auto above = atLimit;
    above.param6 = 1.0f;
    const auto in = Stereo { makeNoise (1.0f, 48000, 3), makeNoise (1.0f, 48000, 4) };
    const auto a = renderShifter (atLimit, in);
    EXPECT_EQ (a.l, renderShifter (above, in).l);
    EXPECT_TRUE (allFinite (a));
    // Full-scale noise with feedback must stay finite and peak below 4.
    EXPECT_LT (peakAbs (a.l, 0, a.l.size()), 4.0f);
}

TEST (PrismShiftTest, BalanceFadesOneSideOfTheWet)
{
    auto p = shifter (200.0f, 1.0f);
    // With mix at 1 there is no dry path, so full balance leaves the left output exactly silent.
    p.param7 = 1.0f;
    const auto out = renderShifter (p, sine1k());
    EXPECT_EQ (peakAbs (out.l, 0, out.l.size()), 0.0f);
    EXPECT_GT (level (out.r, 1200.0f), 0.05f);
}

} // namespace Brimlark
