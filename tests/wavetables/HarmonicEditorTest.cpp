// Tests of harmonic editing: repeat rules, the rebuilt frame and the zoomed view's first harmonic.
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Brimlark
{
namespace
{

// Checks WavetableBank's harmonic editor on table 2, frame 9. The tests cover how one magnitude or
// phase edit spreads to other bars under harmonicRepeat, that each edit rebuilds the frame from
// the bars without re-reading them, which faint bars are left out, and where the zoomed view
// starts. SetUp zeroes every magnitude and sets every phase to 0.5, which rebuilds as sine phase.
constexpr float kPi = 3.14159265358979323846f;

class HarmonicEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank->editTable = 2;
        bank->editFrame = 9;
        bank->harmonicMags.fill (0.0f);
        bank->harmonicPhases.fill (0.5f);
    }

    const float* edited() const { return bank->table (2).frame (9); }

    std::unique_ptr<WavetableBank> bank = std::make_unique<WavetableBank>();
};

TEST_F (HarmonicEditorTest, MagnitudeRepeatRules)
{
    struct Case
    {
        int repeat, element;
        float value;
        // Elements count from 0; element e is harmonic e + 1.
        std::vector<std::pair<int, float>> expected; // element, magnitude; every other element stays 0
    };
    // With a repeat of r, the bars sharing the edited one's remainder mod r change. Bars at or
    // below the edited one take the value, and each step of r above it divides the value by 1 +
    // 0.12 × steps: repeat 4 at bar 4 gives bar 8 1 / 1.12 and bar 124, 30 steps up, 1 / 4.6.
    // Values are clamped to 0..1, and repeats of 0, 1 or 1000 touch only the edited bar.
    const Case cases[] = {
        { 1, 4, 1.0f, { { 4, 1.0f } } },
        { 0, 127, 0.6f, { { 127, 0.6f } } },
        { 4,
          4,
          1.0f,
          { { 0, 1.0f },
            { 4, 1.0f },
            { 8, 1.0f / 1.12f },
            { 12, 1.0f / 1.24f },
            { 124, 1.0f / (1.0f + 0.12f * 30.0f) } } },
        { 2, 0, 0.5f, { { 0, 0.5f }, { 2, 0.5f / 1.12f }, { 126, 0.5f / (1.0f + 0.12f * 63.0f) } } },
        { 3, 7, 1.7f, { { 1, 1.0f }, { 4, 1.0f }, { 7, 1.0f }, { 10, 1.0f / 1.12f } } },
        { 8, 3, -0.2f, { { 3, 0.0f }, { 11, 0.0f } } },
        { 1000, 5, 0.3f, { { 5, 0.3f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message()
                      << "repeat " << c.repeat << ", element " << c.element << ", value " << c.value);
        bank->harmonicMags.fill (0.0f);
        bank->harmonicRepeat = c.repeat;
        bank->setHarmonicMagWithRepeat (c.element, c.value);
        for (const auto& [element, magnitude] : c.expected)
            EXPECT_FLOAT_EQ (bank->harmonicMags[(size_t) element], magnitude) << "element " << element;

        // A repeat touches exactly the elements of the edited one's residue.
        const int r = std::min (c.repeat, 128);
        for (int e = 0; e < 128; ++e)
        {
            if (r < 2 ? e != c.element : e % r != c.element % r)
            {
                ASSERT_EQ (bank->harmonicMags[(size_t) e], 0.0f) << "element " << e;
            }
        }
    }
}

TEST_F (HarmonicEditorTest, PhaseRepeatSetsTheSameValueEverywhere)
{
    // Bars 1, 4, 7 and onward share remainder 1 mod 3 and all take 0.9, with no falloff; 2.0 is
    // clamped to 1.
    bank->harmonicRepeat = 3;
    bank->setHarmonicPhaseWithRepeat (4, 0.9f);
    for (int e = 0; e < 128; ++e)
        EXPECT_EQ (bank->harmonicPhases[(size_t) e], e % 3 == 1 ? 0.9f : 0.5f) << e;
    bank->harmonicRepeat = 1;
    bank->setHarmonicPhaseWithRepeat (2, 2.0f);
    EXPECT_EQ (bank->harmonicPhases[2], 1.0f);
}

TEST_F (HarmonicEditorTest, TheFrameIsRebuiltFromTheBarsAndTheBarsKeepTheirValues)
{
    bank->harmonicRepeat = 1;
    // A single bar at 0.5 comes out as a full-scale sine, so the frame is normalised while the bar
    // keeps 0.5.
    bank->setHarmonicMagWithRepeat (0, 0.5f);
    for (int i = 0; i < kSamplesPerFrame; ++i)
        ASSERT_NEAR (edited()[i], std::sin (2.0f * kPi * (float) i / 2048.0f), 1.0e-5f) << "a full-scale sine";
    EXPECT_EQ (bank->harmonicMags[0], 0.5f) << "not re-analysed";

    // Phase 0.75 is cosine phase; harmonic 3 at half the level of harmonic 1.
    bank->setHarmonicPhaseWithRepeat (2, 0.75f);
    // Element 2 is harmonic 3, at half of harmonic 1's 0.5; the expected sum is divided by its own
    // peak, found by sampling.
    bank->setHarmonicMagWithRepeat (2, 0.25f);
    float peak = 0.0f;
    for (int i = 0; i < kSamplesPerFrame; ++i)
        peak = std::max (peak,
                         std::abs (std::sin (2.0f * kPi * i / 2048.0f) + 0.5f * std::cos (6.0f * kPi * i / 2048.0f)));
    for (int i = 0; i < kSamplesPerFrame; ++i)
        ASSERT_NEAR (edited()[i],
                     (std::sin (2.0f * kPi * i / 2048.0f) + 0.5f * std::cos (6.0f * kPi * i / 2048.0f)) / peak, 1.0e-3f)
            << i;
}

TEST_F (HarmonicEditorTest, FaintBarsAreLeftOutAndNearSilenceIsNotScaledUp)
{
    struct Case
    {
        float magnitude;
        float peak; // of the rebuilt frame
    };
    // 0.0008 is left out entirely. 0.00095 is rebuilt at its own level rather than scaled up to 1,
    // and 0.0011 is normalised to a peak of 1.
    const Case cases[] = { { 0.0008f, 0.0f }, { 0.00095f, 0.00095f }, { 0.0011f, 1.0f }, { 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        bank->harmonicMags.fill (0.0f);
        bank->harmonicRepeat = 1;
        bank->setHarmonicMagWithRepeat (6, c.magnitude);
        float peak = 0.0f;
        for (int i = 0; i < kSamplesPerFrame; ++i)
            peak = std::max (peak, std::abs (edited()[i]));
        // The 1e-9 term lets an expected peak of zero pass.
        EXPECT_NEAR (peak, c.peak, c.peak * 1.0e-3f + 1.0e-9f) << "magnitude " << c.magnitude;
    }
}

TEST_F (HarmonicEditorTest, FirstVisibleHarmonic)
{
    struct Case
    {
        int zoom;
        float scroll;
        int first;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zoom of z shows 128 / z bars, and scroll 0..1 picks the start among 128 - 128 / z
    // positions, so zoom 2 at 0.5 starts at 32. Zooms above 8 act as 8, so zoom 16 at 0.5 gives
    // 0.5 × 112 = 56. Zooms of 1 or less and a NaN scroll give 0, and scroll is clamped to 0..1.
    const Case cases[] = { { 1, 1.0f, 0 },  { 0, 0.7f, 0 },   { -3, 1.0f, 0 },  { 2, 1.0f, 64 },    { 2, 0.5f, 32 },
                           { 4, 1.0f, 96 }, { 8, 1.0f, 112 }, { 16, 0.5f, 56 }, { 100, 1.0f, 112 }, { 2, -1.0f, 0 },
                           { 2, 7.0f, 64 }, { 4, nan, 0 },    { 2, 0.504f, 32 } };
    for (const auto& c : cases)
    {
        bank->harmonicZoom = c.zoom;
        bank->harmonicScroll = c.scroll;
        EXPECT_EQ (bank->getFirstVisibleHarmonic(), c.first) << "zoom " << c.zoom << ", scroll " << c.scroll;
    }
}

} // namespace
} // namespace Brimlark
