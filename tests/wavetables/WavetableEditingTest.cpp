// Tests of the frame edits: single-frame and all-frame processes, the crossfade morph, frame insertion
// and deletion, the clipboard and the nudge, and that an edit never reaches another bank.
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Brimlark
{
namespace
{

// Sin arguments below are built with this float pi, so expected and computed values round alike.
constexpr float kPi = 3.14159265358979323846f;
// Each fixture test edits table 3, frame 5. SetUp points the bank's edit target there.
constexpr int kTable = 3;
constexpr int kFrame = 5;

// The sample's angle in one 2048-sample cycle: sample 512 is pi / 2.
float theta (int i)
{
    return 2.0f * kPi * (float) i / 2048.0f;
}

// Largest absolute sample, 0 for a silent frame.
float peakOf (const float* frame)
{
    float p = 0.0f;
    for (int i = 0; i < kSamplesPerFrame; ++i)
        p = std::max (p, std::abs (frame[i]));
    return p;
}

// Frame f of the tagged table: a sine whose level names the frame, so any frame can be traced back.
float tagged (int f, int i)
{
    // Frame f peaks at (f + 1) / 64 at sample 512. Frame 0 peaks at 1/64, frame 3 at 4/64 and
    // frame 63 at 1.
    return (float) (f + 1) / 64.0f * std::sin (theta (i));
}

using Frame = std::array<float, kSamplesPerFrame>;

// Each test gets a fresh bank, since the bank is a member rather than shared state. Within a test
// the bank persists across cases, so every case refills what it reads.
class WavetableEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank->editTable = kTable;
        bank->editFrame = kFrame;
    }

    void fillEditedFrame (const std::function<float (int)>& value)
    {
        // Writes go through editableTable, so they change only this bank's copy of the table.
        float* frame = bank->editableTable (kTable).frame (kFrame);
        for (int i = 0; i < kSamplesPerFrame; ++i)
            frame[i] = value (i);
    }

    void fillTable (const std::function<float (int, int)>& value)
    {
        TableData& table = bank->editableTable (kTable);
        for (int f = 0; f < kFramesPerTable; ++f)
            for (int i = 0; i < kSamplesPerFrame; ++i)
                table.frame (f)[i] = value (f, i);
    }

    // Reads through table(), the path playback uses, so a check sees what the bank would play.
    Frame frameCopy (int f) const
    {
        Frame copy;
        std::copy_n (bank->table (kTable).frame (f), kSamplesPerFrame, copy.begin());
        return copy;
    }

    std::array<Frame, kFramesPerTable> tableCopy() const
    {
        std::array<Frame, kFramesPerTable> copy;
        for (int f = 0; f < kFramesPerTable; ++f)
            copy[(size_t) f] = frameCopy (f);
        return copy;
    }

    std::unique_ptr<WavetableBank> bank = std::make_unique<WavetableBank>();
};

struct SingleFrameCase
{
    int process;
    const char* what;
    std::function<float (int)> input;
    std::function<void (const Frame& before, const Frame& after, const WavetableBank& bank)> check;
};

// Reports at most three bad samples per call. The test is written as !(difference <= tolerance),
// so a NaN sample counts as a failure.
void expectEach (const Frame& after, const std::function<float (int)>& expected, float tolerance, const char* what)
{
    int failures = 0;
    for (int i = 0; i < kSamplesPerFrame && failures < 3; ++i)
        if (! (std::abs (after[(size_t) i] - expected (i)) <= tolerance))
        {
            ADD_FAILURE() << what << ": sample " << i << " is " << after[(size_t) i] << ", expected " << expected (i);
            ++failures;
        }
}

