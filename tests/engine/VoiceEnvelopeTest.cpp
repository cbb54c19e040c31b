// Envelope timing, stage flow, retrigger and release, and the engine's curve function.
#include "engine/VoiceEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Brimlark
{
namespace
{

// Runs the envelope until `stop` holds (or maxSamples pass) and returns the samples taken.
template <typename Stop>
int runUntil (VoiceEnvelope& env, const EnvelopeState& s, float sr, Stop stop, int maxSamples = 1000000)
{
    // n counts from 1, so the result is the number of samples processed including the one that met
    // `stop`, and -1 means it was never met.
    for (int n = 1; n <= maxSamples; ++n)
    {
        env.processSample (s, sr);
        if (stop (env))
            return n;
    }
    return -1;
}

TEST (VoiceEnvelopeTest, ZeroAttackReachesFullLevelOnTheExpectedSample)
{
    struct Case { float sampleRate; int sample; };
    // Even a zero attack takes a fixed number of samples: 24 at 48 kHz and 23 at 44.1 kHz fit a
    // floor near 0.5 ms (48000·0.0005 = 24, 44100·0.0005 = 22.05 rounded up).
    for (const Case c : { Case { 44100.0f, 23 }, Case { 48000.0f, 24 } })
    {
        EnvelopeState s;
        s.attackSec = 0.0f;
        VoiceEnvelope env;
        env.noteOn();
        // Each earlier sample stays below 1, so the peak arrives on the counted sample and not
        // sooner.
        for (int n = 1; n < c.sample; ++n)
            EXPECT_LT (env.processSample (s, c.sampleRate), 1.0f) << c.sampleRate << " Hz, sample " << n;
        EXPECT_EQ (env.processSample (s, c.sampleRate), 1.0f) << c.sampleRate << " Hz";
        // No hold runs here: the sample that reaches 1 also moves the envelope to decay.
        EXPECT_EQ (env.stage, VoiceEnvelope::kDecay);
    }
}

TEST (VoiceEnvelopeTest, ZeroDecayAndReleaseLastOneMillisecond)
{
    EnvelopeState s;
    s.attackSec = 0.0f;
    s.decaySec = 0.0f;
    s.sustainLevel = 0.25f;
    s.releaseSec = 0.0f;
    VoiceEnvelope env;
    env.noteOn();
    // This run only gets past the attack; its count is not needed.
    runUntil (env, s, 48000.0f, [] (const VoiceEnvelope& e) { return e.stage == VoiceEnvelope::kDecay; });
    // 0.001 s at 48 kHz is 48 samples; float accumulation may need one more.
    const int decay = runUntil (env, s, 48000.0f, [] (const VoiceEnvelope& e) { return e.stage == VoiceEnvelope::kSustain; });
    EXPECT_GE (decay, 48);
    EXPECT_LE (decay, 49);
    // The decay ends exactly on the sustain level rather than only nearing it.
    EXPECT_EQ (env.level, 0.25f);

    env.release();
    // A zero release also takes the 1 ms floor and ends on exactly 0.
    const int release = runUntil (env, s, 48000.0f, [] (const VoiceEnvelope& e) { return e.isIdle(); });
    EXPECT_GE (release, 48);
    EXPECT_LE (release, 49);
    EXPECT_EQ (env.level, 0.0f);
}

TEST (VoiceEnvelopeTest, HoldIsSkippedAtOneMillisecondOrLess)
{
    struct Case { float holdSec; int holdSamples; };
    // At 48 kHz a 0.002 s hold lasts about 96 samples.
    for (const Case c : { Case { 0.0f, 0 }, Case { 0.001f, 0 }, Case { 0.002f, 96 } })
    {
        EnvelopeState s;
        s.attackSec = 0.0f;
        s.holdSec = c.holdSec;
        s.decaySec = 0.5f;
        s.sustainLevel = 0.0f;
        VoiceEnvelope env;
        env.noteOn();
        // This stops on the first sample past the attack; the stage is then hold, or decay when
        // the hold was skipped.
        runUntil (env, s, 48000.0f, [] (const VoiceEnvelope& e) { return e.stage != VoiceEnvelope::kAttack; });
        if (c.holdSamples == 0)
        {
            EXPECT_EQ (env.stage, VoiceEnvelope::kDecay) << c.holdSec;
            continue;
        }
        ASSERT_EQ (env.stage, VoiceEnvelope::kHold) << c.holdSec;
        int held = 0;
        // The 1000-sample cap stops the loop if the hold never ends. Every held sample stays at
        // exactly 1.
        while (env.stage == VoiceEnvelope::kHold && held < 1000)
        {
            EXPECT_EQ (env.processSample (s, 48000.0f), 1.0f);
            ++held;
        }
        EXPECT_NEAR (held, c.holdSamples, 1) << c.holdSec;
        EXPECT_EQ (env.stage, VoiceEnvelope::kDecay);
    }
}

TEST (VoiceEnvelopeTest, FullCycleFollowsTheSegmentTimes)
{
    EnvelopeState s;
    s.attackSec = 0.01f;
    s.decaySec = 0.02f;
    s.sustainLevel = 0.5f;
    s.releaseSec = 0.03f;
    // At 10 kHz the segment lengths are round numbers: 100 attack samples, 200 decay samples and
    // 300 release samples.
    const float sr = 10000.0f;
    VoiceEnvelope env;
    env.noteOn();

    const int attack = runUntil (env, s, sr, [] (const VoiceEnvelope& e) { return e.level >= 1.0f; });
    EXPECT_NEAR (attack, 100, 1);
    // Halfway through a straight decay the level is halfway between 1 and the sustain.
    for (int n = 0; n < 100; ++n)
        env.processSample (s, sr);
    // One decay sample moves the level 0.5/200 = 0.0025, so the 0.003 tolerance allows for the
    // attack ending one sample early or late.
    EXPECT_NEAR (env.level, 0.75f, 0.003f);
    const int decayRest = runUntil (env, s, sr, [] (const VoiceEnvelope& e) { return e.stage == VoiceEnvelope::kSustain; });
    // The whole decay takes 0.02 s, which is 200 samples.
    EXPECT_NEAR (100 + decayRest, 200, 1);
    for (int n = 0; n < 1000; ++n)
        EXPECT_EQ (env.processSample (s, sr), 0.5f);

    s.sustainLevel = 0.7f; // an edited sustain applies at once
    // The sustain level is read from the state on every sample, so the new value is heard on the
    // next sample.
    EXPECT_EQ (env.processSample (s, sr), 0.7f);

    env.release();
    // The release starts from the level reached, 0.7 here, yet still takes the full 0.03 s. The
    // release time does not scale with the starting level.
    EXPECT_EQ (env.releaseStart, 0.7f);
    float previous = env.level;
    // Each sample is checked to be no louder than the one before, so the release never rises.
    const int release = runUntil (env, s, sr, [&previous] (const VoiceEnvelope& e) {
        EXPECT_LE (e.level, previous);
        previous = e.level;
        return e.isIdle();
    });
    EXPECT_NEAR (release, 300, 1);
    // An idle envelope outputs 0 on every sample.
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ (env.processSample (s, sr), 0.0f);
}

TEST (VoiceEnvelopeTest, ReleaseDuringAttackFallsFromTheCurrentLevel)
{
    EnvelopeState s;
    s.attackSec = 0.1f;
    s.releaseSec = 0.05f;
    const float sr = 48000.0f;
    VoiceEnvelope env;
    env.noteOn();
    // A 0.1 s attack at 48 kHz is 4800 samples, so 1200 samples go a quarter of the way up.
    for (int n = 0; n < 1200; ++n) // a quarter of the way up
        env.processSample (s, sr);
    const float reached = env.level;
    EXPECT_NEAR (reached, 0.25f, 0.01f);

    env.release();
    EXPECT_EQ (env.stage, VoiceEnvelope::kRelease);
    EXPECT_EQ (env.releaseStart, reached);
    const float first = env.processSample (s, sr);
    EXPECT_LT (first, reached);
    // The first release sample falls by only about 1/2400 of the starting level, well under 1 %.
    EXPECT_GT (first, reached * 0.99f);
    const int rest = runUntil (env, s, sr, [] (const VoiceEnvelope& e) { return e.isIdle(); });
    // The first release sample is added back in. The total matches the full 0.05·48000 = 2400
    // samples even though the release starts from 0.25.
    EXPECT_NEAR (rest + 1, 2400, 2);
}

TEST (VoiceEnvelopeTest, SustainOfOneKeepsTheDecayFlat)
{
    EnvelopeState s;
    s.attackSec = 0.0f;
    s.decaySec = 0.01f;
    // With sustain 1 the curved decay has no distance to cover, so it stays at 1. It reaches
    // sustain after 0.01·44100 = 441 samples, well within the 1000 checked.
    s.decayCurve = 0.6f;
    s.sustainLevel = 1.0f;
    VoiceEnvelope env;
    env.noteOn();
    runUntil (env, s, 44100.0f, [] (const VoiceEnvelope& e) { return e.stage == VoiceEnvelope::kDecay; });
    for (int n = 0; n < 1000; ++n)
        EXPECT_EQ (env.processSample (s, 44100.0f), 1.0f);
    EXPECT_EQ (env.stage, VoiceEnvelope::kSustain);
}

TEST (VoiceEnvelopeTest, RetriggerRestartsTheAttackFromZeroAndIdleReleaseIsIgnored)
{
    EnvelopeState s;
    s.attackSec = 0.01f;
    VoiceEnvelope env;
    env.release(); // releasing an idle envelope changes nothing
    EXPECT_TRUE (env.isIdle());
    EXPECT_EQ (env.processSample (s, 48000.0f), 0.0f);

    // Setting the fields directly stands the envelope in sustain as if a note had sounded.
    env.level = 0.8f;
    env.stage = VoiceEnvelope::kSustain;
    env.noteOn();
    EXPECT_EQ (env.stage, VoiceEnvelope::kAttack);
    EXPECT_EQ (env.level, 0.8f); // kept until the next sample
    // The first sample restarts from zero. One step of a 480-sample attack is about 0.002, far
    // below the 0.8 held before.
    EXPECT_LT (env.processSample (s, 48000.0f), 0.01f);

    env.reset();
    EXPECT_TRUE (env.isIdle());
    EXPECT_EQ (env.level, 0.0f);
    EXPECT_EQ (env.time, 0.0f);

    // Stage 9 matches no known stage.
    env.stage = 9; // an unknown stage holds its level
    env.level = 0.3f;
    EXPECT_EQ (env.processSample (s, 48000.0f), 0.3f);
}

TEST (VoiceEnvelopeTest, CurveValues)
{
    struct Case { float x, curve, expected, tolerance; };
    // This is (e^{kx} - 1)/(e^k - 1) at x = 0.5 with k = 40, about 2e-9, so the tolerance is far
    // tighter than that value.
    const double steep = (std::exp (20.0) - 1.0) / (std::exp (40.0) - 1.0);
    const Case cases[] = {
        { 0.5f, 0.0f, 0.5f, 0.0f },
        { 0.3f, 0.002f, 0.3f, 0.0f },   // nearly straight counts as straight
        { 0.5f, 1.0f, (float) steep, 1e-11f },
        { 0.5f, -1.0f, 1.0f, 3e-9f },
        { 0.5f, 5.0f, (float) steep, 1e-11f }, // beyond +-1 the steepness stays at 40
        { 0.0f, 0.7f, 0.0f, 0.0f },
        { -2.0f, -0.7f, 0.0f, 0.0f },
        { 1.0f, 0.7f, 1.0f, 0.0f },
        { 3.0f, -0.7f, 1.0f, 0.0f },
        { std::nanf (""), 0.5f, 0.0f, 0.0f },
        { 0.4f, std::nanf (""), 0.4f, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR (VoiceEnvelope::applyCurve (c.x, c.curve), c.expected, c.tolerance) << c.x << ", " << c.curve;
    // The steep value must stay positive rather than be flushed to 0.
    EXPECT_GT (VoiceEnvelope::applyCurve (0.5f, 1.0f), 0.0f);
}

TEST (VoiceEnvelopeTest, CurvesRiseMonotonicallyAndBendTheRightWay)
{
    // Curves of ±0.01 must still bend, while 0.002 in the cases above counts as straight, so the
    // cut-off for straight lies between them.
    for (const float curve : { -1.0f, -0.4f, -0.01f, 0.01f, 0.4f, 1.0f })
    {
        float previous = 0.0f;
        for (int i = 1; i <= 100; ++i)
        {
            const float x = (float) i / 100.0f;
            const float y = VoiceEnvelope::applyCurve (x, curve);
            EXPECT_GE (y, previous) << curve << " at " << x;
            EXPECT_LE (y, 1.0f);
            previous = y;
        }
        // Positive curves start slowly (below the diagonal), negative ones fast.
        const float mid = VoiceEnvelope::applyCurve (0.5f, curve);
        if (curve > 0.0f)
            EXPECT_LT (mid, 0.5f) << curve;
        else
            EXPECT_GT (mid, 0.5f) << curve;
    }
}

// Segment times (s), sustain and one curve for every segment: a row of the run tests' tables.
struct EnvelopeCase
{
    const char* name;
    float attack, hold, decay, sustain, release, curve;
};

EnvelopeState stateOf (const EnvelopeCase& c)
{
    EnvelopeState s;
    s.attackSec = c.attack;
    s.holdSec = c.hold;
    s.decaySec = c.decay;
    s.sustainLevel = c.sustain;
    s.releaseSec = c.release;
    // One curve value is used for the attack, decay and release alike.
    s.attackCurve = s.decayCurve = s.releaseCurve = c.curve;
    return s;
}

// A run of samples in one call must match the same samples one call at a time, across every
// stage change inside a run, with straight and curved segments.
TEST (VoiceEnvelopeTest, RunsOfSamplesMatchSampleBySampleCalls)
{
    const EnvelopeCase cases[] = {
        { "straight", 0.002f, 0.0f, 0.003f, 0.5f, 0.002f, 0.0f },
        { "curved with hold", 0.002f, 0.0021f, 0.003f, 0.3f, 0.0025f, 0.6f },
        { "bent the other way, full sustain", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -0.8f },
    };
    for (const auto& c : cases)
    {
        const EnvelopeState s = stateOf (c);

        VoiceEnvelope one, run;
        one.noteOn();
        run.noteOn();
        // Every case reaches idle well within the 300 samples left after the release at 700, so
        // the final check can hold.
        const int releaseAt = 700, total = 1000;
        int n = 0;
        // The length cycles 1, 2, …, 8, 1, so the run boundaries fall on many different samples
        // across the stage changes.
        for (int length = 1; n < total; length = length % 8 + 1)
        {
            // The release is sent once, at the first run boundary at or past sample 700, to both
            // envelopes together.
            if (n >= releaseAt && run.stage != VoiceEnvelope::kRelease && ! run.isIdle())
            {
                one.release();
                run.release();
            }
            float levels[8] {};
            // Without stopping at idle, the run advances every sample it was asked for.
            ASSERT_EQ (run.processSamples (s, 48000.0f, length, levels, false), length);
            for (int i = 0; i < length; ++i, ++n)
                ASSERT_EQ (levels[i], one.processSample (s, 48000.0f)) << c.name << ", sample " << n;
            ASSERT_EQ (run.stage, one.stage) << c.name << ", sample " << n;
        }
        EXPECT_TRUE (run.isIdle()) << c.name;
    }
}

// Long runs, with each sample's level asked for or only the last one (as ENV 2-4 run), end on the
// level, time and stage one call per sample gives, through every segment, towards a full sustain
// and a partial one, with the run stopping where the envelope falls idle when asked.
TEST (VoiceEnvelopeTest, LongRunsWithOrWithoutLevelsEndWhereSampleBySampleCallsDo)
{
    const EnvelopeCase cases[] = {
        { "full sustain", 0.003f, 0.0f, 0.02f, 1.0f, 0.01f, 0.0f },
        { "full sustain, curved", 0.003f, 0.004f, 0.02f, 1.0f, 0.01f, 0.7f },
        { "partial sustain, curved", 0.004f, 0.0f, 0.015f, 0.4f, 0.012f, -0.5f },
        { "sustain above full", 0.001f, 0.0f, 0.01f, 1.7f, 0.005f, 0.2f },
    };
    // Runs of a sample or three end on every sample, so also on the one a segment ends on.
    const std::vector<std::vector<int>> patterns { { 256, 37, 1, 100 }, { 1 }, { 3 } };
    for (const auto& c : cases)
        for (const auto& lengths : patterns)
            for (const bool withLevels : { false, true })
                for (const bool stopWhenIdle : { false, true })
                {
                    const EnvelopeState s = stateOf (c);
                    VoiceEnvelope one, run;
                    one.noteOn();
                    run.noteOn();
                    bool released = false;
                    // The loop ends after 3000 samples or, when stopping, as soon as the run's
                    // envelope is idle.
                    for (int n = 0, r = 0; n < 3000 && ! (stopWhenIdle && run.isIdle()); ++r)
                    {
                        // The release lands on the first run boundary at or past sample 1500.
                        if (n >= 1500 && ! released)
                        {
                            one.release();
                            run.release();
                            released = true;
                        }
                        const int length = lengths[(size_t) r % lengths.size()];
                        // Slots start at -1, so a level that the run failed to write shows up as a
                        // mismatch.
                        std::vector<float> levels ((size_t) length, -1.0f);
                        const int advanced = run.processSamples (s, 48000.0f, length,
                                                                 withLevels ? levels.data() : nullptr, stopWhenIdle);
                        float last = 0.0f;
                        int expected = 0;
                        // The reference loop mirrors the stop rule: it counts the sample that
                        // makes the envelope idle and then stops.
                        for (; expected < length; ++expected)
                        {
                            last = one.processSample (s, 48000.0f);
                            if (withLevels)
                            {
                                ASSERT_EQ (levels[(size_t) expected], last) << c.name << ", sample " << n + expected;
                            }
                            if (stopWhenIdle && one.isIdle())
                            {
                                ++expected;
                                break;
                            }
                        }
                        n += expected;
                        const auto where = [&]
                        {
                            return std::string (c.name) + (withLevels ? ", levels" : ", last level only")
                                   + (stopWhenIdle ? ", stopping" : "") + ", runs of " + std::to_string (lengths[0])
                                   + ", sample " + std::to_string (n);
                        };
                        ASSERT_EQ (advanced, expected) << where();
                        ASSERT_EQ (run.level, last) << where();
                        // Matching the time and stage as well as the level means the next run
                        // starts from the same point.
                        ASSERT_EQ (run.time, one.time) << where();
                        ASSERT_EQ (run.stage, one.stage) << where();
                    }
                    EXPECT_TRUE (run.isIdle()) << c.name;
                }
}

TEST (VoiceEnvelopeTest, ARunStopsOnTheSampleThatLeavesTheEnvelopeIdleWhenAsked)
{
    EnvelopeState s;
    s.releaseSec = 0.0f; // 48 samples at 48 kHz
    VoiceEnvelope env;
    env.noteOn();
    runUntil (env, s, 48000.0f, [] (const VoiceEnvelope& e) { return e.stage == VoiceEnvelope::kDecay; });
    env.release();
    float levels[8] {};
    int advanced = 0;
    // At most ten runs of 8 samples, 80 samples in all, which covers a 48–49 sample release.
    for (int runs = 0; runs < 10 && ! env.isIdle(); ++runs)
        advanced += env.processSamples (s, 48000.0f, 8, levels, true);
    EXPECT_TRUE (env.isIdle());
    EXPECT_GE (advanced, 48);
    EXPECT_LE (advanced, 49);
    // The range check allows 48 or 49, and 48 is a whole number of runs, so this check passes only
    // with 49: six full runs and then one run that stops after its first sample.
    EXPECT_NE (advanced % 8, 0) << "the last run should have stopped early for this case";

    // Idle at the start: one sample, then the run stops; without stopping it runs them all.
    EXPECT_EQ (env.processSamples (s, 48000.0f, 8, levels, true), 1);
    // Without stopping, an idle envelope runs all 8 samples and its level stays 0.
    EXPECT_EQ (env.processSamples (s, 48000.0f, 8, nullptr, false), 8);
    EXPECT_EQ (env.level, 0.0f);
}

} // namespace
} // namespace Brimlark
