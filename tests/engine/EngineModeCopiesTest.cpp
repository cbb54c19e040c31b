// The engine modes for a group of unison copies against the one-copy formulas, at every lane width.
#include "engine/EngineModeCopies.h"
#include "engine/EngineModes.h"
#include "engine/WarpMode.h"

#include "EngineTestSupport.h"
#include "SimdWidthCases.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace Brimlark
{
namespace
{

constexpr int kTestTable = 3;

// Swaps the shared bank's test table for one the test fills, and puts it back afterwards.
class EngineModeCopiesTest : public ::testing::Test
{
protected:
    void SetUp() override { saved = std::make_unique<TableData> (testBank().table (kTestTable)); }
    void TearDown() override
    {
        if (saved != nullptr) // a skipped width never saved it
            testBank().editableTable (kTestTable) = *saved;
    }

    std::unique_ptr<TableData> saved;
};

// Frames of noise (so a read off by one sample or one frame shows) and source audio of noise.
void fillNoiseTable (TableData& table, bool sourceAudio)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (auto& s : table.frames)
        s = value (rng);
    for (auto& s : table.sourceAudio)
        s = value (rng);
    table.hasSourceAudio = sourceAudio;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Phases as the copies hand them over after their warp stages: near both ends of the cycle,
// past them, negative (granular's grain phases keep the sign), huge and not finite.
constexpr std::array<float, 16> kPhases { 0.0f,  1e-7f, 0.13f,  0.4999f, 0.5f,   0.77f, 0.9999999f, 1.0f,
                                          1.37f, -0.2f, -1e-6f, -3.0f,   2.5e7f, kNaN,  kInf,       -0.61f };

// The case table below runs at each lane width.
class EngineModeCopiesWidthTest : public EngineModeCopiesTest, public testing::WithParamInterface<SimdWidth>
{
protected:
    void SetUp() override
    {
        BRIMLARK_SKIP_WIDTH_THE_PROCESSOR_LACKS (GetParam());
        EngineModeCopiesTest::SetUp();
    }
};

TEST_P (EngineModeCopiesWidthTest, EveryCopyMatchesTheOneCopyFormula)
{
    const SimdWidth width = GetParam();
    struct Mode
    {
        int mode;
        bool sourceAudio;
        const char* name;
    };
    const Mode modes[] = { { 1, false, "multisample" },       { 2, false, "sample" },
                           { 2, true, "sample with source" }, { 3, false, "granular" },
                           { 4, false, "spectral" },          { 7, false, "spectral (past the list)" } };
    const float positions[] = { 0.0f, 0.37f, 0.9f, 1.0f, kNaN };
    struct Shape
    {
        float morph, tilt, density, size, jitter;
    };
    const Shape shapes[] = { { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
                             { 0.35f, 0.5f, 0.55f, 0.45f, 1.0f },
                             { 1.0f, 1.0f, 1.0f, 1.0f, 0.6f } };
    // Granular's drift grows with time; its second grain drifts below 0.
    const float times[] = { 0.0f, 0.013f, 2.7f };
    const int counts[] = { 1, 3, 8, 12, 16 };

    auto& bank = testBank();
    double largest = 0.0;
    for (const Mode& m : modes)
    {
        fillNoiseTable (bank.editableTable (kTestTable), m.sourceAudio);
        MainOscState osc;
        osc.bank = kTestTable;
        osc.mode = m.mode;
        for (const Shape& shape : shapes)
        {
            osc.spectralMorph = shape.morph;
            osc.spectralTilt = shape.tilt;
            osc.grainDensity = shape.density;
            osc.grainSize = shape.size;
            osc.randPhase = shape.jitter;
            const SpectralPartials partials = makeSpectralPartials (osc.spectralMorph, osc.spectralTilt);
            for (const float position : positions)
                for (const float time : times)
                {
                    const float velocity = 0.7f, pitch = 76.0f;
                    const EngineModeJob job =
                        prepareEngineModeJob (osc, bank, position, time, velocity, pitch, partials);
                    for (const int count : counts)
                    {
                        // Each count starts at another place in the phase list, so every
                        // phase meets every lane.
                        for (size_t shift = 0; shift < kPhases.size(); shift += 5)
                        {
                            alignas (32) std::array<float, kMaxUnison> phases, samples;
                            for (size_t c = 0; c < phases.size(); ++c)
                                phases[c] = kPhases[(c + shift) % kPhases.size()];
                            samples.fill (kNaN);
                            renderEngineModeCopies (job, phases.data(), samples.data(), count, width);
                            for (int c = 0; c < count; ++c)
                            {
                                const float expected = evaluateEngineModeSample (
                                    osc, bank, position, phases[(size_t) c], time, velocity, pitch);
                                const float got = samples[(size_t) c];
                                ASSERT_TRUE (std::isfinite (got)) << m.name << " phase " << phases[(size_t) c];
                                ASSERT_NEAR (got, expected, 1e-4f)
                                    << m.name << ", position " << position << ", time " << time << ", phase "
                                    << phases[(size_t) c] << ", copies " << count << ", morph " << shape.morph;
                                largest = std::fmax (largest, std::fabs ((double) got - (double) expected));
                            }
                        }
                        }
                }
        }
    }
    // The lanes repeat the one-copy operations in the same order: nothing but the last bit may
    // differ, and in practice nothing does.
    RecordProperty ("largestDifference", std::to_string (largest));
}

// The single-copy entry point is the same formula.
TEST_F (EngineModeCopiesTest, OneCopyMatchesTheGroupEntry)
{
    auto& bank = testBank();
    fillNoiseTable (bank.editableTable (kTestTable), true);
    MainOscState osc;
    osc.bank = kTestTable;
    for (const int mode : { 1, 2, 3, 4 })
    {
        osc.mode = mode;
        const SpectralPartials partials = makeSpectralPartials (osc.spectralMorph, osc.spectralTilt);
        const EngineModeJob job = prepareEngineModeJob (osc, bank, 0.42f, 0.3f, 1.0f, 60.0f, partials);
        for (const float phase : kPhases)
            EXPECT_NEAR (renderEngineModeCopy (job, phase),
                         evaluateEngineModeSample (osc, bank, 0.42f, phase, 0.3f, 1.0f, 60.0f), 1e-4f)
                << mode << ", " << phase;
    }
}

// A run of samples with one job (as spectral plays) gives what one call per sample gives at the
// same width, every copy's phase included: the copies may take several samples at once.
TEST_P (EngineModeCopiesWidthTest, ARunMatchesOneSampleAtATime)
{
    const SimdWidth width = GetParam();
    auto& bank = testBank();
    fillNoiseTable (bank.editableTable (kTestTable), true);
    MainOscState osc;
    osc.bank = kTestTable;
    osc.spectralMorph = 0.4f;
    for (const int mode : { 1, 3, 4 })
        for (const int count : { 3, 6, 8, 12, 16 })
            for (const int run : { 1, 2, 5, kMaxEngineModeRun })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << ", copies " << count << ", run " << run);
                osc.mode = mode;
                const SpectralPartials partials = makeSpectralPartials (osc.spectralMorph, osc.spectralTilt);
                const EngineModeJob job = prepareEngineModeJob (osc, bank, 0.42f, 0.3f, 1.0f, 60.0f, partials);

                std::array<float, 16> steps {}, gainLeft {}, gainRight {}, runPhases {};
                for (int c = 0; c < count; ++c)
                {
                    steps[(size_t) c] = 0.003f + 0.0071f * (float) c;
                    gainLeft[(size_t) c] = 0.2f + 0.03f * (float) c;
                    gainRight[(size_t) c] = 0.7f - 0.02f * (float) c;
                    runPhases[(size_t) c] = kPhases[(size_t) c % 7];
                }
                std::array<float, 16> onePhases = runPhases;
                UnisonCopyJob copies;
                copies.steps = steps.data();
                copies.gainLeft = gainLeft.data();
                copies.gainRight = gainRight.data();
                copies.count = count;
                // A phase stage and an output stage around the formula.
                copies.mode1 = (int) WarpMode::Reflect;
                copies.mode2 = (int) WarpMode::ValveDrive;
                copies.amount1 = 0.3f;
                copies.amount2 = 0.5f;
                copies.phaseStage1 = copies.outputStage2 = true;

                std::array<float, kMaxEngineModeRun> mods1, mods2, runLeft, runRight;
                for (int k = 0; k < run; ++k)
                {
                    mods1[(size_t) k] = -0.3f + 0.07f * (float) k;
                    mods2[(size_t) k] = 0.2f - 0.05f * (float) k;
                }
                copies.runningPhases = runPhases.data();
                renderEngineModeCopyRun (copies, &job, 0, run, mods1.data(), mods2.data(), runLeft.data(),
                                         runRight.data(), width);
                copies.runningPhases = onePhases.data();
                for (int k = 0; k < run; ++k)
                {
                    float left = 0.0f, right = 0.0f;
                    renderEngineModeCopyRun (copies, &job, 0, 1, &mods1[(size_t) k], &mods2[(size_t) k], &left, &right,
                                             width);
                    ASSERT_EQ (runLeft[(size_t) k], left) << "sample " << k;
                    ASSERT_EQ (runRight[(size_t) k], right) << "sample " << k;
                }
                for (int c = 0; c < 16; ++c)
                    ASSERT_EQ (runPhases[(size_t) c], onePhases[(size_t) c]) << "copy " << c;
            }
}

INSTANTIATE_TEST_SUITE_P (Widths, EngineModeCopiesWidthTest, everySimdWidth(), simdWidthTestName);

} // namespace
} // namespace Brimlark
