// The noise lanes: the white values each voice draws, then the sample loop a vector of voices at a
// time, four voices to a vector here, eight in the AVX2 build and sixteen in the AVX-512 one.
#include "engine/NoiseLanes.h"

#include "engine/CpuFeatures.h"
#include "engine/NoiseFormulas.h"

#include <array>
#include <cstdint>

namespace Brimlark
{

// In NoiseLanesAvx2.cpp and NoiseLanesAvx512.cpp.
void renderNoiseLanesEight (NoiseLanes& lanes) noexcept;
void renderNoiseLanesSixteen (NoiseLanes& lanes) noexcept;
// nextFloats for `voices` generators at once from their seeds (a multiple of eight of them, the rest
// spare), each one's values in its column of `draws` (rows of NoiseLanes::kMaxVoices); the seeds move on.
void drawNoiseLanesSixteen (std::uint64_t* seeds, int voices, int count, float* draws) noexcept;

void renderNoiseLanesWithWidth (NoiseLanes& lanes, int width) noexcept
{
    lanes.voices = lanes.voices < NoiseLanes::kMaxVoices ? lanes.voices : NoiseLanes::kMaxVoices;
    lanes.count = lanes.count < kMaxNoiseLaneRun ? lanes.count : kMaxNoiseLaneRun;
    if (lanes.voices <= 0 || lanes.count <= 0 || lanes.data == nullptr)
        return;
    width = floatLanesHere (width);

    // Each voice draws its values as its own run would, all voices at once where the processor has
    // AVX-512; the uncoloured types skip theirs.
    const bool draws = noiseColourOf (lanes.type) != NoiseColour::none;
    if (draws && width == 16)
    {
        std::array<std::uint64_t, NoiseLanes::kMaxVoices> seeds {};
        for (int v = 0; v < lanes.voices; ++v)
            seeds[(size_t) v] = (std::uint64_t) lanes.random[(size_t) v]->getSeed();
        drawNoiseLanesSixteen (seeds.data(), lanes.voices, lanes.count, lanes.draws.data());
        for (int v = 0; v < lanes.voices; ++v)
            lanes.random[(size_t) v]->setSeed ((juce::int64) seeds[(size_t) v]);
    }
    else
        for (int v = 0; v < lanes.voices; ++v)
        {
            if (draws)
                nextFloats (*lanes.random[(size_t) v], lanes.draws.data() + v, lanes.count, NoiseLanes::kMaxVoices);
            else
                skipFloats (*lanes.random[(size_t) v], lanes.count);
        }
    // Lanes past the last voice read mid-recording and stand still, so they never leave the usual case.
    const int padded = (lanes.voices + width - 1) / width * width;
    for (int v = lanes.voices; v < padded; ++v)
    {
        const auto l = (size_t) v;
        lanes.position[l] = 0.5f;
        lanes.step[l] = lanes.pink0[l] = lanes.pink1[l] = lanes.pink2[l] = lanes.brown[l] = 0.0f;
        for (int j = 0; draws && j < lanes.count; ++j)
            lanes.draws[(size_t) (j * NoiseLanes::kMaxVoices + v)] = 0.5f;
    }

    if (width == 16)
        renderNoiseLanesSixteen (lanes);
    else if (width == 8)
        renderNoiseLanesEight (lanes);
    else
        noise_lanes::run<Float4> (lanes);
}

void renderNoiseLanes (NoiseLanes& lanes) noexcept
{
    renderNoiseLanesWithWidth (lanes, lanes.voices > 8 ? 16 : 8);
}

} // namespace Brimlark
