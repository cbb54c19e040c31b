// The looped noise's colourings and its lanes' sample loop, for one voice (float) or voices side by
// side (vectors): the same operations in the same order, so every lane rounds as one voice does.
#pragma once

#include "engine/NoiseLanes.h"
#include "engine/NoiseOscillator.h"
#include "engine/SimdFloat.h"

#include <type_traits>

namespace Brimlark
{

inline namespace BRIMLARK_SIMD_TARGET
{

enum class NoiseColour
{
    none,
    whiteMix,
    pink,
    brown
};

constexpr NoiseColour noiseColourOf (int type) noexcept
{
    switch (type)
    {
        case 1:
            return NoiseColour::whiteMix; // "White Nse"
        case 2:                           // "Pink Nse", "Tape Hiss", "Air Breath"
        case 5:
        case 7:
            return NoiseColour::pink;
        case 3:
            return NoiseColour::brown; // "Brown Nse"
        default:
            return NoiseColour::none;
    }
}

// Calls f with the colouring of noise type `type` as a compile-time constant
// (std::integral_constant<NoiseColour, ...>), so each colouring gets a loop of its own.
template <typename F> BRIMLARK_SIMD decltype (auto) withNoiseColour (int type, F&& f)
{
    using std::integral_constant;
    switch (noiseColourOf (type))
    {
        case NoiseColour::whiteMix:
            return f (integral_constant<NoiseColour, NoiseColour::whiteMix> {});
        case NoiseColour::pink:
            return f (integral_constant<NoiseColour, NoiseColour::pink> {});
        case NoiseColour::brown:
            return f (integral_constant<NoiseColour, NoiseColour::brown> {});
        case NoiseColour::none:
            break;
    }
    return f (integral_constant<NoiseColour, NoiseColour::none> {});
}

// The sample s coloured with the white value (-1..1), moving the colouring's state.
template <NoiseColour kind, typename V>
BRIMLARK_SIMD V colourNoiseSample (V s, V white, V& pink0, V& pink1, V& pink2, V& brown) noexcept
{
    if constexpr (kind == NoiseColour::whiteMix)
        return 0.82f * s + 0.18f * white;
    else if constexpr (kind == NoiseColour::pink)
    {
        // A three-pole economy pink filter.
        pink0 = 0.99765f * pink0 + 0.099046f * white;
        pink1 = 0.963f * pink1 + 0.2965164f * white;
        pink2 = 0.57f * pink2 + 1.0526913f * white;
        return 0.85f * s + 0.03f * (pink0 + pink1 + pink2 + 0.1848f * white);
    }
    else if constexpr (kind == NoiseColour::brown)
    {
        // A leaky random walk held to -1..1; a walk that is not a number starts again from 0.
        const V walked = (0.04f * white + brown) * 0.985f;
        const V held = select (walked < -1.0f, V {} - 1.0f, select (walked > 1.0f, V {} + 1.0f, walked));
        brown = select (walked == walked, held, V {});
        return 0.86f * s + 0.14f * brown;
    }
    else
        return s;
}

namespace noise_lanes
{
template <typename V> using IndexOf = decltype (truncateToInt (V {}));

// readNoise for every lane (the rare lane outside the usual case calls it); positions inside the
// loop (0..1, ends excluded) read straight.
template <typename V> BRIMLARK_SIMD V read (const NoiseSampleData& data, V position) noexcept
{
    if (! allLanes ((position > 0.0f) & (position < 1.0f)))
    {
        V s;
        for (int l = 0; l < (int) (sizeof (V) / sizeof (float)); ++l)
            s[l] = readNoise (data, position[l]);
        return s;
    }
    constexpr int mask = kNoiseLength - 1;
    const V x = (float) kNoiseLength * position;
    const IndexOf<V> whole = truncateToInt (x); // x lies in 0..kNoiseLength: its floor
    const V f = x - toFloat (whole);
    const IndexOf<V> i0 = whole & mask;
    const V a = gatherLanes (data.samples.data(), i0);
    return a + (gatherLanes (data.samples.data(), (i0 + 1) & mask) - a) * f;
}

// wrapNoisePosition for every lane; a position one step on almost always lies below 2.
template <typename V> BRIMLARK_SIMD V wrap (V position) noexcept
{
    if (! allLanes ((position > 0.0f) & (position < 2.0f)))
    {
        V wrapped;
        for (int l = 0; l < (int) (sizeof (V) / sizeof (float)); ++l)
            wrapped[l] = wrapNoisePosition (position[l]);
        return wrapped;
    }
    return select (position >= 1.0f, position - 1.0f, position);
}

// The lanes from `first` on, one vector wide, through the run.
template <NoiseColour kind, typename V> void runGroup (NoiseLanes& lanes, int first) noexcept
{
    constexpr int stride = NoiseLanes::kMaxVoices;
    const auto at = [first] (auto& values) { return values.data() + first; };
    V position = loadLanes<V> (at (lanes.position));
    const V step = loadLanes<V> (at (lanes.step));
    V pink0 = loadLanes<V> (at (lanes.pink0)), pink1 = loadLanes<V> (at (lanes.pink1));
    V pink2 = loadLanes<V> (at (lanes.pink2)), brown = loadLanes<V> (at (lanes.brown));
    const float level = lanes.level;
    const NoiseSampleData& data = *lanes.data;
    const float* draws = at (lanes.draws);
    float* mono = at (lanes.mono);
    for (int j = 0; j < lanes.count; ++j)
    {
        V s = read (data, position);
        position = wrap (position + step);
        if constexpr (kind != NoiseColour::none)
        {
            const V white = 2.0f * loadLanes<V> (draws + j * stride) - 1.0f;
            s = colourNoiseSample<kind> (s, white, pink0, pink1, pink2, brown);
        }
        storeLanes (mono + j * stride, kNoiseOutputScale * s * level);
    }
    storeLanes (at (lanes.position), position);
    storeLanes (at (lanes.pink0), pink0);
    storeLanes (at (lanes.pink1), pink1);
    storeLanes (at (lanes.pink2), pink2);
    storeLanes (at (lanes.brown), brown);
}

// Every voice's lanes, a vector at a time (the lanes past the last voice compute unheard values).
template <typename V> void run (NoiseLanes& lanes) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    withNoiseColour (lanes.type,
                     [&lanes] (auto kind)
                     {
                         for (int first = 0; first < lanes.voices; first += width)
                             runGroup<decltype (kind)::value, V> (lanes, first);
                     });
}
} // namespace noise_lanes

} // namespace BRIMLARK_SIMD_TARGET
} // namespace Brimlark
