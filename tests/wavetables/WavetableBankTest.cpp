// Tests of the wavetable bank: table reads, the index rule, frame analysis, normalising and appending.
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Brimlark
{
namespace
{

// Sin arguments below are built with this float pi, so expected and computed values round alike.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Table 0 holds value (f, i) = 4096 f + i, so any read names the frame and sample it came from
// and bilinear reads of it are exact sums. Its source audio is a huge sentinel: a read that runs
// past the last frame shows up as an out-of-range value.
constexpr float kRampFrameStep = 4096.0f;
// The sentinel is far above the ramp's largest value, rampValue (63, 2047) = 260095, so a read of
// source audio fails every range check.
constexpr float kSentinel = 1.0e9f;

// The step 4096 exceeds the largest sample index, 2047, so the frame and sample can be read back
// from a value. Frame 2, sample 5 gives 8197. Every ramp value is below 2^24 and so is exact in a
// float.
float rampValue (float frame, float sampleIndex)
{
    return kRampFrameStep * frame + sampleIndex;
}

// One bank is shared by every test in this suite. It is created once before the first test and
// deleted after the last, so the tests must not depend on each other's order except where they
// write to separate frames.
class WavetableBankTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        bank = new WavetableBank();

        // editableTable gives this bank a private copy of the factory table, so the ramp written
        // here reaches neither other banks nor the shared factory content.
        TableData& ramp = bank->editableTable (0);
        for (int f = 0; f < kFramesPerTable; ++f)
            for (int i = 0; i < kSamplesPerFrame; ++i)
                ramp.frame (f)[i] = rampValue ((float) f, (float) i);
        ramp.sourceAudio.fill (kSentinel);
        // The last table is a factory table that HostileInputsStayInsideTheTable expects in [-1,
        // 1], so its source audio gets the sentinel as well.
        bank->editableTable (bank->getNumTables() - 1).sourceAudio.fill (kSentinel);
    }

    static void TearDownTestSuite()
    {
        delete bank;
        bank = nullptr;
    }

    // A scratch frame for the analysis cases, away from the tables the read cases use.
    static float* analysisFrame() { return bank->editableTable (2).frame (5); }

    // Owned by the suite: it is set in SetUpTestSuite and freed in TearDownTestSuite.
    static WavetableBank* bank;
};

WavetableBank* WavetableBankTest::bank = nullptr;

struct ReadCase
{
    const char* what;
    float position;
    float phase;
    float expected;
};

TEST_F (WavetableBankTest, ReadsInterpolateBetweenSamplesAndFrames)
{
    const ReadCase cases[] = {
        { "first sample of frame 0", 0.0f, 0.0f, rampValue (0, 0) },
        { "half cycle", 0.0f, 0.5f, rampValue (0, 1024) },
        { "between two samples", 0.0f, 512.5f / 2048.0f, rampValue (0, 512.5f) },
        { "position 1 is frame 63 alone", 1.0f, 0.25f, rampValue (63, 512) },
        { "position above 1 is frame 63", 1.7f, 0.25f, rampValue (63, 512) },
        { "negative position is frame 0", -0.3f, 0.25f, rampValue (0, 512) },
        { "position 0.5 averages frames 31 and 32", 0.5f, 0.25f, rampValue (31.5f, 512) },
        { "position between frames 10 and 11", 10.25f / 63.0f, 0.25f, rampValue (10.25f, 512) },
        { "phase above 1 wraps", 0.0f, 1.25f, rampValue (0, 512) },
        { "negative phase wraps upwards", 0.0f, -0.25f, rampValue (0, 1536) },
        { "far negative phase wraps upwards", 0.0f, -3.75f, rampValue (0, 512) },
        // Sample 2047 interpolates towards sample 0 of the same frame, not into the next frame.
        { "end of cycle runs into sample 0", 0.0f, 2047.5f / 2048.0f, 2047.0f * 0.5f },
        { "end of cycle on the last frame", 1.0f, 2047.5f / 2048.0f, (rampValue (63, 2047) + rampValue (63, 0)) * 0.5f },
        { "tiny negative phase lands on sample 0", 0.0f, -1.0e-10f, rampValue (0, 0) },
        { "huge phase has no fraction", 0.0f, 1.0e9f, rampValue (0, 0) },
        { "NaN position reads frame 0", kNaN, 0.25f, rampValue (0, 512) },
        { "infinite position reads frame 0", kInf, 0.25f, rampValue (0, 512) },
        { "minus infinite position reads frame 0", -kInf, 0.25f, rampValue (0, 512) },
        { "NaN phase reads phase 0", 1.0f, kNaN, rampValue (63, 0) },
        { "infinite phase reads phase 0", 1.0f, kInf, rampValue (63, 0) },
    };

    // Near 2.6e5 a float step is 1/64, so a tolerance of 0.05 allows a few steps of rounding in
    // the bilinear sums.
    for (const auto& c : cases)
        EXPECT_NEAR (bank->sample (0, c.position, c.phase), c.expected, 0.05f) << c.what;
}

