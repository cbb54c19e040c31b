// Tests of the factory wavetables: order, names, peaks and the shape of every table.
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace Brimlark
{
namespace
{

constexpr float kPi = 3.14159265358979323846f;

// Each table's formula written out plainly, one sample at a time, with no shared rows or
// rearranged sums: x (f, i) before normalising, t = f / 63.
float referenceSample (int table, float t, int i)
{
    const float a = (float) i / 2048.0f;
    // The phase a runs over [0, 1) across the 2048 samples and th is the matching angle, so s (k)
    // below is harmonic k of one cycle; k is a float so case 18 can pass its rounded multiples
    // straight in.
    const float th = 2.0f * kPi * a;
    const auto s = [th] (float k) { return std::sin (k * th); };

    switch (table)
    {
        // Default Shapes runs through four quarters of t, each a straight blend into the next
        // shape: saw at t = 0, triangle at 0.25, sine at 0.5, square at 0.75, then the pulse term
        // p. At t = 1 the square gains p in full, so samples with a in [0.18, 0.5) go from 1 to -1
        // and an 18 % pulse is left.
        case 0:
        {
            // The saw rises from 0 towards 1 over the first half and jumps to -1 at a = 0.5, so
            // sample 1024 is exactly -1 and sample 2047 is -1/1024.
            const float saw = a < 0.5f ? 2.0f * a : 2.0f * a - 2.0f;
            const float y = a - 0.25f;
            // y - round (y) lies in [-0.5, 0.5], so the triangle peaks at 1 for a = 0.25 and
            // reaches -1 at a = 0.75.
            const float tri = 1.0f - 4.0f * std::abs (y - std::round (y));
            const float sine = std::sin (th);
            const float sq = a < 0.5f ? 1.0f : -1.0f;
            const float p = (a >= 0.18f && a < 0.5f) ? -2.0f : 0.0f;
            if (t < 0.25f)
                return saw + 4.0f * t * (tri - saw);
            if (t < 0.5f)
                return tri + 4.0f * (t - 0.25f) * (sine - tri);
            if (t < 0.75f)
                return sine + 4.0f * (t - 0.5f) * (sq - sine);
            return sq + 4.0f * (t - 0.75f) * p;
        }
        case 1:
            // tanh soft-clips a saw plus a fixed first harmonic, and t adds a second harmonic into
            // what is clipped.
            return std::tanh (2.2f * (2.0f * a - 1.0f + 0.35f * s (1) + 0.8f * t * s (2)));
        case 2:
            // The (1 - cos th) envelope is zero at both ends of the cycle; the multiple inside it
            // sweeps from 2 at t = 0 to 11 at t = 1.
            return 0.3f * (1.0f - std::cos (th)) * std::sin ((2.0f + 9.0f * t) * th + 2.5f * t * s (3)) + 0.4f * s (1);
        case 3:
            return std::sin (th + 2.4f * t * s (1)) + 0.3f * t * s (3);
        case 4:
        {
            const float m = (1.0f - 2.0f * a) * std::exp (-1.2f * a);
            const float e = a < 0.48f ? 1.0f : -0.85f;
            return (1.0f - t) * m + t * e * std::exp (-0.9f * a)
                   + 0.35f * t * std::sin ((1.0f + 6.0f * t) * 2.0f * kPi * a) * std::exp (-3.5f * a);
        }
        case 5:
        {
            const float c1 = 2.0f + 4.0f * t;
            const float c2 = 6.0f + 7.0f * (1.0f - t);
            float x = 0.0f;
            // Over 24 harmonics, two Gaussian humps move in opposite directions, centred from 2 to
            // 6 and from 13 to 6 as t rises, above a 0.15 / k floor.
            for (int k = 1; k <= 24; ++k)
            {
                const float kf = (float) k;
                x += (std::exp (-0.4f * (kf - c1) * (kf - c1)) + 0.65f * std::exp (-0.25f * (kf - c2) * (kf - c2)) + 0.15f / kf)
                     * s (kf);
            }
            return x;
        }
        case 6:
            return std::sin (5.0f * t * std::sin (4.0f * t * s (7) + 3.0f * th) + th);
        case 7:
        {
            // Subtracting a copy of the saw shifted by half a cycle times t gives a step whose
            // width follows t; the wrap via floor keeps the shifted phase in [0, 1).
            const float shifted = a + 0.5f * t;
            const float fraction = shifted - std::floor (shifted);
            return std::tanh (1.6f * (0.4f * s (1) + 0.45f * (2.0f * a - 1.0f) - 0.45f * (2.0f * fraction - 1.0f)));
        }
        case 8:
            // The pulse added to the saw is high for a below 0.12 + 0.76 t, so its width runs from
            // 12 % to 88 % of the cycle.
            return 0.55f * (2.0f * a - 1.0f) + (a < 0.12f + 0.76f * t ? 0.45f : -0.45f);
        case 9:
        {
            // The roll-off exponent goes from -1.8 at t = 0 to -1.1 at t = 1, so the upper
            // harmonics of the 12 grow stronger as t rises.
            const float e = -1.1f - 0.7f * (1.0f - t);
            float x = 0.0f;
            for (int k = 1; k <= 12; ++k)
                x += std::pow ((float) k, e) * s ((float) k);
            return x;
        }
        case 10:
            return s (1) + 0.45f * (1.0f - t) * s (2) + 0.28f * t * s (3) + 0.14f * s (5);
        case 11:
            return std::sin (th + 0.35f * t * s (2)) + 0.28f * s (2) + 0.12f * s (3) + (0.15f + 0.55f * t) * s (7)
                   + 0.18f * t * s (14);
        case 12:
            return 0.85f * s (1) + 0.9f * s (2) + (0.45f + 0.35f * t) * s (3) + (0.25f + 0.55f * t) * s (4)
                   + (0.1f + 0.45f * t) * s (6) + (0.15f + 0.5f * t) * s (8) + 0.4f * t * s (10) + 0.35f * t * s (12)
                   + 0.45f * t * s (16);
        case 13:
        {
            const float sv = a < 0.08f + 0.12f * t ? -0.9f : 2.0f * a - 1.0f;
            return std::tanh (1.8f * (0.35f * t * s (3) + 0.4f * s (1) + sv));
        }
        case 14:
        {
            const float c = 3.0f + 4.0f * t;
            float x = 0.0f;
            for (int k = 1; k <= 20; ++k)
            {
                const float kf = (float) k;
                const float sign = k % 2 == 1 ? 1.0f : -1.0f;
                // Odd harmonics add and even ones subtract; each is boosted around a centre moving
                // from 3 to 7 and shifted in phase by 0.25 t k.
                x += sign * (1.0f + 0.7f * std::exp (-0.25f * (kf - c) * (kf - c))) / std::pow (kf, 0.88f)
                     * std::sin (kf * th + 0.25f * t * kf);
            }
            return x;
        }
        case 15:
            return t * (s (1) + 0.35f * s (3) + 0.48f * s (6) + 0.25f * s (9)) + (1.0f - t) * (s (1) + 0.55f * s (4) + 0.22f * s (10));
        case 16:
            return 0.65f * std::sin (th + (0.6f + 2.4f * t) * s (2)) + 0.35f * std::sin (3.0f * th + (0.4f + 2.2f * t) * s (7));
        case 17:
            return std::sin ((1.5f + 5.5f * t) * (0.6f * (2.0f * a - 1.0f) + s (1)) + 1.8f * t * std::cos (2.0f * th));
        case 18:
        {
            // m1 rises from 2 to 7 at t = 0.5 and falls back to 2 at t = 1; m2 goes from 7 to 16.
            // These are the multiples VocalFormantUsesItsStatedMultiples expects to find.
            const float m1 = std::round (2.0f + 5.0f * std::sin (kPi * t));
            const float m2 = std::round (7.0f + 9.0f * t);
            return 0.45f * s (1) + 0.5f * (1.0f - std::cos (th)) * (0.65f * s (m1) + 0.45f * s (m2));
        }
        // An index with no formula yields a zero frame, which cannot match any table whose frames
        // have peak 1.
        default:
            return 0.0f;
    }
}

std::vector<float> referenceFrame (int table, int frame)
{
    // Frame 0 maps to t = 0 and frame 63 to t = 1.
    const float t = (float) frame / 63.0f;
    std::vector<float> x ((size_t) kSamplesPerFrame);
    // The peak starts just above zero, so an all-zero frame is divided by 0.0001 rather than by 0.
    float peak = 0.0001f;
    for (int i = 0; i < kSamplesPerFrame; ++i)
    {
        x[(size_t) i] = referenceSample (table, t, i);
        peak = std::max (peak, std::abs (x[(size_t) i]));
    }
    // Each reference frame is scaled to peak 1, the same level that EveryFrameIsFiniteWithPeakOne
    // requires of the bank.
    for (auto& v : x)
        v /= peak;
    return x;
}

class FactoryTablesTest : public ::testing::Test
{
protected:
    // One bank is built for the whole suite and deleted afterwards, so its state carries across
    // tests: the harmonicMags filled in by one test are still there in the next.
    static void SetUpTestSuite() { bank = new WavetableBank(); }
    static void TearDownTestSuite()
    {
        delete bank;
        bank = nullptr;
    }

    static WavetableBank* bank;
};

WavetableBank* FactoryTablesTest::bank = nullptr;

TEST_F (FactoryTablesTest, NamesAndCollectionsInPresetOrder)
{
    struct Entry
    {
        const char* name;
        const char* collection;
    };
    const Entry expected[] = {
        { "Default Shapes", "Init / Default" },
        { "Basic Mg", "Analog" },
        { "Monster Bass 2", "Vowel & Spectral" },
        { "Analog BD Sin", "Analog" },
        { "Acid 303 Morph", "Analog" },
        { "Spectral Choir S2", "Vowel & Spectral" },
        { "FM Metallic", "Digital & FM" },
        { "Cyber Reese S2", "Digital & FM" },
        { "Juno PWM Saw", "Analog" },
        { "Grand Piano S2", "Multisample & Acoustic" },
        { "Plucked Harp S2", "Multisample & Acoustic" },
        { "Rhodes Tine EP", "Multisample & Acoustic" },
        { "Drawbar Organ B3", "Multisample & Acoustic" },
        { "CS-80 Brass Saw", "Analog" },
        { "Symphonic Strings", "Multisample & Acoustic" },
        { "Marimba & Kalimba", "Multisample & Acoustic" },
        { "DX Crystal Bell", "Digital & FM" },
        { "Neuro Fold Z", "Digital & FM" },
        { "Vocal Formant S2", "Vowel & Spectral" },
    };

    // The count must match exactly before the loop indexes both the list and the bank, so an extra
    // or missing table stops the test here.
    ASSERT_EQ (bank->getNumTables(), (int) std::size (expected));
    for (size_t n = 0; n < std::size (expected); ++n)
    {
        const TableData& table = bank->table ((int) n);
        EXPECT_EQ (table.name, juce::String (expected[n].name)) << n;
        EXPECT_EQ (table.collection, juce::String (expected[n].collection)) << n;
        EXPECT_FALSE (table.hasSourceAudio) << n;
        EXPECT_TRUE (table.sourcePath.isEmpty()) << n;
        // Factory tables carry no source audio, so every sample of their source buffer must be
        // zero.
        EXPECT_TRUE (std::all_of (table.sourceAudio.begin(), table.sourceAudio.end(), [] (float v) { return v == 0.0f; })) << n;
    }
}

TEST_F (FactoryTablesTest, EveryFrameIsFiniteWithPeakOne)
{
    for (int n = 0; n < bank->getNumTables(); ++n)
        for (int f = 0; f < kFramesPerTable; ++f)
        {
            const float* frame = bank->table (n).frame (f);
            float peak = 0.0f;
            bool finite = true;
            for (int i = 0; i < kSamplesPerFrame; ++i)
            {
                finite = finite && std::isfinite (frame[i]);
                peak = std::max (peak, std::abs (frame[i]));
            }
            // Multiplying by 1 / peak can land one rounding step short of 1.
            EXPECT_TRUE (finite) << "table " << n << " frame " << f;
            EXPECT_NEAR (peak, 1.0f, 2.0e-7f) << "table " << n << " frame " << f;
        }
}

TEST_F (FactoryTablesTest, FramesFollowTheirFormulas)
{
    // The frames pairs lie on either side of each quarter boundary of t: 15/63 ≈ 0.238 and 16/63 ≈
    // 0.254, and likewise 31/32 and 47/48. They also include both ends, so every blend segment of
    // table 0 is checked.
    const int frames[] = { 0, 1, 15, 16, 31, 32, 47, 48, 62, 63 };

    for (int n = 0; n < bank->getNumTables(); ++n)
        for (int f : frames)
        {
            const std::vector<float> expected = referenceFrame (n, f);
            const float* frame = bank->table (n).frame (f);
            float worst = 0.0f;
            int worstIndex = 0;
            for (int i = 0; i < kSamplesPerFrame; ++i)
            {
                const float error = std::abs (frame[i] - expected[(size_t) i]);
                if (error > worst)
                {
                    worst = error;
                    worstIndex = i;
                }
            }
            // The index of the worst sample is reported so a failure points to a spot in the
            // cycle.
            EXPECT_LT (worst, 1.0e-5f) << "table " << n << " frame " << f << " sample " << worstIndex;
        }
}

TEST_F (FactoryTablesTest, DefaultShapesMorphsFromSawToPulse)
{
    const TableData& shapes = bank->table (0);

    const float* saw = shapes.frame (0);
    EXPECT_EQ (saw[0], 0.0f);
    // Frame 0 is the plain saw: sample 1023 is 2 × 1023 / 2048 = 1023/1024, and its peak is
    // already 1, so normalising leaves it unchanged.
    EXPECT_NEAR (saw[1023], 1023.0f / 1024.0f, 1.0e-6f);
    EXPECT_EQ (saw[1024], -1.0f);
    EXPECT_NEAR (saw[2047], -1.0f / 1024.0f, 1.0e-6f);

    // An 18 % pulse: high for a < 0.18, which is the first 369 samples.
    const float* pulse = shapes.frame (63);
    // 0.18 × 2048 = 368.64, so samples 0 to 368 have a < 0.18.
    for (int i = 0; i < kSamplesPerFrame; ++i)
        ASSERT_EQ (pulse[i], i < 369 ? 1.0f : -1.0f) << i;

    // Frame 32 is t ≈ 0.508, only about 3 % of the way from the sine towards the square, so it
    // stays within 0.07 of a sine.
    const float* nearSine = shapes.frame (32);
    for (int i = 0; i < kSamplesPerFrame; ++i)
        ASSERT_NEAR (nearSine[i], std::sin (2.0f * kPi * (float) i / 2048.0f), 0.07f) << i;
}

TEST_F (FactoryTablesTest, VocalFormantUsesItsStatedMultiples)
{
    // (1 - cos theta) sin (m theta) holds harmonics m - 1, m and m + 1.
    struct FormantCase
    {
        int frame;
        std::set<int> harmonics;
    };
    const FormantCase cases[] = { { 0, { 1, 2, 3, 6, 7, 8 } }, { 63, { 1, 2, 3, 15, 16, 17 } } };

    for (const auto& c : cases)
    {
        // syncHarmonicsFromFrame fills harmonicMags from a frame of table 18, with harmonic k at
        // index k - 1. Frame 0 has m1 = 2 and m2 = 7, and frame 63 has m1 = 2 and m2 = 16, so
        // their neighbours plus the 0.45 s (1) term make up the expected sets.
        bank->syncHarmonicsFromFrame (18, c.frame);
        for (int k = 1; k <= 32; ++k)
        {
            const float magnitude = bank->harmonicMags[(size_t) (k - 1)];
            if (c.harmonics.count (k) != 0)
                EXPECT_GT (magnitude, 0.05f) << "frame " << c.frame << " harmonic " << k;
            else
                EXPECT_LT (magnitude, 1.0e-4f) << "frame " << c.frame << " harmonic " << k;
        }
    }
}

TEST_F (FactoryTablesTest, BuildingAgainGivesIdenticalTables)
{
    // The shared tables were built once; building from the recipes again gives the same frames.
    std::vector<TableData> again;
    // The tables are built afresh into an empty vector and compared byte for byte, which is
    // stricter than the 1e-5 tolerance used against the reference formulas.
    buildFactoryTables (again);
    ASSERT_EQ ((int) again.size(), bank->getNumTables());
    for (size_t n = 0; n < again.size(); ++n)
        EXPECT_EQ (std::memcmp (again[n].frames.data(), bank->table ((int) n).frames.data(), sizeof (float) * again[n].frames.size()), 0)
            << "table " << n;
}

} // namespace
} // namespace Brimlark
