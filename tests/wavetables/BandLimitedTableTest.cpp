// Tests of the band-limited table versions: what each level keeps, which levels a pitch reads, and
// how the bank hands rebuilt versions of an edited table to its readers.
#include "wavetables/BandLimitedTable.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Brimlark
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Amplitude of harmonic k of a 2048-sample cycle.
double harmonicAmplitude (const float* cycle, int k)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < kSamplesPerFrame; ++i)
    {
        const double angle = kTwoPi * k * i / kSamplesPerFrame;
        re += cycle[i] * std::cos (angle);
        im += cycle[i] * std::sin (angle);
    }
    return 2.0 * std::sqrt (re * re + im * im) / kSamplesPerFrame;
}

std::vector<float> sawCycle()
{
    std::vector<float> saw (kSamplesPerFrame);
    for (int i = 0; i < kSamplesPerFrame; ++i)
        saw[(size_t) i] = 2.0f * (float) i / kSamplesPerFrame - 1.0f;
    return saw;
}

TEST (BandLimitedTable, ALevelKeepsEveryHarmonicUpToItsCountAndNothingAbove)
{
    const auto saw = sawCycle();
    std::vector<float> limited (kSamplesPerFrame);
    for (const int harmonics : { 1, 8, 64, 512 })
    {
        bandLimitFrame (saw.data(), harmonics, limited.data());
        for (const int k : { 1, harmonics / 2 + 1, harmonics })
            EXPECT_NEAR (harmonicAmplitude (limited.data(), k), harmonicAmplitude (saw.data(), k), 1.0e-4)
                << harmonics << " harmonics, harmonic " << k;
        for (const int k : { harmonics + 1, 2 * harmonics + 3, 1000 })
            EXPECT_LT (harmonicAmplitude (limited.data(), k), 1.0e-5) << harmonics << " harmonics, harmonic " << k;
    }
}

TEST (BandLimitedTable, EveryFrameOfEveryLevelIsItsFrameCutAtTheLevelsHarmonics)
{
    // Frame f holds a saw of its own phase, so frames cannot be mixed up.
    auto table = std::make_unique<TableData>();
    for (int f = 0; f < kFramesPerTable; ++f)
        for (int i = 0; i < kSamplesPerFrame; ++i)
            table->frame (f)[i] = 2.0f * (float) ((i + 32 * f) % kSamplesPerFrame) / kSamplesPerFrame - 1.0f;
    const auto bands = buildBandLimitedTable (*table);
    std::vector<float> expected (kSamplesPerFrame);
    for (const int level : { 1, 2, 5, 9, 10 })
        for (const int f : { 0, 1, 30, 63 })
        {
            bandLimitFrame (table->frame (f), harmonicsAtLevel (level), expected.data());
            float worst = 0.0f;
            for (int i = 0; i < kSamplesPerFrame; ++i)
                worst = std::fmax (worst, std::abs (bands->frame (level, f)[i] - expected[(size_t) i]));
            EXPECT_LT (worst, 1.0e-5f) << "level " << level << " frame " << f;
        }
}

TEST (BandLimitedTable, LevelsFitTheLimitAndFadeInWithoutSteps)
{
    constexpr float limit = 48000.0f;
    // Whatever the frequency, no level with weight holds a harmonic above the limit, and every
    // harmonic up to 0.42 of it is there in full (the poorer level keeps it; at a 48 kHz host
    // rate that is 20.2 kHz).
    for (float hz = 10.0f; hz < 60000.0f; hz *= 1.01f)
    {
        const auto c = chooseBandLevels (hz, limit);
        const int richest = c.richerWeight > 0.0f ? c.richer : c.poorer;
        if (richest > 0 && hz <= limit) // above it even the fundamental alone cannot fit
        {
            EXPECT_LE ((float) harmonicsAtLevel (richest) * hz, limit * 1.0001f) << hz;
        }
        if (hz < 0.42f * limit)
        {
            EXPECT_GE ((float) harmonicsAtLevel (c.poorer) * hz, std::fmin (0.42f * limit, 1024.0f * hz)) << hz;
        }
    }
    // The blend moves continuously: across an octave boundary the effective level does not jump.
    const auto effective = [] (BandLevelChoice c)
    { return (float) c.poorer + (float) (c.richer - c.poorer) * c.richerWeight; };
    float previous = effective (chooseBandLevels (10.0f, limit));
    for (float hz = 10.0f; hz < 40000.0f; hz *= 1.0005f)
    {
        const float now = effective (chooseBandLevels (hz, limit));
        EXPECT_LE (std::abs (now - previous), 0.01f) << hz;
        previous = now;
    }

    struct Case
    {
        float hz;
        BandLevelChoice expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         { Case { 1000.0f, { 5, 5, 1.0f } },    // 48 fits 32 harmonics well inside
           Case { 1300.0f, { 5, 6, 0.826f } },  // a fifth of an octave into the fade
           Case { 1500.0f, { 5, 6, 0.0f } },    // exactly 32 fit: the fade begins
           Case { 20.0f, { 0, 0, 1.0f } },      // the table itself
           Case { 30000.0f, { 10, 10, 1.0f } }, // above every level: the fundamental
           Case { 0.0f, { 0, 0, 1.0f } }, Case { nan, { 0, 0, 1.0f } }, Case { inf, { 10, 10, 1.0f } } })
    {
        const auto got = chooseBandLevels (c.hz, limit);
        EXPECT_EQ (got.richer, c.expected.richer) << c.hz;
        EXPECT_EQ (got.poorer, c.expected.poorer) << c.hz;
        EXPECT_NEAR (got.richerWeight, c.expected.richerWeight, 1.0e-3f) << c.hz;
    }
}

