// Filter unit: a driven two-pole state-variable filter with stereo cutoff spread.
#include "effects/units/FilterUnit.h"
#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

// Derived values are rebuilt only when param1, param2, param3, param5 or the rate change;
// otherwise each sample reuses the stored gains and damping.
void processFilterUnit (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    auto& derived = s.coefficients.filter;
    if (derived.inputs.changed (p.param1, p.param2, p.param3, p.param5, sr))
    {
        // Exponential cutoff: param1 0 gives 30 Hz, 0.5 about 735 Hz, and 1 gives 18 kHz.
        const float cutoff = 30.0f * std::pow (600.0f, p.param1);
        // For example, param5 0 puts the left cutoff 1.5 octaves up (about 2.83 times) and the
        // right 1.5 octaves down.
        const float spread = 1.5f - 3.0f * p.param5; // octaves; 0 at param5 0.5
        // Each cutoff is held within 25 Hz to 0.45 sr, with NaN going to 25 Hz, so svfG's tangent
        // stays finite.
        const float hz[2] = { clampSafe (cutoff * std::exp2 (spread), 25.0f, 0.45f * sr),
                              clampSafe (cutoff * std::exp2 (-spread), 25.0f, 0.45f * sr) };
        derived.g = { svfG (hz[0], sr), svfG (hz[1], sr) };
        derived.inputGain = 1.0f + 4.5f * p.param3;
        // Resonance held to 0..1 so damping stays positive whatever value is stored.
        derived.k = 2.0f - 1.88f * clampUnit (p.param2);
    }
    const float inputGain = derived.inputGain;
    const float k = derived.k;
    // A negative mode still selects a type; -1 gives 6.
    const int type = positiveModulo (p.mode, 7);

    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *io[ch];
        // The input is driven by up to 5.5 times through fastTanh, and each channel keeps its own
        // filter state.
        const auto o = tickSvf (s.filterUnit[ch], fastTanh (inputGain * dry), derived.g[ch], k);
        float filtered = o.lp; // 0 "MG Low 24", 1 "Low 12"
        switch (type)
        {
            case 2: filtered = o.hp; break;
            case 3: filtered = o.bp; break;
            case 4: filtered = o.notch; break;
            case 5:
            // Modes 5 and 6 add band-pass to the low-pass, scaled by param4, for up to 1.8 times
            // extra.
            case 6: filtered = o.lp + 1.8f * p.param4 * o.bp; break;
            default: break;
        }
        *io[ch] = mixDryWet (dry, filtered, p.mix);
    }
}

[[gnu::flatten]] int processFilterUnitRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                           SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    // bpm is not used by this unit.
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { processFilterUnit (l, r, p, s, sr); });
}

} // namespace Brimlark
