// Sub and noise oscillators: shapes, pitch, level and pan laws, noise restart, transposition,
// one-shot playback and the colouring of looped noises.
#include "engine/NoiseOscillator.h"
#include "engine/SubOscillator.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Brimlark
{
namespace
{



// ---- Sub oscillator

TEST (SubOscillatorTest, Shapes)
{
    // Each case pairs a shape index and a phase with the value subShape must give, within 1e-5.
    // For example, shape 2 gives 0.5 at an eighth of the cycle, and shape 3 gives 0.85 × 0.998 at
    // 0.999. Indices 6, 100 and −1 must all give zero, so those out-of-range shapes are silent
    // rather than read out of bounds.
    struct Case { int shape; float x, expected; };
    const Case cases[] = {
        { 0, 0.25f, 1.0f }, { 0, 0.75f, -1.0f }, { 0, 0.0f, 0.0f },
        { 1, 0.25f, 0.9f * std::tanh (1.65f) }, { 1, 0.75f, -0.9f * std::tanh (1.65f) },
        { 2, 0.0f, 0.0f }, { 2, 0.25f, 1.0f }, { 2, 0.5f, 0.0f }, { 2, 0.75f, -1.0f }, { 2, 0.125f, 0.5f },
        { 3, 0.0f, -0.85f }, { 3, 0.5f, 0.0f }, { 3, 0.999f, 0.85f * 0.998f },
        { 4, 0.49f, 0.82f }, { 4, 0.5f, -0.82f },
        { 5, 0.24f, 0.8f }, { 5, 0.25f, -0.8f }, { 5, 0.9f, -0.8f },
        { 6, 0.25f, 0.0f }, { 100, 0.25f, 0.0f }, { -1, 0.25f, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR (subShape (c.shape, c.x), c.expected, 1e-5f) << "shape " << c.shape << " at " << c.x;
}

TEST (SubOscillatorTest, LevelLawSilencesBelowZeroAndSaturatesAtOne)
{
    struct Case { float level, mod, used; };
    // The level and its modulation are summed and then held to 0..1. So 0.5 − 0.6 gives 0, 0.5 +
    // 0.8 gives 1, and 0.3 + 0.2 gives 0.5. A NaN level must come out as silence, not NaN.
    const Case cases[] = { { 0.5f, 0.0f, 0.5f }, { 0.5f, -0.6f, 0.0f }, { 0.5f, 0.8f, 1.0f }, { 0.3f, 0.2f, 0.5f }, { std::nanf (""), 0.0f, 0.0f } };
    for (const Case& c : cases)
        EXPECT_NEAR (sourceLevel (c.level, c.mod), c.used, 1e-6f) << c.level << " + " << c.mod;
}

TEST (SubOscillatorTest, PanLawKeepsTheMonoSignal)
{
    struct Case { float pan, left, right; };
    // Centre pan is equal-power: both sides get √0.5, not 0.5. A pan of 4 must act like full
    // right, so pan is held to −1..1.
    const float r = std::sqrt (0.5f);
    for (const Case c : { Case { -1.0f, 1.0f, 0.0f }, Case { 0.0f, r, r }, Case { 1.0f, 0.0f, 1.0f }, Case { 4.0f, 0.0f, 1.0f } })
    {
        const SourceSample s = panSource (0.5f, c.pan);
        EXPECT_NEAR (s.left, 0.5f * c.left, 1e-6f) << c.pan;
        EXPECT_NEAR (s.right, 0.5f * c.right, 1e-6f) << c.pan;
        // The mono output ignores pan entirely; only left and right carry the gains.
        EXPECT_EQ (s.mono, 0.5f) << c.pan;
    }
}

TEST (SubOscillatorTest, RendersThePitchAndLevelOfTheVoice)
{
    struct Case { int octave; float fine, voicePitch, sampleRate, expectedHz; };
    // The cases show how the expected frequency is reached. Pitch 69 with tuning 440 is 440 Hz,
    // and octave −1 halves it to 220. Pitch 81 (880 Hz) two octaves down is 220 again, at a
    // different sample rate. Pitch 57 (220 Hz) with fine 100 rises one semitone to 233.08, so fine
    // counts in cents.
    const Case cases[] = {
        { 0, 0.0f, 69.0f, 48000.0f, 440.0f },
        { -1, 0.0f, 69.0f, 48000.0f, 220.0f },
        { -2, 0.0f, 81.0f, 44100.0f, 220.0f },
        { 0, 100.0f, 57.0f, 48000.0f, 233.08f },
    };
    for (const Case& c : cases)
    {
        SubOscState sub;
        sub.enabled = true;
        sub.octave = c.octave;
        sub.fine = c.fine;
        sub.level = 1.0f;
        float phase = 0.0f;
        std::vector<float> mono;
        float peak = 0.0f;
        // Renders half a second, which is enough cycles for measureFrequency to resolve within
        // 0.05 Hz.
        for (int n = 0; n < (int) (c.sampleRate / 2); ++n)
        {
            const SourceSample s = renderSubSample (sub, phase, c.voicePitch, 0.0f, 440.0f, c.sampleRate);
            mono.push_back (s.mono);
            peak = std::fmax (peak, std::fabs (s.mono));
        }
        EXPECT_NEAR (measureFrequency (mono, c.sampleRate), c.expectedHz, 0.05) << c.octave << ", " << c.voicePitch;
        // At level 1 with the state's default shape, the peak is the sub's output scale, so the
        // shape itself must reach ±1.
        EXPECT_NEAR (peak, kSubOutputScale, 1e-3f);
    }
}

TEST (SubOscillatorTest, IncrementIsLimitedToPointFourEightCycles)
{
    SubOscState sub;
    // Octave 8 on pitch 127 asks for far more than the limit, so the increment is held at 0.48
    // cycles per sample. A NaN pitch gives a zero step, which leaves the phase where it is.
    sub.octave = 8;
    EXPECT_FLOAT_EQ (subIncrement (sub, 127.0f, 440.0f, 44100.0f), 0.48f);
    EXPECT_EQ (subIncrement (sub, std::nanf (""), 440.0f, 44100.0f), 0.0f);
}

TEST (SubOscillatorTest, RunsOfAnyLengthMatchSampleBySampleRendering)
{
    // Every shape in runs that take the eight- and four-wide shapers and the one-by-one tail, with
    // a held pitch, a glide and a jump, starting inside a cycle or off it (a phase a state blob may
    // hold); runs at one pitch are told so, as the voice tells them. Samples and phase must come out
    // the same to the bit.
    struct Case
    {
        int shape;
        float glidePerSample;
        // Start phases of 1.75, −0.4 and 0.9999999 lie off the cycle or at its edge, so runs must
        // wrap them exactly as single samples do.
        float startPhase = 0.3f;
    };
    const Case cases[] = { { 0, 0.0f },  { 1, 0.0f },        { 1, 0.02f },       { 0, -0.05f },
                           { 2, 0.01f }, { 3, 0.0f },        { 4, 0.0f },        { 5, 0.03f },
                           { 6, 0.0f },  { 1, 0.0f, 1.75f }, { 0, 0.0f, -0.4f }, { 1, 0.0f, 0.9999999f } };
    // Lengths straddle 4 and 8 so every mix of wide blocks and a one-by-one tail is taken. For
    // example, 9 is one eight-wide block and a tail of one, and 7 is one four-wide block and a
    // tail of three.
    const int runLengths[] = { 1, 3, 4, 7, 8, 9, 16, 33, 256 };
    constexpr int total = 700;
    for (const Case& c : cases)
        for (const int runLength : runLengths)
        {
            SubOscState sub;
            sub.enabled = true;
            sub.shape = c.shape;
            sub.level = 0.9f;
            sub.pan = -0.4f;
            sub.octave = -1;
            std::vector<float> pitches (total);
            for (int j = 0; j < total; ++j)
                pitches[(size_t) j] = 57.0f + c.glidePerSample * (float) j + (j >= total / 2 ? 7.0f : 0.0f);
            // Two separate phases: runPhase is advanced only by the runs and onePhase only by
            // single samples, so the final comparison checks that both paths advance it the same
            // way.
            float runPhase = c.startPhase, onePhase = c.startPhase;
            // One memo is carried across every run of a case, as a voice keeps it, so a stale memo
            // entry after the pitch jump would show up as a mismatch.
            SemitoneRatioMemo memo;
            const SourcePan pan = sourcePanGains (sub.pan);
            std::vector<float> left (total), right (total), mono (total);
            for (int start = 0; start < total; start += runLength)
            {
                // The last run is cut short. For example, with runs of 256, the 700 samples go as
                // 256, 256 and 188.
                const int count = std::min (runLength, total - start);
                const float* runPitches = pitches.data() + start;
                // A run is marked as held only when every pitch in it equals its first. With runs
                // of 256 and no glide, the run from 256 to 511 crosses the jump and is not held.
                const bool holds =
                    std::all_of (runPitches, runPitches + count, [&] (float pitch) { return pitch == runPitches[0]; });
                renderSubRun (sub, runPhase, runPitches, count, 0.0f, 440.0f, 48000.0f, pan, memo,
                              { left.data() + start, right.data() + start, mono.data() + start }, holds);
            }
            const std::string where = "shape " + std::to_string (c.shape) + ", runs of " + std::to_string (runLength);
            for (int j = 0; j < total; ++j)
            {
                // The reference path renders one sample at a time with no level modulation,
                // matching the 0.0f passed to each run.
                const SourceSample s = renderSubSample (sub, onePhase, pitches[(size_t) j], 0.0f, 440.0f, 48000.0f);
                ASSERT_EQ (left[(size_t) j], s.left) << where << ", sample " << j;
                ASSERT_EQ (right[(size_t) j], s.right) << where << ", sample " << j;
                ASSERT_EQ (mono[(size_t) j], s.mono) << where << ", sample " << j;
            }
            // Exact equality: a run that sums its phase steps in a different order would drift by
            // a rounding step and fail here.
            EXPECT_EQ (runPhase, onePhase) << where;
        }
}

// ---- Noise oscillator

// The voice's noise fields, as a small fixture.
struct NoisePlayer
{
    float position = 0.0f;
    // restart starts true so the first render picks a start position. finished is set only by a
    // one-shot that reaches the end of its recording.
    bool restart = true, finished = false;
    std::array<float, 3> pink {};
    float brown = 0.0f;
    // A fixed seed makes each player's random start and colouring repeat from test to test and
    // between two players.
    juce::Random random { 42 };

    SourceSample render (const NoiseOscState& noise, float sampleRate = 44100.0f, float voicePitch = 60.0f,
                         float levelMod = 0.0f, float tuneMod = 0.0f)
    {
        // The render writes its advanced state back into these fields. The tests that read
        // position, restart and finished afterwards rely on that.
        return renderNoiseSample (noise, testBank(), { position, restart, finished, pink, brown, random }, voicePitch,
                                  levelMod, tuneMod, sampleRate);
    }
};

class NoiseOscillatorTest : public ::testing::Test
{
protected:
    // Noise slot `type` holds a ramp from 0 to just below 1 across the recording.
    static void fillRamp (int type)
    {
        // testBank() is reached from every test, so each test fills the slots it reads before
        // rendering rather than trusting their contents.
        auto& samples = testBank().editableNoise (type).samples;
        // Entry i holds i / kNoiseLength, so an interpolated read at position p returns p itself,
        // which makes start positions visible in the output.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) i / (float) kNoiseLength;
    }

    static void fill (int type, float value) { testBank().editableNoise (type).samples.fill (value); }

    NoiseOscState noise;
    NoisePlayer player;
};

TEST_F (NoiseOscillatorTest, TranspositionIsClampedToThirtySixSemitones)
{
    struct Case { float pitch, tuneMod, fine; bool keytrack; float voicePitch, semis; };
    // The knob and the tune modulation together reach at most ±24: pitch 0.5 plus 0.75 lands at
    // +24, not +36. Fine adds cents, so 0.75 plus 50 cents gives 12.5. Keytracking adds voicePitch
    // − 60, and the sum is held to ±36, so 24 + 48 becomes 36. A NaN pitch gives 0.
    const Case cases[] = {
        { 0.5f, 0.0f, 0.0f, false, 60.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, false, 60.0f, -24.0f },
        { 1.0f, 0.0f, 0.0f, false, 60.0f, 24.0f },
        { -3.0f, 0.0f, 0.0f, false, 60.0f, -24.0f },
        { 0.5f, 0.75f, 0.0f, false, 60.0f, 24.0f }, // "Texture: Tune" moves 48 semitones per unit
        { 0.5f, 0.25f, 50.0f, false, 60.0f, 12.5f },
        { 0.5f, 0.0f, 0.0f, true, 72.0f, 12.0f },
        { 1.0f, 0.0f, 0.0f, true, 108.0f, 36.0f }, // 24 + 48 is held at 36
        { 0.0f, 0.0f, 0.0f, true, 0.0f, -36.0f },
        { std::nanf (""), 0.0f, 0.0f, false, 60.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        noise.pitch = c.pitch;
        noise.fine = c.fine;
        noise.keytrack = c.keytrack;
        EXPECT_NEAR (noiseTransposeSemis (noise, c.tuneMod, c.voicePitch), c.semis, 1e-5f) << c.pitch << ", " << c.voicePitch;
    }
}

TEST_F (NoiseOscillatorTest, RecordingsPlayAtTheirOwnRateAtAnySampleRate)
{
    struct Case { float sampleRate, semis, entriesPerSample; };
    const Case cases[] = {
        { 44100.0f, 0.0f, 1.0f },
        { 96000.0f, 0.0f, 44100.0f / 96000.0f },
        { 48000.0f, 12.0f, 2.0f * 44100.0f / 48000.0f },
        { 4000.0f, 0.0f, 44100.0f / 8000.0f }, // rates below 8 kHz count as 8 kHz
    };
    for (const Case& c : cases)
        EXPECT_NEAR (noiseStep (c.semis, c.sampleRate) * kNoiseLength, c.entriesPerSample, 1e-4f) << c.sampleRate;

    // Rendered: a ramp recording read at 96 kHz advances 0.459 entries per sample.
    fillRamp (0);
    noise.type = 0;
    // 9600 samples at 96 kHz is a tenth of a second, which should cover 4410 entries of the
    // recording.
    const int n = 9600;
    for (int i = 0; i < n; ++i)
        player.render (noise, 96000.0f);
    // The position is a float fraction, so the sum drifts by a few parts in ten thousand.
    EXPECT_NEAR (player.position * kNoiseLength, n * 44100.0f / 96000.0f, 2.0f);
}

TEST_F (NoiseOscillatorTest, LoopingStartsAtThePhaseWhenThereIsNoSpread)
{
    fillRamp (4);
    // The ramp slot is uncoloured, so the first output is the ramp value itself, scaled, and no
    // random noise is added.
    noise.type = 4; // not coloured
    noise.level = 1.0f;
    for (const float phase : { 0.0f, 0.3f, 0.75f, 1.0f, -0.25f })
    {
        noise.phase = phase;
        player.restart = true;
        const SourceSample first = player.render (noise);
        // Phases wrap into 0..1: 1.0 starts at 0 and −0.25 starts at 0.75.
        const float start = phase - std::floor (phase);
        EXPECT_NEAR (first.mono, kNoiseOutputScale * start, 1e-4f) << phase;
        // After one sample at 44.1 kHz and pitch 60 with no transposition, the position has moved
        // exactly one entry past the start.
        EXPECT_NEAR (player.position, start + 1.0f / kNoiseLength, 1e-6f) << phase;
        EXPECT_FALSE (player.restart);
    }

    // With spread the start lands anywhere in the loop.
    noise.phase = 0.0f;
    // Full spread with 200 restarts must reach both ends of the loop. Each restart draws one value
    // from the player's generator.
    noise.randPhase = 1.0f;
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        player.restart = true;
        player.render (noise);
        lowest = std::fmin (lowest, player.position);
        highest = std::fmax (highest, player.position);
    }
    EXPECT_LT (lowest, 0.1f);
    EXPECT_GT (highest, 0.9f);
}

TEST_F (NoiseOscillatorTest, OneShotStartsNoLaterThanPointNineTwo)
{
    noise.oneShot = true;
    struct Case { float phase, randPhase, r, start; };
    // phase, randPhase and the random draw r give the start. 0.95 is held at 0.92 with or without
    // spread. With no spread, 0.2 starts at 0.2 whatever r is, and spread 0.5 with r 0.5 moves it
    // to 0.4. Negative and NaN phases start at 0.
    const Case cases[] = {
        { 0.95f, 0.0f, 0.5f, 0.92f },
        { 0.95f, 1.0f, 0.9f, 0.92f },
        { 0.2f, 0.0f, 0.9f, 0.2f },
        { 0.2f, 0.5f, 0.5f, 0.4f },
        { -0.5f, 0.0f, 0.5f, 0.0f },
        { std::nanf (""), 0.0f, 0.5f, 0.0f },
    };
    for (const Case& c : cases)
    {
        noise.phase = c.phase;
        noise.randPhase = c.randPhase;
        EXPECT_NEAR (noiseStartPosition (noise, c.r), c.start, 1e-6f) << c.phase << ", " << c.randPhase;
    }
}

TEST_F (NoiseOscillatorTest, OneShotFadesOverItsLastFourPercentAndFinishes)
{
    fill (4, 1.0f);
    noise.type = 4;
    noise.oneShot = true;
    noise.phase = 0.95f; // starts at 0.92
    noise.level = 1.0f;
    // Pitch 1 transposes 24 semitones, so the recording plays four times as fast. From 0.92 to the
    // end is 0.08 of it, which is 0.08 × kNoiseLength / 4 samples.
    noise.pitch = 1.0f; // four times faster: 0.08 of the recording takes 655 samples

    std::vector<float> out;
    // The 5000-sample cap stops the loop if the one-shot never finishes.
    while (! player.finished && out.size() < 5000)
        out.push_back (player.render (noise).mono);
    ASSERT_TRUE (player.finished);
    EXPECT_NEAR ((double) out.size(), 0.08 * kNoiseLength / 4.0, 1.0);
    // The position is pinned at exactly 1 when the one-shot finishes, rather than left past the
    // end.
    EXPECT_EQ (player.position, 1.0f);

    // The fade starts at 0.96, which is 0.04 of the recording after the start, taking 0.04 ×
    // kNoiseLength / 4 samples at four times speed.
    const size_t fadeStart = (size_t) (0.04 * kNoiseLength / 4.0);
    EXPECT_FLOAT_EQ (out[0], kNoiseOutputScale);
    // This is checked two samples early, so the exact sample where 0.96 is crossed does not
    // matter.
    EXPECT_FLOAT_EQ (out[fadeStart - 2], kNoiseOutputScale);
    // From the fade onward each sample is no louder than the one before, and the last is nearly
    // silent.
    for (size_t i = fadeStart + 1; i < out.size(); ++i)
        EXPECT_LE (out[i], out[i - 1]) << i;
    EXPECT_LT (out.back(), 0.001f);

    // Finished: silent, modulator included, until the next restart.
    for (int i = 0; i < 100; ++i)
    {
        const SourceSample s = player.render (noise);
        EXPECT_EQ (s.left, 0.0f);
        EXPECT_EQ (s.right, 0.0f);
        EXPECT_EQ (s.mono, 0.0f);
    }
    // A restart after finishing clears finished and starts again at 0.92, where the fade has not
    // begun, so the output is full scale.
    player.restart = true;
    EXPECT_FLOAT_EQ (player.render (noise).mono, kNoiseOutputScale);
    EXPECT_FALSE (player.finished);
}

TEST_F (NoiseOscillatorTest, ColouringAddsNoiseOnlyToItsTypes)
{
    struct Case { int type; bool coloured; };
    const Case cases[] = { { 0, false }, { 1, true }, { 2, true }, { 3, true }, { 4, false }, { 5, true },
                           { 6, false }, { 7, true }, { 8, false }, { 11, false } };
    for (const Case& c : cases)
    {
        // Types past the last slot fill the last slot instead. Each slot is zeroed, so any output
        // must come from colouring alone.
        fill (std::min (c.type, kNoiseCount - 1), 0.0f);
        noise.type = c.type;
        noise.level = 1.0f;
        NoisePlayer p;
        float peak = 0.0f;
        for (int i = 0; i < 44100; ++i)
        {
            const SourceSample s = p.render (noise);
            ASSERT_TRUE (std::isfinite (s.mono));
            peak = std::fmax (peak, std::fabs (s.mono));
        }
        if (c.coloured)
        {
            EXPECT_GT (peak, 0.001f) << c.type;
            // Coloured types add audible noise that stays below the full output scale.
            EXPECT_LT (peak, kNoiseOutputScale) << c.type;
        }
        else
        {
            // Uncoloured types over a silent recording must stay exactly zero.
            EXPECT_EQ (peak, 0.0f) << c.type;
        }
        // The brown state stays within ±1 after a second of rendering.
        EXPECT_LE (std::fabs (p.brown), 1.0f);
    }
}

TEST_F (NoiseOscillatorTest, ReadsInterpolateAndWrapAnyPosition)
{
    // Against the read written out with std::floor: inside the loop, at its ends, past them either
    // way, far past them and not finite.
    auto& samples = testBank().editableNoise (6).samples;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::cos (0.011f * (float) i) - 0.25f;
    const auto& data = testBank().noise (6);
    const auto expected = [&] (float position)
    {
        // The reference wraps the position into the cycle first, then splits it into a whole entry
        // and a fraction.
        const float x = (float) kNoiseLength * wrapPhase (position);
        const float whole = std::floor (x);
        // Masking with kNoiseLength − 1 wraps the index only because the length is a power of two.
        // It also sends an x that rounds up to kNoiseLength back to entry 0.
        const int i0 = (int) whole & (kNoiseLength - 1);
        const float a = data.samples[(size_t) i0];
        return a + (data.samples[(size_t) ((i0 + 1) & (kNoiseLength - 1))] - a) * (x - whole);
    };
    // These cover both zeros, the last float below 1, positions past either end, values so large
    // that float spacing exceeds one cycle, NaN and both infinities.
    const float positions[] = { 0.0f,        -0.0f,       1e-9f, 0.25f,  0.3f + 0.5f / kNoiseLength,
                                0.99999994f, 1.0f,        1.5f,  -0.25f, -1e-9f,
                                3.75f,       1e7f + 0.5f, -1e7f, 1e9f,   std::nanf (""),
                                INFINITY,    -INFINITY };
    for (const float position : positions)
        EXPECT_EQ (readNoise (data, position), expected (position)) << position;
    // A quarter entry past the midpoint weighs the two neighbouring entries 0.75 and 0.25.
    EXPECT_EQ (readNoise (data, 0.5f + 0.25f / kNoiseLength),
               0.75f * data.samples[kNoiseLength / 2] + 0.25f * data.samples[kNoiseLength / 2 + 1]);
}

TEST (NoiseRandomTest, BatchesGiveTheGeneratorsOwnSequence)
{
    // Batches of any length against one nextFloat() at a time, from seeds of every sign and size;
    // afterwards both generators go on alike.
    const juce::int64 seeds[] = { 0, 1, 42, -1, -123456789012345, 0xffffffffffffLL, 0x7fffffffffffffffLL };
    // Lengths of 0 and around 4, 8 and 64 reach the edges of whatever blocks the batch uses.
    const int lengths[] = { 0, 1, 2, 3, 4, 5, 7, 8, 63, 64, 65, 256 };
    for (const juce::int64 seed : seeds)
        for (const int length : lengths)
        {
            juce::Random one (seed), batched (seed), skipped (seed);
            // got has one extra slot holding −7, which must survive to show that nothing is
            // written past the batch.
            std::vector<float> expected ((size_t) length), got ((size_t) length + 1, -7.0f);
            for (float& value : expected)
                value = one.nextFloat();
            nextFloats (batched, got.data(), length);
            // Skipping must move the seed just as far as drawing the same number of values.
            skipFloats (skipped, length);
            for (int j = 0; j < length; ++j)
                ASSERT_EQ (got[(size_t) j], expected[(size_t) j])
                    << "seed " << seed << ", length " << length << ", value " << j;
            EXPECT_EQ (got[(size_t) length], -7.0f) << "wrote past the batch";
            EXPECT_EQ (batched.getSeed(), one.getSeed()) << "seed " << seed << ", length " << length;
            EXPECT_EQ (skipped.getSeed(), one.getSeed()) << "seed " << seed << ", length " << length;
            // After the batch, both generators must give the same next value.
            EXPECT_EQ (batched.nextFloat(), one.nextFloat());
        }
}

// One sample the plain way, one random value at a time, as a run must reproduce it.
SourceSample noiseSampleOneByOne (const NoiseOscState& noise, NoisePlayer& p, float voicePitch, float sampleRate)
{
    // A restart draws exactly one random value for the start position and clears finished.
    if (p.restart)
    {
        p.restart = false;
        p.finished = false;
        p.position = noiseStartPosition (noise, p.random.nextFloat());
    }
    if (p.finished)
        return {};
    // Tune modulation is zero here, matching the 0.0f the run is given.
    const float step = noiseStep (noiseTransposeSemis (noise, 0.0f, voicePitch), sampleRate);
    // Out-of-range types read the nearest slot, as the run must.
    const auto& data = testBank().noise (std::clamp (noise.type, 0, kNoiseCount - 1));
    float s = readNoise (data, p.position);
    if (noise.oneShot)
    {
        // The fade is taken at the position before it advances.
        s *= oneShotFade (p.position);
        p.position += step;
        // Written as not-less-than, so a NaN position also ends the one-shot instead of playing
        // on.
        if (! (p.position < 1.0f))
        {
            p.position = 1.0f;
            p.finished = true;
        }
    }
    else
    {
        p.position = wrapPhase (p.position + step);
        // Only looped noise draws a colouring value, one per sample. A one-shot draws none, so
        // both generators must stay in step.
        s = colourNoise (noise.type, s, 2.0f * p.random.nextFloat() - 1.0f, p.pink, p.brown);
    }
    // The level is applied before panning, with no level modulation.
    return panSource (kNoiseOutputScale * s * sourceLevel (noise.level, 0.0f), sourcePanGains (noise.pan));
}

TEST_F (NoiseOscillatorTest, RunsOfAnyLengthMatchSampleBySampleRendering)
{
    // Every colouring, a one-shot that finishes inside a run, a glide that moves the step on every
    // sample and a jump between runs, each in runs of several lengths; outputs and every piece of
    // state must come out the same to the bit.
    for (int type = 0; type < kNoiseCount; ++type)
    {
        auto& samples = testBank().editableNoise (type).samples;
        // Each slot gets a sine of a slightly different size, so reading the wrong slot shows up
        // as a mismatch.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin (0.37f * (float) i) * (0.5f + 0.04f * (float) type);
    }
    struct Case
    {
        int type;
        bool oneShot;
        float pitch;
        float glidePerSample;
        // A case that starts finished and never restarts must stay silent and leave the state
        // untouched.
        bool finished;
    };
    const Case cases[] = {
        { 0, false, 0.5f, 0.0f, false },   { 1, false, 0.5f, 0.0f, false },  { 2, false, 0.5f, 0.0f, false },
        { 3, false, 0.9f, 0.0f, false },   { 4, false, 0.2f, 0.0f, false },  { 5, false, 0.5f, 0.01f, false },
        { 7, false, 0.5f, -0.03f, false }, { 3, false, 0.5f, 0.02f, false }, { 9, false, 0.5f, 0.0f, false },
        { 2, true, 1.0f, 0.0f, false },    { 4, true, 1.0f, 0.05f, false },  { 2, false, 0.5f, 0.0f, true },
    };
    const int runLengths[] = { 1, 3, 8, 13, 64, 65, 200 };
    constexpr int total = 900;
    for (const Case& c : cases)
        for (const int runLength : runLengths)
        {
            NoiseOscState n;
            n.enabled = true;
            n.type = c.type;
            n.oneShot = c.oneShot;
            n.pitch = c.pitch;
            n.keytrack = true;
            // A one-shot starts at most at 0.92, so at pitch 1 it finishes inside the 900 samples.
            n.phase = c.oneShot ? 0.95f : 0.3f;
            n.randPhase = 0.5f;
            n.level = 0.8f;
            n.pan = 0.3f;
            NoisePlayer expected, got;
            // Both players start from the same state, so any divergence comes from the rendering
            // paths.
            expected.restart = got.restart = ! c.finished;
            expected.finished = got.finished = c.finished;
            std::vector<float> pitches (total);
            for (int j = 0; j < total; ++j)
                pitches[(size_t) j] = 60.0f + c.glidePerSample * (float) j + (j >= total / 2 ? 5.0f : 0.0f);
            SemitoneRatioMemo memo;
            const SourcePan pan = sourcePanGains (n.pan);
            std::vector<float> left (total), right (total), mono (total);
            for (int start = 0; start < total; start += runLength)
            {
                const int count = std::min (runLength, total - start);
                renderNoiseRun (n, testBank(),
                                { got.position, got.restart, got.finished, got.pink, got.brown, got.random },
                                pitches.data() + start, count, 0.0f, 0.0f, 48000.0f, pan, memo,
                                { left.data() + start, right.data() + start, mono.data() + start });
            }
            const std::string where = "type " + std::to_string (c.type) + (c.oneShot ? " one-shot" : "") + ", runs of "
                                      + std::to_string (runLength);
            for (int j = 0; j < total; ++j)
            {
                const SourceSample s = noiseSampleOneByOne (n, expected, pitches[(size_t) j], 48000.0f);
                ASSERT_EQ (left[(size_t) j], s.left) << where << ", sample " << j;
                ASSERT_EQ (right[(size_t) j], s.right) << where << ", sample " << j;
                ASSERT_EQ (mono[(size_t) j], s.mono) << where << ", sample " << j;
            }
            EXPECT_EQ (got.position, expected.position) << where;
            EXPECT_EQ (got.finished, expected.finished) << where;
            EXPECT_EQ (got.restart, expected.restart) << where;
            EXPECT_EQ (got.pink, expected.pink) << where;
            EXPECT_EQ (got.brown, expected.brown) << where;
            // Equal seeds show that the run drew exactly as many random values as the one-by-one
            // path.
            EXPECT_EQ (got.random.getSeed(), expected.random.getSeed()) << where;
        }
}

TEST_F (NoiseOscillatorTest, ModulatorIsTakenAfterTheLevelAndBeforeThePan)
{
    fill (4, 0.5f);
    noise.type = 4;
    noise.level = 0.5f;
    for (const float pan : { -1.0f, 0.0f, 0.6f, 1.0f })
    {
        noise.pan = pan;
        const SourceSample s = player.render (noise);
        // A recording of 0.5 at level 0.5 gives a quarter of the output scale in mono at every
        // pan, so pan does not reach mono.
        EXPECT_FLOAT_EQ (s.mono, kNoiseOutputScale * 0.5f * 0.5f) << pan;
    }
    // Level modulation of −0.7 takes 0.5 below zero, which silences the output.
    EXPECT_EQ (player.render (noise, 44100.0f, 60.0f, -0.7f).mono, 0.0f); // "Texture: Level" below 0 silences
}

} // namespace
} // namespace Brimlark
