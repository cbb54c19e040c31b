// Equalizer: a low and a high state-variable band in series.
#include "effects/units/Equalizer.h"

#include <cmath>

namespace Brimlark
{

float processSVFBand (SvfState& state, float x, EqBandShape shape, float hz, float quality, float gainDb,
                      float sr) noexcept
{
    const bool hasGain = shape == EqBandShape::LowShelf || shape == EqBandShape::HighShelf
                         || shape == EqBandShape::Bell;
    if (hasGain && ! (std::abs (gainDb) >= 0.05f))
        return x;

    const float a = std::pow (10.0f, gainDb / 40.0f);
    float g = svfG (clampSafe (hz, 20.0f, 0.46f * sr), sr);
    const float q = 0.5f + 6.5f * quality * quality;
    float k = 1.0f / q;

    switch (shape)
    {
        case EqBandShape::LowShelf:
        {
            g /= std::sqrt (a);
            const auto o = tickSvf (state, x, g, k);
            return x + k * (a - 1.0f) * o.bp + (a * a - 1.0f) * o.lp;
        }
        case EqBandShape::HighShelf:
        {
            g *= std::sqrt (a);
            const auto o = tickSvf (state, x, g, k);
            return a * a * x + k * a * (1.0f - a) * o.bp + (1.0f - a * a) * o.lp;
        }
        case EqBandShape::Bell:
        {
            k = 1.0f / (q * a);
            const auto o = tickSvf (state, x, g, k);
            return x + k * (a * a - 1.0f) * o.bp;
        }
        case EqBandShape::HighPass:
            return tickSvf (state, x, g, k).hp;
        case EqBandShape::LowPass:
        default:
            return tickSvf (state, x, g, k).lp;
    }
}

namespace
{
    EqBandShape lowBandShape (int subMode) noexcept
    {
        return subMode == 0 ? EqBandShape::LowShelf : subMode == 1 ? EqBandShape::Bell : EqBandShape::HighPass;
    }

    EqBandShape highBandShape (int subMode) noexcept
    {
        return subMode == 0 ? EqBandShape::HighShelf : subMode == 1 ? EqBandShape::Bell : EqBandShape::LowPass;
    }
} // namespace

void processEqualizer (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    const float lowHz = 20.0f * std::pow (1000.0f, p.param1);
    const float lowGainDb = (p.param3 - 0.5f) * 36.0f;
    const float highHz = 20.0f * std::pow (1000.0f, p.param4);
    const float highGainDb = (p.param6 - 0.5f) * 36.0f;
    const auto lowShape = lowBandShape (p.subMode1);
    const auto highShape = highBandShape (p.subMode2);

    float* io[2] = { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *io[ch];
        float x = processSVFBand (s.eqLowBand[ch], dry, lowShape, lowHz, p.param2, lowGainDb, sr);
        x = processSVFBand (s.eqHighBand[ch], x, highShape, highHz, p.param5, highGainDb, sr);
        *io[ch] = mixDryWet (dry, x, p.mix);
    }
}

} // namespace Brimlark
