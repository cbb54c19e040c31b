// Ensemble 3D: several modulated voices from the short lines plus early reflections for space.
#include "effects/units/Ensemble3D.h"
#include "effects/units/LfoStretch.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

// Mode values below 2, negatives included, give 4 voices; 2..7 give that many voices; anything
// above 7 gives 7.
int ensembleVoiceCount (int mode) noexcept
{
    return mode < 2 ? 4 : std::min (mode, 7);
}

namespace
{
void tuneEnsemble (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr) noexcept
{
    auto& derived = s.coefficients.ensemble;
    if (derived.inputs.changed (p.param1, p.mode, sr))
    {
        // The LFO rate runs from 0.15 at param1 = 0 to 5.15 at param1 = 1.
        derived.phaseStep = phaseStep (0.15f + 5.0f * p.param1, sr);
        const int voices = ensembleVoiceCount (p.mode);
        // The voice phases are spread evenly across the cycle: 4 voices get 0, 0.25, 0.5 and 0.75.
        for (int k = 0; k < voices; ++k)
            derived.voiceOffsets[(std::size_t) k] = (float) k / (float) voices;
        // The voice sum is scaled by 1/sqrt(voices): 0.5 for 4 voices and about 0.378 for 7.
        derived.norm = 1.0f / std::sqrt ((float) voices);
    }
}

// One sample: voice k's LFO sine and cosine at this sample's phase are sines[k * stride] and
// cosines[k * stride].
[[gnu::always_inline]] inline void ensembleSample (float& left, float& right, const FXUnitParams& p,
                                                   SingleFXSlotProcessor& s, const float* sines, const float* cosines,
                                                   int stride) noexcept
{
    const float dryL = left, dryR = right;
    const int w = s.shortWrite;
    // The dry sample is written before any tap reads the line, and nothing is fed back into it.
    s.shortL[(std::size_t) w] = dryL;
    s.shortR[(std::size_t) w] = dryR;

    const int voices = ensembleVoiceCount (p.mode);
    // The modulation depth runs from 12 to 192 samples.
    const float depth = 12.0f + 180.0f * p.param2; // samples
    float voicesL = 0.0f, voicesR = 0.0f;
    for (int k = 0; k < voices; ++k)
    {
        // Voice k sits at 110 + 38k samples on the left and 135 + 41k on the right; with 7 voices,
        // left voice 6 swings around 338 ± depth.
        voicesL += readFractional (s.shortL, w, 110.0f + 38.0f * (float) k + sines[k * stride] * depth);
        voicesR += readFractional (s.shortR, w, 135.0f + 41.0f * (float) k + cosines[k * stride] * depth);
    }
    const float norm = s.coefficients.ensemble.norm;
    voicesL *= norm;
    voicesR *= norm;

    // Early reflections, crossed between the channels.
    const float m = 45.0f + 520.0f * p.param4;
    // The reflection base m runs from 45 to 565 samples, so the longest tap, 1.31 m, reaches about
    // 740 samples.
    const float a = readFractional (s.shortL, w, m);
    const float b = readFractional (s.shortR, w, 1.31f * m);
    const float c = readFractional (s.shortR, w, 1.17f * m);
    const float e = readFractional (s.shortL, w, 0.89f * m);

    // param3 blends the voices against the dry signal, and param5 scales each side's tap minus
    // 0.65 of a tap from the other channel; mix then blends the result with dry.
    const float wetL = dryL + (voicesL - dryL) * p.param3 + (a - 0.65f * b) * 0.65f * p.param5;
    const float wetR = dryR + (voicesR - dryR) * p.param3 + (c - 0.65f * e) * 0.65f * p.param5;
    left = mixDryWet (dryL, wetL, p.mix);
    right = mixDryWet (dryR, wetR, p.mix);
    // The write index advances only after every tap has been read relative to w.
    s.shortWrite = (w + 1) & kShortLineMask;
}
} // namespace

void processEnsemble3D (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    tuneEnsemble (s, p, sr);
    const auto& derived = s.coefficients.ensemble;
    s.ensemblePhase = advancePhaseBy (s.ensemblePhase, derived.phaseStep);
    // Only the first ensembleVoiceCount entries are filled, and only those are read.
    std::array<float, kMaxEnsembleVoices> sines, cosines;
    for (int k = 0; k < ensembleVoiceCount (p.mode); ++k)
    {
        const float angle = kTwoPi * (derived.voiceOffsets[(std::size_t) k] + s.ensemblePhase);
        sines[(std::size_t) k] = fastSin (angle);
        cosines[(std::size_t) k] = fastCos (angle);
    }
    ensembleSample (left, right, p, s, sines.data(), cosines.data(), 1);
}

// Tunes once for the whole run, so the voice count and the LFO step stay fixed until the next
// call. bpm is not used.
[[gnu::flatten]] int processEnsemble3DRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                           SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    tuneEnsemble (s, p, sr);
    const auto& derived = s.coefficients.ensemble;
    const int voices = ensembleVoiceCount (p.mode);
    // Each voice's sines and cosines of the stretch, voice after voice.
    alignas (16) std::array<float, kMaxEnsembleVoices * kMaxLfoStretch> sines, cosines;
    // The sine and cosine buffers are laid out voice after voice: voice k's value for stretch
    // sample i sits at k * kMaxLfoStretch + i, which is the stride ensembleSample is given.
    return runUnitSamplesWithLfo (
        left, right, from, end, s.ensemblePhase, derived.phaseStep,
        [&] (LfoStretch& lfo)
        {
            for (int k = 0; k < voices; ++k)
            {
                const float offset = derived.voiceOffsets[(std::size_t) k];
                lfo.sinesOf (offset, sines.data() + k * kMaxLfoStretch);
                lfo.cosinesOf (offset, cosines.data() + k * kMaxLfoStretch);
            }
        },
        [&] (float& l, float& r, const LfoStretch&, std::size_t i)
        { ensembleSample (l, r, p, s, sines.data() + i, cosines.data() + i, kMaxLfoStretch); });
}

} // namespace Brimlark
