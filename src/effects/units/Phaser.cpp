// Phaser: a swept chain of first-order all-passes with saturated feedback.
#include "effects/units/Phaser.h"
#include "effects/units/LfoStretch.h"
#include "engine/FastMath.h"

#include <cmath>
#include <numbers>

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
float phaserAllpassCoefficient (float centreHz, float sweep, float depth, float sr) noexcept
{
    const float hz = clampSafe (centreHz * std::pow (6.0f, sweep * depth), 80.0f, 0.42f * sr);
    const float t = std::tan (std::numbers::pi_v<float> * hz / sr);
    return (1.0f - t) / (1.0f + t);
}
} // namespace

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

// One sample, the sweep's sines for the left and right chains taken at its phase.
[[gnu::always_inline]] inline void phaserSample (float& left, float& right, const FXUnitParams& p,
                                                 SingleFXSlotProcessor& s, float sr, float sweepL,
                                                 float sweepR) noexcept
{
    const float centre = s.coefficients.phaser.centreHz;
    const float coef[2] = { phaserAllpassCoefficient (centre, sweepL, p.param2, sr),
                            phaserAllpassCoefficient (centre, sweepR, p.param2, sr) };
    const int stages = phaserStageCount (p.mode);

    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *io[ch];
        float x = fastTanh (0.86f * p.param4 * s.phaserFeedback[ch] + dry);
        for (int i = 0; i < stages; ++i)
            x = tickAllpass (s.phaserStages[ch][(std::size_t) i], x, coef[ch]);
        s.phaserFeedback[ch] = x;
        *io[ch] = (1.0f - 0.35f * p.mix) * dry + 0.55f * p.mix * x;
    }
}
} // namespace

void processPhaser (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                    float bpm) noexcept
{
    tunePhaser (s, p, sr, bpm);
    stereoLfoSample (s.phaserPhase, s.coefficients.phaser.phaseStep, p.param5,
                     [&] (float sweepL, float sweepR) { phaserSample (left, right, p, s, sr, sweepL, sweepR); });
}

[[gnu::flatten]] int processPhaserRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                       SingleFXSlotProcessor& s, float sr, float bpm) noexcept
{
    tunePhaser (s, p, sr, bpm);
    return runUnitSamplesWithStereoLfo (
        left, right, from, end, s.phaserPhase, s.coefficients.phaser.phaseStep, p.param5,
        [&] (float& l, float& r, float sweepL, float sweepR) { phaserSample (l, r, p, s, sr, sweepL, sweepR); });
}

} // namespace Brimlark
