// Ensemble 3D: several modulated voices from the short lines plus early reflections for space.
#include "effects/units/Ensemble3D.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

int ensembleVoiceCount (int mode) noexcept { return mode < 2 ? 4 : std::min (mode, 7); }

void processEnsemble3D (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    auto& derived = s.coefficients.ensemble;
    if (derived.inputs.changed (p.param1, p.mode, sr))
    {
        derived.phaseStep = phaseStep (0.15f + 5.0f * p.param1, sr);
        const int voices = ensembleVoiceCount (p.mode);
        for (int k = 0; k < voices; ++k)
            derived.voiceOffsets[(std::size_t) k] = (float) k / (float) voices;
        derived.norm = 1.0f / std::sqrt ((float) voices);
    }
    const float dryL = left, dryR = right;
    s.ensemblePhase = advancePhaseBy (s.ensemblePhase, derived.phaseStep);

    const int w = s.shortWrite;
    s.shortL[(std::size_t) w] = dryL;
    s.shortR[(std::size_t) w] = dryR;

    const int voices = ensembleVoiceCount (p.mode);
    const float depth = 12.0f + 180.0f * p.param2; // samples
    float voicesL = 0.0f, voicesR = 0.0f;
    for (int k = 0; k < voices; ++k)
    {
        const float angle = kTwoPi * (derived.voiceOffsets[(std::size_t) k] + s.ensemblePhase);
        voicesL += readFractional (s.shortL, w, 110.0f + 38.0f * (float) k + fastSin (angle) * depth);
        voicesR += readFractional (s.shortR, w, 135.0f + 41.0f * (float) k + fastCos (angle) * depth);
    }
    const float norm = derived.norm;
    voicesL *= norm;
    voicesR *= norm;

    // Early reflections, crossed between the channels.
    const float m = 45.0f + 520.0f * p.param4;
    const float a = readFractional (s.shortL, w, m);
    const float b = readFractional (s.shortR, w, 1.31f * m);
    const float c = readFractional (s.shortR, w, 1.17f * m);
    const float e = readFractional (s.shortL, w, 0.89f * m);

    const float wetL = dryL + (voicesL - dryL) * p.param3 + (a - 0.65f * b) * 0.65f * p.param5;
    const float wetR = dryR + (voicesR - dryR) * p.param3 + (c - 0.65f * e) * 0.65f * p.param5;
    left = mixDryWet (dryL, wetL, p.mix);
    right = mixDryWet (dryR, wetR, p.mix);
    s.shortWrite = (w + 1) & kShortLineMask;
}

[[gnu::flatten]] int processEnsemble3DRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                           SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { processEnsemble3D (l, r, p, s, sr); });
}

} // namespace Brimlark
