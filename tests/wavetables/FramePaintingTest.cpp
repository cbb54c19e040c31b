// Tests of painting into a frame: freehand segments, grid cells with each brush, and mirroring.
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

// Checks how a WavetableBank paints into table 1, frame 12: grid cells filled with each brush's
// shape, freehand strokes drawn as straight segments between pointer events, and mirroring. Each
// test starts from a frame filled with a marker value, so expectOnlyChanged can prove that an edit
// stayed inside its expected sample range. Positions run 0..1 across the 2048 samples, and written
// values are clamped to -1..1.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kUntouched = 0.123f;

// The pointer position that maps onto sample index i.
float positionOf (int i)
{
    // Scaling by 2047 puts position 1.0 on the last sample; the half-sample offset keeps position
    // × 2047 at i + 0.5, away from a whole number.
    return ((float) i + 0.5f) / 2047.0f;
}

class FramePaintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank->editTable = 1;
        bank->editFrame = 12;
        fill (kUntouched);
    }

    void fill (float value)
    {
        float* f = bank->editableTable (1).frame (12);
        std::fill (f, f + kSamplesPerFrame, value);
    }

    const float* frame() const { return bank->table (1).frame (12); }

    // Samples from..to (inclusive) changed, all others untouched.
    void expectOnlyChanged (int from, int to) const
    {
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            // Samples inside from..to are left for each test to check; ASSERT stops at the first
            // stray sample instead of reporting up to 2048.
            if (i < from || i > to)
            {
                ASSERT_EQ (frame()[i], kUntouched) << "sample " << i;
            }
        }
    }

    std::unique_ptr<WavetableBank> bank = std::make_unique<WavetableBank>();
};

TEST_F (FramePaintingTest, EveryBrushFillsTheCellWithItsShape)
{
    struct Case
    {
        int brush;
        const char* name;
        float y;
        std::function<float (float a)> shape; // a = 0..1 across the cell
    };
    // y is the pointer's value. Half-Sine ^ gets y = -0.5 yet still bulges upward, so its
    // direction comes from the brush. Scale ^v at y = 0.5 adds 0.04 to what is already there. The
    // unknown indices -1 and 12 are named and painted as the flat brush, and y = -2 is clamped to
    // -1.
    const Case cases[] = {
        { 0, "Flat / Step", 0.5f, [] (float) { return 0.5f; } },
        { 1, "Sine Cycle", 0.5f, [] (float a) { return 0.5f * std::sin (2.0f * kPi * a); } },
        { 2, "Ramp Up", 0.5f, [] (float a) { return a - 0.5f; } },
        { 3, "Ramp Down", 0.5f, [] (float a) { return 0.5f - a; } },
        { 4, "Curve Up", 0.5f, [] (float a) { return 0.5f * (2.0f * a * a - 1.0f); } },
        { 5, "Curve Down", 0.5f, [] (float a) { return 0.5f * (1.0f - 2.0f * a * a); } },
        { 6, "Half-Sine ^", -0.5f, [] (float a) { return 0.5f * std::sin (kPi * a); } },
        { 7, "Half-Sine v", 0.5f, [] (float a) { return -0.5f * std::sin (kPi * a); } },
        { 8, "S-Curve Up", 0.5f, [] (float a) { return -0.5f * std::cos (kPi * a); } },
        { 9, "S-Curve Down", 0.5f, [] (float a) { return 0.5f * std::cos (kPi * a); } },
        { 10, "Scale ^v", 0.5f, [] (float) { return kUntouched + 0.04f; } },
        { -1, "Flat / Step", 0.25f, [] (float) { return 0.25f; } }, // no such brush: flat
        { 12, "Flat / Step", -2.0f, [] (float) { return -1.0f; } }, // and the value is clamped
    };
    // Eight cells of 256 samples; position 0.05 × 8 = 0.4 falls in cell 0.
    bank->gridX = 8;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (WavetableBank::getBrushName (c.brush), juce::String (c.name));
        fill (kUntouched);
        bank->brush = c.brush;
        bank->paintGridCell ({ 0.05f, c.y }); // cell 0 of 8: samples 0..255
        // Dividing by 255 makes a run from exactly 0 at the cell's first sample to exactly 1 at
        // its last.
        for (int n = 0; n <= 255; ++n)
            ASSERT_NEAR (frame()[n], c.shape ((float) n / 255.0f), 1.0e-6f) << "sample " << n;
        expectOnlyChanged (0, 255);
    }
    // Brush 11 is kept out of the table because its output is noise, which the next test checks.
    EXPECT_EQ (WavetableBank::getBrushName (11), juce::String ("Harmonic Noise"));
}

TEST_F (FramePaintingTest, HarmonicNoiseIsFixedPerSampleAndFrame)
{
    bank->gridX = 4;
    bank->brush = 11;
    bank->paintGridCell ({ 0.3f, 0.5f }); // cell 1: samples 512..1023
    std::array<float, 512> first;
    std::copy_n (frame() + 512, 512, first.begin());
    expectOnlyChanged (512, 1023);
    float spread = 0.0f;
    for (int n = 0; n < 512; ++n)
    {
        // At y = 0.5 the test expects a sine of 0.6 y plus noise of at most 0.4 y, so the sum
        // stays within |y|.
        const float sineOnly = 0.3f * std::sin (2.0f * kPi * (float) n / 511.0f);
        ASSERT_LE (std::abs (first[(size_t) n] - sineOnly), 0.2f + 1.0e-6f) << "noise is 0.4 y at most";
        spread = std::max (spread, std::abs (first[(size_t) n] - sineOnly));
    }
    EXPECT_GT (spread, 0.15f) << "the noise part is there";

    // Painting over the already painted cell gives the identical texture, so the noise depends
    // only on sample and frame, not on the existing values.
    bank->paintGridCell ({ 0.3f, 0.5f });
    EXPECT_TRUE (std::equal (first.begin(), first.end(), frame() + 512)) << "repainting gives the same texture";
}

