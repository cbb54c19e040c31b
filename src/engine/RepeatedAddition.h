// A float with the same step added many times over, without each sum waiting on the one before.
#pragma once

#include <cstdint>
#include <limits>

namespace Brimlark
{

// `start` with `step` added `count` times, one float addition after another: the same result, bit
// for bit. A value in [2^e, 2^(e+1)) lies on that range's spacing u = 2^(e-23), and adding the step
// rounds the sum back onto it; so while the sums stay in the range, every addition adds the same
// whole number of u (unless the step lies exactly half way between two, where the rounding goes by
// the value's last bit). Those additions are counted in whole units at once; an addition that
// leaves a range, and values or steps outside what is counted, are made one at a time.
inline float addRepeatedly (float start, float step, int count) noexcept
{
    constexpr std::int32_t kUnitsBelowNextRange = (1 << 24) - 1;
    // Values from 2^-63 (their spacing a normal float) to the largest finite, steps of 0 or a normal
    // float (a subnormal one may be read as 0 by the processor's settings).
    constexpr int kLowestCounted = 127 - 63, kHighestCounted = 254;
    const bool stepCounts = step == 0.0f || (step >= std::numeric_limits<float>::min() && step < 1.0e30f);
    float value = start;
    // Counting costs more than a few additions.
    if (count <= 16)
    {
        for (int i = 0; i < count; ++i)
            value += step;
        return value;
    }
    while (count > 0)
    {
        const auto bits = __builtin_bit_cast (std::uint32_t, value);
        const int exponent = (int) (bits >> 23); // above 255 for a negative value
        if (stepCounts && exponent >= kLowestCounted && exponent <= kHighestCounted)
        {
            // The step in units of u: scaled by a power of two, so exactly.
            const double scale = __builtin_bit_cast (double, (std::uint64_t) (1023 + 150 - exponent) << 52);
            const double units = (double) step * scale;
            if (units < (double) kUnitsBelowNextRange)
            {
                const auto whole = (std::int32_t) units;
                const double part = units - (double) whole;
                const auto first = (std::int32_t) ((bits & 0x7fffffu) | 0x800000u); // the value in units
                const std::int32_t add = whole + (part > 0.5 ? 1 : 0);
                const int fit = add > 0 ? (kUnitsBelowNextRange - first) / add : count;
                const int counted = fit < count ? fit : count;
                if (part != 0.5 && counted > 0)
                {
                    const float spacing = __builtin_bit_cast (float, (std::uint32_t) (exponent - 23) << 23);
                    value = (float) (first + counted * add) * spacing;
                    count -= counted;
                    continue;
                }
            }
        }
        value += step;
        --count;
    }
    return value;
}

} // namespace Brimlark
