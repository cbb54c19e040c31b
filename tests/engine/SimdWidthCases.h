// The lane widths of the copy kernels, for tests that run a table of cases at each of them.
#pragma once

#include "engine/UnisonCopies.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Brimlark
{

inline std::string simdWidthName (SimdWidth width)
{
    switch (width)
    {
        case SimdWidth::FourLanes:
            return "FourLanes";
        case SimdWidth::EightLanes:
            return "EightLanes";
        case SimdWidth::SixteenLanes:
            return "SixteenLanes";
        case SimdWidth::SixteenLanesGathered:
            return "SixteenLanesGathered";
        default:
            return "Best";
    }
}

// So a failing case names its width.
inline void PrintTo (SimdWidth width, std::ostream* out)
{
    *out << simdWidthName (width);
}

inline auto everySimdWidth()
{
    return testing::Values (SimdWidth::Best, SimdWidth::FourLanes, SimdWidth::EightLanes, SimdWidth::SixteenLanes,
                            SimdWidth::SixteenLanesGathered);
}

inline std::string simdWidthTestName (const testing::TestParamInfo<SimdWidth>& info)
{
    return simdWidthName (info.param);
}

// Widths the processor cannot run fall back to narrower ones; testing them again adds nothing.
#define BRIMLARK_SKIP_WIDTH_THE_PROCESSOR_LACKS(width)                                                                 \
    if (! simdWidthRuns (width))                                                                                       \
    GTEST_SKIP() << simdWidthName (width) << " needs "                                                                 \
                 << (width == SimdWidth::EightLanes ? "AVX2" : "AVX-512 (F, DQ, BW, VL) enabled by the system")        \
                 << ", which this processor lacks"

} // namespace Brimlark
