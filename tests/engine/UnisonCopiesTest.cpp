// Tests of the fused unison kernel against the single-copy formulas, at every lane width.
#include "engine/OscillatorMath.h"
#include "engine/PhaseWarp.h"
#include "engine/SynthEnums.h"
#include "engine/UnisonCopies.h"
#include "wavetables/TableGeometry.h"

#include "SimdWidthCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace Brimlark
{
namespace
{

struct Frames
{
    std::vector<float> lower, upper;
};

Frames randomFrames()
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    Frames f { std::vector<float> (kSamplesPerFrame), std::vector<float> (kSamplesPerFrame) };
    for (int i = 0; i < kSamplesPerFrame; ++i)
    {
        f.lower[(size_t) i] = value (rng);
        f.upper[(size_t) i] = value (rng);
    }
    return f;
}

// The bilinear table read of a wavetable oscillator, written out one copy at a time.
float referenceRead (const Frames& f, float weight, float phase)
{
    const float p = std::isfinite (phase) && std::fabs (phase) < 8388608.0f ? phase - std::floor (phase) : 0.0f;
    const float x = p * (float) kSamplesPerFrame;
    const int i0 = (int) x & (kSamplesPerFrame - 1), i1 = (i0 + 1) & (kSamplesPerFrame - 1);
    const float t = x - std::floor (x);
    const float a = f.lower[(size_t) i0] + (f.lower[(size_t) i1] - f.lower[(size_t) i0]) * t;
    const float b = f.upper[(size_t) i0] + (f.upper[(size_t) i1] - f.upper[(size_t) i0]) * t;
    return a + (b - a) * weight;
}

// A job over `count` copies' running phases, steps and gains (either running may be set later).
UnisonCopyJob copyJob (float* running, const float* steps, const float* gainLeft, const float* gainRight, int count,
                       const float* frame = nullptr)
{
    UnisonCopyJob job;
    job.runningPhases = running;
    job.steps = steps;
    job.gainLeft = gainLeft;
    job.gainRight = gainRight;
    job.count = count;
    job.frame = frame;
    return job;
}

// Each case table runs at each lane width.
class UnisonCopiesWidthTest : public testing::TestWithParam<SimdWidth>
{
protected:
    void SetUp() override { BRIMLARK_SKIP_WIDTH_THE_PROCESSOR_LACKS (GetParam()); }
};

TEST_P (UnisonCopiesWidthTest, EveryCopyMatchesTheSingleCopyStages)
{
    const SimdWidth width = GetParam();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const Frames quiet = randomFrames();
    const std::array<float, 16> startPhases { 0.0f, 0.13f, 0.5f, 0.77f, 0.999999f, 0.2f, 0.61f, 0.04f,
                                              0.95f, 0.42f, 0.33f, 0.58f, 0.71f, 0.86f, 0.09f, 0.27f };
    // A phase out of range (after a bad edit) takes the slow path of the same law.
    const std::array<float, 16> badPhases = [&] {
        auto phases = startPhases;
        phases[0] = 1.25f;
        phases[1] = -0.3f;
        phases[6] = nan;
        return phases;
    }();

    struct Case
    {
        WarpMode first, second;
        float loudness = 1.0f; // of the frames: past a million the output stages take their slow path
        float modulation = 1.0f; // of the modulators, which only some modes read
    };
    const Case cases[] = { { WarpMode::Off, WarpMode::Off },
                           { WarpMode::HardSync, WarpMode::WaveFold },
                           { WarpMode::SkewBipolar, WarpMode::BitStep },
                           { WarpMode::PulseWidth, WarpMode::CrossRing },
                           { WarpMode::Reflect, WarpMode::Reflect },
                           { WarpMode::WindowSync, WarpMode::ValveDrive },
                           { WarpMode::PinchPlus, WarpMode::Invert },
                           { WarpMode::CrossFmWave, WarpMode::CrossAmp },
                           { WarpMode::Reflect, WarpMode::StretchMinus },
                           { WarpMode::HardSync, WarpMode::WaveFold, 4.0e6f },
                           { WarpMode::SkewBipolar, WarpMode::BitStep, 1.0e9f },
                           { WarpMode::Off, WarpMode::CrossAmp, 4.0e6f },
                           { WarpMode::BitStep, WarpMode::CrossRing, 1.0f, 3.0e7f },
                           { WarpMode::CrossFmWave, WarpMode::WaveFold, 1.0f, 3.0e7f } };

    for (const auto& c : cases)
    {
        Frames frames = quiet;
        for (auto* frame : { &frames.lower, &frames.upper })
            for (float& v : *frame)
                v *= c.loudness;
        // The kernel reads the two frames mixed at the position's weight.
        std::vector<float> mixed ((size_t) kSamplesPerFrame);
        for (size_t i = 0; i < mixed.size(); ++i)
            mixed[i] = frames.lower[i] + (frames.upper[i] - frames.lower[i]) * 0.3f;

        for (int count : { 1, 5, 8, 12, 16 })
            for (const auto* start : { &startPhases, &badPhases })
            {
                const int m1 = (int) c.first, m2 = (int) c.second;
                SCOPED_TRACE (testing::Message() << "modes " << m1 << "/" << m2 << " count " << count
                                                 << (start == &badPhases ? " bad phases" : "") << " loudness "
                                                 << c.loudness);
                std::array<float, 16> running = *start;
                std::array<float, 16> steps {}, gainLeft {}, gainRight {};
                for (int i = 0; i < count; ++i)
                {
                    steps[(size_t) i] = 0.01f + 0.029f * (float) i;
                    gainLeft[(size_t) i] = 0.1f + 0.05f * (float) i;
                    gainRight[(size_t) i] = 0.9f - 0.05f * (float) i;
                }
                UnisonCopyJob job = copyJob (running.data(), steps.data(), gainLeft.data(), gainRight.data(), count);
                job.mode1 = m1;
                job.mode2 = m2;
                job.amount1 = 0.6f;
                job.amount2 = 0.35f;
                const float mod1 = -0.4f * c.modulation, mod2 = 0.3f * c.modulation;
                job.mod1 = mod1;
                job.mod2 = mod2;
                job.phaseStage1 = isWarpActive (m1, 0.6f) && warpHasPhaseStage (m1);
                job.phaseStage2 = isWarpActive (m2, 0.35f) && warpHasPhaseStage (m2);
                job.outputStage1 = isWarpActive (m1, 0.6f) && warpHasOutputStage (m1);
                job.outputStage2 = isWarpActive (m2, 0.35f) && warpHasOutputStage (m2);
                job.frame = mixed.data();
                const CopySums sums = renderWavetableCopies (job, width);

                double left = 0.0, right = 0.0;
                for (int i = 0; i < 16; ++i)
                {
                    const float advanced = advancePhase ((*start)[(size_t) i], steps[(size_t) i]);
                    if (i >= count)
                    {
                        // Copies past the count do not move (a bad one may be cleaned up).
                        const float now = running[(size_t) i], before = (*start)[(size_t) i];
                        EXPECT_TRUE ((std::isnan (now) && std::isnan (before)) || now == before || now == advanced)
                            << "copy " << i;
                        continue;
                    }
                    EXPECT_EQ (running[(size_t) i], advanced) << "copy " << i;
                    float phase = warpPhaseStage (m1, 0.6f, advanced, mod1);
                    phase = warpPhaseStage (m2, 0.35f, phase, mod2);
                    float sample = referenceRead (frames, 0.3f, phase);
                    sample = warpOutputStage (m1, 0.6f, phase, sample, mod1);
                    sample = warpOutputStage (m2, 0.35f, phase, sample, mod2);
                    left += sample * gainLeft[(size_t) i];
                    right += sample * gainRight[(size_t) i];
                }
                // Only the order of the final additions differs.
                EXPECT_NEAR (sums.left, left, 1e-5 * c.loudness * c.modulation);
                EXPECT_NEAR (sums.right, right, 1e-5 * c.loudness * c.modulation);

                // A run of samples with changing modulators equals one call per sample: a short
                // run, and the longest one (taken in passes where the copies keep sums per sample).
                for (const int runLength : { 7, kMaxCopyRun })
                {
                    std::array<float, 16> runPhases = *start, onePhases = *start;
                    std::array<float, kMaxCopyRun> mods1, mods2, runLeft, runRight;
                    for (int k = 0; k < runLength; ++k)
                    {
                        mods1[(size_t) k] = (-0.5f + 0.02f * (float) k) * c.modulation;
                        mods2[(size_t) k] = (0.4f - 0.01f * (float) k) * c.modulation;
                    }
                    UnisonCopyJob runJob = job, oneJob = job;
                    runJob.runningPhases = runPhases.data();
                    oneJob.runningPhases = onePhases.data();
                    renderWavetableCopyRun (runJob, runLength, mods1.data(), mods2.data(), runLeft.data(),
                                            runRight.data(), width);
                    for (int k = 0; k < runLength; ++k)
                    {
                        oneJob.mod1 = mods1[(size_t) k];
                        oneJob.mod2 = mods2[(size_t) k];
                        const CopySums one = renderWavetableCopies (oneJob, width);
                        EXPECT_EQ (runLeft[(size_t) k], one.left) << "run sample " << k << " of " << runLength;
                        EXPECT_EQ (runRight[(size_t) k], one.right) << "run sample " << k << " of " << runLength;
                    }
                }
            }
    }
}

// Every copy steps through every sample of the frame, half way between samples, so each lane
// reads each index with its neighbour, the last one wrapping to sample 0. The frame's buffer
// holds one more value that no read may see.
TEST_P (UnisonCopiesWidthTest, EveryFrameIndexReadsItsSampleAndTheNext)
{
    const SimdWidth width = GetParam();
    const Frames frames = randomFrames();
    std::vector<float> buffer = frames.lower;
    buffer.push_back (1000.0f);
    const float step = 1.0f / (float) kSamplesPerFrame;

    for (const int count : { 1, 3, 5, 8, 12, 16 })
    {
        SCOPED_TRACE (testing::Message() << "count " << count);
        std::array<float, 16> running {}, steps {}, gainLeft {}, gainRight {};
        for (int i = 0; i < count; ++i)
        {
            // Copies apart by a few samples, so a group holds lanes that wrap and lanes that do not.
            running[(size_t) i] = (0.5f + (float) (i * 3)) * step;
            steps[(size_t) i] = step;
        }
        // Left hears only the last copy, right only the first.
        gainLeft[(size_t) (count - 1)] = 1.0f;
        gainRight[0] = 1.0f;
        const UnisonCopyJob job =
            copyJob (running.data(), steps.data(), gainLeft.data(), gainRight.data(), count, buffer.data());

        const std::array<float, 16> start = running;
        std::array<float, kMaxCopyRun> left, right, none {};
        for (int done = 0; done < kSamplesPerFrame; done += kMaxCopyRun)
        {
            renderWavetableCopyRun (job, kMaxCopyRun, none.data(), none.data(), left.data(), right.data(), width);
            for (int s = 0; s < kMaxCopyRun; ++s)
            {
                const float steps = (float) (done + s + 1);
                const float lastPhase = start[(size_t) (count - 1)] + steps * step;
                const float firstPhase = start[0] + steps * step;
                ASSERT_EQ (left[(size_t) s], referenceRead (frames, 0.0f, lastPhase)) << "sample " << done + s;
                ASSERT_EQ (right[(size_t) s], referenceRead (frames, 0.0f, firstPhase)) << "sample " << done + s;
            }
        }
        }
}

// Hard sync keeps phases in 0..1 only for the amounts a job promises (0..1); given others it must
// not lead the read outside the frame, which lies between values no read may see. (A negative
// amount gives negative fractions, which take the read up to three times the frame's level.)
TEST_P (UnisonCopiesWidthTest, HardSyncPastItsAmountsStillReadsInsideTheFrame)
{
    const SimdWidth width = GetParam();
    const Frames frames = randomFrames();
    constexpr float kFar = 1.0e9f;
    std::vector<float> buffer (3 * (size_t) kSamplesPerFrame, kFar);
    std::copy (frames.lower.begin(), frames.lower.end(), buffer.begin() + kSamplesPerFrame);

    for (const float amount : { -1.0f, -0.2f, 1.5f })
    {
        SCOPED_TRACE (testing::Message() << "amount " << amount);
        std::array<float, 16> running {}, steps {}, gainLeft {}, gainRight {};
        for (int i = 0; i < 16; ++i)
        {
            running[(size_t) i] = 0.06f * (float) i;
            steps[(size_t) i] = 0.003f + 0.011f * (float) i;
            gainLeft[(size_t) i] = gainRight[(size_t) i] = 1.0f / 16.0f;
        }
        UnisonCopyJob job = copyJob (running.data(), steps.data(), gainLeft.data(), gainRight.data(), 16,
                                     buffer.data() + kSamplesPerFrame);
        job.mode1 = (int) WarpMode::HardSync;
        job.amount1 = amount;
        job.phaseStage1 = true;
        std::array<float, kMaxCopyRun> left, right, none {};
        renderWavetableCopyRun (job, kMaxCopyRun, none.data(), none.data(), left.data(), right.data(), width);
        for (int s = 0; s < kMaxCopyRun; ++s)
        {
            ASSERT_LE (std::fabs (left[(size_t) s]), 3.0f) << "sample " << s;
            ASSERT_LE (std::fabs (right[(size_t) s]), 3.0f) << "sample " << s;
        }
    }
}

// A run told to scale its output gives each sum times the scale and their mean, to the bit, as
// scaling the plain run afterwards does: sixteen copies through warp stages and a lone copy without,
// for runs of whole passes, a part pass and several passes with a part one.
TEST_P (UnisonCopiesWidthTest, ScaledOutputIsThePlainRunScaled)
{
    const SimdWidth width = GetParam();
    const Frames frames = randomFrames();
    std::array<float, 16> steps {}, gainLeft {}, gainRight {};
    for (int i = 0; i < 16; ++i)
    {
        steps[(size_t) i] = 0.002f + 0.0137f * (float) i;
        gainLeft[(size_t) i] = 0.05f + 0.01f * (float) i;
        gainRight[(size_t) i] = 0.2f - 0.01f * (float) i;
    }
    std::array<float, kMaxCopyRun> mods {};
    for (int s = 0; s < kMaxCopyRun; ++s)
        mods[(size_t) s] = std::sin (0.3f * (float) s);
    for (const int copies : { 16, 1 })
        for (const int count : { 8, 5, 37 })
        {
            SCOPED_TRACE (testing::Message() << copies << " copies, " << count << " samples");
            std::array<float, 16> running {}, plainRunning {};
            for (int i = 0; i < 16; ++i)
                running[(size_t) i] = plainRunning[(size_t) i] = 0.061f * (float) i;
            UnisonCopyJob job =
                copyJob (running.data(), steps.data(), gainLeft.data(), gainRight.data(), copies, frames.lower.data());
            if (copies > 1)
            {
                job.mode1 = (int) WarpMode::SkewBipolar;
                job.amount1 = 0.6f;
                job.phaseStage1 = true;
                job.mode2 = (int) WarpMode::CrossRing;
                job.amount2 = 0.3f;
                job.outputStage2 = true;
            }
            UnisonCopyJob plain = job;
            plain.runningPhases = plainRunning.data();
            constexpr float kScale = 0.37f;
            std::array<float, kMaxCopyRun> left, right, mono, plainLeft, plainRight;
            renderWavetableCopyRun (job, count, mods.data(), mods.data(),
                                    CopyRunOut { left.data(), right.data(), mono.data(), kScale }, width);
            renderWavetableCopyRun (plain, count, mods.data(), mods.data(), plainLeft.data(), plainRight.data(), width);
            for (int s = 0; s < count; ++s)
            {
                const auto i = (size_t) s;
                const float l = kScale * plainLeft[i], r = kScale * plainRight[i];
                ASSERT_EQ (left[i], l) << "sample " << s;
                ASSERT_EQ (right[i], r) << "sample " << s;
                ASSERT_EQ (mono[i], (l + r) * 0.5f) << "sample " << s;
            }
            EXPECT_EQ (running, plainRunning);
        }
}

INSTANTIATE_TEST_SUITE_P (Widths, UnisonCopiesWidthTest, everySimdWidth(), simdWidthTestName);

// A single copy's run equals its samples one call at a time, also where the phase falls on the
// frame's last sample, whose neighbour is sample 0 (the frame is followed by a sample it must never
// read): slowly and quickly through the end of the cycle, for runs that fill whole groups and not.
TEST (UnisonCopiesTest, SingleCopyRunReadsAcrossTheFrameEnd)
{
    const Frames frames = randomFrames();
    std::vector<float> frame = frames.lower;
    frame.push_back (1000.0f); // past the end
    struct Case
    {
        const char* name;
        float start, step;
    };
    const float lastSample = 2047.5f / (float) kSamplesPerFrame; // the middle of the last sample
    const Case cases[] {
        { "one sample per step onto the last", lastSample - 9.0f / (float) kSamplesPerFrame,
          1.0f / (float) kSamplesPerFrame },
        { "slowly through the end", 0.9985f, 0.00007f },
        { "a step just under a frame sample", 0.99f, 0.9997f / (float) kSamplesPerFrame },
        { "quickly, many cycles", 0.3f, 0.2371f },
        { "lingering on the last sample", 2047.1f / (float) kSamplesPerFrame, 0.00001f },
    };
    for (const auto& c : cases)
        for (const int runLength : { 4, 7, 64, kMaxCopyRun })
            for (const auto width : { SimdWidth::Best, SimdWidth::FourLanes, SimdWidth::SixteenLanesGathered })
            {
                float runPhase = c.start, onePhase = c.start, step = c.step, gainLeft = 0.7f, gainRight = -0.4f;
                const UnisonCopyJob job = copyJob (nullptr, &step, &gainLeft, &gainRight, 1, frame.data());
                UnisonCopyJob runJob = job, oneJob = job;
                runJob.runningPhases = &runPhase;
                oneJob.runningPhases = &onePhase;
                std::array<float, kMaxCopyRun> mods {}, runLeft, runRight;
                renderWavetableCopyRun (runJob, runLength, mods.data(), mods.data(), runLeft.data(), runRight.data(),
                                        width);
                int atLastSample = 0;
                for (int k = 0; k < runLength; ++k)
                {
                    const float phaseBefore = onePhase;
                    const CopySums one = renderWavetableCopies (oneJob, width);
                    ASSERT_EQ (runLeft[(size_t) k], one.left) << c.name << ", sample " << k << " of " << runLength;
                    ASSERT_EQ (runRight[(size_t) k], one.right) << c.name << ", sample " << k << " of " << runLength;
                    const float phase = advancePhase (phaseBefore, step);
                    ASSERT_NEAR (one.left, 0.7f * referenceRead ({ frames.lower, frames.lower }, 0.0f, phase), 1e-6f)
                        << c.name << ", sample " << k;
                    atLastSample += (int) (phase * (float) kSamplesPerFrame) == kSamplesPerFrame - 1 ? 1 : 0;
                }
                EXPECT_EQ (runPhase, onePhase) << c.name;
                if (runLength == kMaxCopyRun && c.step < 0.1f)
                {
                    EXPECT_GT (atLastSample, 0) << c.name;
                }
            }
}

// Lone copies' phases worked out side by side equal each copy stepping on its own, whatever the
// number of runs (a group of four part filled, more than the sixteen taken) and their lengths; a
// run outside the usual case is left with count 0.
TEST (UnisonCopiesTest, LonePhaseRunsMatchEachCopyStepping)
{
    struct Case
    {
        float start, step;
        int count;
        bool workedOut;
    };
    std::vector<Case> cases {
        { 0.0f, 261.63f / 48000.0f, kMaxCopyRun, true },
        { 0.99f, 0.013f, 7, true },
        { 0.5f, 0.125f, 64, true }, // lands exactly on the wrap
        { std::nextafter (1.0f, 0.0f), 0.0001f, 1, true },
        { 0.3f, 0.0f, 100, true },
        { 0.25f, 0.9999f, 255, true },
        { 1.5f, 0.01f, 64, false }, // a phase outside 0..1
        { 0.2f, 1.0f, 64, false },  // a whole cycle per step
        { 0.2f, std::numeric_limits<float>::quiet_NaN(), 64, false },
        { 0.2f, 0.01f, 0, false },
    };
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // With these, 18 usual runs: the last two find the sixteen lanes taken.
    for (int n = 0; n < 12; ++n)
        cases.push_back (
            { unit (rng), std::exp2 (-12.0f * unit (rng)), 1 + (int) (unit (rng) * (kMaxCopyRun - 1)), n < 10 });

    std::vector<LonePhaseRun> runs (cases.size());
    std::vector<LonePhaseRun*> pointers;
    for (size_t r = 0; r < cases.size(); ++r)
    {
        runs[r].start = cases[r].start;
        runs[r].step = cases[r].step;
        runs[r].count = cases[r].count;
        pointers.push_back (&runs[r]);
    }
    advanceLonePhaseRuns (pointers.data(), (int) pointers.size());
    for (size_t r = 0; r < cases.size(); ++r)
    {
        const auto& c = cases[r];
        if (! c.workedOut)
        {
            EXPECT_EQ (runs[r].count, 0) << "run " << r;
            continue;
        }
        ASSERT_EQ (runs[r].count, c.count) << "run " << r;
        float phase = c.start;
        for (int k = 0; k < c.count; ++k)
        {
            phase = advancePhase (phase, c.step);
            ASSERT_EQ (runs[r].phases[(size_t) k], phase) << "run " << r << ", sample " << k;
        }
        EXPECT_EQ (runs[r].end, phase) << "run " << r;
    }
}

// A copy run takes phases worked out ahead only when they were made for its start phase, step and
// length: otherwise it works its own out. (Phases made for it but altered here show which it read.)
TEST (UnisonCopiesTest, CopyRunTakesLonePhasesMadeForIt)
{
    const Frames frames = randomFrames();
    float step = 0.0123f, gain = 1.0f;
    constexpr int kLength = 40;
    LonePhaseRun ahead;
    ahead.start = 0.4f;
    ahead.step = step;
    ahead.count = kLength;
    LonePhaseRun* pointer = &ahead;
    advanceLonePhaseRuns (&pointer, 1);
    for (int k = 0; k < kLength; ++k)
        ahead.phases[(size_t) k] = 0.5f; // not what the steps give

    struct Case
    {
        const char* name;
        float start, step;
        int count;
        bool taken;
    };
    const Case cases[] {
        { "made for the run", 0.4f, step, kLength, true },
        { "another start", 0.41f, step, kLength, false },
        { "another step", 0.4f, step * 1.01f, kLength, false },
        { "another length", 0.4f, step, kLength - 1, false },
    };
    for (const auto& c : cases)
    {
        float phase = c.start, plainPhase = c.start, caseStep = c.step;
        UnisonCopyJob job = copyJob (nullptr, &caseStep, &gain, &gain, 1, frames.lower.data());
        UnisonCopyJob plain = job;
        job.runningPhases = &phase;
        job.lonePhases = &ahead;
        plain.runningPhases = &plainPhase;
        std::array<float, kMaxCopyRun> mods {}, left, right, plainLeft, plainRight;
        renderWavetableCopyRun (job, c.count, mods.data(), mods.data(), left.data(), right.data());
        renderWavetableCopyRun (plain, c.count, mods.data(), mods.data(), plainLeft.data(), plainRight.data());
        const float atHalf = referenceRead ({ frames.lower, frames.lower }, 0.0f, 0.5f);
        for (int k = 0; k < c.count; ++k)
        {
            ASSERT_EQ (left[(size_t) k], c.taken ? atHalf : plainLeft[(size_t) k]) << c.name << ", sample " << k;
            ASSERT_EQ (right[(size_t) k], left[(size_t) k]) << c.name << ", sample " << k;
        }
        EXPECT_EQ (phase, c.taken ? ahead.end : plainPhase) << c.name;
    }
}

} // namespace
} // namespace Brimlark
