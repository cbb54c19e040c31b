// Reverb: pre-delay, two identical comb/all-pass paths, low cut, spin and width.
#include "effects/units/Reverb.h"
#include "effects/units/LfoStretch.h"
#include "engine/FastMath.h"

#include <cmath>

namespace Brimlark
{

namespace
{
// Schroeder all-pass on a line of the given length.
float tickReverbAllpass (SingleFXSlotProcessor& s, std::size_t which, float input) noexcept
{
    // Schroeder all-pass with a fixed gain of 0.5: it reads the sample stored one line length ago,
    // stores that sample times 0.5 plus the input, and returns the stored sample minus half the
    // input. The index wraps at this line's own entry in kReverbAllpassLengths.
    auto& line = s.reverbAllpasses[which];
    int& index = s.reverbAllpassIndex[which];
    const float out = line[(std::size_t) index];
    line[(std::size_t) index] = out * 0.5f + input;
    if (++index >= kReverbAllpassLengths[which])
        index = 0;
    return out - 0.5f * input;
}

void tuneReverb (SingleFXSlotProcessor& s, const FXUnitParams& p, float sr) noexcept
{
    auto& derived = s.coefficients.reverb;
    // Recomputes only when size, low cut, damping, spin or sample rate change. Pre-delay (param2)
    // and width (param5) are read every sample instead.
    if (derived.inputs.changed (p.param1, p.param3, p.param4, p.param6, sr))
    {
        // param1 of 0 gives 0.6 and 1 gives 0.92. The 0.94 cap keeps the comb loop gain below 1.
        derived.feedback = clampSafe (0.6f + 0.32f * p.param1, 0.5f, 0.94f);
        derived.damp = clampSafe (0.8f * p.param4, 0.05f, 0.85f);
        derived.undamped = 1.0f - derived.damp;
        derived.lowCut = p.param3 > 0.02f;
        // The corner rises with the square of param3: 0.5 gives 30 + 650 * 0.25 = 192.5 Hz, and 1
        // gives 680 Hz. While the low cut is off the coefficient is never read.
        derived.lowCutCoef = derived.lowCut ? onePoleCoefficient (30.0f + 650.0f * p.param3 * p.param3, sr) : 0.0f;
        // The spin rate runs from 0.4 at param6 = 0 to 2.6 at 1.
        derived.spinStep = phaseStep (0.4f + 2.2f * p.param6, sr);
    }
}

// The spin moves only above this control value.
bool spins (const FXUnitParams& p) noexcept
{
    return p.param6 > 0.02f;
}

// One sample; `spinSine` is the spin LFO's sine at its phase (read only when it spins).
[[gnu::always_inline]] inline void reverbSample (float& left, float& right, const FXUnitParams& p,
                                                 SingleFXSlotProcessor& s, float sr, float spinSine) noexcept
{
    const float mix = p.mix < 1.0f ? p.mix : 1.0f;
    const float dryL = left, dryR = right;
    const auto& derived = s.coefficients.reverb;
    const float feedback = derived.feedback;
    const float damp = derived.damp;
    const float undamped = derived.undamped;

    const int w = s.preDelayWrite;
    // The dry sample is written before the read, so a distance of 1 is the previous sample.
    s.preDelayL[(std::size_t) w] = dryL;
    s.preDelayR[(std::size_t) w] = dryR;
    // At 48 kHz, param2 of 0.5 gives 2880 samples. param2 of 1 would give 5760, which is clamped
    // to 4092.
    const int preDelay = delayDistance (0.12f * p.param2 * sr, 1, 4092);
    // Both channels are summed, so both paths get the same mono input.
    const float input = (readShortLine (s.preDelayL, w, preDelay) + readShortLine (s.preDelayR, w, preDelay)) * 0.3f;
    s.preDelayWrite = (w + 1) & kShortLineMask;

    // Even combs feed path A, odd combs path B.
    float path[2] = { 0.0f, 0.0f };
    for (std::size_t c = 0; c < kReverbCombLengths.size(); ++c)
    {
        auto& line = s.reverbCombs[c];
        int& index = s.reverbCombIndex[c];
        const float out = line[(std::size_t) index];
        // One-pole low-pass inside each comb's feedback loop. A higher damp keeps more of the old
        // state and dulls the tail faster.
        s.reverbCombDamp[c] = s.reverbCombDamp[c] * damp + out * undamped;
        line[(std::size_t) index] = s.reverbCombDamp[c] * feedback + input;
        if (++index >= kReverbCombLengths[c])
            index = 0;
        // Both paths hear the same input, so only the comb lengths make A and B differ.
        path[c & 1] += out;
    }

    const bool lowCut = derived.lowCut;
    const float lowCutCoef = derived.lowCutCoef;
    for (std::size_t k = 0; k < 2; ++k)
    {
        float x = path[k] * 0.25f;
        x = tickReverbAllpass (s, k, x);     // 225
        x = tickReverbAllpass (s, k + 2, x); // 556
        if (lowCut)
        {
            // The tracked one-pole low-pass is subtracted from the signal, leaving a high-pass.
            s.reverbLowCut[k] += (x - s.reverbLowCut[k]) * lowCutCoef;
            x -= s.reverbLowCut[k];
        }
        path[k] = x;
    }

    if (spins (p))
    {
        // The cross-coupling is at most 0.18 when param6 is 1. It swings with the LFO sine, so the
        // paths trade energy.
        const float k = 0.18f * p.param6 * spinSine;
        const float a = path[0], b = path[1];
        path[0] = a + k * b;
        path[1] = b - k * a;
    }

    const float mid = (path[0] + path[1]) * 0.5f;
    // Side gain is 1.4 * param5; for example, param5 of 0.5 gives 0.7.
    const float side = (path[0] - path[1]) * 0.5f * 1.4f * p.param5;
    // At full mix the dry keeps 0.72 and the wet gets 0.75.
    left = (1.0f - 0.28f * mix) * dryL + 0.75f * mix * (mid + side);
    right = (1.0f - 0.28f * mix) * dryR + 0.75f * mix * (mid - side);
}

bool reverbRuns (const FXUnitParams& p) noexcept
{
    // Below this mix the unit does nothing, and its lines and phase hold still.
    return p.mix > 0.001f;
}
} // namespace

void processReverb (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr) noexcept
{
    if (! reverbRuns (p))
        return;
    tuneReverb (s, p, sr);
    float spinSine = 0.0f;
    if (spins (p))
    {
        // The phase only advances while spinning, so it resumes where it stopped.
        s.reverbSpinPhase = advancePhaseBy (s.reverbSpinPhase, s.coefficients.reverb.spinStep);
        spinSine = fastSin (kTwoPi * s.reverbSpinPhase);
    }
    reverbSample (left, right, p, s, sr, spinSine);
}

[[gnu::flatten]] int processReverbRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                       SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    if (! reverbRuns (p))
        return runUnitSamples (left, right, from, end, [] (float&, float&) {});
    tuneReverb (s, p, sr);
    if (! spins (p))
        return runUnitSamples (left, right, from, end,
                               [&] (float& l, float& r) { reverbSample (l, r, p, s, sr, 0.0f); });
    // Each sample reads its spin sine from the LfoStretch at its index i.
    return runUnitSamplesWithLfo (
        left, right, from, end, s.reverbSpinPhase, s.coefficients.reverb.spinStep,
        [] (LfoStretch& lfo) { lfo.sinesOf (0.0f, lfo.first.data()); },
        [&] (float& l, float& r, const LfoStretch& lfo, std::size_t i)
        { reverbSample (l, r, p, s, sr, lfo.first[i]); });
}

} // namespace Brimlark