TEST_F (WavetableBankTest, TableIndexOutsideTheListReadsTheNearestEnd)
{
    const int count = bank->getNumTables();
    ASSERT_GT (count, 2);

    struct IndexCase
    {
        int index;
        int resolved;
    };
    // Indexes below the list resolve to 0 and indexes above it to the last table, including
    // INT_MIN and INT_MAX, which shows no overflow in the clamp.
    const IndexCase cases[] = { { INT_MIN, 0 }, { -1, 0 }, { 0, 0 }, { 1, 1 }, { count - 1, count - 1 },
                                { count, count - 1 }, { 10000, count - 1 }, { INT_MAX, count - 1 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (bank->resolveTableIndex (c.index), c.resolved) << c.index;
        EXPECT_EQ (bank->sample (c.index, 0.37f, 0.61f), bank->sample (c.resolved, 0.37f, 0.61f)) << c.index;
        // Equal addresses show that table() hands out the resolved table itself, not a copy.
        EXPECT_EQ (&bank->table (c.index), &bank->table (c.resolved)) << c.index;
    }
}

// Every combination of 4 table indexes, 11 positions and 13 phases is read, which gives 572 reads.
// Each must stay within the table's own values, so no read escapes into source audio or past a
// frame. 0.99999994 and 1.00000012 are the floats on either side of 1. 8388607.5 is the largest
// float with a half fraction, and 8388608 is 2^23, the first float with none.
TEST_F (WavetableBankTest, HostileInputsStayInsideTheTable)
{
    const float positions[] = { kNaN, kInf, -kInf, -0.0f, std::numeric_limits<float>::denorm_min(), 0.99999994f,
                                1.00000012f, -1.0e30f, 1.0e30f, std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::lowest() };
    const float phases[] = { kNaN, kInf, -kInf, -0.0f, std::numeric_limits<float>::denorm_min(),
                             -std::numeric_limits<float>::denorm_min(), -1.0e-10f, 0.99999994f, 8388607.5f,
                             -8388607.5f, 8388608.0f, 1.0e30f, -1.0e30f };
    const int last = bank->getNumTables() - 1;
    const int tableIndexes[] = { INT_MIN, 0, last, INT_MAX };

    for (int tableIndex : tableIndexes)
    {
        // Table 0 holds the ramp; the last is a factory table normalised to a peak of 1.
        const bool ramp = bank->resolveTableIndex (tableIndex) == 0;
        // The ramp runs from 0 to rampValue (63, 2047). Any other table is checked against [-1,
        // 1].
        const float low = ramp ? 0.0f : -1.0f;
        const float high = ramp ? rampValue (63, 2047) : 1.0f;

        for (float position : positions)
            for (float phase : phases)
            {
                const float v = bank->sample (tableIndex, position, phase);
                // The check is written as a range test, so a NaN result fails it.
                EXPECT_TRUE (v >= low && v <= high) << "table " << tableIndex << " position " << position << " phase "
                                                    << phase << " gave " << v;
            }
    }
}

// One partial of an analysis frame: amplitude x sin ((phase - 0.5) 2 pi + k theta), the
// resynthesis convention, so a sine is phase 0.5 and a cosine 0.75.
struct Partial
{
    // Harmonic number 1..kHarmonicCount, matching the index into harmonicMags and harmonicPhases
    // plus 1.
    int harmonic;
    float amplitude;
    // Phase in cycles: 0.5 gives sin (k theta), and 0.75 gives sin (pi / 2 + k theta), a cosine.
    float phase;
};

struct AnalysisCase
{
    const char* what;
    std::vector<Partial> partials;
    std::vector<Partial> expected; // harmonics not listed analyse to magnitude 0, phase 0.5
};

// Each case fills the scratch frame with its partials, analyses it, then checks all kHarmonicCount
// harmonics. The "top harmonic" expectation fits the rule stated there: raw magnitudes 1 and 2 are
// limited to 1 and 1, then divided by the largest raw magnitude, 2, which gives 0.5 each.
TEST_F (WavetableBankTest, HarmonicAnalysisFindsMagnitudeAndPhase)
{
    const std::vector<AnalysisCase> cases = {
        { "sine at harmonic 1", { { 1, 1.0f, 0.5f } }, { { 1, 1.0f, 0.5f } } },
        { "cosine at harmonic 3", { { 3, 1.0f, 0.75f } }, { { 3, 1.0f, 0.75f } } },
        { "two partials", { { 5, 0.5f, 0.5f }, { 9, 0.25f, 0.75f } }, { { 5, 0.5f, 0.5f }, { 9, 0.25f, 0.75f } } },
        { "arbitrary phase", { { 6, 0.8f, 0.6f } }, { { 6, 0.8f, 0.6f } } },
        { "silent frame", {}, {} },
        // Too quiet for a trustworthy phase: it reads as sine phase.
        { "faint cosine", { { 3, 0.0004f, 0.75f } }, { { 3, 0.0004f, 0.5f } } },
        // Limited to 1 first, then everything is divided by the largest raw magnitude.
        { "overloaded frame keeps proportions", { { 1, 1.5f, 0.5f }, { 2, 0.6f, 0.5f } },
          { { 1, 1.0f / 1.5f, 0.5f }, { 2, 0.4f, 0.5f } } },
        // At the top harmonic the 256 points see a full-scale cosine twice over.
        { "top harmonic", { { 1, 1.0f, 0.5f }, { 128, 1.0f, 0.75f } }, { { 1, 0.5f, 0.5f }, { 128, 0.5f, 0.75f } } },
    };

    for (const auto& c : cases)
    {
        // Every case overwrites all 2048 samples of the same frame, so nothing carries over
        // between cases.
        float* frame = analysisFrame();
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            const float theta = 2.0f * kPi * (float) i / (float) kSamplesPerFrame;
            float v = 0.0f;
            for (const auto& p : c.partials)
                v += p.amplitude * std::sin ((p.phase - 0.5f) * 2.0f * kPi + (float) p.harmonic * theta);
            frame[i] = v;
        }

        // Analyses table 2, frame 5 into harmonicMags and harmonicPhases.
        bank->syncHarmonicsFromFrame (2, 5);

        for (int k = 1; k <= kHarmonicCount; ++k)
        {
            // Harmonics missing from the expectation are held to magnitude 0 and sine phase.
            Partial want { k, 0.0f, 0.5f };
            for (const auto& e : c.expected)
                if (e.harmonic == k)
                    want = e;

            EXPECT_NEAR (bank->harmonicMags[(size_t) (k - 1)], want.amplitude, 2.0e-5f) << c.what << ", harmonic " << k;
            EXPECT_NEAR (bank->harmonicPhases[(size_t) (k - 1)], want.phase, 1.0e-4f) << c.what << ", harmonic " << k;
        }
    }
}

