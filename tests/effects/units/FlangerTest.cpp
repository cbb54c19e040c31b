// Flanger: the comb of a fixed delay, sweeping with depth, and the tempo-synced rate.
#include "effects/units/Flanger.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Enabled flanger with mix 1, so the output is the wet comb alone.
    FXUnitParams flanger()
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Flanger);
        p.enabled = true;
        p.mix = 1.0f;
        p.param3 = 0.5f; // no feedback
        return p;
    }

    // The lambda supplies bpm, an argument that renderUnit does not pass itself. The optional
    // state lets a test inspect the slot after rendering.
    Stereo renderFlanger (const FXUnitParams& p, const Stereo& in, float bpm = 120.0f,
                          SingleFXSlotProcessor* state = nullptr)
    {
        return renderUnit ([bpm] (float& l, float& r, const FXUnitParams& q, SingleFXSlotProcessor& s,
                                  float sr) { processFlanger (l, r, q, s, sr, bpm); },
                           p, in, state);
    }
} // namespace

TEST (FlangerTest, FixedDelayCombNotchesAtHalfItsPeriod)
{
    auto p = flanger();
    p.param2 = 0.0f; // delay stays at 8 samples: notches at 3 kHz, 9 kHz, ...
    struct Case
    {
        float hz, gain;
    };
    // The expected gains fit |cos(pi x f x 8 / 48000)|: 3 kHz gives cos(pi/2) = 0, 6 kHz gives
    // cos(pi) = 1, and 1.5 kHz gives cos(pi/4), about 0.7071.
    for (const auto c : { Case { 3000.0f, 0.0f }, Case { 6000.0f, 1.0f }, Case { 1500.0f, 0.7071f } })
    {
        const auto tone = makeSine (c.hz, 0.01f, 24000);
        const auto out = renderFlanger (p, Stereo { tone, tone });
        // Measuring starts at sample 9600, after the comb has filled.
        EXPECT_NEAR (toneAmplitude (out.l, c.hz, 9600, kToneWindow) / 0.01f, c.gain, 0.01f) << c.hz;
    }
}

TEST (FlangerTest, DepthSweepsTheComb)
{
    const auto tone = makeSine (1000.0f, 0.3f, 96000);
    auto p = flanger();
    p.flag1 = false;
    p.param1 = 0.5f; // 1.58 Hz
    p.param2 = 0.0f;
    const float still = levelVariation (renderFlanger (p, Stereo { tone, tone }).l, 4800, 91200);
    p.param2 = 0.65f;
    const float moving = levelVariation (renderFlanger (p, Stereo { tone, tone }).l, 4800, 91200);
    // Without depth the comb stays fixed and the tone level is steady; with depth 0.65 the level
    // swings widely.
    EXPECT_LT (still, 0.01f);
    EXPECT_GT (moving, 0.5f);
}

TEST (FlangerTest, RateIsFreeOrSyncedAboveTwentyBpm)
{
    struct Case
    {
        bool sync;
        float bpm, control;
        double hz;
    };
    // The free rate is 0.08 + 6 x control squared, so 0.5 gives 1.58 Hz. Synced rates start from
    // bpm/60 beats per second, such as 2 at 120 bpm. At 20 bpm the free formula applies again.
    const Case cases[] {
        { false, 120.0f, 0.5f, 0.08 + 6.0 * 0.25 },
        { true, 120.0f, 0.5f, 2.0 * 1.125 },
        { true, 90.0f, 0.0f, 1.5 * 0.125 },
        { true, 20.0f, 0.5f, 0.08 + 6.0 * 0.25 },
    };
    for (const auto& c : cases)
    {
        auto p = flanger();
        p.flag1 = c.sync;
        p.param1 = c.control;
        auto state = makeSlotState();
        // After 1000 samples the phase should equal the fractional part of 1000 x hz /
        // kSampleRate. For example, 1.58 Hz gives 1580 / kSampleRate.
        renderFlanger (p, impulse (1000), c.bpm, state.get());
        EXPECT_NEAR (state->flangerPhase, std::fmod (1000.0 * c.hz / kSampleRate, 1.0), 1e-4)
            << c.sync << " " << c.bpm;
    }
}

TEST (FlangerTest, StrongestFeedbackStaysBounded)
{
    auto p = flanger();
    // Feedback runs from none to the strongest setting. Full-scale noise must stay finite and
    // within plus or minus 1.
    for (float feedback : { 0.0f, 1.0f })
    {
        p.param3 = feedback;
        const auto out = renderFlanger (p, Stereo { makeNoise (1.0f, 48000, 5), makeNoise (1.0f, 48000, 6) });
        EXPECT_LE (peakAbs (out.l, 0, out.l.size()), 1.0f);
        EXPECT_TRUE (allFinite (out));
    }
}

} // namespace Brimlark
