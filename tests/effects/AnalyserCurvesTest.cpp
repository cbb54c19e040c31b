#include "effects/AnalyserCurves.h"
#include "effects/MasterEQState.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace Brimlark::testing
{
namespace
{
using Points = std::array<float, kMasterEQCurvePoints>;

// Both widths draw the same curves to the bit, over several updates, whatever the levels hold:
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

    for (int update = 0; update < 6; ++update)
    {
        Points levels {};
        for (int k = 0; k < kMasterEQCurvePoints; ++k)
            levels[(size_t) k] = 0.3f * std::fabs (std::sin (0.11f * (float) (k + 7 * update)));
        if (update % 2 == 0)
        {
            levels[1] = 0.0f;
            levels[2] = 1.0e-40f;
            levels[11] = -0.2f;
            levels[17] = nan;
            levels[33] = inf;
            levels[40] = 2.0e-5f;
        }
        AnalyserCurveJob job { .levels = levels.data(), .sinePhase = sinePhase.data(), .jitterBase = jitterBase.data(),
                               .position = position.data(), .floorDb = floorDb.data(), .responseDb = response.data(),
                               .pre = preFour.data(), .post = postFour.data() };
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
        runAnalyserBands (mono, coefficients.data(), lpFour.data(), bpFour.data(), peakFour.data(), SimdWidth::FourLanes);
        runAnalyserBands (mono, coefficients.data(), lpBest.data(), bpBest.data(), peakBest.data(), SimdWidth::Best);
        ASSERT_EQ (0, std::memcmp (lpFour.data(), lpBest.data(), sizeof lpFour)) << n;
        ASSERT_EQ (0, std::memcmp (bpFour.data(), bpBest.data(), sizeof bpFour)) << n;
        ASSERT_EQ (0, std::memcmp (peakFour.data(), peakBest.data(), sizeof peakFour)) << n;
    }
    EXPECT_GT (peakBest[8], 0.01f);
}

} // namespace
} // namespace Brimlark::testing
