// The five engine modes: bounded output over the whole parameter range and their distinguishing rules.
#include "engine/EngineModes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Brimlark
{
namespace
{

// Table 0 of this file's bank. SetUp rewrites its frames before every test, so each test starts
// from the same morphing content.
constexpr int kTestTable = 0;

// One bank for the file; the tests write the table they read so any bank content works.
WavetableBank& testBank()
{
    // Built on the first call and kept for the whole run. Whatever one test leaves in the table is
    // what the next one finds, unless SetUp or TearDown puts it back.
    static WavetableBank bank;
    return bank;
}

// Frame f blends a sine into a bright odd-harmonic wave, peak at most 1.
void fillMorphingTable (TableData& table)
{
    for (int f = 0; f < kFramesPerTable; ++f)
    {
        // The blend weight runs from 0 at the first frame to 1 at the last, so the table sweeps
        // from a plain sine to the bright wave.
        const float m = (float) f / (float) (kFramesPerTable - 1);
        float* frame = table.frame (f);
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            // One full cycle spans the frame: sample i sits at i/kSamplesPerFrame of a turn.
            const float w = 6.2831853f * (float) i / (float) kSamplesPerFrame;
            // The bright wave's weights 0.6 + 0.25 + 0.15 sum to 1, and the blend weights (1 - m)
            // and m also sum to 1, so no sample can exceed 1 in size.
            frame[i] = (1.0f - m) * std::sin (w) + m * (0.6f * std::sin (w) + 0.25f * std::sin (3.0f * w) + 0.15f * std::sin (5.0f * w));
        }
    }
    // Source audio is off, so sample mode reads the frames alone until a test switches it on.
    table.hasSourceAudio = false;
}

class EngineModesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillMorphingTable (testBank().editableTable (kTestTable));
        osc.bank = kTestTable;
    }

    // Several tests turn source audio on, and switching it off here keeps the shared bank's flag
    // from leaking into later tests. The source audio samples themselves stay as written, so tests
    // that need them fill them first.
    void TearDown() override { testBank().editableTable (kTestTable).hasSourceAudio = false; }

    // The defaults of time 0.1, velocity 0.8 and pitch 60 match the explicit arguments that other
    // tests pass straight to evaluateEngineModeSample.
    float eval (float position, float phase, float time = 0.1f, float velocity = 0.8f, float pitch = 60.0f) const
    {
        return evaluateEngineModeSample (osc, testBank(), position, phase, time, velocity, pitch);
    }

    MainOscState osc;
};

TEST_F (EngineModesTest, EveryModeStaysFiniteAndBoundedOverTheParameterGrid)
{
    // Each mode is paired with the largest magnitude its output may reach. Modes 9 and -2 lie
    // outside 0 to 4 and are held to the single-read bound.
    struct Case { int mode; float bound; };
    // Granular sums three windowed reads at 0.58 each.
    const Case cases[] = { { 0, 1.0f }, { 1, 1.0f }, { 2, 1.0f }, { 3, 1.74f }, { 4, 1.0f }, { 9, 1.0f }, { -2, 1.0f } };
    const float positions[] = { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f };
    const float phases[] = { 0.0f, 0.13f, 0.5f, 0.999f, 1.7f }; // warps can hand over phases past 1
    const float times[] = { 0.0f, 0.05f, 1.0f, 40.0f };
    const float velocities[] = { 0.0f, 1.0f };
    const float pitches[] = { 0.0f, 60.0f, 127.0f };
    // Grain density and size get three steps; morph, tilt and phase randomness get only their two
    // ends.
    const float grid3[] = { 0.0f, 0.5f, 1.0f };
    const float grid2[] = { 0.0f, 1.0f };

    // Every case runs with the table's source audio off and then on, so sample mode is checked
    // both ways.
    for (const bool sourceAudio : { false, true })
    {
        auto& table = testBank().editableTable (kTestTable);
        table.hasSourceAudio = sourceAudio;
        // A slow sine, bounded by 1, so mixing it in cannot by itself push a mode past its bound.
        for (size_t i = 0; i < table.sourceAudio.size(); ++i)
            table.sourceAudio[i] = std::sin ((float) i * 0.01f);

        for (const Case& c : cases)
        {
            osc.mode = c.mode;
            float peak = 0.0f;
            // Failures are counted instead of asserted per point. There are 72 shape settings
            // times 1320 playing points, which is 95040 evaluations per mode and source setting:
            // far too many for one message each.
            int failures = 0;
            for (float gd : grid3) for (float gs : grid3) for (float sm : grid2) for (float st : grid2) for (float rp : grid2)
            {
                osc.grainDensity = gd; osc.grainSize = gs; osc.spectralMorph = sm; osc.spectralTilt = st; osc.randPhase = rp;
                for (float a : positions) for (float p : phases) for (float t : times) for (float v : velocities) for (float pitch : pitches)
                {
                    const float s = eval (a, p, t, v, pitch);
                    // A NaN fails isfinite, and the 1e-5 slack allows for rounding right at the
                    // bound.
                    if (! std::isfinite (s) || std::fabs (s) > c.bound + 1e-5f)
                        ++failures;
                    else
                        peak = std::fmax (peak, std::fabs (s));
                }
            }
            EXPECT_EQ (failures, 0) << "mode " << c.mode << " source audio " << sourceAudio;
            // Guards against a mode passing the bound check only by being nearly silent.
            EXPECT_GT (peak, 0.1f) << "mode " << c.mode << " is nearly silent";
        }
    }
}

