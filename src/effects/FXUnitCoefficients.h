// The values each effect unit works out from its settings, kept per rack position with the settings they came from.
#pragma once

#include "effects/units/FxDsp.h"

#include <array>
#include <bit>
#include <cstdint>

namespace Brimlark
{

// The inputs a unit's derived values were last worked out from, bit for bit: the same bits give
// the same values, so a unit works them out again only when a setting, its modulation, the
// sample rate or the tempo changes. Nothing matches before the first use.
template <std::size_t N> class CoefficientInputs
{
public:
    // True when the inputs differ from the ones kept, which they then replace.
    template <typename... Inputs> bool changed (Inputs... inputs) noexcept
    {
        static_assert (sizeof...(Inputs) == N);
        const std::array<std::uint32_t, N> bits { bitsOf (inputs)... };
        if (valid && bits == kept)
            return false;
        kept = bits;
        valid = true;
        return true;
    }

private:
    static std::uint32_t bitsOf (float value) noexcept { return std::bit_cast<std::uint32_t> (value); }
    static std::uint32_t bitsOf (int value) noexcept { return (std::uint32_t) value; }
    static std::uint32_t bitsOf (bool value) noexcept { return value ? 1u : 0u; }

    std::array<std::uint32_t, N> kept {};
    bool valid = false;
};

struct ChorusCoefficients
{
    CoefficientInputs<3> inputs;
    float phaseStep = 0.0f, lowPass = 0.0f;
};

struct CompressorCoefficients
{
    CoefficientInputs<9> inputs;
    float thresholdDb = 0.0f, ratio = 1.0f, attack = 0.0f, release = 0.0f, makeUpDb = 0.0f;
    // The three-band mode: band splits, target level, pull exponent, trims (low, mid, high), make-up gain.
    float lowSplit = 0.0f, midSplit = 0.0f, targetLevel = 0.0f, exponent = 0.0f, makeUp = 0.0f;
    std::array<float, 3> trims {};
};

struct DelayCoefficients
{
    CoefficientInputs<8> inputs;
    int distanceLeft = 128, distanceRight = 128;
    float lowCut = 0.0f, highCut = 0.0f;
};

struct DistortionCoefficients
{
    CoefficientInputs<3> inputs;
    float g = 0.0f, k = 2.0f; // the pre or post filter's
};

// The most voices the ensemble plays.
constexpr std::size_t kMaxEnsembleVoices = 7;

struct EnsembleCoefficients
{
    CoefficientInputs<3> inputs;
    float phaseStep = 0.0f, norm = 1.0f;
    std::array<float, kMaxEnsembleVoices> voiceOffsets {}; // each voice's phase offset, k / voices
};

// One state-variable band of the equaliser: its tuning and how its outputs mix.
struct SvfBandCoefficients
{
    EqBandShape shape = EqBandShape::LowPass;
    bool passThrough = false; // a shelf or bell too small to hear
    float g = 0.0f, k = 2.0f;
    float dryGain = 1.0f, bandGain = 0.0f, lowGain = 0.0f;
};

struct EqualizerCoefficients
{
    CoefficientInputs<9> inputs;
    SvfBandCoefficients low, high;
};

struct FilterUnitCoefficients
{
    CoefficientInputs<5> inputs;
    std::array<float, 2> g {};
    float k = 2.0f, inputGain = 1.0f;
};

struct FlangerCoefficients
{
    CoefficientInputs<4> inputs;
    float phaseStep = 0.0f;
};

struct PhaserCoefficients
{
    CoefficientInputs<5> inputs;
    float phaseStep = 0.0f, centreHz = 120.0f;
};

struct PrismShiftCoefficients
{
    CoefficientInputs<9> inputs;
    bool idle = true, blur = false;
    std::array<float, 2> phaseSteps {}, balance {};
    float feedback = 0.0f, up = 0.0f, down = 0.0f, blurCoef = 0.0f;
};

struct ReverbCoefficients
{
    CoefficientInputs<5> inputs;
    float feedback = 0.0f, damp = 0.0f, undamped = 1.0f;
    bool lowCut = false;
    float lowCutCoef = 0.0f, spinStep = 0.0f;
};

struct StereoImagerCoefficients
{
    CoefficientInputs<3> inputs;
    float crossover = 0.0f;
    bool rotate = false;
    float rotationCos = 1.0f, rotationSin = 0.0f;
};

// One set per unit type: a position keeps each type's values apart, so a unit moved in or out
// never finds another type's values under matching inputs.
struct FXUnitCoefficients
{
    ChorusCoefficients chorus;
    CompressorCoefficients compressor;
    DelayCoefficients delay;
    DistortionCoefficients distortion;
    EnsembleCoefficients ensemble;
    EqualizerCoefficients equalizer;
    FilterUnitCoefficients filter;
    FlangerCoefficients flanger;
    PhaserCoefficients phaser;
    PrismShiftCoefficients prism;
    ReverbCoefficients reverb;
    StereoImagerCoefficients imager;
};

} // namespace Brimlark
