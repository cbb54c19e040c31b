// Delay: echo time, feedback decay, ping-pong, LINK, tempo sync and the feedback limit.
#include "effects/units/Delay.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
    using namespace test;

    // Sets both channel times from one control, with free timing, NORM mode, no feedback and full
    // wet, so an input yields one echo per channel.
    FXUnitParams plainDelay (float timeControl)
    {
        auto p = makeFXUnitDefaults ((int) FXUnitType::Delay);
        p.enabled = true;
        p.mode = 0;      // NORM
        p.flag2 = false; // free time
        p.param1 = p.param2 = timeControl;
        p.param3 = 0.0f;
        p.param5 = 0.0f; // widest band
        p.mix = 1.0f;
        return p;
    }

    // processDelay takes the tempo as a sixth argument, so a lambda binds bpm to fit the
    // five-argument form that renderUnit calls.
    Stereo renderDelay (const FXUnitParams& p, const Stereo& in, float bpm = 120.0f)
    {
        return renderUnit ([bpm] (float& l, float& r, const FXUnitParams& q, SingleFXSlotProcessor& s,
                                  float sr) { processDelay (l, r, q, s, sr, bpm); },
                           p, in);
    }

    // Writes a 1 kHz tone at 0.1 for the first burst samples, then silence. Either side can be
    // left silent, as the ping-pong test does with the right.
    Stereo toneBurst (std::size_t total, std::size_t burst, bool left = true, bool right = true)
    {
        Stereo s { std::vector<float> (total), std::vector<float> (total) };
        const auto tone = makeSine (1000.0f, 0.1f, burst);
        for (std::size_t i = 0; i < burst; ++i)
        {
            s.l[i] = left ? tone[i] : 0.0f;
            s.r[i] = right ? tone[i] : 0.0f;
        }
        return s;
    }
} // namespace

TEST (DelayTest, EchoArrivesAtTheSetTime)
{
    struct Case
    {
        float control;
        std::size_t samples; // trunc((0.03 + 0.85 control) x 48000)
    };
    // For control 0.5: (0.03 + 0.425) × 48000 = 21840. The peak searches start past sample 0.
    for (const auto c : { Case { 0.0f, 1440 }, Case { 0.5f, 21840 }, Case { 1.0f, 42240 } })
    {
        const auto out = renderDelay (plainDelay (c.control), impulse (50000, 0.5f, 0.5f));
        EXPECT_EQ (indexOfPeak (out.l, 1, 49999), c.samples) << "control " << c.control;
        EXPECT_EQ (indexOfPeak (out.r, 1, 49999), c.samples);
        EXPECT_EQ (peakAbs (out.l, 1, c.samples - 1), 0.0f); // nothing before the echo
    }
}

TEST (DelayTest, FeedbackScalesEachRepeat)
{
    for (float g : { 0.3f, 0.6f })
    {
        auto p = plainDelay (0.2f); // 0.2 s = 9600 samples
        p.param3 = g;
        // Repeats land every 9600 samples. Each one is measured 200 samples after its start, over
        // 2000 samples that stay inside the 2400-sample burst's copy.
        const auto out = renderDelay (p, toneBurst (9600 * 5, 2400));
        float previous = 0.0f;
        for (std::size_t k = 1; k <= 4; ++k)
        {
            const float level = toneAmplitude (out.l, 1000.0f, k * 9600 + 200, 2000);
            if (k > 1)
            {
                // Each pass loses the feedback gain and a little to the band filter at 1 kHz.
                EXPECT_LT (level / previous, g) << "repeat " << k;
                EXPECT_GT (level / previous, 0.93f * g) << "repeat " << k;
            }
            previous = level;
        }
    }
}

TEST (DelayTest, FeedbackAboveTheLimitActsAsTheLimit)
{
    // Treats 0.88 as the feedback limit: a control of 1.0 must give identical output sample for
    // sample. With repeats every 50 ms over two seconds, the peak still stays under 1.
    auto atLimit = plainDelay (0.05f);
    atLimit.param3 = 0.88f;
    auto above = atLimit;
    above.param3 = 1.0f;
    const auto in = toneBurst (96000, 4800);
    const auto a = renderDelay (atLimit, in);
    const auto b = renderDelay (above, in);
    EXPECT_EQ (a.l, b.l);
    EXPECT_LT (peakAbs (b.l, 0, b.l.size()), 1.0f);
}

