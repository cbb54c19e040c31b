// Tests of the HQ decimators: the designs' pass and stop bands at the usual host rates, and what a
// stage does to tones below and above the band it keeps.
#include "engine/Oversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Brimlark
{
namespace
{
// The tiny offset turns a zero magnitude into about -6000 dB instead of minus infinity.
double db (double magnitude)
{
    return 20.0 * std::log10 (magnitude + 1.0e-300);
}

TEST (Oversampling, HqSettingsReadAsFactors)
{
    struct Case
    {
        int stored, factor;
    };
    // Settings 0, 1 and 2 map to factors 1, 2 and 4; out-of-range values are held at the nearest
    // end.
    for (const Case c : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 4 }, Case { -7, 1 }, Case { 99, 4 } })
        EXPECT_EQ (hqFactor (c.stored), c.factor) << c.stored;
}

TEST (Oversampling, DesignsPassTwentyKilohertzAndStopWhatWouldFoldOntoIt)
{
    for (const double host : { 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        const auto designs = designHqDecimators (host);
        for (int stage = 0; stage < 2; ++stage)
        {
            // Stage 0 runs at four times the host rate and stage 1 at twice it.
            const double input = (stage == 0 ? 4.0 : 2.0) * host;
            const auto& design = designs[(size_t) stage];
            ASSERT_EQ (design.count % 2, 0);
            double passWorst = 0.0, stopWorst = -400.0;
            // The pass edge is 20 kHz or 45 % of the stage's Nyquist, whichever is lower: at 44.1
            // kHz stage 1 this is 19845 Hz.
            const double pass = std::fmin (20000.0, 0.45 * input / 2.0);
            for (int p = 0; p <= 200; ++p)
            {
                passWorst = std::fmax (passWorst, std::abs (db (halfbandMagnitude (design, pass * p / 200.0 / input))));
                // After halving the rate, a tone at input/2 − f folds onto f, so this band is the
                // mirror of 0..pass; at 48 kHz stage 1 it spans 76 to 96 kHz.
                const double stop = input / 2.0 - pass + pass * p / 200.0;
                stopWorst = std::fmax (stopWorst, db (halfbandMagnitude (design, stop / input)));
            }
            // Passband ripple must stay under 0.001 dB and the folding band below −95 dB.
            EXPECT_LT (passWorst, 0.001) << host << " stage " << stage;
            EXPECT_LT (stopWorst, -95.0) << host << " stage " << stage;
        }
    }
}

// The level of a tone after decimating it from `factor` times 48 kHz, once the stages settled.
double decimatedLevel (double hz, int factor)
{
    constexpr double host = 48000.0;
    const auto designs = designHqDecimators (host);
    SumDecimator decimator;
    constexpr int outCount = 64;
    // The input holds factor samples per output sample; scratch is given twice the output count.
    std::vector<StereoPair> in ((size_t) (outCount * factor)), out (outCount), scratch (2 * outCount);
    double peak = 0.0;
    for (int block = 0; block < 100; ++block)
    {
        for (size_t i = 0; i < in.size(); ++i)
        {
            // Time comes from the overall sample index, so the sine runs on across blocks without
            // a phase jump.
            const double t = (double) (block * (int) in.size() + (int) i) / (factor * host);
            const auto s = (float) std::sin (2.0 * 3.141592653589793 * hz * t);
            in[i] = { s, -s };
        }
        decimator.process (in.data(), 1, out.data(), 1, outCount, factor, designs, scratch.data());
        // Only the last 50 blocks are measured, once the filter memory has settled; the right
        // channel carries the negated tone.
        if (block >= 50)
            for (const auto& o : out)
                peak = std::fmax (peak, std::fmax (std::abs (o.left), std::abs (o.right)));
    }
    return db (peak);
}

TEST (Oversampling, DecimatorsKeepAudibleTonesAndRemoveTheRest)
{
    struct Case
    {
        double hz;
        int factor;
        double lowestDb, highestDb;
    };
    // Tones at 1 and 19 kHz must stay within ±0.01 dB; anything from 30 kHz up to just under each
    // input rate's Nyquist must fall below −90 dB.
    for (const Case c :
         { Case { 1000.0, 2, -0.01, 0.01 }, Case { 19000.0, 2, -0.01, 0.01 }, Case { 30000.0, 2, -400.0, -90.0 },
           Case { 47000.0, 2, -400.0, -90.0 }, Case { 1000.0, 4, -0.01, 0.01 }, Case { 19000.0, 4, -0.01, 0.01 },
           Case { 30000.0, 4, -400.0, -90.0 }, Case { 80000.0, 4, -400.0, -90.0 }, Case { 95000.0, 4, -400.0, -90.0 } })
    {
        const double level = decimatedLevel (c.hz, c.factor);
        EXPECT_GE (level, c.lowestDb) << c.hz << " Hz at " << c.factor << "x";
        EXPECT_LE (level, c.highestDb) << c.hz << " Hz at " << c.factor << "x";
    }
}

} // namespace
} // namespace Brimlark