TEST (BandLimitedTable, AChangedTableGetsNewVersionsAndOtherBanksKeepTheShared)
{
    WavetableBank bank, other;
    waitForSharedFactoryBands();
    ASSERT_NE (bank.bandLimited (3), nullptr);
    EXPECT_EQ (bank.bandLimited (3), other.bandLimited (3)) << "factory versions are shared";

    auto& table = bank.editableTable (3);
    for (int f = 0; f < kFramesPerTable; ++f)
        for (int i = 0; i < kSamplesPerFrame; ++i)
            table.frame (f)[i] = (float) std::sin (kTwoPi * 3.0 * i / kSamplesPerFrame);
    const unsigned generation = bank.getContentGeneration();
    bank.tableChanged (3);

    EXPECT_NE (bank.bandLimited (3), other.bandLimited (3));
    EXPECT_GT (bank.getContentGeneration(), generation);
    // Level 9 keeps 2 harmonics: the third is gone; level 8 keeps 4: it is all there.
    EXPECT_LT (harmonicAmplitude (bank.bandLimited (3)->frame (9, 10), 3), 1.0e-5);
    EXPECT_NEAR (harmonicAmplitude (bank.bandLimited (3)->frame (8, 10), 3), 1.0, 1.0e-4);
    EXPECT_GT (harmonicAmplitude (other.bandLimited (3)->frame (8, 10), 3), -1.0) << "the other bank reads on";

    // A table appended has none until it is announced; changing it again replaces them.
    TableData* added = bank.appendTable();
    ASSERT_NE (added, nullptr);
    const int last = bank.getNumTables() - 1;
    EXPECT_EQ (bank.bandLimited (last), nullptr);
    bank.tableChanged (last);
    const BandLimitedTable* first = bank.bandLimited (last);
    ASSERT_NE (first, nullptr);
    for (int round = 0; round < 8; ++round)
        bank.tableChanged (last); // replaced versions are freed once no block may read them
    EXPECT_NE (bank.bandLimited (last), nullptr);
}

// Whatever edits a table, HQ voices then read versions of the edited frames, not of the old ones.
TEST (BandLimitedTable, EveryEditOfATableReachesItsVersions)
{
    waitForSharedFactoryBands();
    const struct
    {
        const char* name;
        std::function<int (WavetableBank&)> edit; // returns the table it edited
    } cases[] {
        { "single-frame process",
          [] (WavetableBank& b)
          {
              b.editTable = 2;
              b.editFrame = 5;
              b.applySingleFrameProcess (1);
              return 2;
          } },
        { "all-frames generator",
          [] (WavetableBank& b)
          {
              b.editTable = 4;
              b.applyAllFramesProcess (16);
              return 4;
          } },
        { "crossfade morph",
          [] (WavetableBank& b)
          {
              b.morphBetweenFramesCrossfade (6, 0, 63);
              return 6;
          } },
        { "spectral morph",
          [] (WavetableBank& b)
          {
              b.morphBetweenFramesSpectral (7, 0, 63, false);
              return 7;
          } },
        { "deleted frame",
          [] (WavetableBank& b)
          {
              b.editTable = 1;
              b.deleteFrame (0);
              return 1;
          } },
        { "nudge",
          [] (WavetableBank& b)
          {
              b.editTable = 3;
              b.editFrame = 40;
              b.nudgeFrameHorizontal (1);
              return 3;
          } },
        { "harmonic edit",
          [] (WavetableBank& b)
          {
              b.editTable = 5;
              b.setHarmonicMagWithRepeat (3, 1.0f);
              return 5;
          } },
        { "painted stroke",
          [] (WavetableBank& b)
          {
              b.editTable = 8;
              b.paintFreehand ({ 0.1f, 0.9f }, nullptr);
              const WavetableBank::PaintPoint from { 0.1f, 0.9f };
              b.paintFreehand ({ 0.6f, -0.9f }, &from);
              return 8;
          } },
    };
    for (const auto& c : cases)
    {
        WavetableBank bank;
        const int t = c.edit (bank);
        const auto* versions = bank.bandLimited (t);
        ASSERT_NE (versions, nullptr) << c.name;
        // Level 1 keeps harmonics up to 512, so it matches the edited frame band-limited afresh.
        std::vector<float> expected (kSamplesPerFrame);
        double worst = 0.0;
        for (int f = 0; f < kFramesPerTable; ++f)
        {
            bandLimitFrame (bank.table (t).frame (f), harmonicsAtLevel (1), expected.data());
            for (int i = 0; i < kSamplesPerFrame; ++i)
                worst = std::max (worst, (double) std::abs (versions->frame (1, f)[i] - expected[(size_t) i]));
        }
        EXPECT_LT (worst, 1.0e-4) << c.name;
    }
}

} // namespace
} // namespace Brimlark
