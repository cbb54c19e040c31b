// Tests of the spectral morph and the harmonic sums it is built on.
#include "wavetables/HarmonicSynthesis.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace Brimlark
{
namespace
{

// Checks the sum synthesiseHarmonicFrame builds and the sums analyseCoarseHarmonics reads against
// values written out directly. It then checks WavetableBank::morphBetweenFramesSpectral on table
// 5: magnitudes crossfade between the end frames, phases turn the short way, faint harmonics drop
// out, the zero-phase option works, and only the right frames are rewritten. Harmonic k has k
// cycles in a 2048-sample frame and is stored at index k - 1.
constexpr double kPi = 3.14159265358979323846;
constexpr int kTable = 5;

float theta (int i)
{
    return (float) (2.0 * kPi * i / 2048.0);
}

// The harmonic sum written out term by term, in double precision.
double directSum (const float* amplitudes, const float* phases, int count, float floor, int i)
{
    double v = 0.0;
    // Amplitudes at or below the floor are skipped; phases are radians added to the harmonic's
    // angle.
    for (int k = 1; k <= count; ++k)
        if (amplitudes[k - 1] > floor)
            v += amplitudes[k - 1] * std::sin ((double) phases[k - 1] + k * 2.0 * kPi * i / 2048.0);
    return v;
}

TEST (HarmonicSynthesisTest, OneTransformGivesTheDirectSum)
{
    // A fixed seed keeps the random cases repeatable.
    juce::Random r (17);
    for (const int count : { 1, 64, 128 })
    {
        std::array<float, 128> amplitudes {}, phases {};
        for (int k = 0; k < count; ++k)
        {
            // About a fifth of the amplitudes fall below the floor so that skipping is exercised;
            // phases run to ±7, past ±π.
            amplitudes[(size_t) k] = r.nextFloat() < 0.2f ? 0.0008f * r.nextFloat() : r.nextFloat();
            phases[(size_t) k] = (r.nextFloat() * 2.0f - 1.0f) * 7.0f;
        }
        amplitudes[0] = 0.0008f; // exactly at the floor: left out

        std::array<float, kSamplesPerFrame> frame {};
        synthesiseHarmonicFrame (amplitudes.data(), phases.data(), count, 0.0008f, frame.data());
        double worst = 0.0;
        for (int i = 0; i < kSamplesPerFrame; ++i)
            worst = std::max (
                worst, std::abs (frame[(size_t) i] - directSum (amplitudes.data(), phases.data(), count, 0.0008f, i)));
        // Rounding error grows with the number of terms, so the bound scales with count, never
        // below that for four.
        EXPECT_LT (worst, 2.0e-5 * std::max (count, 4)) << count << " harmonics";
    }
}

TEST (HarmonicSynthesisTest, CoarseAnalysisReadsCosineAndSineSums)
{
    std::array<float, kSamplesPerFrame> frame {};
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[(size_t) i] = 0.5f * std::sin (3.0f * theta (i)) + 0.25f * std::cos (5.0f * theta (i))
                            - 0.125f * std::cos (64.0f * theta (i));
    const CoarseHarmonics h = analyseCoarseHarmonics (frame.data());
    for (int k = 1; k <= kMorphHarmonics; ++k)
    {
        // Expected sums are amplitude × 64 where cos² or sin² averages 1/2, as for k = 3 and 5. At
        // k = 64 the cosine is ±1 at every analysed point, so -0.125 gives -0.125 × 128.
        const float c = k == 5 ? 16.0f : k == 64 ? -16.0f : 0.0f; // 0.25 x 64; at 64 the cosine lands on every point
        const float s = k == 3 ? 32.0f : 0.0f;
        EXPECT_NEAR (h.cosineSums[(size_t) (k - 1)], c, 1.0e-3f) << k;
        EXPECT_NEAR (h.sineSums[(size_t) (k - 1)], s, 1.0e-3f) << k;
    }
}

class SpectralMorphTest : public ::testing::Test
{
protected:
    void setFrame (int f, const std::function<float (int)>& value)
    {
        float* frame = bank->editableTable (kTable).frame (f);
        for (int i = 0; i < kSamplesPerFrame; ++i)
            frame[i] = value (i);
    }

    const float* frame (int f) const { return bank->table (kTable).frame (f); }

    void expectFrame (int f, const std::function<float (int)>& expected, float tolerance)
    {
        float worst = 0.0f;
        for (int i = 0; i < kSamplesPerFrame; ++i)
            worst = std::max (worst, std::abs (frame (f)[i] - expected (i)));
        EXPECT_LT (worst, tolerance) << "frame " << f;
    }

    std::unique_ptr<WavetableBank> bank = std::make_unique<WavetableBank>();
};

TEST_F (SpectralMorphTest, PhasesTurnTheShortWayRound)
{
    // Sine phase to cosine phase: a quarter turn spread over four steps.
    setFrame (0, [] (int i) { return std::sin (theta (i)); });
    // Sine to cosine is a phase step of π/2, so over four steps frame m sits m × π/8 ahead.
    setFrame (4, [] (int i) { return std::cos (theta (i)); });
    bank->morphBetweenFramesSpectral (kTable, 0, 4, false);
    for (int m = 1; m <= 3; ++m)
        expectFrame (
            m, [m] (int i) { return std::sin (theta (i) + (float) (kPi / 2.0 * m / 4.0)); }, 1.0e-4f);

    // Between phases 3 and -3, either way round, the short way passes pi, not 0.
    for (const float start : { 3.0f, -3.0f })
    {
        // The end phases 3 and -3 are 6 apart one way but 2π - 6 ≈ 0.28 the other, through π, so
        // the midway frame is sin(θ + π) = -sin θ.
        setFrame (0, [start] (int i) { return std::sin (theta (i) + start); });
        setFrame (2, [start] (int i) { return std::sin (theta (i) - start); });
        bank->morphBetweenFramesSpectral (kTable, 0, 2, false);
        const auto inverted = [] (int i) { return -std::sin (theta (i)); };
        expectFrame (1, inverted, 1.0e-4f);
    }
}

TEST_F (SpectralMorphTest, MagnitudesCrossfadeAndFaintHarmonicsDrop)
{
    setFrame (0, [] (int i) { return std::sin (theta (i)) + 1.0e-5f * std::sin (5.0f * theta (i)); });
    setFrame (3, [] (int i) { return std::sin (2.0f * theta (i)) + 1.0e-5f * std::sin (5.0f * theta (i)); });
    bank->morphBetweenFramesSpectral (kTable, 0, 3, false);

    // Frame 1 is a third of the way, so harmonic 1 has 2/3 and harmonic 2 has 1/3; ratios are
    // compared because the frames are normalised.
    bank->syncHarmonicsFromFrame (kTable, 1);
    EXPECT_NEAR (bank->harmonicMags[1] / bank->harmonicMags[0], 0.5f, 1.0e-3f) << "two thirds of 1, one third of 2";
    EXPECT_LT (bank->harmonicMags[4], 1.0e-6f) << "a harmonic at 1e-5 of full scale falls below the floor";
    bank->syncHarmonicsFromFrame (kTable, 2);
    EXPECT_NEAR (bank->harmonicMags[0] / bank->harmonicMags[1], 0.5f, 1.0e-3f);

    for (int m = 1; m <= 2; ++m)
    {
        float peak = 0.0f;
        for (int i = 0; i < kSamplesPerFrame; ++i)
            peak = std::max (peak, std::abs (frame (m)[i]));
        EXPECT_NEAR (peak, 1.0f, 1.0e-6f) << "frame " << m << " is normalised";
    }
}

TEST_F (SpectralMorphTest, ZeroPhasesStartEveryHarmonicInSinePhase)
{
    setFrame (0, [] (int i) { return std::cos (theta (i)); });
    setFrame (4, [] (int i) { return 0.5f * std::cos (3.0f * theta (i) + 1.0f); });
    // With zero phases set, both harmonics come out in sine phase, 0.5 in editor units, even
    // though the ends hold a cosine and an offset phase.
    bank->morphBetweenFramesSpectral (kTable, 0, 4, true);
    for (int m = 1; m <= 3; ++m)
    {
        bank->syncHarmonicsFromFrame (kTable, m);
        EXPECT_GT (bank->harmonicMags[0], 0.1f);
        EXPECT_GT (bank->harmonicMags[2], 0.1f);
        EXPECT_NEAR (bank->harmonicPhases[0], 0.5f, 1.0e-3f) << "frame " << m;
        EXPECT_NEAR (bank->harmonicPhases[2], 0.5f, 1.0e-3f) << "frame " << m;
    }
}

TEST_F (SpectralMorphTest, OnlyTheFramesStrictlyBetweenChange)
{
    struct Case
    {
        int first, last, from, to; // frames from..to rewritten (none when from > to)
    };
    // Only frames strictly between the two are rewritten. Neighbours and a reversed pair change
    // none, a first frame of -9 behaves as 0 so only frame 1 changes, and a last frame of 70
    // behaves as 63.
    const Case cases[] = { { 0, 1, 1, 0 }, { 0, 63, 1, 62 }, { 7, 3, 1, 0 }, { -9, 2, 1, 1 }, { 61, 70, 62, 62 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.first << " -> " << c.last);
        for (int f = 0; f < kFramesPerTable; ++f)
            setFrame (f, [f] (int i) { return (float) (f + 1) / 64.0f * std::sin (2.0f * theta (i)); });
        bank->morphBetweenFramesSpectral (kTable, c.first, c.last, false);
        for (int f = 0; f < kFramesPerTable; ++f)
        {
            const bool rewritten = f >= c.from && f <= c.to;
            // Rewritten frames are normalised sines; the others keep their level (f + 1) / 64.
            const float level = rewritten ? 1.0f : (float) (f + 1) / 64.0f;
            // sin(2θ) is 1 at sample 256, so that sample equals the frame's level.
            EXPECT_NEAR (frame (f)[256], level, 1.0e-5f) << "frame " << f;
        }
    }
}

} // namespace
} // namespace Brimlark