// Out-of-range arguments are clamped: table 10000 becomes the last table and frame 99 becomes 63.
// The clamped values are written back to editTable and editFrame.
TEST_F (WavetableBankTest, AnalysisClampsTableAndFrameAndRecordsThem)
{
    const int last = bank->getNumTables() - 1;
    // A unit sine at harmonic 7 marks the last frame of the last table, so harmonicMags[6] = 1
    // proves that frame was the one analysed. It stays within [-1, 1], as the hostile-input test
    // needs.
    float* marked = bank->editableTable (last).frame (63);
    for (int i = 0; i < kSamplesPerFrame; ++i)
        marked[i] = std::sin (7.0f * 2.0f * kPi * (float) i / (float) kSamplesPerFrame);

    bank->syncHarmonicsFromFrame (10000, 99);
    EXPECT_EQ (bank->editTable, last);
    EXPECT_EQ (bank->editFrame, 63);
    EXPECT_NEAR (bank->harmonicMags[6], 1.0f, 1.0e-5f) << "the last table's last frame was analysed";

    bank->syncHarmonicsFromFrame (-5, 99);
    EXPECT_EQ (bank->editTable, 0);
    EXPECT_EQ (bank->editFrame, 63);

    // A negative frame clamps to 0, and an in-range table is kept as given.
    bank->syncHarmonicsFromFrame (3, -2);
    EXPECT_EQ (bank->editTable, 3);
    EXPECT_EQ (bank->editFrame, 0);
}

