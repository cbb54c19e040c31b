#include "effects/AnalyserCurves.h"
#include "effects/MasterEQState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Brimlark::testing
{
namespace
{
using Points = std::array<float, kMasterEQCurvePoints>;

// Both widths draw the same curves to the bit, over several updates, whatever the band levels hold:
// silence, subnormals, negatives, NaN, infinity (the logarithm takes the library's answer there)
// and ordinary levels, with the previous curves garbage at first.
TEST (AnalyserCurves, EveryWidthDrawsTheSameCurves)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Points sinePhase {}, jitterBase {}, position {}, floorDb {}, response {};
    for (int k = 0; k < kMasterEQCurvePoints; ++k)
    {
        const auto i = (size_t) k;
        position[i] = (float) k / (float) (kMasterEQCurvePoints - 1);
        sinePhase[i] = 0.37f * (float) k;
        jitterBase[i] = 0.5f * std::sin (1.3f * (float) k);
        floorDb[i] = -100.0f + 0.2f * (float) k;
        response[i] = 3.0f * std::sin (0.2f * (float) k);
    }
    Points preFour {}, postFour {}, preBest {}, postBest {};
    preFour[3] = postFour[5] = nan;
    preFour[9] = inf;
    postFour[20] = 40.0f;
    preBest = preFour;
    postBest = postFour;

    // Each point reads between two bands, some of them the same band, at its own fraction.
    std::array<int, kMasterEQCurvePoints> lowerBand {}, upperBand {};
    Points fraction {};
    for (int k = 0; k < kMasterEQCurvePoints; ++k)
    {
        lowerBand[(size_t) k] = (k * 5) % kAnalyserBandCount;
        upperBand[(size_t) k] = k % 3 == 0 ? lowerBand[(size_t) k] : std::min (lowerBand[(size_t) k] + 1, kAnalyserBandCount - 1);
        fraction[(size_t) k] = (float) ((k * 7) % 10) / 10.0f;
    }

    for (int update = 0; update < 6; ++update)
    {
        std::array<float, kAnalyserBandCount> peaks {};
        for (int j = 0; j < kAnalyserBandCount; ++j)
            peaks[(size_t) j] = 0.3f * std::fabs (std::sin (0.11f * (float) (j + 7 * update)));
        if (update % 2 == 0)
        {
            peaks[1] = 0.0f;
            peaks[2] = 1.0e-40f;
            peaks[5] = -0.2f;
            peaks[9] = nan;
            peaks[12] = inf;
            peaks[14] = 2.0e-5f;
        }
        AnalyserCurveJob job { .peaks = peaks.data(), .lowerBand = lowerBand.data(), .upperBand = upperBand.data(),
                               .bandFraction = fraction.data(), .sinePhase = sinePhase.data(),
                               .jitterBase = jitterBase.data(), .position = position.data(), .floorDb = floorDb.data(),
                               .responseDb = response.data(), .pre = preFour.data(), .post = postFour.data() };
        drawAnalyserCurves (job, SimdWidth::FourLanes);
        job.pre = preBest.data();
        job.post = postBest.data();
        drawAnalyserCurves (job, SimdWidth::Best);

        EXPECT_EQ (0, std::memcmp (preFour.data(), preBest.data(), sizeof preFour)) << "update " << update;
        EXPECT_EQ (0, std::memcmp (postFour.data(), postBest.data(), sizeof postFour)) << "update " << update;
        for (int k = 0; k < kMasterEQCurvePoints; ++k)
        {
            // Smoothed towards values clamped to the graph, from a start clamped there too.
            ASSERT_TRUE (preBest[(size_t) k] >= -116.0f && preBest[(size_t) k] <= 0.0f) << k;
            ASSERT_TRUE (postBest[(size_t) k] >= -116.0f && postBest[(size_t) k] <= 0.0f) << k;
        }
    }
}


// A point reads its lower band's level at fraction 0 whatever its upper band holds: each even point
// below reads two different bands at fraction 0, its odd neighbour the lower band alone, and every
// other input of the pair is the same, so their curves must agree.
TEST (AnalyserCurves, APointAtFractionZeroReadsItsLowerBand)
{
    std::array<float, kAnalyserBandCount> peaks {};
    for (int j = 0; j < kAnalyserBandCount; ++j)
        peaks[(size_t) j] = 0.02f * (float) (j + 1) * (float) (j % 3 + 1);
    std::array<int, kMasterEQCurvePoints> lowerBand {}, upperBand {};
    Points fraction {}, sinePhase {}, jitterBase {}, position {}, floorDb {}, response {};
    for (int k = 0; k < kMasterEQCurvePoints; ++k)
    {
        const auto i = (size_t) k;
        const int pair = k / 2;
        lowerBand[i] = pair % kAnalyserBandCount;
        upperBand[i] = k % 2 == 0 ? (lowerBand[i] + 5) % kAnalyserBandCount : lowerBand[i];
        fraction[i] = k % 2 == 0 ? 0.0f : 0.6f;
        sinePhase[i] = 0.3f * (float) pair;
        jitterBase[i] = 0.1f * (float) (pair % 4);
        position[i] = (float) pair / 32.0f;
        floorDb[i] = -100.0f;
        response[i] = 0.5f * (float) (pair % 5);
    }
    Points pre {}, post {};
    for (const auto width : { SimdWidth::Best, SimdWidth::FourLanes })
    {
        drawAnalyserCurves ({ .peaks = peaks.data(), .lowerBand = lowerBand.data(), .upperBand = upperBand.data(),
                              .bandFraction = fraction.data(), .sinePhase = sinePhase.data(),
                              .jitterBase = jitterBase.data(), .position = position.data(), .floorDb = floorDb.data(),
                              .responseDb = response.data(), .pre = pre.data(), .post = post.data() },
                            width);
        for (size_t k = 0; k < pre.size(); k += 2)
        {
            EXPECT_EQ (pre[k], pre[k + 1]) << "point " << k;
            EXPECT_EQ (post[k], post[k + 1]) << "point " << k;
        }
    }
}


// The band filters give the same states to the bit at either width, through silence, signed zeros,
// a loud step and a NaN (which stays in the bands it reaches, as it would one band at a time).
TEST (AnalyserCurves, EveryWidthRunsTheSameBandFilters)
{
    using Bands = std::array<float, kAnalyserBandCount>;
    Bands coefficients {};
    for (int j = 0; j < kAnalyserBandCount; ++j)
        coefficients[(size_t) j] = std::min (0.75f, 0.003f * std::pow (1.6f, (float) j));
    Bands lpFour {}, bpFour {}, peakFour {};
    Bands lpBest {}, bpBest {}, peakBest {};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int n = 0; n < 400; ++n)
    {
        const float mono = n < 20 ? (n % 2 == 0 ? 0.0f : -0.0f)
                                  : (n == 390 ? nan : 0.8f * std::sin (0.07f * (float) n) + (n > 200 ? 0.5f : 0.0f));
        runAnalyserBands (&mono, 1, coefficients.data(), lpFour.data(), bpFour.data(), peakFour.data(),
                          SimdWidth::FourLanes);
        runAnalyserBands (&mono, 1, coefficients.data(), lpBest.data(), bpBest.data(), peakBest.data(),
                          SimdWidth::Best);
        ASSERT_EQ (0, std::memcmp (lpFour.data(), lpBest.data(), sizeof lpFour)) << n;
        ASSERT_EQ (0, std::memcmp (bpFour.data(), bpBest.data(), sizeof bpFour)) << n;
        ASSERT_EQ (0, std::memcmp (peakFour.data(), peakBest.data(), sizeof peakFour)) << n;
    }
    EXPECT_GT (peakBest[8], 0.01f);
}

