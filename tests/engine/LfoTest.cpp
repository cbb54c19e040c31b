// Tests of the LFOs: rates, delay and rise, one-shot, curve reading, attractors, S&H, smoothing.
#include "engine/Lfo.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <set>

using namespace Brimlark;

namespace
{
constexpr float kSampleRate = 48000.0f;
// One control step is 8 samples at 48 kHz, which is 1/6000 of a second, so one second of running
// takes 6000 steps.
constexpr float kControlDt = 8.0f / kSampleRate;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Replaces the curve's points in the given order. The list keeps at most kMaxLfoPoints, as the
// random-list test checks.
void setNodes (LfoUnitState& lfo, std::initializer_list<LfoPoint> points)
{
    lfo.nodes.clear();
    for (const auto& p : points)
        lfo.nodes.push_back (p);
}

// A flat curve at 1, so the output shows the fade and the smoothing alone.
void setFlatCurve (LfoUnitState& lfo)
{
    // Both points sit at level 1, so the curve reads 1 at every phase and any change in output
    // comes only from fade and smoothing.
    setNodes (lfo, { { 0.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
}

void setFreeRate (LfoUnitState& lfo, float hz)
{
    // With sync off, rateHz alone sets the speed, whatever the tempo.
    lfo.bpmSync = false;
    lfo.rateHz = hz;
}

int stepsFor (float seconds)
{
    // Rounds to whole steps: 0.5 s gives 3000 steps and 0.05 s gives 300.
    return (int) std::lround (seconds / kControlDt);
}

class LfoTest : public ::testing::Test
{
protected:
    // Default-constructed LFOs, which tests reset between cases by assigning {}.
    LfoArray lfos;
    // Seeded so that sample-and-hold draws repeat on every run. Reference generators in later
    // tests use the same seed, so they draw the same values.
    juce::Random random { 1234 };

    void step (bool playing = true, float bpm = 120.0f, float mod1 = 0.0f, float mod2 = 0.0f)
    {
        // Takes one control step with the given transport state, tempo and the two rate
        // modulations.
        advanceLFOs (lfos, kControlDt, playing, bpm, mod1, mod2, random);
    }

    void run (float seconds, bool playing = true, float bpm = 120.0f)
    {
        // Counts down stepsFor(seconds) steps, so run(0.3f) takes 1800 steps.
        for (int i = stepsFor (seconds); --i >= 0;)
            step (playing, bpm);
    }

    // Cycles per second of every LFO, from the unwrapped phase travelled while free-running.
    std::array<double, kNumLfos> measureRates (float seconds, float bpm, float mod1 = 0.0f, float mod2 = 0.0f)
    {
        std::array<double, kNumLfos> travelled {};
        // Free mode keeps note restarts and one-shot stops from cutting into the measured travel.
        for (auto& lfo : lfos)
            lfo.trigMode = kLfoFree;
        for (int n = stepsFor (seconds); --n >= 0;)
        {
            std::array<float, kNumLfos> before {};
            for (int i = 0; i < kNumLfos; ++i)
                before[(size_t) i] = lfos[(size_t) i].phase;
            step (true, bpm, mod1, mod2);
            for (int i = 0; i < kNumLfos; ++i)
            {
                double d = (double) lfos[(size_t) i].phase - before[(size_t) i];
                // A lower phase after a step means the phase wrapped, so adding one cycle recovers
                // the distance. This assumes less than one cycle per step, which holds: the top
                // rate of 64 Hz moves about 0.011 of a cycle per step.
                travelled[(size_t) i] += d < 0.0 ? d + 1.0 : d;
            }
        }
        // Dividing by the elapsed time, steps times kControlDt, turns the cycles travelled into
        // cycles per second.
        for (auto& t : travelled)
            t /= (double) stepsFor (seconds) * kControlDt;
        return travelled;
    }
};

//==============================================================================
struct RateCase
{
    const char* name;
    bool bpmSync;
    int syncDiv;
    bool triplet, dotted;
    float rateHz;
    float hostBpm;
    // The rate that getEffectiveRateHz must report and that the phase must travel at.
    double expectedHz;
};

class LfoRateTest : public LfoTest, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P (LfoRateTest, RateFollowsTempoRuleAndLimits)
{
    const auto& c = GetParam();
    for (auto& lfo : lfos)
    {
        lfo.bpmSync = c.bpmSync;
        lfo.syncDiv = c.syncDiv;
        lfo.triplet = c.triplet;
        lfo.dotted = c.dotted;
        lfo.rateHz = c.rateHz;
    }

    // The direct query must agree within 0.01 %, and the travel measured over 2 s must agree
    // within about 0.5 %.
    EXPECT_NEAR (lfos[0].getEffectiveRateHz (c.hostBpm), c.expectedHz, c.expectedHz * 1e-4);

    const auto measured = measureRates (2.0f, c.hostBpm);
    for (auto hz : measured)
        EXPECT_NEAR (hz, c.expectedHz, c.expectedHz * 0.005 + 1e-4);
}

// Worked rates: a quarter at 120 bpm is 2 Hz; triplet ×1.5 gives 3, dotted ÷1.5 gives 4/3, and
// both together give 2. Four bars are 16 beats, 0.125 Hz at 120 bpm, which tempos 0, 20 and NaN
// also give. At 21 bpm it is 0.35/16 = 0.021875, and dotted falls below 0.02 and clamps there. A
// 1/64 triplet at 300 bpm is 5 × 16 × 1.5 = 120 Hz, clamped to 64. Division 42 plays as 1/64,
// which is 32 Hz at 120 bpm. Free rates stay within 0.05 to 32 Hz, and NaN gives 0.05.
INSTANTIATE_TEST_SUITE_P (
    Rates, LfoRateTest,
    ::testing::Values (RateCase { "quarterAt120", true, 4, false, false, 2.0f, 120.0f, 2.0 },
                       RateCase { "quarterTriplet", true, 4, true, false, 2.0f, 120.0f, 3.0 },
                       RateCase { "quarterDotted", true, 4, false, true, 2.0f, 120.0f, 4.0 / 3.0 },
                       RateCase { "tripletAndDotted", true, 4, true, true, 2.0f, 120.0f, 2.0 },
                       RateCase { "fourBarNoTempo", true, 0, false, false, 2.0f, 0.0f, 0.125 },
                       RateCase { "fourBarAt20", true, 0, false, false, 2.0f, 20.0f, 0.125 },
                       RateCase { "fourBarNaNTempo", true, 0, false, false, 2.0f, kNaN, 0.125 },
                       RateCase { "fourBarAt21", true, 0, false, false, 2.0f, 21.0f, 0.021875 },
                       RateCase { "slowestClampsTo002", true, 0, false, true, 2.0f, 21.0f, 0.02 },
                       RateCase { "fastestClampsTo64", true, 8, true, false, 2.0f, 300.0f, 64.0 },
                       RateCase { "divisionAboveRangeIs64th", true, 42, false, false, 2.0f, 120.0f, 32.0 },
                       RateCase { "divisionBelowRangeIs4Bar", true, -3, false, false, 2.0f, 120.0f, 0.125 },
                       RateCase { "freeRate", false, 4, false, false, 7.5f, 120.0f, 7.5 },
                       RateCase { "freeIgnoresTempoAndModifiers", false, 4, true, true, 7.5f, 21.0f, 7.5 },
                       RateCase { "free100Is32", false, 4, false, false, 100.0f, 120.0f, 32.0 },
                       RateCase { "freeSlowestIs005", false, 4, false, false, 0.001f, 120.0f, 0.05 },
                       RateCase { "freeNaNIsSlowest", false, 4, false, false, kNaN, 120.0f, 0.05 } ),
    [] (const auto& info) { return std::string (info.param.name); });

struct RateModCase
{
    float rateHz;
    float mod1, mod2;
    // The rates expected of the first two LFOs once their modulations are added.
    double lfo0Hz, lfo1Hz;
};

TEST_F (LfoTest, RateModulationMovesOnlyTheFirstTwoLfos)
{
    // Each unit of modulation adds 8 Hz to the clamped base. Rate 100 clamps to 32, so mod1 4
    // gives 32 + 32 = 64 and mod2 2 gives 32 + 16 = 48. Rate 1 with mod1 2 gives 1 + 16 = 17.
    const RateModCase cases[] = {
        { 100.0f, 8.0f, 0.0f, 64.0, 32.0 },   // 32 + 64 Hz, limited to 64
        { 100.0f, 4.0f, 2.0f, 64.0, 48.0 },
        { 1.0f, 2.0f, -10.0f, 17.0, 0.02 },   // a large negative sum rests at the slowest rate
        { 1.0f, kNaN, kInf, 1.0, 1.0 },       // non-finite sums are ignored
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rateHz);
        // Fresh LFOs for each case, so phases left by the previous case do not carry over.
        lfos = {};
        for (auto& lfo : lfos)
            setFreeRate (lfo, c.rateHz);
        const auto hz = measureRates (1.0f, 120.0f, c.mod1, c.mod2);
        EXPECT_NEAR (hz[0], c.lfo0Hz, c.lfo0Hz * 0.005 + 1e-4);
        EXPECT_NEAR (hz[1], c.lfo1Hz, c.lfo1Hz * 0.005 + 1e-4);
        // The remaining LFOs ignore both modulations and play the base rate, clamped to 32 Hz.
        for (int i = 2; i < kNumLfos; ++i)
            EXPECT_NEAR (hz[(size_t) i], std::min (c.rateHz, 32.0f), 0.2);
    }
}

TEST (LfoRateText, ShowsDivisionWhenSyncedAndHzWhenFree)
{
    struct Case
    {
        bool bpmSync;
        int syncDiv;
        float rateHz;
        const char* expected;
    };
    // Division 0 reads 4 Bar, 1 reads 2 Bar and 8 reads 1/64. Divisions 42 and -1 clamp to the
    // nearest end. Free rates show two decimals after the same 32 Hz clamp.
    const Case cases[] = {
        { true, 4, 2.0f, "1/4" },      { true, 0, 2.0f, "4 Bar" },     { true, 1, 2.0f, "2 Bar" },
        { true, 8, 2.0f, "1/64" },     { true, 42, 2.0f, "1/64" },     { true, -1, 2.0f, "4 Bar" },
        { false, 4, 2.0f, "2.00 Hz" }, { false, 4, 0.5f, "0.50 Hz" }, { false, 4, 100.0f, "32.00 Hz" },
    };
    for (const auto& c : cases)
    {
        LfoUnitState lfo;
        lfo.bpmSync = c.bpmSync;
        lfo.syncDiv = c.syncDiv;
        lfo.rateHz = c.rateHz;
        EXPECT_EQ (lfo.getRateDisplayText(), juce::String (c.expected));
    }
}

//==============================================================================
TEST_F (LfoTest, DelayHoldsSilenceThenRiseFadesIn)
{
    auto& lfo = lfos[0];
    setFlatCurve (lfo);
    lfo.delay = 1.0f; // 3 s
    lfo.rise = 1.0f;  // 4 s
    // A note restart with a delay pending leaves the fade at 0.
    restartLfosForNote (lfos);
    EXPECT_EQ (lfo.fade, 0.0f);

    struct Checkpoint
    {
        float seconds, expected, tolerance;
    };
    // The rise is linear after the 3 s delay. At 3.2 s it is 0.2 of 4 s, which is 0.05; at 5 s it
    // is 0.5; at 6.9 s it is 3.9/4 = 0.975; from 7 s on it is full.
    const Checkpoint checkpoints[] = { { 0.5f, 0.0f, 0.0f },    { 2.95f, 0.0f, 0.0f }, { 3.2f, 0.05f, 0.002f },
                                       { 5.0f, 0.5f, 0.002f },  { 6.9f, 0.975f, 0.002f }, { 7.05f, 1.0f, 0.0f },
                                       { 9.0f, 1.0f, 0.0f } };
    float elapsed = 0.0f;
    for (const auto& c : checkpoints)
    {
        run (c.seconds - elapsed);
        elapsed = c.seconds;
        EXPECT_NEAR (lfo.output, c.expected, c.tolerance) << "at " << c.seconds << " s";
        // Until the delay ends, the phase does not move either.
        if (c.seconds < 3.0f)
        {
            EXPECT_EQ (lfo.phase, 0.0f);
        }
    }

    // A new note starts the wait again.
    restartLfosForNote (lfos);
    run (1.0f);
    // One second into the new note's 3 s delay, the output is silent again.
    EXPECT_EQ (lfo.output, 0.0f);
}

TEST_F (LfoTest, RiseWithoutDelayStartsAtOnce)
{
    auto& lfo = lfos[0];
    setFlatCurve (lfo);
    lfo.rise = 0.5f; // 1 s
    restartLfosForNote (lfos);
    // Half of the 1 s rise gives 0.5, and after 1.1 s in all the output has reached 1.
    run (0.5f);
    EXPECT_NEAR (lfo.output, 0.5f, 0.002f);
    run (0.6f);
    EXPECT_EQ (lfo.output, 1.0f);
}

TEST_F (LfoTest, OneShotHoldsItsLastPosition)
{
    struct Case
    {
        int shape;
        float expected;
    };
    const Case cases[] = { { 1, 1.0f }, { 0, 0.0f }, { 2, 0.0f }, { 4, 0.5f } }; // falling ramp, triangle, rising ramp, sine-like
    // Phase 1 reads the curve's start, so each one-shot ends on its shape's first level: 1 for the
    // falling ramp and 0 for the rising ramp.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        lfos = {};
        auto& lfo = lfos[0];
        lfo.setPresetShape (c.shape);
        lfo.trigMode = kLfoOneShot;
        setFreeRate (lfo, 2.0f);
        restartLfosForNote (lfos);
        // At 2 Hz, 0.25 s is half a cycle, so the one-shot has not finished yet.
        run (0.25f);
        EXPECT_LT (lfo.phase, 1.0f);
        // 1.75 s in all would be 3.5 cycles, but the one-shot stops at phase 1 instead of
        // wrapping.
        run (1.5f);
        EXPECT_EQ (lfo.phase, 1.0f);
        EXPECT_NEAR (lfo.output, c.expected, 1e-6f);
    }
}

TEST_F (LfoTest, NotPlayingHoldsTriggeredLfosAtTheirStart)
{
    struct Case
    {
        const char* name;
        int trigMode;
        int mode;
        int shape;
        float delay;
        float expectedOutput;
    };
    // Each triggered LFO, once stopped, must sit on its curve's start. Attractor and
    // sample-and-hold modes read the curve there too, and a pending delay keeps the output at 0.
    const Case cases[] = {
        { "trigTriangle", kLfoTrig, kLfoModeCurve, 0, 0.0f, 0.0f },
        { "oneShotFallingRamp", kLfoOneShot, kLfoModeCurve, 1, 0.0f, 1.0f },
        { "attractorReadsCurveStart", kLfoTrig, kLfoModeLorenz, 1, 0.0f, 1.0f },
        { "sampleHoldReadsCurveStart", kLfoTrig, kLfoModeSampleHold, 1, 0.0f, 1.0f },
        { "pendingDelayIsSilent", kLfoTrig, kLfoModeCurve, 1, 0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lfos = {};
        auto& lfo = lfos[0];
        lfo.trigMode = c.trigMode;
        lfo.mode = c.mode;
        lfo.delay = c.delay;
        lfo.setPresetShape (c.shape);
        setFreeRate (lfo, 3.0f);
        // Running for 0.3 s first moves the phase, timer and attractor away from their start, so
        // the stop has something to undo.
        run (0.3f, true);
        const float chaosX = lfo.chaosX;

        // One stopped step is enough: phase and timer go to 0, and the output jumps to the start
        // value with no smoothing.
        step (false);
        EXPECT_EQ (lfo.phase, 0.0f);
        EXPECT_EQ (lfo.delayTimer, 0.0f);
        EXPECT_EQ (lfo.output, c.expectedOutput);
        run (0.5f, false);
        EXPECT_EQ (lfo.phase, 0.0f);
        EXPECT_EQ (lfo.output, c.expectedOutput);
        // While the transport is stopped, the attractor state is frozen rather than reset.
        EXPECT_EQ (lfo.chaosX, chaosX);
    }
}

TEST_F (LfoTest, FreeLfoRunsWithoutNotesAndIgnoresRestart)
{
    auto& lfo = lfos[0];
    lfo.trigMode = kLfoFree;
    setFreeRate (lfo, 2.0f);
    run (0.1f, false);
    // At 2 Hz, 0.1 s is 0.2 of a cycle, and the LFO travels it even with the transport stopped.
    EXPECT_NEAR (lfo.phase, 0.2f, 0.002f);
    // No fade or smoothing applies here, so the output is simply the curve read at the phase.
    EXPECT_NEAR (lfo.output, evaluateLfoCurve (lfo, lfo.phase), 1e-6f);

    lfo.rise = 0.5f;
    restartLfosForNote (lfos);
    // Even with a rise set, a note restart leaves the free LFO's phase where it was; its timer and
    // fade read 0.
    EXPECT_NEAR (lfo.phase, 0.2f, 0.002f);
    EXPECT_EQ (lfo.delayTimer, 0.0f);
    EXPECT_EQ (lfo.fade, 0.0f);
}

TEST_F (LfoTest, NoteRestartResetsTriggeredPhaseButNotTheAttractor)
{
    for (auto& lfo : lfos)
    {
        lfo.mode = kLfoModeLorenz;
        setFreeRate (lfo, 5.0f);
    }
    // One LFO of each trigger mode among the first three; the rest stay triggered.
    lfos[1].trigMode = kLfoOneShot;
    lfos[2].trigMode = kLfoFree;
    run (0.13f);
    const float chaosX = lfos[0].chaosX;

    restartLfosForNote (lfos);
    // Triggered and one-shot phases return to 0, the free one keeps its travel, and the attractor
    // state carries on unchanged.
    EXPECT_EQ (lfos[0].phase, 0.0f);
    EXPECT_EQ (lfos[1].phase, 0.0f);
    EXPECT_GT (lfos[2].phase, 0.0f);
    EXPECT_EQ (lfos[0].chaosX, chaosX);
    for (const auto& lfo : lfos)
    {
        EXPECT_EQ (lfo.delayTimer, 0.0f);
        // With no delay or rise set, every LFO, the free one included, comes out of a restart with
        // its timer at 0 and full fade.
        EXPECT_EQ (lfo.fade, 1.0f);
    }
}

//==============================================================================
TEST (LfoCurve, PresetShapesReadAtKeyPhases)
{
    struct Case
    {
        int shape;
        float phase, expected;
    };
    // Triangle 0 rises to 1 at half a cycle and falls back to 0. Shapes 3 and 4 agree at the
    // quarter points but differ in node count.
    const Case cases[] = {
        { 0, 0.0f, 0.0f },  { 0, 0.25f, 0.5f }, { 0, 0.5f, 1.0f },  { 0, 0.75f, 0.5f }, { 0, 1.0f, 0.0f },
        { 3, 0.25f, 1.0f }, { 3, 0.75f, 0.0f }, { 4, 0.25f, 1.0f }, { 4, 0.75f, 0.0f }, { 5, 0.35f, 0.25f },
        { 2, 1.0f, 0.0f },  // phase 1 reads position 0 again
    };
    for (const auto& c : cases)
    {
        LfoUnitState lfo;
        lfo.setPresetShape (c.shape);
        EXPECT_NEAR (evaluateLfoCurve (lfo, c.phase), c.expected, 1e-6f) << "shape " << c.shape << " at " << c.phase;
    }

    // Positive tension starts the segment slowly: the falling ramp is still high half way.
    LfoUnitState falling;
    falling.setPresetShape (1);
    // A straight falling ramp would read 0.5 at half a cycle, so a value above 0.65 shows that the
    // tension bends it.
    EXPECT_GT (evaluateLfoCurve (falling, 0.5f), 0.65f);
}

TEST (LfoCurve, SetPresetShapeClampsTheShapeNumber)
{
    struct Case
    {
        int requested, stored;
        std::size_t nodeCount;
    };
    // Shape numbers above 5 store 5 and numbers below 0 store 0, each with that shape's node
    // count.
    const Case cases[] = { { 0, 0, 3 }, { 3, 3, 4 }, { 4, 4, 5 }, { 9, 5, 3 }, { -2, 0, 3 } };
    for (const auto& c : cases)
    {
        LfoUnitState lfo;
        lfo.setPresetShape (c.requested);
        EXPECT_EQ (lfo.presetShape, c.stored);
        EXPECT_EQ (lfo.nodes.size(), c.nodeCount);
    }
    EXPECT_EQ (LfoUnitState().nodes.size(), 3u); // a new LFO plays the triangle
}

TEST (LfoCurve, ChaosAShiftsTheCurve)
{
    LfoUnitState centred, shifted;
    centred.setPresetShape (4);
    shifted.setPresetShape (4);
    shifted.chaosA = 0.25f; // 0.25 - 0.5 + 1 = 0.75 of a cycle
    // At p = 1.0 the reference reads fmod(1.75, 1) = 0.75, so the shift must wrap the same way.
    for (float p : { 0.0f, 0.1f, 0.2f, 0.25f, 0.5f, 0.6f, 0.9f, 1.0f })
        EXPECT_NEAR (evaluateLfoCurve (shifted, p), evaluateLfoCurve (centred, std::fmod (p + 0.75f, 1.0f)), 1e-5f)
            << p;

    // Offsets outside the knob's range stay within one cycle, NaN acts as no offset.
    shifted.chaosA = kNaN;
    EXPECT_EQ (evaluateLfoCurve (shifted, 0.3f), evaluateLfoCurve (centred, 0.3f));
    // Offsets far outside 0 to 1, or infinite, must still read a level within 0 to 1.
    for (float a : { -3.0f, 7.0f, kInf, -kInf })
    {
        shifted.chaosA = a;
        const float v = evaluateLfoCurve (shifted, 0.3f);
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << a;
    }
}

TEST (LfoCurve, FewerThanTwoNodesGiveHalf)
{
    LfoUnitState lfo;
    lfo.nodes.clear();
    EXPECT_EQ (evaluateLfoCurve (lfo, 0.3f), 0.5f);
    // A single node also gives 0.5 at every phase, whatever its level.
    setNodes (lfo, { { 0.2f, 0.9f, 0.0f } });
    for (float p : { 0.0f, 0.2f, 0.7f, 1.0f })
        EXPECT_EQ (evaluateLfoCurve (lfo, p), 0.5f);
}

TEST (LfoCurve, AnyNodeListReadsWithinRange)
{
    // Phases outside 0 to 1 and phases that are not finite, to check the read stays bounded
    // whatever it is handed.
    const float phases[] = { 0.0f, 0.001f, 0.3f, 0.5f, 0.999f, 1.0f, -2.5f, 3.0f, kNaN, kInf, -kInf };

    // Hand-made troublemakers: unsorted, stacked on one x, outside 0..1, non-finite.
    const std::initializer_list<LfoPoint> lists[] = {
        { { 0.8f, 0.1f, 0.0f }, { 0.2f, 0.9f, 0.5f }, { 0.5f, 0.4f, -0.5f } },
        { { 0.5f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.9f }, { 0.5f, 0.3f, 0.0f } },
        { { -1.0f, 3.0f, 5.0f }, { 2.0f, -4.0f, -5.0f } },
        { { 0.0f, kNaN, kNaN }, { kNaN, 1.0f, 0.0f }, { 1.0f, kInf, 0.0f } },
        { { 1.0f, 0.2f, 0.0f }, { 0.0f, 0.7f, 0.0f } },
    };
    for (const auto& points : lists)
    {
        LfoUnitState lfo;
        setNodes (lfo, points);
        for (float p : phases)
        {
            const float v = evaluateLfoCurve (lfo, p);
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << "phase " << p << " gave " << v;
        }
    }

    // Random lists up to and beyond the capacity.
    juce::Random r (99);
    for (int trial = 0; trial < 300; ++trial)
    {
        LfoUnitState lfo;
        lfo.nodes.clear();
        // Up to 79 points, with x from -0.2 to 1.2, level from 0 to 1 and the third value from -3
        // to 3. Counts past capacity exercise the refused pushes.
        const int count = r.nextInt (80);
        for (int i = 0; i < count; ++i)
            lfo.nodes.push_back ({ r.nextFloat() * 1.4f - 0.2f, r.nextFloat(), r.nextFloat() * 6.0f - 3.0f });
        EXPECT_LE (lfo.nodes.size(), kMaxLfoPoints);
        for (float p : phases)
        {
            const float v = evaluateLfoCurve (lfo, p);
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "trial " << trial << " phase " << p << " gave " << v;
        }
    }
}

//==============================================================================
struct AttractorCase
{
    int mode;
    // Set to the corners of 0 to 1, far outside that range, and NaN.
    float chaosA, chaosB;
};

class LfoAttractorTest : public LfoTest, public ::testing::WithParamInterface<AttractorCase>
{
};

TEST_P (LfoAttractorTest, StaysBoundedOverLongRuns)
{
    const auto& c = GetParam();
    for (auto& lfo : lfos)
    {
        lfo.mode = c.mode;
        lfo.chaosA = c.chaosA;
        lfo.chaosB = c.chaosB;
        lfo.trigMode = kLfoFree;
        // Free at 32 Hz, so nothing restarts the attractor and each step moves it a long way.
        setFreeRate (lfo, 32.0f);
    }
    float lo = 1.0f, hi = 0.0f, fluxLo = 1.0f, fluxHi = 0.0f;
    // 60000 steps is 10 s at the control rate.
    for (int n = 0; n < 60000; ++n)
    {
        step (true, 120.0f, 4.0f, -0.5f); // CYCLE 1 at 64 Hz, the largest step
        for (const auto& lfo : lfos)
        {
            ASSERT_TRUE (lfo.output >= 0.0f && lfo.output <= 1.0f) << lfo.output;
            // The attractor state itself must stay finite, not only its clamped output.
            ASSERT_TRUE (std::isfinite (lfo.chaosX) && std::isfinite (lfo.chaosY) && std::isfinite (lfo.chaosZ));
        }
        // All LFOs in a case share its mode. Lorenz cases read the first flux and Rössler cases
        // read the second.
        const float flux = c.mode == kLfoModeLorenz ? fluxValue1 (lfos) : fluxValue2 (lfos);
        ASSERT_TRUE (flux >= 0.0f && flux <= 1.0f);
        lo = std::min (lo, lfos[0].output);
        hi = std::max (hi, lfos[0].output);
        fluxLo = std::min (fluxLo, flux);
        fluxHi = std::max (fluxHi, flux);
    }
    // Every point of each LFO's trail must stay within the unit square.
    for (const auto& lfo : lfos)
        for (const auto& t : lfo.trail)
            EXPECT_TRUE (t.x >= 0.0f && t.x <= 1.0f && t.y >= 0.0f && t.y <= 1.0f);

    // It keeps moving rather than settling on a fixed point or a clamp.
    EXPECT_GT (hi - lo, 0.05f);
    // The same check that the flux keeps moving.
    EXPECT_GT (fluxHi - fluxLo, 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Extremes, LfoAttractorTest,
                          ::testing::Values (AttractorCase { kLfoModeLorenz, 0.0f, 0.0f },
                                             AttractorCase { kLfoModeLorenz, 1.0f, 1.0f },
                                             AttractorCase { kLfoModeLorenz, 0.0f, 1.0f },
                                             AttractorCase { kLfoModeLorenz, 1.0f, 0.0f },
                                             AttractorCase { kLfoModeLorenz, 50.0f, -50.0f },
                                             AttractorCase { kLfoModeLorenz, kNaN, kNaN },
                                             AttractorCase { kLfoModeRossler, 0.0f, 0.0f },
                                             AttractorCase { kLfoModeRossler, 1.0f, 1.0f },
                                             AttractorCase { kLfoModeRossler, 0.0f, 1.0f },
                                             AttractorCase { kLfoModeRossler, 1.0f, 0.0f },
                                             AttractorCase { kLfoModeRossler, -50.0f, 50.0f },
                                             AttractorCase { kLfoModeRossler, kNaN, kNaN } ));

TEST_F (LfoTest, FluxFollowsTheFirstTwoAttractorsOnly)
{
    // Resting values, read before any attractor has run.
    const float restingFlux1 = fluxValue1 (lfos);
    const float restingFlux2 = fluxValue2 (lfos);
    lfos[0].trigMode = lfos[1].trigMode = kLfoFree;
    run (1.0f);
    EXPECT_EQ (fluxValue1 (lfos), restingFlux1); // curve mode leaves the attractor alone
    EXPECT_EQ (fluxValue2 (lfos), restingFlux2);

    lfos[0].mode = kLfoModeLorenz;
    lfos[1].mode = kLfoModeRossler;
    run (1.0f);
    // Flux 1 maps LFO 1's chaosX through /36 + 0.5 and clamps: chaosX 18 gives 1, -18 gives 0 and
    // 9 gives 0.75. Flux 2 maps LFO 2's chaosY the same way.
    EXPECT_FLOAT_EQ (fluxValue1 (lfos), std::clamp (lfos[0].chaosX / 36.0f + 0.5f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ (fluxValue2 (lfos), std::clamp (lfos[1].chaosY / 36.0f + 0.5f, 0.0f, 1.0f));
    // After a second of running, both fluxes have moved off their resting values.
    EXPECT_NE (fluxValue1 (lfos), restingFlux1);
    EXPECT_NE (fluxValue2 (lfos), restingFlux2);
}

//==============================================================================
TEST_F (LfoTest, SampleAndHoldChangesOnlyOnWraps)
{
    auto& lfo = lfos[0];
    lfo.mode = kLfoModeSampleHold;
    setFreeRate (lfo, 10.0f);
    restartLfosForNote (lfos);

    // Collects each distinct held value, to count how many draws there were.
    std::set<float> values;
    int wraps = 0;
    float previous = -1.0f;
    for (int n = stepsFor (2.05f); --n >= 0;)
    {
        const float phaseBefore = lfo.phase;
        step();
        // A drop in phase marks a wrap, which is the only place a new value may be drawn.
        const bool wrapped = lfo.phase < phaseBefore;
        wraps += wrapped ? 1 : 0;
        // Draws fall within [0, 1) and never reach 1.
        ASSERT_TRUE (lfo.output >= 0.0f && lfo.output < 1.0f);
        if (previous >= 0.0f && ! wrapped)
        {
            ASSERT_EQ (lfo.output, previous);
        }
        previous = lfo.output;
        values.insert (lfo.output);
    }
    // At 10 Hz, 2.05 s is 20.5 cycles from phase 0, which gives 20 wraps.
    EXPECT_EQ (wraps, 20);
    EXPECT_EQ ((int) values.size(), wraps + 1); // the first value comes from phase 0
}

TEST_F (LfoTest, SampleAndHoldOneShotKeepsItsValue)
{
    auto& lfo = lfos[0];
    lfo.mode = kLfoModeSampleHold;
    lfo.trigMode = kLfoOneShot;
    setFreeRate (lfo, 10.0f);
    restartLfosForNote (lfos);
    step();
    // The value drawn at the start. Once the one-shot ends at phase 1, no later wrap comes along
    // to replace it.
    const float held = lfo.output;
    run (1.0f);
    // At 10 Hz, 1 s would be 10 cycles, but the one-shot stops at 1 after the first.
    EXPECT_EQ (lfo.phase, 1.0f);
    EXPECT_EQ (lfo.output, held);
}

TEST_F (LfoTest, SmoothingFollowsItsTimeConstant)
{
    for (float smooth : { 0.25f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (smooth);
        lfos = {};
        auto& lfo = lfos[0];
        setFlatCurve (lfo);
        lfo.smooth = smooth;
        lfo.output = 0.0f;
        // The time constant grows with the square of the smoothing: 0.5 gives 0.35 × 0.25 + 0.002
        // = 0.0895 s.
        const float tau = 0.35f * smooth * smooth + 0.002f;
        run (tau);
        // A first-order approach from 0 to 1 reaches 1 - e^-1 ≈ 0.632 after one time constant and
        // ≈ 0.950 after three.
        EXPECT_NEAR (lfo.output, 1.0f - std::exp (-1.0f), 0.01f);
        run (2.0f * tau);
        EXPECT_NEAR (lfo.output, 1.0f - std::exp (-3.0f), 0.01f);
    }

    lfos = {};
    setFlatCurve (lfos[0]);
    lfos[0].output = 0.0f;
    step();
    EXPECT_EQ (lfos[0].output, 1.0f); // no smoothing: the value at once
}

TEST_F (LfoTest, BadStoredRunTimeValuesRecover)
{
    auto& lfo = lfos[0];
    setFreeRate (lfo, 2.0f);
    // Stored values that are not finite, including the smooth, delay and rise settings.
    lfo.phase = kNaN;
    lfo.delayTimer = kNaN;
    lfo.output = kNaN;
    lfo.smooth = kNaN;
    lfo.delay = kNaN;
    lfo.rise = kInf;
    step();
    EXPECT_TRUE (std::isfinite (lfo.phase));
    // One step is enough to bring the phase and output back into range.
    EXPECT_TRUE (lfo.output >= 0.0f && lfo.output <= 1.0f);

    lfo.phase = -0.25f; // a negative phase wraps to 0.75 before the step
    // A dt of 0 adds no travel, so the phase is only wrapped.
    advanceLFOs (lfos, 0.0f, true, 120.0f, 0.0f, 0.0f, random);
    EXPECT_NEAR (lfo.phase, 0.75f, 1e-6f);
}

// An LFO no slot hears may leave its output for later; brought up to date, every output is what
// stepping with every output worked out gives, whatever the mode, smoothing or trigger does meanwhile.
TEST_F (LfoTest, SkippedOutputsRefreshToWhatEveryStepGives)
{
    for (size_t i = 0; i < lfos.size(); ++i)
    {
        auto& lfo = lfos[i];
        // Each LFO runs at its own rate: 0.7, 2.0, 3.3 Hz and so on.
        setFreeRate (lfo, 0.7f + 1.3f * (float) i);
        setNodes (lfo, { { 0.0f, 0.1f, 0.4f }, { 0.3f, 0.9f, -0.6f }, { 0.7f, 0.2f, 0.0f }, { 1.0f, 0.6f, 0.2f } });
        // LFOs 1, 4 and 7 are triggered and the rest are free. LFO 3 rises and LFO 4 waits.
        lfo.trigMode = i % 3 == 0 ? kLfoTrig : kLfoFree;
        lfo.rise = i == 2 ? 0.4f : 0.0f;
        lfo.delay = i == 3 ? 0.2f : 0.0f;
    }
    lfos[4].mode = kLfoModeSampleHold; // keeps its previous value: never skipped
    // The reference copy starts from the same state and works out every output at every step.
    LfoArray everyStep = lfos;
    // Same seed as the fixture's generator, so both sets draw the same values.
    juce::Random everyRandom { 1234 };
    // A mask of the LFOs whose outputs were skipped. advanceLFOs fills it and refreshLfoOutputs
    // clears it.
    unsigned stale = 0;

    for (int n = 0; n < 600; ++n)
    {
        // Playing for 150 of every 200 steps, so stops and restarts fall between refreshes.
        const bool playing = n % 200 < 150;
        if (n == 263)
            for (auto* set : { &lfos, &everyStep })
                (*set)[5].smooth = 0.5f; // memory from here on: the stale output is caught up first
        if (n == 400)
            for (auto* set : { &lfos, &everyStep })
                restartLfosForNote (*set);
        const unsigned heard = (n % 7 == 0 ? 0x01u : 0x00u) | 0x80u; // now and then LFO 1, always LFO 8
        // The heard mask lets unheard LFOs leave their outputs stale. The reference is given no
        // mask.
        advanceLFOs (lfos, kControlDt, playing, 120.0f, 0.1f, 0.0f, random, heard, stale);
        advanceLFOs (everyStep, kControlDt, playing, 120.0f, 0.1f, 0.0f, everyRandom);
        // LFO 8 is heard on every step, so its output must match at once.
        EXPECT_EQ (lfos[7].output, everyStep[7].output) << n;
        if (n % 7 == 0)
        {
            EXPECT_EQ (lfos[0].output, everyStep[0].output) << n;
        }
        if (n % 50 == 49)
        {
            // By now some LFO has gone stale within the last 50 steps. Refreshing must clear the
            // mask, and then every output and phase must match bit for bit.
            EXPECT_NE (stale, 0u);
            refreshLfoOutputs (lfos, stale);
            EXPECT_EQ (stale, 0u);
            for (size_t i = 0; i < lfos.size(); ++i)
            {
                ASSERT_EQ (lfos[i].output, everyStep[i].output) << "LFO " << i << " step " << n;
                ASSERT_EQ (lfos[i].phase, everyStep[i].phase) << "LFO " << i << " step " << n;
            }
        }
    }
}


TEST_F (LfoTest, SeveralStepsInOneCallGiveWhatOneCallPerStepGives)
{
    for (size_t i = 0; i < lfos.size(); ++i)
    {
        auto& lfo = lfos[i];
        // Rates of 0.9, 5.0, 9.1 Hz and on, so the LFOs wrap on different steps.
        setFreeRate (lfo, 0.9f + 4.1f * (float) i);
        setNodes (lfo, { { 0.0f, 0.2f, 0.3f }, { 0.4f, 0.8f, -0.5f }, { 1.0f, 0.1f, 0.0f } });
        // By i mod 3 the LFOs are triggered, free and one-shot in turn. LFO 3 rises, and LFOs 4
        // and 7 wait.
        lfo.trigMode = i % 3 == 0 ? kLfoTrig : (i % 3 == 1 ? kLfoFree : kLfoOneShot);
        lfo.rise = i == 2 ? 0.3f : 0.0f;
        lfo.delay = i == 3 || i == 6 ? 0.25f : 0.0f;
    }
    // Two sample-and-holds draw from one generator: their draws must keep their order. At the same
    // rate, with CYCLE 2 a little ahead, CYCLE 2 draws a few steps before CYCLE 1 in each cycle.
    for (const size_t i : { 0, 1 })
    {
        lfos[i].mode = kLfoModeSampleHold;
        lfos[i].trigMode = kLfoFree;
        setFreeRate (lfos[i], 32.0f);
    }
    // A head start of 0.03 of a cycle, about 2.8 steps at 64 Hz.
    lfos[1].phase = 0.03f;
    // Smoothing gives LFO 5's output memory across steps.
    lfos[4].smooth = 0.4f;
    // The reference works every output out at every step.
    LfoArray everyStep = lfos;
    juce::Random everyRandom { 1234 };
    unsigned stale = 0;

    // n counts control steps. One round of the list below is 95 steps, so 30 rounds make 2850.
    int n = 0;
    for (int round = 0; round < 30; ++round)
        for (const int steps : { 1, 8, 3, 8, 2, 8, 8, 5, 8, 1, 8, 7, 8, 8, 8, 4 })
        {
            // Playing for 900 of every 1200 steps.
            const bool playing = n % 1200 < 900;
            // LFO 1 is heard on some calls only, and every other LFO may go stale.
            const unsigned heard = n % 3 == 0 ? 0x01u : 0x00u;
            // Restarts come on calls that start within the first 8 steps of each thousand.
            if (n % 1000 < 8)
                for (auto* set : { &lfos, &everyStep })
                    restartLfosForNote (*set);
            // The rate modulations bring CYCLE 1 and 2 to 64 Hz.
            advanceLFOs (lfos, kControlDt, playing, 120.0f, 4.0f, 4.0f, random, heard, stale, steps);
            for (int s = 0; s < steps; ++s)
                advanceLFOs (everyStep, kControlDt, playing, 120.0f, 4.0f, 4.0f, everyRandom);
            n += steps;

            // Only a copy is refreshed, so lfos keeps its stale outputs and the next call must
            // carry on from them correctly.
            LfoArray refreshed = lfos;
            unsigned left = stale;
            refreshLfoOutputs (refreshed, left);
            for (size_t i = 0; i < lfos.size(); ++i)
            {
                ASSERT_EQ (refreshed[i].output, everyStep[i].output) << "LFO " << i << " step " << n;
                ASSERT_EQ (lfos[i].phase, everyStep[i].phase) << "LFO " << i << " step " << n;
                // Phase and fade must match at once even for stale LFOs; only the output waits for
                // the refresh.
                ASSERT_EQ (lfos[i].fade, everyStep[i].fade) << "LFO " << i << " step " << n;
            }
        }
    // Equal next draws show that the two generators drew the same number of values.
    EXPECT_EQ (random.nextInt(), everyRandom.nextInt());
}

// An LFO nobody reads, without delay or rise, takes a long run of steps in one call and ends where
// one step per call leaves it, timer included: from odd stored phases and timers, at rates that wrap
// on nearly every step or hardly ever, as a one-shot reaching its end, for runs of any length.
TEST (LfoQuietRun, LongRunsWithoutDelayOrRiseEndWhereSingleStepsDo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float rateHz;
        int trigMode;
        float phase, delayTimer;
        float rateMod = 0.0f; // CYCLE 1's rate modulation (8 Hz per unit)
    };
    // Stored phases and timers outside the usual range, NaN included, must come out the same
    // however many steps a call takes.
    const Case cases[] {
        { "slow", 0.05f, kLfoTrig, 0.2f, 0.0f },
        { "wraps often", 32.0f, kLfoFree, 0.9f, 1.5f },
        { "modulated to the top rate", 32.0f, kLfoTrig, 0.0f, 0.0f, 4.0f },
        { "NaN phase and timer", 3.0f, kLfoTrig, nan, nan },
        { "negative phase and timer", 3.0f, kLfoFree, -2.3f, -1.0f, -0.2f },
        { "one-shot reaching its end", 20.0f, kLfoOneShot, 0.6f, 0.0f },
        { "one-shot at its end", 20.0f, kLfoOneShot, 1.0f, 0.2f },
    };
    for (const auto& c : cases)
        for (const int steps : { 2, 32, 301 })
        {
            // Only LFO 1 is set up; the rest keep their default settings and run alongside it.
            LfoArray together, single;
            for (auto* set : { &together, &single })
            {
                auto& lfo = (*set)[0];
                setFreeRate (lfo, c.rateHz);
                lfo.trigMode = c.trigMode;
                lfo.phase = c.phase;
                lfo.delayTimer = c.delayTimer;
            }
            // Both generators use the same seed, so any draws agree.
            juce::Random randomTogether { 9 }, randomSingle { 9 };
            unsigned stale = 0;
            // A heard mask of 0 means no LFO is heard, so every one may take the whole run without
            // working out its output.
            advanceLFOs (together, kControlDt, true, 120.0f, c.rateMod, 0.0f, randomTogether, 0u, stale, steps);
            for (int s = 0; s < steps; ++s)
                advanceLFOs (single, kControlDt, true, 120.0f, c.rateMod, 0.0f, randomSingle);
            // Outputs are brought up to date before comparing, and phase, timer and fade must
            // already match bit for bit.
            refreshLfoOutputs (together, stale);
            for (size_t i = 0; i < together.size(); ++i)
            {
                const auto& a = together[i];
                const auto& b = single[i];
                EXPECT_EQ (a.phase, b.phase) << c.name << ", " << steps << " steps, LFO " << i;
                EXPECT_EQ (a.delayTimer, b.delayTimer) << c.name << ", " << steps << " steps, LFO " << i;
                EXPECT_EQ (a.fade, b.fade) << c.name << ", " << steps << " steps, LFO " << i;
                EXPECT_EQ (a.output, b.output) << c.name << ", " << steps << " steps, LFO " << i;
            }
        }
}

} // namespace
