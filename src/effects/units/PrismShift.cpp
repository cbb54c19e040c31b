// Prism shift: a feedback frequency shifter with spread, direction, delay, blur and balance.
#include "effects/units/PrismShift.h"
#include "effects/units/LfoStretch.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

namespace
{
// Coefficients (squared) of the two all-pass chains whose outputs are 90 degrees apart.
constexpr std::array<float, 4> kQuadratureChainA { 0.4794009f, 0.87621838f, 0.97659755f, 0.99749911f };
constexpr std::array<float, 4> kQuadratureChainB { 0.16175847f, 0.73302889f, 0.94534951f, 0.99059916f };

// One section y = c (x + y[n-2]) - x[n-2]; state holds x[n-1], x[n-2], y[n-1], y[n-2].
float tickQuadratureSection (std::array<float, 4>& st, float x, float c) noexcept
{
    const float y = c * (x + st[3]) - st[1];
    st[1] = st[0];
    st[0] = x;
    st[3] = st[2];
    st[2] = y;
    return y;
}

float runQuadratureChain (std::array<std::array<float, 4>, 4>& chain, const std::array<float, 4>& coefs,
                          float x) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        x = tickQuadratureSection (chain[i], x, coefs[i]);
    return x;
}

float prismDelaySeconds (const FXUnitParams& p, float bpm) noexcept
{
    if (p.flag2 && bpm > 20.0f)
        return 60.0f / bpm * (std::round (7.0f * p.param5) * 0.125f + 0.125f);
    return 0.45f * p.param5;
}
} // namespace

bool prismShiftIsIdle (const FXUnitParams& p) noexcept
{
    return std::abs (2.0f * (p.param1 - 0.5f)) < 0.002f && p.param4 < 0.002f && p.param6 < 0.002f
           && std::abs (p.param7 - 0.5f) < 0.002f && p.param8 < 0.002f && ! p.flag1;
}

namespace
{
void tunePrism (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr) noexcept
{
    auto& derived = s.coefficients.prism;
    if (derived.inputs.changed (p.param1, p.param2, p.param3, p.param4, p.param6, p.param7, p.param8, p.flag1, sr))
    {
        derived.idle = prismShiftIsIdle (p);
        const float shiftHz = 2.0f * (p.param1 - 0.5f) * (50.0f + 1950.0f * p.param2 * p.param2);
        const float spreadHz = (35.0f + 0.85f * std::abs (shiftHz)) * p.param4;
        derived.phaseSteps = { phaseStep (shiftHz + spreadHz, sr), phaseStep (shiftHz - spreadHz, sr) };
        derived.feedback = clampSafe (p.param6, 0.0f, 0.88f);

        float wu = clampUnit (2.0f * p.param3);
        float wd = clampUnit (2.0f * (1.0f - p.param3));
        if (wu + wd > 1.0f)
        {
            const float sum = wu + wd;
            wu /= sum;
            wd /= sum;
        }
        derived.up = wu;
        derived.down = wd;
        derived.blur = p.param8 > 0.01f;
        // Held below 1 so the blur all-passes stay stable whatever value is stored.
        derived.blurCoef = 0.35f + 0.55f * clampUnit (p.param8);
        derived.balance = { std::min (1.0f, std::max (0.0f, 2.0f * (1.0f - p.param7))),
                            std::min (1.0f, std::max (0.0f, 2.0f * p.param7)) };
    }
}

// One sample of a unit that is not idle; each channel's shift LFO's cosine and sine at this
// sample's phase are cosines[ch] and sines[ch].
[[gnu::always_inline]] inline void prismSample (float& left, float& right, const FXUnitParams& p,
                                                SingleFXSlotProcessor& s, float sr, float bpm,
                                                const std::array<float, 2>& cosines,
                                                const std::array<float, 2>& sines) noexcept
{
    const float dry[2] = { left, right };
    float in[2] = { left, right };
    if (p.flag1) // MONO IN
        in[0] = in[1] = (left + right) * 0.5f;

    const int w = s.prismWrite;
    const int distance = delayDistance (prismDelaySeconds (p, bpm) * sr, 1, 4092);
    const float delayed[2] = { readShortLine (s.prismL, w, distance), readShortLine (s.prismR, w, distance) };
    const auto& derived = s.coefficients.prism;
    const float feedback = derived.feedback;

    const float wu = derived.up, wd = derived.down;
    const bool blur = derived.blur;
    const float blurCoef = derived.blurCoef;

    float wet[2];
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float u = fastTanh (feedback * delayed[ch] + in[ch]);
        // Chain A one sample late lags chain B by 90 degrees across the audio band, so B is the
        // in-phase part and late A the quadrature part; the shifted sum then moves up by the shift.
        const float i = runQuadratureChain (s.prismChainB[ch], kQuadratureChainB, u);
        const float q = s.prismPreviousA[ch];
        s.prismPreviousA[ch] = runQuadratureChain (s.prismChainA[ch], kQuadratureChainA, u);

        const float c = cosines[ch], sn = sines[ch];
        const float shifted = i * c - q * sn;
        const float mirrored = i * c + q * sn;
        float y = wu * shifted + wd * mirrored;

        if (blur)
            for (auto& state : s.prismBlur[ch])
                y = tickAllpass (state, y, blurCoef);
        wet[ch] = y;
    }

    s.prismL[(std::size_t) w] = wet[0];
    s.prismR[(std::size_t) w] = wet[1];
    s.prismWrite = (w + 1) & kShortLineMask;

    wet[0] *= derived.balance[0];
    wet[1] *= derived.balance[1];
    left = mixDryWet (dry[0], wet[0], p.mix);
    right = mixDryWet (dry[1], wet[1], p.mix);
}
} // namespace

void processPrismShift (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr,
                        float bpm) noexcept
{
    tunePrism (s, p, sr);
    const auto& derived = s.coefficients.prism;
    if (derived.idle)
        return;
    std::array<float, 2> cosines, sines;
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        s.prismPhase[ch] = advancePhaseBy (s.prismPhase[ch], derived.phaseSteps[ch]);
        const float angle = kTwoPi * s.prismPhase[ch];
        cosines[ch] = fastCos (angle);
        sines[ch] = fastSin (angle);
    }
    prismSample (left, right, p, s, sr, bpm, cosines, sines);
}

[[gnu::flatten]] int processPrismShiftRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                           SingleFXSlotProcessor& s, float sr, float bpm) noexcept
{
    tunePrism (s, p, sr);
    const auto& derived = s.coefficients.prism;
    if (derived.idle)
        return runUnitSamples (left, right, from, end, [] (float&, float&) {});
    // Each channel's LFO: its cosines in `first`, its sines in `second`.
    return runUnitSamplesWithLfos<2> (
        left, right, from, end, { &s.prismPhase[0], &s.prismPhase[1] }, derived.phaseSteps,
        [] (std::array<LfoStretch, 2>& lfos)
        {
            for (auto& lfo : lfos)
            {
                lfo.cosinesOf (0.0f, lfo.first.data());
                lfo.sinesOf (0.0f, lfo.second.data());
            }
        },
        [&] (float& l, float& r, const std::array<LfoStretch, 2>& lfos, std::size_t i)
        {
            prismSample (l, r, p, s, sr, bpm, { lfos[0].first[i], lfos[1].first[i] },
                         { lfos[0].second[i], lfos[1].second[i] });
        });
}

} // namespace Brimlark