// The expected gains are 1 / |peak|: 0.5 gives 2, -0.25 gives 4, and 3 gives 1/3, so loud frames
// are scaled down too. At 0.00005 the floor applies and the gain is 10000. A zero frame stays zero
// whatever the gain, so 1 is written only to make the expected values 0.
TEST (WavetableBankNormalizeTest, ScalesThePeakToOneWithAFloor)
{
    struct NormalizeCase
    {
        float peak;
        float expectedGain;
    };
    // A frame below the floor is scaled by 1 / 0.0001, not to full scale.
    const NormalizeCase cases[] = { { 0.5f, 2.0f }, { -0.25f, 4.0f }, { 3.0f, 1.0f / 3.0f }, { 0.00005f, 10000.0f }, { 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        std::array<float, kSamplesPerFrame> frame {};
        for (int i = 0; i < kSamplesPerFrame; ++i)
            frame[(size_t) i] = c.peak * (float) ((i * 7) % 9 - 4) / 4.0f; // reaches +-peak, both signs
        const auto original = frame;

        WavetableBank::normalizeFrame (frame.data());

        // The tolerance is relative for large values, for example with a gain of 10000, and
        // absolute below 1.
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_NEAR (frame[i], original[i] * c.expectedGain, 1.0e-6f * std::max (1.0f, std::abs (original[i] * c.expectedGain)))
                << "peak " << c.peak << ", sample " << i;
    }
}

TEST (WavetableBankConstructionTest, BuildsFactoryContentAndAnalysesTheFirstFrame)
{
    const auto bank = std::make_unique<WavetableBank>();

    // The factory content has 19 tables, and table 0 is "Default Shapes".
    ASSERT_EQ (bank->getNumTables(), 19);
    EXPECT_EQ (bank->table (0).name, juce::String ("Default Shapes"));
    EXPECT_EQ (bank->noise (11).name, juce::String ("Rain Drops"));

    // Table 0 frame 0 is a saw: harmonic k has magnitude near 2 / (pi k), harmonic 1 in sine phase.
    EXPECT_EQ (bank->editTable, 0);
    EXPECT_EQ (bank->editFrame, 0);
    // The Fourier series of a saw gives 2 / pi at harmonic 1, about 0.637, falling as 1 / k.
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR (bank->harmonicMags[(size_t) (k - 1)], 2.0f / (kPi * (float) k), 0.01f) << "harmonic " << k;
    EXPECT_NEAR (bank->harmonicPhases[0], 0.5f, 0.01f);
}

// Appending continues until appendTable returns null. Each appended table must be the new last
// table and blank: an empty name, the "Analog" collection, no source audio and silent frames.
TEST (WavetableBankAppendTest, RefusesPastTheReservedRoomWithoutMovingTables)
{
    const auto bank = std::make_unique<WavetableBank>();
    const int factoryCount = bank->getNumTables();
    const TableData* firstTable = &bank->table (0);
    const TableData* lastFactoryTable = &bank->table (factoryCount - 1);
    const float firstValue = firstTable->frame (10)[300];

    int appended = 0;
    while (TableData* table = bank->appendTable())
    {
        ++appended;
        ASSERT_EQ (table, &bank->table (bank->getNumTables() - 1));
        EXPECT_TRUE (table->name.isEmpty());
        EXPECT_EQ (table->collection, juce::String ("Analog"));
        EXPECT_FALSE (table->hasSourceAudio);
        EXPECT_EQ (table->frame (63)[2047], 0.0f);
        // Stops the loop if appendTable never refuses.
        ASSERT_LE (appended, kMaxTables) << "appending never stops";
    }

    EXPECT_EQ (appended, kMaxTables - factoryCount);
    EXPECT_EQ (bank->getNumTables(), kMaxTables);
    // A call after the first null still refuses and still adds nothing.
    EXPECT_EQ (bank->appendTable(), nullptr) << "a refusal is final";
    EXPECT_EQ (bank->getNumTables(), kMaxTables);

    // What the audio thread holds stays where it was.
    EXPECT_EQ (&bank->table (0), firstTable);
    // Appending never moves existing tables, so references taken before the appends stay valid.
    EXPECT_EQ (&bank->table (factoryCount - 1), lastFactoryTable);
    EXPECT_EQ (bank->table (0).frame (10)[300], firstValue);
    // Table index 10000 resolves to the last appended table, whose frames are zero.
    EXPECT_EQ (bank->sample (10000, 0.0f, 0.0f), 0.0f) << "the last table is now a blank one";
}

// Every bank reads the one copy of the factory content; an edit copies the table into the editing
// bank alone, once, and the other banks keep hearing the factory table.
TEST (WavetableBankSharingTest, BanksShareFactoryTablesUntilOneIsEdited)
{
    // Two banks read the same factory tables and noises by address until one of them edits.
    const auto first = std::make_unique<WavetableBank>();
    const auto second = std::make_unique<WavetableBank>();
    ASSERT_EQ (first->getNumTables(), second->getNumTables());
    for (int t = 0; t < first->getNumTables(); ++t)
    {
        EXPECT_EQ (&first->table (t), &second->table (t)) << "table " << t;
        EXPECT_TRUE (first->isSharedFactoryTable (t));
    }
    EXPECT_EQ (&first->noise (3), &second->noise (3));

    const float factoryValue = second->table (4).frame (7)[100];
    // The first editableTable call on a shared table copies it into this bank alone. The copy
    // keeps the factory samples and name.
    TableData& edited = first->editableTable (4);
    EXPECT_FALSE (first->isSharedFactoryTable (4));
    EXPECT_EQ (edited.frame (7)[100], factoryValue) << "the copy starts as the factory table";
    EXPECT_EQ (edited.name, second->table (4).name);
    edited.frame (7)[100] = factoryValue + 0.5f;

    // Later calls return the same copy instead of copying again.
    EXPECT_EQ (&first->editableTable (4), &edited) << "a second edit reuses the copy";
    EXPECT_EQ (first->table (4).frame (7)[100], factoryValue + 0.5f);
    EXPECT_EQ (second->table (4).frame (7)[100], factoryValue);
    // The shared factory content itself is unchanged by the edit.
    EXPECT_EQ (sharedFactoryContent().tables[4].frame (7)[100], factoryValue);
    EXPECT_TRUE (second->isSharedFactoryTable (4));

    // Noise samples follow the same copy-on-edit rule as tables.
    NoiseSampleData& noise = first->editableNoise (2);
    noise.samples[10] = 0.25f;
    EXPECT_NE (&first->noise (2), &second->noise (2));
    EXPECT_EQ (first->noise (2).samples[10], 0.25f);
    EXPECT_EQ (second->noise (2).samples[10], sharedFactoryContent().noises[2].samples[10]);
}

} // namespace
} // namespace Brimlark
