// The sub lanes' sample loop, written once for any lane count: SubLanes.cpp builds it for four lanes,
// SubOscillatorAvx2.cpp for eight and SubLanesAvx512.cpp for sixteen. It includes nothing from the
// framework, so the wider builds of it share no inline code with the rest of the plug-in.
#pragma once

#include "engine/FastMath.h"
#include "engine/SubLanes.h"

namespace Brimlark
{
inline namespace BRIMLARK_SIMD_TARGET
{
namespace sub_lanes
{

// Every lane's phase steps as renderSubRun's usual case does (a phase and a step in 0..1 add up to
// less than 2, so one subtraction wraps them), then the sine shapes and the level, as it does them.
template <typename V> BRIMLARK_SIMD void run (SubLanes& lanes) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    constexpr float twoPi = 6.28318530717959f; // as kTwoPi, whose header is not built for every width
    for (int first = 0; first < lanes.voices; first += width)
    {
        V phase = loadLanes<V> (lanes.phase.data() + first);
        const V step = loadLanes<V> (lanes.step.data() + first);
        for (int j = 0; j < lanes.count; ++j)
        {
            const V next = phase + step;
            phase = select (next >= 1.0f, next - 1.0f, next);
            V shape = fastSinInRange (twoPi * phase);
            if (lanes.saturated)
                shape = 0.9f * fastTanhWithinSaturation (1.65f * shape);
            storeLanes (lanes.mono.data() + j * SubLanes::kMaxVoices + first, lanes.scale * shape * lanes.level);
        }
        storeLanes (lanes.phase.data() + first, phase);
    }
}

} // namespace sub_lanes
} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
