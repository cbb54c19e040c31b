// The spectral morph: frames between two key frames rebuilt from their harmonics, magnitudes
// crossfaded and phases turned the short way round.
#include "wavetables/WavetableBank.h"

#include "wavetables/HarmonicSynthesis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Brimlark
{

namespace
{
constexpr int kLastFrame = kFramesPerTable - 1;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
// Harmonics whose crossfaded magnitude is not above this (on the unscaled 64-for-full-scale
// analysis) are left out of an in-between frame.
constexpr float kMorphMagnitudeFloor = 0.001f;

struct KeyFrame
{
    std::array<float, kMorphHarmonics> magnitudes {};
    std::array<float, kMorphHarmonics> phases {}; // radians; a sine analyses to 0
};

KeyFrame analyseKeyFrame (const float* frame, bool zeroPhases) noexcept
{
    const CoarseHarmonics sums = analyseCoarseHarmonics (frame);
    KeyFrame key;
    for (size_t k = 0; k < (size_t) kMorphHarmonics; ++k)
    {
        key.magnitudes[k] = std::sqrt (sums.cosineSums[k] * sums.cosineSums[k] + sums.sineSums[k] * sums.sineSums[k]);
        key.phases[k] = zeroPhases ? 0.0f : std::atan2 (sums.cosineSums[k], sums.sineSums[k]);
    }
    return key;
}

// The phase step from a to b brought into -pi..pi, so the phase turns the short way.
float shortPhaseStep (float a, float b) noexcept
{
    float h = b - a;
    if (h > kPi)
        h -= kTwoPi;
    else if (h < -kPi)
        h += kTwoPi;
    return h;
}
} // namespace

void WavetableBank::morphBetweenFramesSpectral (int tableIndex, int firstFrame, int lastFrame, bool zeroPhases)
{
    firstFrame = std::clamp (firstFrame, 0, kLastFrame);
    lastFrame = std::clamp (lastFrame, 0, kLastFrame);
    if (firstFrame + 1 >= lastFrame)
        return;

    TableData& table = editableTable (tableIndex);
    const KeyFrame a = analyseKeyFrame (table.frame (firstFrame), zeroPhases);
    const KeyFrame b = analyseKeyFrame (table.frame (lastFrame), zeroPhases);

    std::array<float, kMorphHarmonics> steps {};
    for (size_t k = 0; k < (size_t) kMorphHarmonics; ++k)
        steps[k] = shortPhaseStep (a.phases[k], b.phases[k]);

    const int span = lastFrame - firstFrame;
    std::array<float, kMorphHarmonics> magnitudes {}, phases {};
    // Each frame is finished in a scratch copy first: the raw sum runs up to 64 times full scale,
    // and a voice playing the table must never hear it.
    std::array<float, kSamplesPerFrame> scratch;
    for (int m = 1; m < span; ++m)
    {
        const float d = (float) m / (float) span;
        for (size_t k = 0; k < (size_t) kMorphHarmonics; ++k)
        {
            magnitudes[k] = a.magnitudes[k] * (1.0f - d) + b.magnitudes[k] * d;
            phases[k] = a.phases[k] + steps[k] * d;
        }
        synthesiseHarmonicFrame (magnitudes.data(), phases.data(), kMorphHarmonics, kMorphMagnitudeFloor,
                                 scratch.data());
        normalizeFrame (scratch.data());
        std::copy (scratch.begin(), scratch.end(), table.frame (firstFrame + m));
    }
    tableChanged (tableIndex);
}

} // namespace Brimlark
