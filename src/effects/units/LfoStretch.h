// An effect unit's sine LFO over a stretch of samples, worked out before the samples run: the phase
// advances one sample after another as before, and the sines are then taken four at a time. Each
// lane does the arithmetic fastSin does for one value, so every sample gets the same sine as when
// it took its own, and the sample's work no longer waits on a sine polynomial.
#pragma once

#include "effects/units/FxDsp.h"
#include "effects/units/UnitRun.h"
#include "engine/FastMath.h"

#include <array>

namespace Brimlark
{

// The longest stretch worked out at once: an effect run is no longer.
constexpr int kMaxLfoStretch = 16;

struct LfoStretch
{
    using Values = std::array<float, kMaxLfoStretch>;

    // The phase each sample ends on; lanes past the stretch hold 0 or an earlier stretch's phases and
    // are never read.
    alignas (16) Values phases {};
    // What the unit takes of each phase (see sinesOf, cosinesOf).
    alignas (16) Values first, second;

    // The phases of `count` samples (at most kMaxLfoStretch), each `step` on from the one before,
    // starting from `phase`.
    void advance (float phase, float step, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            phases[(std::size_t) i] = phase = advancePhaseBy (phase, step);
    }

    // fastSin (kTwoPi * (phase + offsetTurns)) of each phase into out[0..kMaxLfoStretch).
    void sinesOf (float offsetTurns, float* out) const noexcept
    {
        for (int i = 0; i < kMaxLfoStretch; i += 4)
            store4 (out + i, fastSin (kTwoPi * (load4 (phases.data() + i) + offsetTurns)));
    }

    // The left channel's sine of each phase into `first`, the right's `rightOffsetTurns` on into
    // `second`.
    void stereoSines (float rightOffsetTurns) noexcept
    {
        sinesOf (0.0f, first.data());
        sinesOf (rightOffsetTurns, second.data());
    }

    // fastCos (kTwoPi * (phase + offsetTurns)) of each phase.
    void cosinesOf (float offsetTurns, float* out) const noexcept
    {
        for (int i = 0; i < kMaxLfoStretch; i += 4)
            store4 (out + i, fastCos (kTwoPi * (load4 (phases.data() + i) + offsetTurns)));
    }
};

// runUnitSamples for a unit with N LFOs, LFO n's phase (*phases[n]) moving on by steps[n] every
// sample: for each stretch, `take (lfos)` fills what the unit reads of the phases ahead, then
// `sample (left, right, lfos, i)` runs the stretch's i-th sample with every phase already moved on
// to it, as the sample function alone would have left them.
template <std::size_t N, typename Take, typename Sample>
[[gnu::always_inline]] inline int
runUnitSamplesWithLfos (float* left, float* right, int from, int end, const std::array<float*, N>& phases,
                        const std::array<float, N>& steps, Take&& take, Sample&& sample) noexcept
{
    std::array<LfoStretch, N> lfos;
    while (from < end)
    {
        const int last = end - from > kMaxLfoStretch ? from + kMaxLfoStretch : end;
        for (std::size_t n = 0; n < N; ++n)
            lfos[n].advance (*phases[n], steps[n], last - from);
        take (lfos);
        std::size_t i = 0;
        const int stop = runUnitSamples (left, right, from, last,
                                         [&] (float& l, float& r)
                                         {
                                             for (std::size_t n = 0; n < N; ++n)
                                                 *phases[n] = lfos[n].phases[i];
                                             sample (l, r, lfos, i++);
                                         });
        if (stop < last)
            return stop;
        from = last;
    }
    return end;
}

// runUnitSamplesWithLfos for a unit with one LFO.
template <typename Take, typename Sample>
[[gnu::always_inline]] inline int runUnitSamplesWithLfo (float* left, float* right, int from, int end, float& phase,
                                                         float step, Take&& take, Sample&& sample) noexcept
{
    return runUnitSamplesWithLfos<1> (
        left, right, from, end, { &phase }, { step }, [&] (std::array<LfoStretch, 1>& lfos) { take (lfos[0]); },
        [&] (float& l, float& r, const std::array<LfoStretch, 1>& lfos, std::size_t i) { sample (l, r, lfos[0], i); });
}

} // namespace Brimlark
