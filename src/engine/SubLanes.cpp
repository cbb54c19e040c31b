// The sub lanes: four voices to a vector here, eight in the AVX2 build and sixteen in the AVX-512 one.
#include "engine/SubLanes.h"

#include "engine/CpuFeatures.h"
#include "engine/SubLanesKernel.h"
#include "engine/SubOscillator.h"

namespace Brimlark
{

// In SubOscillatorAvx2.cpp and SubLanesAvx512.cpp.
void renderSubLanesEight (SubLanes& lanes) noexcept;
void renderSubLanesSixteen (SubLanes& lanes) noexcept;

void renderSubLanesWithWidth (SubLanes& lanes, int width) noexcept
{
    lanes.voices = lanes.voices < SubLanes::kMaxVoices ? lanes.voices : SubLanes::kMaxVoices;
    lanes.count = lanes.count < kMaxSubLaneRun ? lanes.count : kMaxSubLaneRun;
    if (lanes.voices <= 0 || lanes.count <= 0)
        return;
    width = floatLanesHere (width);
    lanes.scale = kSubOutputScale;
    // Lanes past the last voice stand still at phase 0.
    const int padded = (lanes.voices + width - 1) / width * width;
    for (int v = lanes.voices; v < padded; ++v)
        lanes.phase[(size_t) v] = lanes.step[(size_t) v] = 0.0f;

    if (width == 16)
        renderSubLanesSixteen (lanes);
    else if (width == 8)
        renderSubLanesEight (lanes);
    else
        sub_lanes::run<Float4> (lanes);
}

void renderSubLanes (SubLanes& lanes) noexcept
{
    renderSubLanesWithWidth (lanes, lanes.voices > 8 ? 16 : 8);
}

} // namespace Brimlark
