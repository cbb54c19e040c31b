// Phaser: a swept chain of first-order all-passes with saturated feedback.
#include "effects/units/Phaser.h"
#include "effects/units/LfoStretch.h"
#include "engine/FastMath.h"

#include <cmath>
#include <type_traits>

namespace Brimlark
{

int phaserStageCount (int mode) noexcept
{
    switch (mode)
    {
        case 0:
            return 4;
        case 1:
            return 6;
        case 2:
            return 8;
        default:
            return 12;
    }
}

namespace
{
constexpr float kLog2Of6 = 2.58496250072115618f;

// clampSafe for float or a vector: x held within lo..hi, NaN at lo.
template <typename V> V heldWithin (V x, float lo, float hi) noexcept
{
    return select (x > lo, select (x < hi, x, V {} + hi), V {} + lo);
}

// 2^y: 2^n for the nearest whole n, times 2^f for the rest (|f| <= 1/2) as its series to f^7 (the
// next term is below 6e-9). A sweep asks for |y| below 3; beyond +-64 (a setting far out of range)
// y is held there, NaN at -64, so the rate clamps where a library power would have put it.
template <typename V> V exp2OfSmall (V y) noexcept
{
    const V held = heldWithin (y, -64.0f, 64.0f);
    const auto n = nearestWhole (held);
    const V f = held - toFloat (n);
    V series = f * 1.52527338e-5f + 1.54035304e-4f;
    series = series * f + 1.33335581e-3f;
    series = series * f + 9.61812911e-3f;
    series = series * f + 0.0555041087f;
    series = series * f + 0.240226507f;
    series = series * f + 0.693147181f;
    series = series * f + 1.0f;
    const auto scale = (n + 127) << 23;
    if constexpr (std::is_same_v<V, float>)
        return series * __builtin_bit_cast(float, scale);
    else
        return series * (V) scale;
}

// The all-pass coefficient (1 - t) / (1 + t), t = tan(pi hz / sr), for the sweep's sine: that is
// tan(pi u) with u = 1/4 - hz / sr, which needs no library tangent or power per sample, and four
// samples' coefficients at once; the one-sample form runs the same arithmetic.
template <typename V> V phaserAllpassCoefficients (V sweep, float centreHz, float depth, float sr) noexcept
{
    const V rawHz = centreHz * exp2OfSmall (sweep * depth * kLog2Of6);
    const V hz = heldWithin (rawHz, 80.0f, 0.42f * sr);
    return fastTanOfHalfTurnsWithinHalf (0.25f - hz / sr);
}
} // namespace

float phaserAllpassCoefficient (float sweep, float centreHz, float depth, float sr) noexcept
{
    return phaserAllpassCoefficients (sweep, centreHz, depth, sr);
}

namespace
{
void tunePhaser (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr, float bpm) noexcept
{
    auto& derived = s.coefficients.phaser;
    if (derived.inputs.changed (p.param1, p.param3, p.flag1, bpm, sr))
    {
        const float rate =
            (p.flag1 && bpm > 20.0f) ? syncedLfoRateHz (bpm, p.param1) : 0.08f + 5.0f * p.param1 * p.param1;
        derived.phaseStep = phaseStep (rate, sr);
        derived.centreHz = 120.0f * std::pow (25.0f, p.param3);
    }
}

// One sample with the left and right chains' all-pass coefficients.
[[gnu::always_inline]] inline void phaserSample (float& left, float& right, const FXUnitParams& p,
                                                 SingleFXSlotProcessor& s, float coefLeft, float coefRight) noexcept
{
    const float coef[2] = { coefLeft, coefRight };
    const int stages = phaserStageCount (p.mode);

    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *io[ch];
        float x = fastTanh (0.86f * p.param4 * s.phaserFeedback[ch] + dry);
        // Two stages at a time (every mode's count is even): the second's output s2 - a y1, with
        // y1 = s1 - a x, is s2 - a s1 + a^2 x, whose first part waits on nothing this sample makes.
        // The feedback runs through every stage each sample, so the chain from input to output now
        // takes one product and one sum per two stages instead of two of each.
        const float a = coef[ch], aSquared = a * a;
        auto& states = s.phaserStages[ch];
        for (int i = 0; i + 2 <= stages; i += 2)
        {
            float& s1 = states[(std::size_t) i];
            float& s2 = states[(std::size_t) i + 1];
            const float y1 = s1 - a * x;
            const float y2 = (s2 - a * s1) + aSquared * x;
            s1 = x + a * y1;
            s2 = y1 + a * y2;
            x = y2;
        }
        s.phaserFeedback[ch] = x;
        *io[ch] = (1.0f - 0.35f * p.mix) * dry + 0.55f * p.mix * x;
    }
}
} // namespace

void processPhaser (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                    float bpm) noexcept
{
    tunePhaser (s, p, sr, bpm);
    const float centre = s.coefficients.phaser.centreHz;
    stereoLfoSample (s.phaserPhase, s.coefficients.phaser.phaseStep, p.param5,
                     [&] (float sweepL, float sweepR)
                     {
                         phaserSample (left, right, p, s, phaserAllpassCoefficients (sweepL, centre, p.param2, sr),
                                       phaserAllpassCoefficients (sweepR, centre, p.param2, sr));
                     });
}

[[gnu::flatten]] int processPhaserRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                       SingleFXSlotProcessor& s, float sr, float bpm) noexcept
{
    tunePhaser (s, p, sr, bpm);
    const float centre = s.coefficients.phaser.centreHz;
    return runUnitSamplesWithLfo (
        left, right, from, end, s.phaserPhase, s.coefficients.phaser.phaseStep,
        [&] (LfoStretch& lfo)
        {
            lfo.sinesOf (0.0f, lfo.first.data());
            lfo.sinesOf (p.param5, lfo.second.data());
            for (int i = 0; i < lfo.count; i += 4)
            {
                float* const coefLeft = lfo.first.data() + i;
                float* const coefRight = lfo.second.data() + i;
                store4 (coefLeft, phaserAllpassCoefficients (load4 (coefLeft), centre, p.param2, sr));
                store4 (coefRight, phaserAllpassCoefficients (load4 (coefRight), centre, p.param2, sr));
            }
        },
        [&] (float& l, float& r, const LfoStretch& lfo, std::size_t i)
        { phaserSample (l, r, p, s, lfo.first[i], lfo.second[i]); });
}

} // namespace Brimlark
