// The LFOs at control rate: curve reading, attractors, sample-and-hold, note restart and FLUX.
#include "engine/Lfo.h"

#include "engine/VoiceEnvelope.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace Brimlark
{

namespace
{
    // Delay or rise above this makes a restart begin silent.
    constexpr float kFadeThreshold = 0.001f;

    // Like std::clamp, but a NaN gives `fallback` instead of passing through.
    float clampOr (float v, float lo, float hi, float fallback) noexcept
    {
        if (std::isnan (v))
            return fallback;
        return v < lo ? lo : (v > hi ? hi : v);
    }

    float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

    float unitOr (float v, float fallback) noexcept { return clampOr (v, 0.0f, 1.0f, fallback); }

    float delaySeconds (const LfoUnitState& lfo) noexcept
    {
        const float d = unitOr (lfo.delay, 0.0f);
        return 3.0f * d * d;
    }

    float riseSeconds (const LfoUnitState& lfo) noexcept
    {
        const float r = unitOr (lfo.rise, 0.0f);
        return 4.0f * r * r;
    }

    float restartFade (const LfoUnitState& lfo) noexcept
    {
        return (unitOr (lfo.delay, 0.0f) > kFadeThreshold || unitOr (lfo.rise, 0.0f) > kFadeThreshold) ? 0.0f : 1.0f;
    }

    // The chaosA knob read as a phase offset: 0.5 is none, the result lies in 0..0.9999.
    float curvePhaseOffset (float chaosA) noexcept
    {
        float o = (std::isnan (chaosA) ? 0.5f : chaosA) - 0.5f;
        if (o < 0.0f)
            o += 1.0f;
        if (o < 0.0f)
            o = 0.0f;
        return o < 0.9999f ? o : 0.9999f;
    }

    // A stored phase may be torn or edited; NaN reads as 0 and negatives wrap into 0..1.
    float sanitisePhase (float p) noexcept
    {
        if (! std::isfinite (p))
            return 0.0f;
        if (p < 0.0f)
        {
            p -= std::floor (p);
            return p < 1.0f ? p : 0.0f;
        }
        return p;
    }

    float attractorDisplay (float v) noexcept { return clampOr (v / 36.0f + 0.5f, 0.0f, 1.0f, 0.5f); }

    struct AttractorPoint
    {
        float x, y, z;
    };

    // One Euler step of the Lorenz system; sigma 6..16, rho 18..36, beta 8/3.
    AttractorPoint lorenzStep (AttractorPoint p, float chaosA, float chaosB, float step) noexcept
    {
        const float h = clampOr (1.8f * step, 0.0001f, 0.015f, 0.0001f);
        const float sigma = 10.0f * unitOr (chaosA, 0.5f) + 6.0f;
        const float rho = 18.0f * unitOr (chaosB, 0.45f) + 18.0f;
        constexpr float beta = 8.0f / 3.0f;
        return { clampOr (p.x + sigma * (p.y - p.x) * h, -25.0f, 25.0f, 0.1f),
                 clampOr (p.y + ((rho - p.z) * p.x - p.y) * h, -25.0f, 25.0f, 0.0f),
                 clampOr (p.z + (p.x * p.y - beta * p.z) * h, 0.0f, 50.0f, 0.0f) };
    }

    // One Euler step of the Rossler system; a 0.15..0.3, c 4.5..8.
    AttractorPoint rosslerStep (AttractorPoint p, float chaosA, float chaosB, float step) noexcept
    {
        const float h = clampOr (2.5f * step, 0.0001f, 0.02f, 0.0001f);
        const float a = 0.15f * unitOr (chaosA, 0.5f) + 0.15f;
        const float c = 3.5f * unitOr (chaosB, 0.45f) + 4.5f;
        return { clampOr (p.x + (-p.y - p.z) * h, -18.0f, 18.0f, 0.1f),
                 clampOr (p.y + (p.x + a * p.y) * h, -18.0f, 18.0f, 0.0f),
                 clampOr (p.z + (0.2f + p.z * (p.x - c)) * h, 0.0f, 25.0f, 0.0f) };
    }

    AttractorPoint readAttractor (const LfoUnitState& lfo) noexcept
    {
        return { clampOr (lfo.chaosX, -25.0f, 25.0f, 0.1f), clampOr (lfo.chaosY, -25.0f, 25.0f, 0.0f),
                 clampOr (lfo.chaosZ, 0.0f, 50.0f, 0.0f) };
    }

    void storeAttractor (LfoUnitState& lfo, AttractorPoint p) noexcept
    {
        lfo.chaosX = p.x;
        lfo.chaosY = p.y;
        lfo.chaosZ = p.z;
    }

    bool isAttractorMode (int mode) noexcept { return mode == kLfoModeLorenz || mode == kLfoModeRossler; }

    // An output that follows from the phase and fade alone: a drawn curve without smoothing.
    bool outputKeepsNoMemory (const LfoUnitState& lfo) noexcept
    {
        return lfo.mode != kLfoModeLorenz && lfo.mode != kLfoModeRossler && lfo.mode != kLfoModeSampleHold
               && ! (unitOr (lfo.smooth, 0.0f) > 0.001f);
    }

    // What holds for a running LFO from one step to the next while its settings do: the delay, the
    // rise and the phase step.
    struct LfoMotion
    {
        float delaySec, riseSec, step;

        LfoMotion (const LfoUnitState& lfo, float dt, float tempo, float rateModHz) noexcept
            : delaySec (delaySeconds (lfo)), riseSec (riseSeconds (lfo)),
              step (clampOr (lfo.getEffectiveRateHz (tempo) + rateModHz, kMinLfoRateHz, kMaxLfoRateHz, kMinLfoRateHz) * dt)
        {
        }
    };

    // What one step of a running LFO moves; a run of steps keeps it in registers.
    struct LfoMotionFields
    {
        float delayTimer, phase, fade, output;
        int trigMode;
    };

    // One step of a running LFO's delay, fade-in and phase (on an LfoUnitState or its
    // LfoMotionFields). Returns false while the delay holds it (silent, at phase 0); otherwise
    // gives the phase it started from and whether it wrapped. Inlined: a quiet run calls it for
    // every LFO step.
    template <typename Lfo>
    [[gnu::always_inline]] inline bool moveRunningLfo (Lfo& lfo, float dt, const LfoMotion& motion, float& phaseBefore,
                                                       bool& wrapped) noexcept
    {
        if (! (lfo.delayTimer >= 0.0f))
            lfo.delayTimer = 0.0f;
        lfo.delayTimer += dt;

        if (lfo.delayTimer < motion.delaySec)
        {
            lfo.phase = 0.0f;
            lfo.fade = 0.0f;
            lfo.output = 0.0f;
            return false;
        }

        lfo.fade = motion.riseSec > 0.001f
                       ? clampOr ((lfo.delayTimer - motion.delaySec) / motion.riseSec, 0.0f, 1.0f, 1.0f)
                       : 1.0f;

        phaseBefore = sanitisePhase (lfo.phase);
        float phase = phaseBefore + motion.step;
        wrapped = false;
        if (phase >= 1.0f)
        {
            // A one-shot rests on its last position; it never wraps, so S&H holds there too.
            if (lfo.trigMode == kLfoOneShot)
                phase = 1.0f;
            else
            {
                phase -= std::floor (phase);
                wrapped = true;
            }
        }
        lfo.phase = phase;
        return true;
    }

    // One step of a running LFO: delay, fade-in, rate, phase, the mode's value and smoothing.
    void advanceRunningLfo (LfoUnitState& lfo, float dt, float tempo, float rateModHz, juce::Random& random) noexcept
    {
        const LfoMotion motion (lfo, dt, tempo, rateModHz);
        float phaseBefore = 0.0f;
        bool wrapped = false;
        if (! moveRunningLfo (lfo, dt, motion, phaseBefore, wrapped))
            return;
        const float phase = lfo.phase;
        const float step = motion.step;

        const float previous = finiteOrZero (lfo.output);
        float value = 0.0f;
        switch (lfo.mode)
        {
            case kLfoModeLorenz:
            {
                const auto p = lorenzStep (readAttractor (lfo), lfo.chaosA, lfo.chaosB, step);
                storeAttractor (lfo, p);
                value = lfo.fade * clampOr (p.x / 40.0f + 0.5f, 0.0f, 1.0f, 0.5f);
                break;
            }
            case kLfoModeRossler:
            {
                const auto p = rosslerStep (readAttractor (lfo), lfo.chaosA, lfo.chaosB, step);
                storeAttractor (lfo, p);
                value = lfo.fade * clampOr (p.x / 24.0f + 0.5f, 0.0f, 1.0f, 0.5f);
                break;
            }
            case kLfoModeSampleHold:
                // The held value is multiplied by the fade again on every step of a fade-in.
                value = lfo.fade * ((wrapped || phaseBefore == 0.0f) ? random.nextFloat() : previous);
                break;
            default:
                value = lfo.fade * evaluateLfoCurve (lfo, phase);
                break;
        }

        const float smooth = unitOr (lfo.smooth, 0.0f);
        if (smooth > 0.001f)
        {
            const float k = std::exp (-dt / (0.35f * smooth * smooth + 0.002f));
            lfo.output = previous + (1.0f - k) * (value - previous);
        }
        else
        {
            lfo.output = value;
        }
    }

    void pushTrailPoint (LfoUnitState& lfo) noexcept
    {
        const int index = (lfo.trailIndex % kLfoTrailLength + kLfoTrailLength) % kLfoTrailLength;
        lfo.trail[(size_t) index] = { attractorDisplay (lfo.chaosX), attractorDisplay (lfo.chaosY) };
        lfo.trailIndex = (index + 1) % kLfoTrailLength;
    }
} // namespace

float evaluateLfoCurve (const LfoUnitState& lfo, float phase) noexcept
{
    // The count is read once; the editor may shrink the list meanwhile, and FixedList clamps
    // every index to its storage, so a torn read gives a wrong value for one step at worst.
    const auto count = lfo.nodes.size();
    if (count < 2)
        return 0.5f;

    const float p = std::isfinite (phase) ? clampOr (phase, 0.0f, 1.0f, 0.0f) : 0.0f;
    // Both terms lie in 0..1, so one subtraction wraps the sum, exactly as fmod would.
    const float shifted = p + curvePhaseOffset (lfo.chaosA);
    const float c = shifted >= 1.0f ? shifted - 1.0f : shifted;

    for (std::size_t i = 0; i + 1 < count; ++i)
    {
        const LfoPoint a = lfo.nodes[i];
        const LfoPoint b = lfo.nodes[i + 1];
        // NaN positions never compare true, so such a segment is skipped.
        if (! (a.x <= c && c <= b.x))
            continue;

        const float ya = unitOr (a.y, 0.0f);
        const float yb = unitOr (b.y, 0.0f);
        const float width = std::max (b.x - a.x, 0.0001f);
        const float shaped = VoiceEnvelope::applyCurve ((c - a.x) / width, finiteOrZero (a.tension));
        return ya + (yb - ya) * unitOr (shaped, 0.0f);
    }

    return unitOr (lfo.nodes[count - 1].y, 0.0f);
}

void advanceLFOs (LfoArray& lfos, float dt, bool playing, float hostBpm, float cycle1RateMod,
                  float cycle2RateMod, juce::Random& random) noexcept
{
    unsigned stale = 0;
    advanceLFOs (lfos, dt, playing, hostBpm, cycle1RateMod, cycle2RateMod, random, kAllLfos, stale);
}

void advanceLFOs (LfoArray& lfos, float dt, bool playing, float hostBpm, float cycle1RateMod,
                  float cycle2RateMod, juce::Random& random, unsigned heard, unsigned& stale, int steps) noexcept
{
    if (steps <= 0)
        return;
    if (! std::isfinite (dt) || dt < 0.0f)
        dt = 0.0f;
    const float tempo = lfoTempoBpm (hostBpm);
    const auto rateModFor = [&] (std::size_t i)
    {
        return i == 0 ? 8.0f * finiteOrZero (cycle1RateMod) : (i == 1 ? 8.0f * finiteOrZero (cycle2RateMod) : 0.0f);
    };

    // An LFO whose output is left for later changes nothing but its own delay, fade and phase, and
    // draws no random number, so it takes all the steps at once; the others go step by step.
    unsigned stepwise = 0;
    for (std::size_t i = 0; i < lfos.size(); ++i)
    {
        auto& lfo = lfos[i];
        const unsigned bit = 1u << i;
        if ((heard & bit) != 0 || ! outputKeepsNoMemory (lfo))
        {
            stepwise |= bit;
            continue;
        }
        // Triggered LFOs wait at their start until a note plays; free ones always run.
        if (! playing && lfo.trigMode != kLfoFree)
        {
            lfo.phase = 0.0f;
            lfo.delayTimer = 0.0f;
            lfo.fade = restartFade (lfo);
            stale |= bit;
            continue;
        }
        const LfoMotion motion (lfo, dt, tempo, rateModFor (i));
        float phaseBefore = 0.0f;
        bool wrapped = false;
        LfoMotionFields moving { lfo.delayTimer, lfo.phase, lfo.fade, lfo.output, lfo.trigMode };
        // Without a delay or a rise, once the first step has put the phase into 0..1 the steps
        // after it only move the timer and the phase on (the fade stays 1, nothing holds the LFO).
        const bool timerAndPhaseOnly = motion.delaySec <= 0.0f && ! (motion.riseSec > 0.001f);
        for (int s = 0; s < steps; ++s)
        {
            // Held silent by its delay, the output is known (0) and nothing is left for later.
            if (moveRunningLfo (moving, dt, motion, phaseBefore, wrapped))
                stale |= bit;
            else
                stale &= ~bit;
            if (timerAndPhaseOnly)
            {
                float timer = moving.delayTimer, phase = moving.phase;
                for (++s; s < steps; ++s)
                {
                    timer += dt;
                    phase += motion.step;
                    if (phase >= 1.0f)
                        phase = moving.trigMode == kLfoOneShot ? 1.0f : phase - std::floor (phase);
                }
                moving.delayTimer = timer;
                moving.phase = phase;
            }
        }
        lfo.delayTimer = moving.delayTimer;
        lfo.phase = moving.phase;
        lfo.fade = moving.fade;
        lfo.output = moving.output;
    }

    // (An attractor keeps memory, so it goes step by step and its trail with it.)
    for (int s = 0; stepwise != 0 && s < steps; ++s)
    {
        for (std::size_t i = 0; i < lfos.size(); ++i)
        {
            const unsigned bit = 1u << i;
            if ((stepwise & bit) == 0)
                continue;
            auto& lfo = lfos[i];
            // A step that reads the previous output (smoothing, sample and hold) needs it up to date.
            refreshLfoOutputs (lfos, stale, bit);

            if (! playing && lfo.trigMode != kLfoFree)
            {
                lfo.phase = 0.0f;
                lfo.delayTimer = 0.0f;
                lfo.fade = restartFade (lfo);
                lfo.output = lfo.fade * evaluateLfoCurve (lfo, 0.0f);
                continue;
            }
            advanceRunningLfo (lfo, dt, tempo, rateModFor (i), random);
        }

        for (auto& lfo : lfos)
            if (isAttractorMode (lfo.mode))
                pushTrailPoint (lfo);
    }
}

void refreshLfoOutputs (LfoArray& lfos, unsigned& stale, unsigned which) noexcept
{
    // What the skipped step would have given: the curve at the phase, faded, without smoothing.
    for (std::size_t i = 0; i < lfos.size(); ++i)
        if ((stale & which & (1u << i)) != 0)
            lfos[i].output = lfos[i].fade * evaluateLfoCurve (lfos[i], lfos[i].phase);
    stale &= ~which;
}

void restartLfosForNote (LfoArray& lfos) noexcept
{
    for (auto& lfo : lfos)
    {
        lfo.delayTimer = 0.0f;
        lfo.fade = restartFade (lfo);
        if (lfo.trigMode == kLfoTrig || lfo.trigMode == kLfoOneShot)
            lfo.phase = 0.0f;
    }
}

void restartTriggeredLfos (LfoArray& lfos) noexcept
{
    for (auto& lfo : lfos)
        if (lfo.trigMode == kLfoTrig || lfo.trigMode == kLfoOneShot)
        {
            lfo.delayTimer = 0.0f;
            lfo.fade = restartFade (lfo);
            lfo.phase = 0.0f;
        }
}

float fluxValue1 (const LfoArray& lfos) noexcept
{
    return attractorDisplay (lfos[0].chaosX);
}

float fluxValue2 (const LfoArray& lfos) noexcept
{
    return attractorDisplay (lfos[1].chaosY);
}

} // namespace Brimlark