// A run of analyser samples leaves every band's states as its samples one call at a time do, to the
// bit, at either width and for runs of any length (none, one, odd, longer than a vector holds),
// through silence, a step and a NaN.
TEST (AnalyserCurves, ARunOfSamplesGivesWhatOneAtATimeGives)
{
    using Bands = std::array<float, kAnalyserBandCount>;
    Bands coefficients {};
    for (int j = 0; j < kAnalyserBandCount; ++j)
        coefficients[(size_t) j] = std::min (0.75f, 0.004f * std::pow (1.55f, (float) j));
    std::vector<float> monos;
    for (int n = 0; n < 300; ++n)
        monos.push_back (n < 10 ? 0.0f
                                : (n == 280 ? std::numeric_limits<float>::quiet_NaN()
                                            : 0.6f * std::sin (0.13f * (float) n) + (n > 150 ? 0.4f : 0.0f)));
    for (const auto width : { SimdWidth::FourLanes, SimdWidth::Best })
        for (const int length : { 0, 1, 3, 8, 16, 17 })
        {
            Bands lpRun {}, bpRun {}, peakRun {}, lpOne {}, bpOne {}, peakOne {};
            for (size_t start = 0; start + (size_t) length <= monos.size() && length > 0; start += (size_t) length)
            {
                runAnalyserBands (monos.data() + start, length, coefficients.data(), lpRun.data(), bpRun.data(),
                                  peakRun.data(), width);
                for (int i = 0; i < length; ++i)
                    runAnalyserBands (monos.data() + start + (size_t) i, 1, coefficients.data(), lpOne.data(),
                                      bpOne.data(), peakOne.data(), width);
                ASSERT_EQ (0, std::memcmp (lpRun.data(), lpOne.data(), sizeof lpRun)) << length << " from " << start;
                ASSERT_EQ (0, std::memcmp (bpRun.data(), bpOne.data(), sizeof bpRun)) << length << " from " << start;
                ASSERT_EQ (0, std::memcmp (peakRun.data(), peakOne.data(), sizeof peakRun))
                    << length << " from " << start;
            }
            const Bands before = peakRun;
            runAnalyserBands (monos.data(), 0, coefficients.data(), lpRun.data(), bpRun.data(), peakRun.data(), width);
            EXPECT_EQ (0, std::memcmp (before.data(), peakRun.data(), sizeof before)) << "an empty run changes nothing";
            if (length > 0)
            {
                EXPECT_GT (peakRun[8], 0.01f) << length;
            }
        }
}

} // namespace
} // namespace Brimlark::testing
