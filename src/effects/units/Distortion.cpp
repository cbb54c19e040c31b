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

float runDistortionFilter (SvfState& state, float x, const FXUnitParams& p, const DistortionCoefficients& c) noexcept
{
    const auto out = tickSvf (state, x, c.g, c.k);
    switch (p.subMode2)
    {
        case 0:
            return out.lp;
        case 1:
            return out.bp;
        default:
            return out.hp;
    }
}

// The memoryless shapers, the tube's offset (the shape of the bias alone) taken once for a run.
float shapeWithOffset (int algorithm, float x, float tubeOffset) noexcept
{
    switch (algorithm)
    {
        case 0:
            return fastTanh (0.18f * x * x + x) - tubeOffset; // Tube
        case 1:
            return x / (std::abs (x) + 1.0f); // SoftSin
        case 2:
            return fastSin (1.45f * x); // Wavefold
        case 3:
            return std::clamp (x, -0.8f, 0.8f); // HardClip
        case 4:
            return fastTanh (1.25f * std::abs (x) - 0.35f); // Rectify
        case 6:
            return x >= 0.0f ? fastTanh (1.35f * x) : fastSin (x); // Asym Fold
        default:
            return x;
    }
}

// What the controls make of drive, bias and shaper; they hold through a run.
struct DistortionSettings
{
    float drive = 0.0f, gain = 1.0f, bias = 0.0f, tubeOffset = 0.0f, compensation = 0.0f, levels = 0.0f;
    int algorithm = 0;
};

DistortionSettings distortionSettings (const FXUnitParams& p) noexcept
{
    DistortionSettings d;
    d.drive = p.param1;
    if (! (d.drive > 0.0f))
        d.drive = 0.0f;
    else if (d.drive > 1.0f)
    {
        d.drive = 1.0f;
        d.gain = 12.0f;
    }
    else
        d.gain = 1.0f + 11.0f * d.drive * d.drive;

    d.bias = (p.param4 - 0.5f) * 0.55f;
    d.algorithm = positiveModulo (p.mode, 7);
    d.tubeOffset = d.algorithm == 0 ? fastTanh (d.bias) : 0.0f;
    d.compensation = 0.56f / (1.0f + 0.38f * d.drive);
    d.levels = std::max (3.0f, (1.0f - 0.85f * d.drive) * 32.0f);
    return d;
}

// The run's settings, with the pre or post filter tuned to the controls.
DistortionSettings tuneDistortion (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr) noexcept
{
    auto& filter = s.coefficients.distortion;
    if (p.subMode1 != 0 && filter.inputs.changed (p.param2, p.param3, sr))
        tuneDistortionFilter (filter, p, sr);
    return distortionSettings (p);
}

[[gnu::always_inline]] inline void distortionSample (float& left, float& right, const FXUnitParams& p,
                                                     SingleFXSlotProcessor& s, const DistortionSettings& d) noexcept
{
    // The sample-and-hold clock is shared by both channels.
    bool takeNewValue = false;
    if (d.algorithm == kDownsampleAlgorithm)
    {
        s.downsamplePhase += (1.0f - d.drive) * 0.96f + 0.04f;
        if (s.downsamplePhase >= 1.0f - kPhaseReachTolerance)
        {
            s.downsamplePhase -= 1.0f;
            takeNewValue = true;
        }
    }
    const auto& filter = s.coefficients.distortion;
    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *io[ch];
        float x = dry;
        if (p.subMode1 == 1)
            x = runDistortionFilter (s.distortionFilter[ch], x, p, filter);
        x = x * d.gain + d.bias;
        if (d.algorithm == kDownsampleAlgorithm)
        {
            if (takeNewValue)
                s.downsampleHeld[ch] = std::round (fastTanh (0.35f * x) * d.levels) / d.levels;
            x = s.downsampleHeld[ch];
        }
        else
            x = shapeWithOffset (d.algorithm, x, d.tubeOffset);
        if (p.subMode1 == 2)
            x = runDistortionFilter (s.distortionFilter[ch], x, p, filter);
        *io[ch] = mixDryWet (dry, x * d.compensation, p.mix);
    }
}
} // namespace

float distortionShape (int algorithm, float x, float bias) noexcept
{
    return shapeWithOffset (algorithm, x, algorithm == 0 ? fastTanh (bias) : 0.0f);
}

void processDistortion (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    distortionSample (left, right, p, s, tuneDistortion (s, p, sr));
}

[[gnu::flatten]] int processDistortionRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                           SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    const DistortionSettings settings = tuneDistortion (s, p, sr);
    return runUnitSamples (left, right, from, end,
                           [&] (float& l, float& r) { distortionSample (l, r, p, s, settings); });
}

} // namespace Brimlark
