// Distortion: drive, bias and one of seven shapers, with an optional pre or post filter.
#include "effects/units/Distortion.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

namespace
{
    constexpr int kDownsampleAlgorithm = 5;
    // Accumulated float steps (0.04 x 25) land a hair under 1; count that as reaching it.
    constexpr float kPhaseReachTolerance = 1.0e-5f;

    // The pre or post filter's tuning, from its frequency and Q controls.
    void tuneDistortionFilter (DistortionCoefficients& c, const FXUnitParams& p, float sr) noexcept
    {
        const float hz = clampSafe (60.0f * std::pow (260.0f, p.param2), 40.0f, 0.45f * sr);
        c.g = svfG (hz, sr);
        // Q held to 0..1 so damping stays positive whatever value is stored.
        c.k = 2.0f - 1.8f * clampUnit (p.param3);
    }

    float runDistortionFilter (SvfState& state, float x, const FXUnitParams& p,
                               const DistortionCoefficients& c) noexcept
    {
        const auto out = tickSvf (state, x, c.g, c.k);
        switch (p.subMode2)
        {
            case 0: return out.lp;
            case 1: return out.bp;
            default: return out.hp;
        }
    }
} // namespace

float distortionShape (int algorithm, float x, float bias) noexcept
{
    switch (algorithm)
    {
        case 0: return fastTanh (0.18f * x * x + x) - fastTanh (bias); // Tube
        case 1: return x / (std::abs (x) + 1.0f);                        // SoftSin
        case 2: return fastSin (1.45f * x);                             // Wavefold
        case 3: return std::clamp (x, -0.8f, 0.8f);                      // HardClip
        case 4: return fastTanh (1.25f * std::abs (x) - 0.35f);         // Rectify
        case 6: return x >= 0.0f ? fastTanh (1.35f * x) : fastSin (x); // Asym Fold
        default: return x;
    }
}

void processDistortion (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    float drive = p.param1;
    float gain = 1.0f;
    if (! (drive > 0.0f))
        drive = 0.0f;
    else if (drive > 1.0f)
    {
        drive = 1.0f;
        gain = 12.0f;
    }
    else
        gain = 1.0f + 11.0f * drive * drive;

    const float bias = (p.param4 - 0.5f) * 0.55f;
    const int algorithm = positiveModulo (p.mode, 7);
    const float compensation = 0.56f / (1.0f + 0.38f * drive);

    // The sample-and-hold clock is shared by both channels.
    bool takeNewValue = false;
    if (algorithm == kDownsampleAlgorithm)
    {
        s.downsamplePhase += (1.0f - drive) * 0.96f + 0.04f;
        if (s.downsamplePhase >= 1.0f - kPhaseReachTolerance)
        {
            s.downsamplePhase -= 1.0f;
            takeNewValue = true;
        }
    }
    const float levels = std::max (3.0f, (1.0f - 0.85f * drive) * 32.0f);
    auto& filter = s.coefficients.distortion;
    if (p.subMode1 != 0 && filter.inputs.changed (p.param2, p.param3, sr))
        tuneDistortionFilter (filter, p, sr);

    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *io[ch];
        float x = dry;
        if (p.subMode1 == 1)
            x = runDistortionFilter (s.distortionFilter[ch], x, p, filter);
        x = x * gain + bias;
        if (algorithm == kDownsampleAlgorithm)
        {
            if (takeNewValue)
                s.downsampleHeld[ch] = std::round (fastTanh (0.35f * x) * levels) / levels;
            x = s.downsampleHeld[ch];
        }
        else
            x = distortionShape (algorithm, x, bias);
        if (p.subMode1 == 2)
            x = runDistortionFilter (s.distortionFilter[ch], x, p, filter);
        *io[ch] = mixDryWet (dry, x * compensation, p.mix);
    }
}

[[gnu::flatten]] int processDistortionRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                           SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { processDistortion (l, r, p, s, sr); });
}

} // namespace Brimlark