TEST_F (WavetableEditingTest, SingleFrameProcesses)
{
    // sin (theta (i)) peaks at exactly 1 at sample 512.
    const auto sine = [] (int i) { return std::sin (theta (i)); };
    // Harmonics 1 to 6 at 1/k, for the harmonic filters.
    const auto rich = [] (int i)
    {
        float v = 0.0f;
        for (int k = 1; k <= 6; ++k)
            v += std::sin ((float) k * theta (i)) / (float) k;
        // Halved, which keeps the six-harmonic sum within [-1, 1].
        return 0.5f * v;
    };
    const auto unchanged = [] (const Frame& before, const Frame& after, const WavetableBank&)
    {
        expectEach (
            after, [&] (int i) { return before[(size_t) i]; }, 0.0f, "unchanged");
    };
    // Which of harmonics 1..6 survive a harmonic filter: the frame becomes the survivors' sum,
    // normalised, and the analysis left in the bank shows nothing of the others.
    const auto keeps = [] (std::vector<int> kept)
    {
        // Builds the survivors' sum and its peak, and expects the frame to be that sum divided by
        // the peak. Every harmonic that was removed must analyse below 1e-4, which shows the
        // process re-analysed the frame afterwards.
        return [kept] (const Frame&, const Frame& a, const WavetableBank& bank)
        {
            Frame expected {};
            float peak = 0.0f;
            for (int i = 0; i < kSamplesPerFrame; ++i)
            {
                for (int k : kept)
                    expected[(size_t) i] += std::sin ((float) k * theta (i)) / (float) k;
                peak = std::max (peak, std::abs (expected[(size_t) i]));
            }
            expectEach (
                a, [&] (int i) { return expected[(size_t) i] / peak; }, 1.0e-4f, "survivors");
            for (int k = 1; k <= 6; ++k)
            {
                if (std::find (kept.begin(), kept.end(), k) == kept.end())
                {
                    EXPECT_LT (bank.harmonicMags[(size_t) (k - 1)], 1.0e-4f) << "harmonic " << k;
                }
            }
        };
    };

    const SingleFrameCase cases[] = {
        { 1, "normalise", [&] (int i) { return 0.5f * sine (i); },
          [] (const Frame& b, const Frame& a, const WavetableBank&)
          {
              // Process 1 scales a peak of 0.5 up to 1, doubling every sample.
              expectEach (
                  a, [&] (int i) { return 2.0f * b[(size_t) i]; }, 1.0e-6f, "doubled");
          } },
        { 2, "offset removed", [&] (int i) { return 0.3f + 0.5f * sine (i); },
          [&] (const Frame&, const Frame& a, const WavetableBank&)
          {
              // Process 2 removes the 0.3 mean but does not rescale, so the 0.5 sine remains.
              expectEach (
                  a, [&] (int i) { return 0.5f * sine (i); }, 1.0e-5f, "centred");
          } },
        { 2, "removing the offset clamps", [] (int i) { return i < 1024 ? 1.5f : -1.5f; },
          [] (const Frame&, const Frame& a, const WavetableBank&)
          {
              // A ±1.5 square already has zero mean. It leaves process 2 at ±1.5 and is then
              // clamped to ±1.
              expectEach (
                  a, [] (int i) { return i < 1024 ? 1.0f : -1.0f; }, 0.0f, "clamped");
          } },
        { 3, "inverted", rich,
          [] (const Frame& b, const Frame& a, const WavetableBank&)
          {
              expectEach (
                  a, [&] (int i) { return -b[(size_t) i]; }, 0.0f, "negated");
          } },
        { 4, "reversed", rich,
          [] (const Frame& b, const Frame& a, const WavetableBank&)
          {
              // Process 4 reverses the samples: the new sample i is the old sample 2047 - i.
              expectEach (
                  a, [&] (int i) { return b[(size_t) (2047 - i)]; }, 0.0f, "reversed");
          } },
        // Zero at 700 exactly, so the first sample above zero is 701.
        { 5, "rotated to the rising zero crossing", [] (int i) { return std::sin (theta (i - 700)); },
          [] (const Frame& b, const Frame& a, const WavetableBank&)
          {
              // Process 5 starts the cycle at the old sample 701. The & 2047 wraps indexes modulo
              // 2048.
              expectEach (
                  a, [&] (int i) { return b[(size_t) ((701 + i) & 2047)]; }, 0.0f, "rotated");
          } },
        { 5, "never crossing zero", [&] (int i) { return 0.2f + 0.1f * sine (i); }, unchanged },
        { 5, "silent", [] (int) { return 0.0f; }, unchanged },
        { 6, "edges tapered", [] (int) { return 0.75f; },
          [] (const Frame&, const Frame& a, const WavetableBank&)
          {
              // Process 6 fades both ends with the same gain at samples 0 and 2047. Sample 62 is
              // still faded, while samples 63 through 1984 are left as they were.
              EXPECT_NEAR (a[0], 0.75f * 0.00060227513f, 1.0e-9f);
              EXPECT_NEAR (a[2047], 0.75f * 0.00060227513f, 1.0e-9f);
              EXPECT_EQ (a[63], 0.75f);
              EXPECT_EQ (a[1984], 0.75f);
              EXPECT_LT (a[62], 0.75f);
              for (int i = 64; i <= 1983; ++i)
                  ASSERT_EQ (a[(size_t) i], 0.75f) << i;
          } },
        { 7, "fundamental removed", rich, keeps ({ 2, 3, 4, 5, 6 }) },
        { 8, "odd harmonics kept", rich, keeps ({ 1, 3, 5 }) },
        { 9, "even harmonics and the fundamental kept", rich, keeps ({ 1, 2, 4, 6 }) },
        { 10, "sine shaper", [&] (int i) { return 0.5f * sine (i); },
          [] (const Frame& b, const Frame& a, const WavetableBank&)
          {
              // 1.5707964 is pi / 2 in float. The shaped sine is divided by its value at the input
              // peak of 0.5, which brings the peak to 1.
              const float peak = std::sin (1.5707964f * 1.45f * 0.5f);
              expectEach (
                  a, [&] (int i) { return std::sin (1.5707964f * 1.45f * b[(size_t) i]) / peak; }, 1.0e-5f, "shaped");
          } },
        { 11, "wavefold", [&] (int i) { return sine (i); },
          [] (const Frame& b, const Frame& a, const WavetableBank&)
          {
              // A full-scale sine folds to sin (1.65 pi x). The peak check shows the fold reaches
              // exactly 1.
              expectEach (
                  a, [&] (int i) { return std::sin (kPi * 1.65f * b[(size_t) i]); }, 1.0e-3f, "folded");
              EXPECT_NEAR (peakOf (a.data()), 1.0f, 1.0e-6f);
          } },
        { 12, "sample and hold", sine,
          [] (const Frame&, const Frame& a, const WavetableBank&)
          {
              for (int i = 0; i < kSamplesPerFrame; ++i)
              {
                  // i & ~63 rounds down to a multiple of 64, so each block of 64 samples holds one
                  // value, quantised to eighths.
                  ASSERT_EQ (a[(size_t) i], a[(size_t) (i & ~63)]) << "one held value per 64 samples, at " << i;
                  ASSERT_EQ (a[(size_t) i] * 8.0f, std::round (a[(size_t) i] * 8.0f)) << "eighths, at " << i;
              }
              // sin (pi / 2) = 1 is already an eighth, so it survives quantising exactly.
              EXPECT_EQ (a[512], 1.0f);
              EXPECT_EQ (a[64], std::round (8.0f * std::sin (theta (64))) / 8.0f);
          } },
        { 13, "sawtooth", sine,
          [] (const Frame&, const Frame& a, const WavetableBank&)
          {
              EXPECT_EQ (a[0], 0.0f);
              // The saw rises as 2i / 2048 from 0 over the first half, then jumps to -1 at sample
              // 1024.
              EXPECT_FLOAT_EQ (a[1023], 2.0f * 1023.0f / 2048.0f);
              EXPECT_EQ (a[1024], -1.0f);
          } },
        { 14, "sine", rich,
          [] (const Frame&, const Frame& a, const WavetableBank&)
          {
              EXPECT_EQ (a[0], 0.0f);
              EXPECT_FLOAT_EQ (a[512], 1.0f);
              EXPECT_FLOAT_EQ (a[1536], -1.0f);
          } },
        { 15, "square", sine,
          [] (const Frame&, const Frame& a, const WavetableBank&)
          {
              EXPECT_EQ (a[1023], 1.0f);
              EXPECT_EQ (a[1024], -1.0f);
          } },
        { 16, "triangle", sine,
          [] (const Frame&, const Frame& a, const WavetableBank&)
          {
              EXPECT_EQ (a[0], 0.0f);
              EXPECT_FLOAT_EQ (a[512], 1.0f);
              EXPECT_FLOAT_EQ (a[1536], -1.0f);
              // The triangle rises linearly to 1 at sample 512, so at sample 256 it is 0.5.
              EXPECT_NEAR (a[256], 0.5f, 1.0e-6f);
          } },
        { 17, "cleared", rich,
          [] (const Frame&, const Frame& a, const WavetableBank&) { EXPECT_EQ (peakOf (a.data()), 0.0f); } },
        { 0, "no such process", rich, unchanged },
        { 18, "no such process", rich, unchanged },
    };

    // The trace names the process and case in any failure message.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "process " << c.process << ": " << c.what);
        fillEditedFrame (c.input);
        const Frame before = frameCopy (kFrame);
        // Process numbers outside 1..17 leave the frame as it was, which the two cases with 0 and
        // 18 check.
        bank->applySingleFrameProcess (c.process);
        c.check (before, frameCopy (kFrame), *bank);
    }
}

