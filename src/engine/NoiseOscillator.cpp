// The noise oscillator's per-sample formulas: restart, transposition, read, one-shot fade and
// the colouring of the looped noises.
#include "engine/NoiseOscillator.h"

#include "engine/OscillatorMath.h"

#include <cmath>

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

float readNoise (const NoiseSampleData& data, float position) noexcept
{
    const float x = (float) kNoiseLength * wrapPhase (position);
    const float whole = std::floor (x);
    const float f = x - whole;
    const int i0 = (int) whole & kNoiseMask;
    const int i1 = (i0 + 1) & kNoiseMask;
    const float a = data.samples[(size_t) i0];
    return a + (data.samples[(size_t) i1] - a) * f;
}

float oneShotFade (float position) noexcept
{
    if (! (position > kOneShotFadeStart))
        return 1.0f;
    return clampUnit ((1.0f - position) / (1.0f - kOneShotFadeStart));
}

float colourNoise (int type, float s, float white, std::array<float, 3>& pink, float& brown) noexcept
{
    switch (type)
    {
        case 1: // "White Nse"
            return 0.82f * s + 0.18f * white;
        case 2: // "Pink Nse", "Tape Hiss", "Air Breath": a three-pole economy pink filter
        case 5:
        case 7:
            pink[0] = 0.99765f * pink[0] + 0.099046f * white;
            pink[1] = 0.963f * pink[1] + 0.2965164f * white;
            pink[2] = 0.57f * pink[2] + 1.0526913f * white;
            return 0.85f * s + 0.03f * (pink[0] + pink[1] + pink[2] + 0.1848f * white);
        case 3: // "Brown Nse": a leaky, bounded random walk
            brown = clampOr ((0.04f * white + brown) * 0.985f, -1.0f, 1.0f, 0.0f);
            return 0.86f * s + 0.14f * brown;
        default:
            return s;
    }
}

SourceSample renderNoiseSample (const NoiseOscState& noise, const WavetableBank& bank, NoiseRunState run,
                                float voicePitch, float levelMod, float tuneMod, float sampleRate) noexcept
{
    SemitoneRatioMemo transposeRatio;
    return renderNoiseSample (noise, bank, run, voicePitch, levelMod, tuneMod, sampleRate, sourcePanGains (noise.pan),
                              transposeRatio);
}

SourceSample renderNoiseSample (const NoiseOscState& noise, const WavetableBank& bank, NoiseRunState run,
                                float voicePitch, float levelMod, float tuneMod, float sampleRate, SourcePan pan,
                                SemitoneRatioMemo& transposeRatio) noexcept
{
    SourceSample out;
    renderNoiseRun (noise, bank, run, &voicePitch, 1, levelMod, tuneMod, sampleRate, pan, transposeRatio,
                    { &out.left, &out.right, &out.mono });
    return out;
}

void renderNoiseRun (const NoiseOscState& noise, const WavetableBank& bank, NoiseRunState run,
                     const float* voicePitches, int count, float levelMod, float tuneMod, float sampleRate,
                     SourcePan pan, SemitoneRatioMemo& transposeRatio, SourceRunOut out) noexcept
{
    const NoiseSampleData& data = bank.noise (clampNoiseType (noise.type));
    const float level = sourceLevel (noise.level, levelMod);
    // The step follows the pitch; it is worked out again only when the pitch moves.
    float stepPitch = 0.0f, step = 0.0f;
    bool haveStep = false;

    for (int j = 0; j < count; ++j)
    {
        if (run.restart)
        {
            run.restart = false;
            run.finished = false;
            run.position = noiseStartPosition (noise, run.random.nextFloat());
        }
        if (run.finished)
        {
            out.set (j, {});
            continue;
        }

        if (! haveStep || voicePitches[j] != stepPitch)
        {
            stepPitch = voicePitches[j];
            step = noiseStep (noiseTransposeSemis (noise, tuneMod, stepPitch), sampleRate, transposeRatio);
            haveStep = true;
        }
        float s = readNoise (data, run.position);

        if (noise.oneShot)
        {
            s *= oneShotFade (run.position);
            run.position += step;
            if (! (run.position < 1.0f))
            {
                run.position = 1.0f;
                run.finished = true;
            }
        }
        else
        {
            run.position = wrapPhase (run.position + step);
            const float white = 2.0f * run.random.nextFloat() - 1.0f;
            s = colourNoise (noise.type, s, white, run.pinkState, run.brownState);
        }

        const float mono = kNoiseOutputScale * s * level;
        out.set (j, panSource (mono, pan));
    }
}

} // namespace Brimlark
