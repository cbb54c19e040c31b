// The formula generators of the all-frames menu: FM, folding, sync, Chebyshev, formant, PWM,
// harmonic series and acid resonance, each a function of the frame's morph position.
#include "wavetables/FormulaGenerators.h"

#include "wavetables/WavetableBank.h"

#include <cmath>

namespace Brimlark
{

namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr int kHarmonicSeriesLength = 32; // generator 16 reaches 32 harmonics at the last frame
} // namespace

float formulaGeneratorValue (int generator, float z, float x) noexcept
{
    const float t = 2.0f * x - 1.0f;
    const float w = kPi * t;

    switch (generator)
    {
        case 10:
            return std::sin (w + 6.0f * z * std::sin (2.0f * w));
        case 11:
            return std::sin ((1.0f + 5.5f * z) * std::sin (w) + z * std::cos (3.0f * w));
        case 12:
            return (1.0f - x) * std::sin ((1.0f + 7.0f * z) * w);
        case 13:
        {
            const float t2 = 2.0f * t * t - 1.0f;
            const float t3 = 4.0f * t * t * t - 3.0f * t;
            const float t5 = 16.0f * std::pow (t, 5.0f) - 20.0f * t * t * t + 5.0f * t;
            return (1.0f - z) * t + 0.5f * z * (t2 + t3 + t5);
        }
        case 14:
            return std::sin (w) * std::cos ((std::floor (8.0f * z) + 2.0f) * w) * std::exp (-1.5f * t * t);
        case 15:
            return x < 0.5f - 0.44f * z ? 1.0f : -1.0f;
        case 16:
        {
            // One harmonic at frame 0, 32 at frame 63.
            const int n = (int) ((float) (kHarmonicSeriesLength - 1) * z);
            float v = 0.0f;
            for (int l = 1; l <= n + 1; ++l)
                v += std::sin (2.0f * kPi * (float) l * x) / (float) l;
            return v;
        }
        case 17:
            return std::tanh (
                1.6f
                * ((0.9f * z + 0.3f) * std::exp (-3.5f * x) * std::sin ((10.0f * z + 2.0f) * 2.0f * kPi * x)
                   + 0.6f * (1.0f - 2.0f * x)));
        default:
            return 0.0f;
    }
}

void generateFormulaFrame (int generator, int frameIndex, float* frame) noexcept
{
    const float z = (float) frameIndex / (float) (kFramesPerTable - 1);
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame[i] = formulaGeneratorValue (generator, z, (float) i / (float) kSamplesPerFrame);
    WavetableBank::normalizeFrame (frame);
}

} // namespace Brimlark