TEST_F (WavetableEditingTest, ProcessesTouchOnlyTheEditedFrameAndAnalyseIt)
{
    fillTable (tagged);
    const auto before = tableCopy();
    // Process 14 writes a sine over frame 5 only. Every other tagged frame must stay
    // bit-identical.
    bank->applySingleFrameProcess (14);
    for (int f = 0; f < kFramesPerTable; ++f)
    {
        if (f != kFrame)
        {
            EXPECT_EQ (frameCopy (f), before[(size_t) f]) << "frame " << f;
        }
    }
    // The new unit sine reads harmonicMags[0] = 1, so the process re-analysed the frame it wrote.
    EXPECT_NEAR (bank->harmonicMags[0], 1.0f, 1.0e-4f) << "the new sine is analysed";

    // An edit target out of range resolves to the last table and frame 63, and stays resolved.
    bank->editTable = 1000;
    // With editTable 1000 and editFrame 99, the process acts on the last table's frame 63. The
    // clamped target is written back, and the cleared frame analyses to 0.
    bank->editFrame = 99;
    bank->applySingleFrameProcess (17);
    EXPECT_EQ (bank->editTable, bank->getNumTables() - 1);
    EXPECT_EQ (bank->editFrame, 63);
    EXPECT_EQ (peakOf (bank->table (bank->getNumTables() - 1).frame (63)), 0.0f);
    EXPECT_EQ (bank->harmonicMags[0], 0.0f);
}