TEST_F (FramePaintingTest, GridCellsFollowTheGrid)
{
    struct Case
    {
        int gridX;
        float position;
        int from, to;
    };
    // With three cells, position 0.5 is cell 1, spanning floor(2048 / 3) = 682 to floor(2 × 2048 /
    // 3) - 1 = 1364. Position 1.0 stays in the last cell and -0.5 in cell 0. gridX 100 gives a
    // 32-sample cell, the size for 64 cells.
    const Case cases[] = { { 8, 0.99f, 1792, 2047 }, { 8, 1.0f, 1792, 2047 }, { 3, 0.5f, 682, 1364 },
                           { 100, 0.0f, 0, 31 },     { 2, 0.5f, 1024, 2047 }, { 8, -0.5f, 0, 255 } };
    bank->brush = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "gridX " << c.gridX << " at " << c.position);
        fill (kUntouched);
        bank->gridX = c.gridX;
        bank->paintGridCell ({ c.position, 0.75f });
        EXPECT_EQ (frame()[c.from], 0.75f);
        EXPECT_EQ (frame()[c.to], 0.75f);
        expectOnlyChanged (c.from, c.to);
    }
}

TEST_F (FramePaintingTest, ScaleBrushRaisesAndSaturates)
{
    bank->gridX = 8;
    bank->brush = 10;
    fill (0.95f);
    bank->paintGridCell ({ 0.2f, 1.0f }); // cell 1: 256..511
    EXPECT_EQ (frame()[300], 1.0f);
    EXPECT_EQ (frame()[100], 0.95f);
    fill (0.5f);
    bank->paintGridCell ({ 0.2f, 1.0f });
    // The step is 0.08 × y: here 0.5 + 0.08. Starting from 0.95, the step saturates at 1, and y =
    // -1 takes the same 0.08 back off.
    EXPECT_FLOAT_EQ (frame()[300], 0.58f);
    bank->paintGridCell ({ 0.2f, -1.0f });
    EXPECT_FLOAT_EQ (frame()[300], 0.5f);
}

TEST_F (FramePaintingTest, FreehandDrawsStraightSegments)
{
    // The first event of a stroke draws from 8 samples to the left at the same value.
    bank->paintFreehand ({ positionOf (500), 0.3f }, nullptr);
    // A null previous point marks the first event of a stroke; the lead-in covers 492..500, nine
    // samples.
    for (int i = 492; i <= 500; ++i)
        EXPECT_EQ (frame()[i], 0.3f) << i;
    expectOnlyChanged (492, 500);

    // Later events join the previous point, in either direction.
    fill (kUntouched);
    const WavetableBank::PaintPoint from { positionOf (400), -0.2f };
    // From -0.2 to 0.8 over ten samples rises 0.1 per sample, so sample 405 holds 0.3 whichever
    // end is the previous point.
    bank->paintFreehand ({ positionOf (410), 0.8f }, &from);
    for (int s = 0; s <= 10; ++s)
        EXPECT_NEAR (frame()[400 + s], -0.2f + 0.1f * (float) s, 1.0e-6f) << s;
    expectOnlyChanged (400, 410);

    fill (kUntouched);
    const WavetableBank::PaintPoint right { positionOf (410), 0.8f };
    bank->paintFreehand ({ positionOf (400), -0.2f }, &right);
    EXPECT_NEAR (frame()[405], 0.3f, 1.0e-6f);
    EXPECT_NEAR (frame()[400], -0.2f, 1.0e-6f);

    // Near the start the lead-in stops at sample 0; values are clamped.
    fill (kUntouched);
    // The lead-in would start at -5 and is cut at sample 0; 1.5 is clamped to 1.
    bank->paintFreehand ({ positionOf (3), 1.5f }, nullptr);
    expectOnlyChanged (0, 3);
    EXPECT_EQ (frame()[0], 1.0f);
}

TEST_F (FramePaintingTest, MirrorWritesTheNegatedValueOppositeTheCentre)
{
    // Sample i mirrors onto 2047 - i with the value negated: 100 lands on 1947 and the lead-in's
    // 92 on 1955, while sample 1000, near the centre, stays untouched.
    bank->mirror = true;
    bank->paintFreehand ({ positionOf (100), 0.6f }, nullptr);
    EXPECT_EQ (frame()[100], 0.6f);
    EXPECT_EQ (frame()[1947], -0.6f);
    EXPECT_EQ (frame()[1955], -0.6f) << "mirror of the lead-in's first sample, 92";
    EXPECT_EQ (frame()[1000], kUntouched);

    fill (kUntouched);
    bank->gridX = 8;
    bank->brush = 2;
    // At y = 1 the ramp runs from -1 to 1, twice the amplitude it has at y = 0.5.
    bank->paintGridCell ({ 0.05f, 1.0f }); // ramp up over 0..255, mirrored onto 2047..1792
    EXPECT_EQ (frame()[0], -1.0f);
    EXPECT_EQ (frame()[2047], 1.0f);
    EXPECT_NEAR (frame()[1792], -frame()[255], 1.0e-7f);
}

} // namespace
} // namespace Brimlark
