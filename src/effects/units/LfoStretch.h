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
    // The stretch's samples.
    int count = 0;

    // The phases of `samples` samples (at most kMaxLfoStretch), each `step` on from the one before,
    // starting from `phase`.
    void advance (float phase, float step, int samples) noexcept
    {
        count = samples;
        for (int i = 0; i < count; ++i)
            phases[(std::size_t) i] = phase = advancePhaseBy (phase, step);
    }

    // fastSin (kTwoPi * (phase + offsetTurns)) of each phase into out[0..count), four at a time (the
    // last four may write past the count, never past kMaxLfoStretch).
    void sinesOf (float offsetTurns, float* out) const noexcept
    {
        for (int i = 0; i < count; i += 4)
            store4 (out + i, fastSin (kTwoPi * (load4 (phases.data() + i) + offsetTurns)));
    }

    // fastCos (kTwoPi * (phase + offsetTurns)) of each phase, as sinesOf.
    void cosinesOf (float offsetTurns, float* out) const noexcept
    {
        for (int i = 0; i < count; i += 4)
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

// One sample of a unit whose left and right LFO sines lie `rightOffsetTurns` apart: the phase moves
// on by `step`, then `sample (sineLeft, sineRight)`.
template <typename Sample>
[[gnu::always_inline]] inline void stereoLfoSample (float& phase, float step, float rightOffsetTurns,
                                                    Sample&& sample) noexcept
{
    phase = advancePhaseBy (phase, step);
    sample (fastSin (kTwoPi * phase), fastSin (kTwoPi * (phase + rightOffsetTurns)));
}

// runUnitSamplesWithLfo for such a unit: `sample (left, right, sineLeft, sineRight)` for each sample.
template <typename Sample>
[[gnu::always_inline]] inline int runUnitSamplesWithStereoLfo (float* left, float* right, int from, int end,
                                                               float& phase, float step, float rightOffsetTurns,
                                                               Sample&& sample) noexcept
{
    return runUnitSamplesWithLfo (
        left, right, from, end, phase, step,
        [rightOffsetTurns] (LfoStretch& lfo)
        {
            lfo.sinesOf (0.0f, lfo.first.data());
            lfo.sinesOf (rightOffsetTurns, lfo.second.data());
        },
        [&] (float& l, float& r, const LfoStretch& lfo, std::size_t i) { sample (l, r, lfo.first[i], lfo.second[i]); });
}

} // namespace Brimlark