// An instance edits its own copy of a factory table: other instances and the shared original keep
// playing what they played.
TEST (WavetableEditingSharingTest, EditsNeverReachAnotherInstance)
{
    auto editing = std::make_unique<WavetableBank>();
    const auto other = std::make_unique<WavetableBank>();
    // Sample 700 of the factory's first frame must be nonzero, so clearing it can be seen.
    const float factoryValue = other->table (0).frame (0)[700];
    ASSERT_NE (factoryValue, 0.0f);

    const unsigned generation = editing->getContentGeneration();
    // A fresh bank's edit target is table 0, frame 0, so the clear and the later edits land on the
    // factory table 0.
    editing->applySingleFrameProcess (17);
    editing->applyAllFramesProcess (16);
    editing->morphBetweenFramesSpectral (0, 0, 63, false);

    // The generation changes, so anything cached from this bank's table data knows it must be
    // rebuilt.
    EXPECT_NE (editing->getContentGeneration(), generation) << "caches of table data must rebuild";
    EXPECT_NE (editing->table (0).frame (0)[700], factoryValue);
    EXPECT_EQ (other->table (0).frame (0)[700], factoryValue);
    EXPECT_EQ (sharedFactoryContent().tables[0].frame (0)[700], factoryValue);
    EXPECT_TRUE (other->isSharedFactoryTable (0));
}

