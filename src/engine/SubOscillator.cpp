// The sub oscillator's per-sample formulas: shapes, pitch, and the level and pan laws the
// noise oscillator shares.
#include "engine/SubOscillator.h"

#include "engine/CpuFeatures.h"
#include "engine/FastMath.h"
#include "engine/OscillatorMath.h"

#include <cmath>

namespace Brimlark
{

float subShape (int shape, float x) noexcept
{
    switch (shape)
    {
        case 0: return fastSin (kTwoPi * x);
        case 1: return 0.9f * fastTanh (1.65f * fastSin (kTwoPi * x));
        case 2:
        {
            const float shifted = x - 0.25f;
            return 1.0f - 4.0f * std::fabs (std::round (shifted) - shifted);
        }
        case 3: return 0.85f * (2.0f * x - 1.0f);
        case 4: return x < 0.5f ? 0.82f : -0.82f;
        case 5: return x < 0.25f ? 0.8f : -0.8f;
        default: return 0.0f;
    }
}

// In SubOscillatorAvx2.cpp: the phases come in registers, four and four.
void subSineShapesEight (bool saturated, __m128 firstPhases, __m128 lastPhases, float* shapes) noexcept;

namespace
{
constexpr int kSubRunChunk = 8;

// subShape for n phases; the sine shapes four at a time, with the same results lane by lane.
void subShapes (int shape, const float* phases, float* shapes, int n) noexcept
{
    int j = 0;
    if (shape == 0 || shape == 1)
        for (; j + 4 <= n; j += 4)
        {
            // The phases lie in 0..1 (see subSineShapesEight).
            Float4 s = fastSinInRange (kTwoPi * load4 (phases + j));
            if (shape == 1)
                s = 0.9f * fastTanhWithinSaturation (1.65f * s);
            store4 (shapes + j, s);
        }
    for (; j < n; ++j)
        shapes[j] = subShape (shape, phases[j]);
}
} // namespace

float sourceLevel (float level, float levelMod) noexcept
{
    return clampOr (level + levelMod, 0.0f, 1.0f, 0.0f);
}

SourcePan sourcePanGains (float pan) noexcept
{
    const float angle = (clampOr (pan, -1.0f, 1.0f, 0.0f) + 1.0f) * kPi * 0.25f;
    return { fastCos (angle), fastSin (angle) };
}

SourceSample panSource (float mono, float pan) noexcept { return panSource (mono, sourcePanGains (pan)); }

float subIncrement (const SubOscState& sub, float voicePitch, float tuningHz, float sampleRate) noexcept
{
    SemitoneRatioMemo pitchRatio;
    return subIncrement (sub, voicePitch, tuningHz, sampleRate, pitchRatio);
}

float subIncrement (const SubOscState& sub, float voicePitch, float tuningHz, float sampleRate,
                    SemitoneRatioMemo& pitchRatio) noexcept
{
    // pitchToFrequency, with the exponential taken from the memo.
    const float pitch = 0.01f * sub.fine + voicePitch + 12.0f * (float) sub.octave;
    return cycleIncrement (tuningHz * pitchRatio (pitch - 69.0f), sampleRate);
}

SourceSample renderSubSample (const SubOscState& sub, float& subPhase, float voicePitch, float levelMod,
                              float tuningHz, float sampleRate) noexcept
{
    SemitoneRatioMemo pitchRatio;
    return renderSubSample (sub, subPhase, voicePitch, levelMod, tuningHz, sampleRate, sourcePanGains (sub.pan),
                            pitchRatio);
}

SourceSample renderSubSample (const SubOscState& sub, float& subPhase, float voicePitch, float levelMod,
                              float tuningHz, float sampleRate, SourcePan pan, SemitoneRatioMemo& pitchRatio) noexcept
{
    SourceSample out;
    renderSubRun (sub, subPhase, &voicePitch, 1, levelMod, tuningHz, sampleRate, pan, pitchRatio,
                  { &out.left, &out.right, &out.mono });
    return out;
}

void renderSubRun (const SubOscState& sub, float& subPhase, const float* voicePitches, int count, float levelMod,
                   float tuningHz, float sampleRate, SourcePan pan, SemitoneRatioMemo& pitchRatio, SourceRunOut out,
                   bool pitchHolds) noexcept
{
    if (count <= 0)
        return;
    const float level = sourceLevel (sub.level, levelMod);
    // The phase step follows the pitch; it is worked out again only when the pitch moves.
    float stepPitch = voicePitches[0];
    float increment = subIncrement (sub, stepPitch, tuningHz, sampleRate, pitchRatio);
    // At a held pitch with the phase in 0..1 and a step below 1, advancePhase's one subtraction is all
    // a step ever takes (a phase and a step add up to less than 2), checked once for the run.
    const bool usualSteps = pitchHolds && subPhase >= 0.0f && subPhase < 1.0f && increment >= 0.0f && increment < 1.0f;
    const auto nextPhase = [&] (int j)
    {
        if (usualSteps)
        {
            const float next = subPhase + increment;
            subPhase = next >= 1.0f ? next - 1.0f : next;
            return subPhase;
        }
        if (! pitchHolds && voicePitches[j] != stepPitch)
        {
            stepPitch = voicePitches[j];
            increment = subIncrement (sub, stepPitch, tuningHz, sampleRate, pitchRatio);
        }
        subPhase = advancePhase (subPhase, increment);
        return subPhase;
    };
    // Eight sine phases go to the AVX2 shapes in registers: stored one by one and read back as one
    // wide load, the load would wait for all eight stores to leave.
    const bool sineEights = (sub.shape == 0 || sub.shape == 1) && processorHasAvx2();
    for (int start = 0; start < count; start += kSubRunChunk)
    {
        const int n = count - start < kSubRunChunk ? count - start : kSubRunChunk;
        alignas (32) float shapes[kSubRunChunk];
        if (n == kSubRunChunk && sineEights)
        {
            float p[kSubRunChunk];
#pragma GCC unroll 8
            for (int j = 0; j < kSubRunChunk; ++j)
                p[j] = nextPhase (start + j);
            subSineShapesEight (sub.shape == 1, _mm_setr_ps (p[0], p[1], p[2], p[3]),
                                _mm_setr_ps (p[4], p[5], p[6], p[7]), shapes);
        }
        else
        {
            alignas (16) float phases[kSubRunChunk];
            for (int j = 0; j < n; ++j)
                phases[j] = nextPhase (start + j);
            subShapes (sub.shape, phases, shapes, n);
        }
        // Levelled and panned four at a time, lane by lane as panSource does one.
        int j = 0;
        for (; j + 4 <= n; j += 4)
        {
            const Float4 mono = kSubOutputScale * load4 (shapes + j) * level;
            store4 (out.left + start + j, mono * pan.left);
            store4 (out.right + start + j, mono * pan.right);
            store4 (out.mono + start + j, mono);
        }
        for (; j < n; ++j)
        {
            const float mono = kSubOutputScale * shapes[j] * level;
            out.set (start + j, panSource (mono, pan));
        }
    }
}

} // namespace Brimlark