TEST_F (EngineModesTest, WavetableModeIsTheBankRead)
{
    // Mode 0 must equal the bank's own read bit for bit, including phase 1.25, which the bank
    // receives as it is.
    osc.mode = 0;
    for (float a : { 0.0f, 0.25f, 0.5f, 1.0f })
        for (float p : { 0.0f, 0.1f, 0.5f, 0.9f, 1.25f })
            EXPECT_EQ (eval (a, p), testBank().sample (kTestTable, a, p)) << a << ", " << p;
}

TEST_F (EngineModesTest, OutOfRangeModesPlaySpectral)
{
    osc.mode = 4;
    // Mode 4 is the reference, and each mode outside the range must give exactly its value.
    const float spectral = eval (0.4f, 0.3f);
    for (int mode : { 5, 12, -1 })
    {
        osc.mode = mode;
        EXPECT_EQ (eval (0.4f, 0.3f), spectral) << mode;
    }
}

TEST_F (EngineModesTest, PrebuiltSpectralPartialsMatchTheDirectEvaluation)
{
    osc.mode = 4;
    for (float sm : { 0.0f, 0.35f, 1.0f })
        for (float st : { 0.0f, 0.5f, 1.0f })
        {
            osc.spectralMorph = sm;
            osc.spectralTilt = st;
            const SpectralPartials built = makeSpectralPartials (sm, st);
            // Partials built for a morph 0.2 higher must still give the direct value, so at these
            // settings the partials passed in cannot change the sample.
            const SpectralPartials stale = makeSpectralPartials (sm + 0.2f, st);
            for (float p : { 0.0f, 0.21f, 0.8f })
            {
                const float direct = eval (0.4f, p);
                EXPECT_EQ (evaluateEngineModeSample (osc, testBank(), 0.4f, p, 0.1f, 0.8f, 60.0f, built), direct);
                EXPECT_EQ (evaluateEngineModeSample (osc, testBank(), 0.4f, p, 0.1f, 0.8f, 60.0f, stale), direct);
            }
        }
}

TEST_F (EngineModesTest, MultisampleVelocityZoneHasAFloor)
{
    // With grainDensity 1 the zone follows velocity alone, floored at 0.15.
    osc.mode = 1;
    osc.grainDensity = 1.0f;
    for (float p : { 0.05f, 0.3f, 0.71f })
    {
        // Velocity 0.15 is the floor, so the lower velocities 0 and 0.1 must land on the same
        // value and 0.6 must not.
        const float atFloor = eval (0.2f, p, 0.02f, 0.15f);
        EXPECT_EQ (eval (0.2f, p, 0.02f, 0.0f), atFloor) << p;
        EXPECT_EQ (eval (0.2f, p, 0.02f, 0.1f), atFloor) << p;
        EXPECT_NE (eval (0.2f, p, 0.02f, 0.6f), atFloor) << p;
    }
    // With grainDensity 0 velocity has no effect.
    osc.grainDensity = 0.0f;
    EXPECT_EQ (eval (0.2f, 0.3f, 0.02f, 0.0f), eval (0.2f, 0.3f, 0.02f, 1.0f));
}

TEST_F (EngineModesTest, SampleModeMixesSourceAudioOnlyWhenTheTableHasIt)
{
    osc.mode = 2;
    auto& table = testBank().editableTable (kTestTable);
    // Silent source audio is read first to give the baseline with nothing mixed in.
    table.sourceAudio.fill (0.0f);
    const float withoutAudio = eval (0.3f, 0.4f);

    table.sourceAudio.fill (0.9f);
    EXPECT_EQ (eval (0.3f, 0.4f), withoutAudio); // ignored while hasSourceAudio is off

    table.hasSourceAudio = true;
    // Only once the flag is on does the 0.9 source audio change the sample.
    EXPECT_NE (eval (0.3f, 0.4f), withoutAudio);
}

TEST_F (EngineModesTest, SourceAudioReadInterpolatesAndWraps)
{
    auto& table = testBank().editableTable (kTestTable);
    // A ramp where sample i holds i, so each read returns the fractional index it landed on.
    for (size_t i = 0; i < table.sourceAudio.size(); ++i)
        table.sourceAudio[i] = (float) i;
    const float n = (float) kSourceAudioLength;
    // The read position is a fraction of the whole length: 0.5 lands on index n/2.
    EXPECT_FLOAT_EQ (readSourceAudio (table, 0.5f), n * 0.5f);
    // Positions past 1 and below 0 wrap: 1.25 reads like 0.25, and -0.25 reads like 0.75.
    EXPECT_FLOAT_EQ (readSourceAudio (table, 1.25f), n * 0.25f);
    EXPECT_FLOAT_EQ (readSourceAudio (table, -0.25f), n * 0.75f);
    // Half way between samples 10 and 11 gives 10.5, so the read interpolates linearly.
    EXPECT_FLOAT_EQ (readSourceAudio (table, 10.5f / n), 10.5f);
    // Between the last sample and the end the read moves back towards sample 0.
    EXPECT_FLOAT_EQ (readSourceAudio (table, (n - 0.5f) / n), (n - 1.0f) * 0.5f);
    // A NaN position reads as 0.
    EXPECT_EQ (readSourceAudio (table, std::nanf ("")), 0.0f);
}

TEST_F (EngineModesTest, NonFiniteInputsReadAsZero)
{
    // For modes 0 to 4, a NaN position plays as position 0, and a NaN or infinite phase plays as
    // phase 0.
    for (int mode = 0; mode < 5; ++mode)
    {
        osc.mode = mode;
        EXPECT_EQ (eval (std::nanf (""), 0.3f), eval (0.0f, 0.3f)) << mode;
        EXPECT_EQ (eval (0.3f, std::nanf ("")), eval (0.3f, 0.0f)) << mode;
        EXPECT_EQ (eval (0.3f, INFINITY), eval (0.3f, 0.0f)) << mode;
    }
}

} // namespace
} // namespace Brimlark