struct AllFramesCase
{
    int process;
    const char* what;
    std::function<float (int, int)> input;
    std::function<void (const std::array<Frame, kFramesPerTable>& before, const WavetableBank& bank)> check;
};

TEST_F (WavetableEditingTest, AllFrameProcesses)
{
    // Reads table 3 through the const path that playback uses.
    const auto frameOf = [] (const WavetableBank& b, int f) { return b.table (kTable).frame (f); };
    const AllFramesCase cases[] = {
        { 1, "each frame normalised", tagged,
          [&] (const auto&, const WavetableBank& b)
          {
              // Tagged frames peak at sample 512, so normalising each frame puts 1 there.
              for (int f = 0; f < kFramesPerTable; ++f)
                  EXPECT_NEAR (frameOf (b, f)[512], 1.0f, 1.0e-6f) << f;
          } },
        { 2, "offsets removed", [] (int f, int i) { return 0.01f * (float) f + 0.5f * std::sin (theta (i)); },
          [&] (const auto&, const WavetableBank& b)
          {
              // Each frame's offset 0.01 f is removed, which leaves the 0.5 sine at its peak.
              for (int f = 0; f < kFramesPerTable; ++f)
                  EXPECT_NEAR (frameOf (b, f)[512], 0.5f, 1.0e-5f) << f;
          } },
        { 3, "loop edges tapered", [] (int, int) { return 0.5f; },
          [&] (const auto&, const WavetableBank& b)
          {
              for (int f = 0; f < kFramesPerTable; ++f)
              {
                  // Process 3 fades all 64 frames with one endpoint gain. Sample 46 is faded,
                  // while samples 47 and 48 are untouched, so this fade is shorter than process
                  // 6's.
                  EXPECT_NEAR (frameOf (b, f)[0], 0.5f * 0.0010705292f, 1.0e-9f) << f;
                  EXPECT_NEAR (frameOf (b, f)[2047], 0.5f * 0.0010705292f, 1.0e-9f) << f;
                  EXPECT_EQ (frameOf (b, f)[47], 0.5f);
                  EXPECT_LT (frameOf (b, f)[46], 0.5f);
                  EXPECT_EQ (frameOf (b, f)[48], 0.5f);
              }
          } },
        { 4, "phases aligned", [] (int f, int i) { return std::sin (theta (i - 10 * f - 3)); },
          [&] (const auto& before, const WavetableBank& b)
          {
              for (int f = 0; f < kFramesPerTable; ++f)
              {
                  // Frame f is a sine delayed by 10f + 3, so sample 10f + 3 is its zero and the
                  // next sample is the first above zero. For f = 2, j = 24, and the new sample 100
                  // is the old sample 124.
                  const int j = 10 * f + 4; // the first sample above zero
                  EXPECT_EQ (frameOf (b, f)[100], before[(size_t) f][(size_t) ((j + 100) & 2047)]) << f;
              }
          } },
        { 5, "frame order reversed", tagged,
          [&] (const auto& before, const WavetableBank& b)
          {
              // Process 5 reverses the frame order: the new frame f is the old frame 63 - f.
              for (int f = 0; f < kFramesPerTable; ++f)
                  EXPECT_EQ (frameOf (b, f)[512], before[(size_t) (63 - f)][512]) << f;
          } },
        { 6, "edited frame copied everywhere", tagged,
          [&] (const auto& before, const WavetableBank& b)
          {
              // Process 6 copies the edit frame, 5, over all 64 frames.
              for (int f = 0; f < kFramesPerTable; ++f)
                  EXPECT_EQ (frameOf (b, f)[512], before[kFrame][512]) << f;
          } },
        { 9, "no such process", tagged,
          [&] (const auto& before, const WavetableBank& b)
          {
              // Process 9 leaves every frame as it was.
              for (int f = 0; f < kFramesPerTable; ++f)
                  EXPECT_EQ (frameOf (b, f)[512], before[(size_t) f][512]) << f;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "process " << c.process << ": " << c.what);
        fillTable (c.input);
        const auto before = tableCopy();
        bank->applyAllFramesProcess (c.process);
        c.check (before, *bank);
        // No all-frames process moves the edit frame.
        EXPECT_EQ (bank->editFrame, kFrame);
    }
}

// Generators 10..17 are run over a zeroed table. Every frame must come out finite and at a peak of
// exactly 1.
TEST_F (WavetableEditingTest, FormulaGeneratorsFillEveryFrameAtFullScale)
{
    for (int generator = 10; generator <= 17; ++generator)
    {
        fillTable ([] (int, int) { return 0.0f; });
        bank->applyAllFramesProcess (generator);
        for (int f = 0; f < kFramesPerTable; ++f)
        {
            const float* frame = bank->table (kTable).frame (f);
            // ASSERT stops at the first bad frame instead of reporting all 64.
            ASSERT_TRUE (std::all_of (frame, frame + kSamplesPerFrame, [] (float v) { return std::isfinite (v); }));
            ASSERT_NEAR (peakOf (frame), 1.0f, 1.0e-6f) << "generator " << generator << " frame " << f;
        }
    }
}

// Generator 16 adds one harmonic of the series 1/l every two frames: a sine at frame 0, a
// 32-harmonic sawtooth at frame 63.
TEST_F (WavetableEditingTest, HarmonicSeriesGeneratorRunsFromSineToSawtooth)
{
    bank->applyAllFramesProcess (16);

    // Frame 0 of the harmonic series is a sine alone: the fundamental at 1 and nothing at any
    // harmonic from 2 to 128.
    bank->syncHarmonicsFromFrame (kTable, 0);
    EXPECT_NEAR (bank->harmonicMags[0], 1.0f, 1.0e-3f);
    for (int k = 2; k <= 128; ++k)
        EXPECT_LT (bank->harmonicMags[(size_t) (k - 1)], 1.0e-4f) << k;

    bank->syncHarmonicsFromFrame (kTable, 63);
    // The analysis normalises magnitudes, so ratios to the fundamental are compared instead of
    // absolute levels.
    const float fundamental = bank->harmonicMags[0];
    // 64 frames at one harmonic every two frames give 32 harmonics, each at 1 / k of the
    // fundamental. Nothing appears above 32.
    for (int k = 2; k <= 32; ++k)
        EXPECT_NEAR (bank->harmonicMags[(size_t) (k - 1)] / fundamental, 1.0f / (float) k, 2.0e-3f) << k;
    for (int k = 33; k <= 128; ++k)
        EXPECT_LT (bank->harmonicMags[(size_t) (k - 1)], 1.0e-4f) << k;
}

struct FrameMoveCase
{
    const char* what;
    std::function<void (WavetableBank&)> edit;
    // Maps each frame index after the edit to the frame index before it that it should hold.
    std::function<int (int)> sourceOf; // which old frame each new frame holds
    int editFrameAfter;
};

// Insertion after n copies frame n into n + 1, pushes later frames down, drops the old frame 63
// and sets the edit frame to n + 1. A negative n acts as 0. At 63 or beyond, nothing moves, but
// the edit frame becomes 63. Deletion of n pulls later frames up and repeats the old frame 63 at
// the end, and the edit frame becomes n. Deleting 63 or a negative frame changes nothing.
TEST_F (WavetableEditingTest, InsertAndDeleteAtTheEnds)
{
    const auto same = [] (int f) { return f; };
    const FrameMoveCase cases[] = {
        { "insert after 10", [] (WavetableBank& b) { b.duplicateAndInsertFrameAfter (10); },
          [] (int f) { return f <= 10 ? f : f - 1; }, 11 },
        { "insert after 0", [] (WavetableBank& b) { b.duplicateAndInsertFrameAfter (0); },
          [] (int f) { return f == 0 ? 0 : f - 1; }, 1 },
        { "insert before the start is after 0", [] (WavetableBank& b) { b.duplicateAndInsertFrameAfter (-4); },
          [] (int f) { return f == 0 ? 0 : f - 1; }, 1 },
        { "insert after 61", [] (WavetableBank& b) { b.duplicateAndInsertFrameAfter (61); },
          [] (int f) { return f <= 61 ? f : f - 1; }, 62 },
        { "insert after 62", [] (WavetableBank& b) { b.duplicateAndInsertFrameAfter (62); },
          [] (int f) { return f == 63 ? 62 : f; }, 63 },
        { "insert after 63", [] (WavetableBank& b) { b.duplicateAndInsertFrameAfter (63); }, same, 63 },
        { "insert past the end", [] (WavetableBank& b) { b.duplicateAndInsertFrameAfter (80); }, same, 63 },
        { "delete 0", [] (WavetableBank& b) { b.deleteFrame (0); }, [] (int f) { return std::min (f + 1, 63); }, 0 },
        { "delete 30", [] (WavetableBank& b) { b.deleteFrame (30); },
          [] (int f) { return f < 30 ? f : std::min (f + 1, 63); }, 30 },
        { "delete 62", [] (WavetableBank& b) { b.deleteFrame (62); }, [] (int f) { return f < 62 ? f : 63; }, 62 },
        { "delete 63", [] (WavetableBank& b) { b.deleteFrame (63); }, same, kFrame },
        { "delete before the start", [] (WavetableBank& b) { b.deleteFrame (-1); }, same, kFrame },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fillTable (tagged);
        // Reset each time, because the previous case moved the edit frame.
        bank->editFrame = kFrame;
        const auto before = tableCopy();
        c.edit (*bank);
        for (int f = 0; f < kFramesPerTable; ++f)
            EXPECT_EQ (frameCopy (f), before[(size_t) c.sourceOf (f)]) << "frame " << f;
        EXPECT_EQ (bank->editFrame, c.editFrameAfter);
        EXPECT_EQ (bank->editTable, kTable);
    }
}

// Only frames strictly between first and last are rewritten. Each pair lists the rewritten range,
// which is empty when from > to. An empty or reversed span rewrites nothing. First -3 clamps to 0,
// so only frame 1 changes. Last 90 clamps to 63, so frames 61 and 62 change.
TEST_F (WavetableEditingTest, CrossfadeMorphFillsOnlyTheFramesBetween)
{
    struct Case
    {
        int first, last;
        int rewrittenFrom, rewrittenTo; // inclusive; empty when from > to
    };
    const Case cases[] = { { 0, 1, 1, 0 },   { 0, 63, 1, 62 }, { 10, 5, 1, 0 },   { 5, 7, 6, 6 },
                           { 20, 20, 1, 0 }, { -3, 2, 1, 1 },  { 60, 90, 61, 62 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.first << " -> " << c.last);
        fillTable (tagged);
        const auto before = tableCopy();
        bank->morphBetweenFramesCrossfade (kTable, c.first, c.last);

        for (int f = 0; f < kFramesPerTable; ++f)
        {
            if (f < c.rewrittenFrom || f > c.rewrittenTo)
            {
                EXPECT_EQ (frameCopy (f), before[(size_t) f]) << "frame " << f;
                continue;
            }
            // Tagged frames are sines of different levels: every blend is a sine, normalised to 1.
            EXPECT_NEAR (frameCopy (f)[512], 1.0f, 1.0e-6f) << "frame " << f;
            // Every blend of two tagged sines is a sine, so after normalising, sample 100 is sin
            // (theta (100)).
            EXPECT_NEAR (frameCopy (f)[100], std::sin (theta (100)), 1.0e-5f) << "frame " << f;
        }
    }

    // Unlike shapes blend sample by sample before normalising.
    fillTable ([] (int f, int i) { return f == 0 ? std::sin (theta (i)) : (i < 1024 ? 1.0f : -1.0f); });
    bank->morphBetweenFramesCrossfade (kTable, 0, 4);
    // Frame 1 is 3/4 sine plus 1/4 square. At sample 512 both shapes are 1, so the blend peaks at
    // 1 and normalising divides by 1.
    const float quarter = 0.25f * 1.0f + 0.75f * std::sin (theta (100));
    EXPECT_NEAR (frameCopy (1)[100], quarter / 1.0f, 1.0e-5f) << "frame 1 peaks at 1 where both shapes do";
}

TEST_F (WavetableEditingTest, ClipboardCopiesAndPastesWholeFrames)
{
    fillTable (tagged);
    const auto before = tableCopy();
    // Pasting before any copy returns false and leaves the frame alone.
    EXPECT_FALSE (bank->pasteClipboardOverFrame (40)) << "nothing copied yet";
    EXPECT_EQ (frameCopy (40), before[40]);

    bank->copyFrameToClipboard (3);
    EXPECT_TRUE (bank->hasFrameClipboard);
    // Zeroing the table shows that the clipboard holds its own copy of frame 3, not a reference to
    // it.
    fillTable ([] (int, int) { return 0.0f; });
    EXPECT_TRUE (bank->pasteClipboardOverFrame (40));
    EXPECT_EQ (frameCopy (40), before[3]);
    EXPECT_EQ (bank->editFrame, 40);
    // The pasted frame 3 of the tagged table is a sine of level 4/64, and the analysis reports
    // that level as it stands.
    EXPECT_NEAR (bank->harmonicMags[0], 4.0f / 64.0f, 1.0e-4f) << "the pasted frame is analysed";
    // Frame 99 clamps to 63.
    EXPECT_TRUE (bank->pasteClipboardOverFrame (99)) << "a frame past the end is frame 63";
    EXPECT_EQ (frameCopy (63), before[3]);
}

// The shift is half a column of 2048 / gridX samples, 1024 / gridX, truncated: gridX 8 gives 128,
// 3 gives 341 and 2 gives 512. gridX 0 and 1 both move by 64. A gridX of 1 << 30 truncates to 0,
// so nothing moves.
TEST_F (WavetableEditingTest, NudgeMovesByHalfAGridColumn)
{
    struct Case
    {
        int gridX, direction, shift;
    };
    const Case cases[] = { { 8, 1, 128 }, { 8, -1, -128 }, { 0, 1, 64 },  { 1, -1, -64 },
                           { 3, 1, 341 }, { 32, 1, 32 },   { 2, 1, 512 }, { 1 << 30, 1, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "gridX " << c.gridX << " direction " << c.direction);
        fillEditedFrame ([] (int i) { return (float) i / 2048.0f; });
        const Frame before = frameCopy (kFrame);
        bank->gridX = c.gridX;
        bank->nudgeFrameHorizontal (c.direction);
        // The new sample i is the old sample i - shift, wrapped modulo 2048, so a positive
        // direction moves content to later samples.
        expectEach (
            frameCopy (kFrame), [&] (int i) { return before[(size_t) ((i - c.shift) & 2047)]; }, 0.0f, "rotated");
    }
}

} // namespace
} // namespace Brimlark