TEST (DelayTest, PingPongAlternatesSides)
{
    struct Case
    {
        int mode;
        std::array<bool, 3> echoOnLeft; // repeats 1..3 of a left-only burst
        std::array<bool, 3> echoOnRight;
    };
    // Mode 1 sends a left-only burst to the right on repeat 2 and back to the left on repeat 3.
    // Modes 0 and 2 keep every repeat on the left. A side counts as echoing above 1e-3.
    for (const auto c : { Case { 1, { true, false, true }, { false, true, false } },
                          Case { 0, { true, true, true }, { false, false, false } },
                          Case { 2, { true, true, true }, { false, false, false } } })
    {
        auto p = plainDelay (0.2f);
        p.mode = c.mode;
        p.param3 = 0.7f;
        const auto out = renderDelay (p, toneBurst (9600 * 4, 2400, true, false));
        for (std::size_t k = 1; k <= 3; ++k)
        {
            const float l = toneAmplitude (out.l, 1000.0f, k * 9600 + 200, 2000);
            const float r = toneAmplitude (out.r, 1000.0f, k * 9600 + 200, 2000);
            EXPECT_EQ (l > 1.0e-3f, c.echoOnLeft[k - 1]) << "mode " << c.mode << " repeat " << k;
            EXPECT_EQ (r > 1.0e-3f, c.echoOnRight[k - 1]) << "mode " << c.mode << " repeat " << k;
        }
    }
}

TEST (DelayTest, LinkMakesTheRightTimeFollowTheLeft)
{
    auto p = plainDelay (0.1f);
    p.param2 = 0.4f;
    const auto unlinked = renderDelay (p, impulse (24000, 0.5f, 0.5f));
    EXPECT_EQ (indexOfPeak (unlinked.r, 1, 23999), 17760u); // (0.03 + 0.34) s

    // With flag1 set, the right time follows the left control of 0.1. Both echoes then land at
    // 0.115 s (5520 samples) instead of the right's own 0.37 s.
    p.flag1 = true;
    const auto linked = renderDelay (p, impulse (24000, 0.5f, 0.5f));
    EXPECT_EQ (indexOfPeak (linked.l, 1, 23999), 5520u); // (0.03 + 0.085) s
    EXPECT_EQ (indexOfPeak (linked.r, 1, 23999), 5520u);
}

TEST (DelayTest, TempoSyncPicksATableEntryAboveTwentyBpm)
{
    struct Case
    {
        float control, bpm;
        float seconds;
    };
    // The cases fit a table index of trunc(7.99 × control) into beat fractions from 1/8 to 2
    // beats. At 120 bpm a beat is 0.5 s, so index 3 gives 0.25 s. At 20 bpm or less the free time
    // 0.03 + 0.85 × control applies.
    const Case cases[] {
        { 1.0f, 120.0f, 1.0f },    // index 7: 2 beats
        { 0.0f, 120.0f, 0.0625f }, // index 0: 1/8 beat
        { 0.5f, 120.0f, 0.25f },   // trunc(3.995) = 3: half a beat
        { 0.7f, 90.0f, 2.0f / 3.0f }, // trunc(5.593) = 5: one beat at 90 bpm
        { 1.0f, 20.0f, 0.88f },    // 20 bpm and below: the free time
        { 1.0f, 0.0f, 0.88f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (delayTimeSeconds (c.control, true, c.bpm), c.seconds, 1e-6f) << c.control << " at " << c.bpm;

    // When rendered, full control synced at 120 bpm puts the echo at 1 s, which is 48000 samples.
    auto p = plainDelay (1.0f);
    p.flag2 = true;
    const auto out = renderDelay (p, impulse (50000, 0.5f, 0.5f), 120.0f);
    EXPECT_EQ (indexOfPeak (out.l, 1, 49999), 48000u);
}

TEST (DelayTest, MixIsGatedAndLimited)
{
    const auto in = toneBurst (20000, 4000);
    auto p = plainDelay (0.1f);
    // A mix at or below zero, or as small as 0.001, returns the input exactly. A mix of 3.0
    // renders the same as 1.0.
    p.mix = -0.3f;
    EXPECT_EQ (renderDelay (p, in).l, in.l);
    p.mix = 0.001f;
    EXPECT_EQ (renderDelay (p, in).l, in.l);

    p.mix = 3.0f;
    const auto over = renderDelay (p, in);
    p.mix = 1.0f;
    EXPECT_EQ (over.l, renderDelay (p, in).l);
}

} // namespace Brimlark
