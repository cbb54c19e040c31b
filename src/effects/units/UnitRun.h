// A unit's sample function over a stretch of a run, laid out as one loop in the unit's own file so
// the sample function is inlined into it rather than called once per sample.
#pragma once

#include "effects/FXUnitParams.h"
#include "effects/SingleFXSlotProcessor.h"

#include <cmath>

namespace Brimlark
{

// The samples from `from` up to `end`, stopping at the first one whose output is not finite: that
// sample gets its input back, and its index is returned so the caller can start the unit again
// from rest. Returns `end` when every sample came out finite.
template <typename Sample>
[[gnu::always_inline]] inline int runUnitSamples (float* left, float* right, int from, int end,
                                                  Sample&& sample) noexcept
{
    for (int i = from; i < end; ++i)
    {
        const float dryL = left[i], dryR = right[i];
        sample (left[i], right[i]);
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
        {
            left[i] = dryL;
            right[i] = dryR;
            return i;
        }
    }
    return end;
}

// The run form every unit has beside its sample function; `bpm` is read only by the units that sync.
using UnitRunFunction = int (*) (float* left, float* right, int from, int end, const FXUnitParams& p,
                                 SingleFXSlotProcessor& s, float sr, float bpm) noexcept;

} // namespace Brimlark
