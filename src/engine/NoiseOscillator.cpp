// The noise oscillator's per-sample formulas: restart, transposition, read, one-shot fade and
// the colouring of the looped noises.
#include "engine/NoiseOscillator.h"

#include "engine/NoiseFormulas.h"
#include "engine/OscillatorMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Brimlark
{

namespace
{
    constexpr int kNoiseMask = kNoiseLength - 1;

    int clampNoiseType (int type) noexcept { return type < 0 ? 0 : (type >= kNoiseCount ? kNoiseCount - 1 : type); }
} // namespace

float noiseStartPosition (const NoiseOscState& noise, float r) noexcept
{
    if (noise.oneShot)
        return clampOr (noise.phase + noise.randPhase * r * (1.0f - noise.phase), 0.0f, kOneShotStartLimit, 0.0f);
    return wrapPhase (noise.randPhase * r + noise.phase);
}

void takeNoiseRestart (const NoiseOscState& noise, const NoiseRunState& run) noexcept
{
    if (! run.restart)
        return;
    run.restart = false;
    run.finished = false;
    run.position = noiseStartPosition (noise, run.random.nextFloat());
}

float noiseTransposeSemis (const NoiseOscState& noise, float tuneMod, float voicePitch) noexcept
{
    const float q = noise.pitch + tuneMod;
    float semis = q < 0.0f ? -24.0f : (q > 1.0f ? 24.0f : (q - 0.5f) * 48.0f);
    semis += 0.01f * noise.fine;
    if (noise.keytrack)
        semis += voicePitch - 60.0f;
    return clampOr (semis, -kMaxNoiseTransposeSemis, kMaxNoiseTransposeSemis, 0.0f);
}

float noiseStep (float transposeSemis, float sampleRate) noexcept
{
    SemitoneRatioMemo transposeRatio;
    return noiseStep (transposeSemis, sampleRate, transposeRatio);
}

float noiseStep (float transposeSemis, float sampleRate, SemitoneRatioMemo& transposeRatio) noexcept
{
    const float rate = sampleRate > 8000.0f ? sampleRate : 8000.0f;
    return transposeRatio (transposeSemis) / (float) kNoiseLength * kNoiseNativeRate / rate;
}

namespace
{
// std::floor for a positive x below 2^23, where dropping the fraction gives the same; anything
// else takes std::floor.
[[gnu::always_inline]] inline float floorOf (float x) noexcept
{
    return x > 0.0f && x < 8388608.0f ? (float) (int) x : std::floor (x);
}

// wrapPhase, quicker where the phase is positive and below 2^23. A position one step on is almost
// always below 2: those cases branch (predictably) instead of making the running position wait on a
// float-int-float round trip each sample, and drop the same whole part.
[[gnu::always_inline]] inline float wrapPositive (float p) noexcept
{
    if (p > 0.0f && p < 1.0f)
        return p;
    if (p >= 1.0f && p < 2.0f)
        return p - 1.0f;
    return p > 0.0f && p < 8388608.0f ? p - (float) (int) p : wrapPhase (p);
}

[[gnu::always_inline]] inline float readAt (const NoiseSampleData& data, float position) noexcept
{
    // A position inside the loop wraps to itself.
    const float x = (float) kNoiseLength * (position > 0.0f && position < 1.0f ? position : wrapPhase (position));
    const float whole = floorOf (x);
    const float f = x - whole;
    const int i0 = (int) whole & kNoiseMask;
    const int i1 = (i0 + 1) & kNoiseMask;
    const float a = data.samples[(size_t) i0];
    return a + (data.samples[(size_t) i1] - a) * f;
}
} // namespace

float readNoise (const NoiseSampleData& data, float position) noexcept
{
    return readAt (data, position);
}

float wrapNoisePosition (float position) noexcept
{
    return wrapPositive (position);
}

float oneShotFade (float position) noexcept
{
    if (! (position > kOneShotFadeStart))
        return 1.0f;
    return clampUnit ((1.0f - position) / (1.0f - kOneShotFadeStart));
}

namespace
{
// The looped noise over a run that starts unfinished. The state lives in locals through the
// run: kept behind the run's references, every store to the output would count as a change
// to it and reload it. The random values come in batches of the same numbers.
template <NoiseColour kind>
void renderLoopedRun (const NoiseOscState& noise, const NoiseSampleData& data, const NoiseRunState& run,
                      const float* voicePitches, int count, float level, float tuneMod, float sampleRate, SourcePan pan,
                      SemitoneRatioMemo& transposeRatio, SourceRunOut out) noexcept
{
    constexpr int kBatch = 64;
    float position = run.position;
    float pink0 = run.pinkState[0], pink1 = run.pinkState[1], pink2 = run.pinkState[2];
    float brown = run.brownState;
    float stepPitch = voicePitches[0];
    float step = noiseStep (noiseTransposeSemis (noise, tuneMod, stepPitch), sampleRate, transposeRatio);
    float* const left = out.left;
    float* const right = out.right;
    float* const mono = out.mono;
    for (int start = 0; start < count; start += kBatch)
    {
        const int n = count - start < kBatch ? count - start : kBatch;
        std::array<float, kBatch> draws;
        if constexpr (kind != NoiseColour::none)
            nextFloats (run.random, draws.data(), n);
        for (int j = start; j < start + n; ++j)
        {
            if (voicePitches[j] != stepPitch)
            {
                stepPitch = voicePitches[j];
                step = noiseStep (noiseTransposeSemis (noise, tuneMod, stepPitch), sampleRate, transposeRatio);
            }
            float s = readAt (data, position);
            position = wrapPositive (position + step);
            if constexpr (kind != NoiseColour::none)
            {
                const float white = 2.0f * draws[(size_t) (j - start)] - 1.0f;
                s = colourNoiseSample<kind> (s, white, pink0, pink1, pink2, brown);
            }
            const float m = kNoiseOutputScale * s * level;
            left[j] = m * pan.left;
            right[j] = m * pan.right;
            mono[j] = m;
        }
        // The uncoloured types still draw one value a sample.
        if constexpr (kind == NoiseColour::none)
            skipFloats (run.random, n);
    }
    run.position = position;
    run.pinkState = { pink0, pink1, pink2 };
    run.brownState = brown;
}
} // namespace

void nextFloats (juce::Random& random, float* out, int count, int stride) noexcept
{
    // juce::Random's generator: seed' = (seed * a + 11) mod 2^48, each value the seed's bits 16-47.
    // Four seeds ahead are each one multiply and add away from the current one, so a batch does
    // not wait on a chain of multiplies.
    constexpr std::uint64_t mask = (std::uint64_t (1) << 48) - 1;
    constexpr std::uint64_t a1 = 0x5deece66dull, c1 = 11;
    constexpr std::uint64_t a2 = a1 * a1, c2 = a1 * c1 + c1;
    constexpr std::uint64_t a3 = a2 * a1, c3 = a1 * c2 + c1;
    constexpr std::uint64_t a4 = a3 * a1, c4 = a1 * c3 + c1;
    const auto toFloat = [] (std::uint64_t seed) noexcept
    {
        const auto result = static_cast<float> (static_cast<std::uint32_t> (seed >> 16))
                            / (static_cast<float> (std::numeric_limits<std::uint32_t>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    };
    std::uint64_t seed = (std::uint64_t) random.getSeed();
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        out[j * stride] = toFloat ((seed * a1 + c1) & mask);
        out[(j + 1) * stride] = toFloat ((seed * a2 + c2) & mask);
        out[(j + 2) * stride] = toFloat ((seed * a3 + c3) & mask);
        seed = (seed * a4 + c4) & mask;
        out[(j + 3) * stride] = toFloat (seed);
    }
    for (; j < count; ++j)
    {
        seed = (seed * a1 + c1) & mask;
        out[j * stride] = toFloat (seed);
    }
    if (count > 0)
        random.setSeed ((juce::int64) seed);
}

void nextFloats (juce::Random& random, float* out, int count) noexcept
{
    nextFloats (random, out, count, 1);
}

void skipFloats (juce::Random& random, int count) noexcept
{
    constexpr std::uint64_t mask = (std::uint64_t (1) << 48) - 1;
    std::uint64_t a = 0x5deece66dull, c = 11; // one step
    std::uint64_t seed = (std::uint64_t) random.getSeed();
    // Jumps of 1, 2, 4, ... steps for the bits of count.
    for (auto left = (unsigned) (count > 0 ? count : 0); left != 0; left >>= 1)
    {
        if ((left & 1u) != 0)
            seed = (seed * a + c) & mask;
        c = (a * c + c) & mask;
        a = (a * a) & mask;
    }
    if (count > 0)
        random.setSeed ((juce::int64) seed);
}

float colourNoise (int type, float s, float white, std::array<float, 3>& pink, float& brown) noexcept
{
    return withNoiseColour (
        type, [&] (auto kind)
        { return colourNoiseSample<decltype (kind)::value> (s, white, pink[0], pink[1], pink[2], brown); });
}

SourceSample renderNoiseSample (const NoiseOscState& noise, const WavetableBank& bank, const NoiseRunState& run,
                                float voicePitch, float levelMod, float tuneMod, float sampleRate) noexcept
{
    SemitoneRatioMemo transposeRatio;
    return renderNoiseSample (noise, bank, run, voicePitch, levelMod, tuneMod, sampleRate, sourcePanGains (noise.pan),
                              transposeRatio);
}

SourceSample renderNoiseSample (const NoiseOscState& noise, const WavetableBank& bank, const NoiseRunState& run,
                                float voicePitch, float levelMod, float tuneMod, float sampleRate, SourcePan pan,
                                SemitoneRatioMemo& transposeRatio) noexcept
{
    SourceSample out;
    renderNoiseRun (noise, bank, run, &voicePitch, 1, levelMod, tuneMod, sampleRate, pan, transposeRatio,
                    { &out.left, &out.right, &out.mono });
    return out;
}

void renderNoiseRun (const NoiseOscState& noise, const WavetableBank& bank, const NoiseRunState& run,
                     const float* voicePitches, int count, float levelMod, float tuneMod, float sampleRate,
                     SourcePan pan, SemitoneRatioMemo& transposeRatio, SourceRunOut out) noexcept
{
    if (count <= 0)
        return;
    const NoiseSampleData& data = bank.noise (clampNoiseType (noise.type));
    const float level = sourceLevel (noise.level, levelMod);
    // Only a note's start asks for a restart, so only the first sample of a run can take it.
    takeNoiseRestart (noise, run);
    if (run.finished)
    {
        for (int j = 0; j < count; ++j)
            out.set (j, {});
        return;
    }

    if (! noise.oneShot)
    {
        return withNoiseColour (noise.type,
                                [&] (auto kind)
                                {
                                    renderLoopedRun<decltype (kind)::value> (noise, data, run, voicePitches, count,
                                                                             level, tuneMod, sampleRate, pan,
                                                                             transposeRatio, out);
                                });
    }

    // A one-shot: no random values; silent from the sample after it finishes.
    float stepPitch = voicePitches[0];
    float step = noiseStep (noiseTransposeSemis (noise, tuneMod, stepPitch), sampleRate, transposeRatio);
    for (int j = 0; j < count; ++j)
    {
        if (run.finished)
        {
            out.set (j, {});
            continue;
        }
        if (voicePitches[j] != stepPitch)
        {
            stepPitch = voicePitches[j];
            step = noiseStep (noiseTransposeSemis (noise, tuneMod, stepPitch), sampleRate, transposeRatio);
        }
        float s = readNoise (data, run.position) * oneShotFade (run.position);
        run.position += step;
        if (! (run.position < 1.0f))
        {
            run.position = 1.0f;
            run.finished = true;
        }
        const float mono = kNoiseOutputScale * s * level;
        out.set (j, panSource (mono, pan));
    }
}

} // namespace Brimlark
