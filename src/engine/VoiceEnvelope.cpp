// The attack-hold-decay-sustain-release envelope every voice runs four of, and the engine's curve.
#include "engine/VoiceEnvelope.h"

#include <cmath>

namespace Brimlark
{

namespace
{
    // Times below the floor (or NaN) use the floor, so a zero time still takes a few samples.
    float atLeast (float seconds, float floor) noexcept { return seconds > floor ? seconds : floor; }

    // The sustain level as played: 0..1, NaN silent, so the level (the voice gain) stays in 0..1.
    float sustainOf (const EnvelopeState& s) noexcept
    {
        return s.sustainLevel > 0.0f ? (s.sustainLevel < 1.0f ? s.sustainLevel : 1.0f) : 0.0f;
    }

    // Steepness of the curve: 34c^3 + 6c, limited to +-40 (reached at |c| = 1).
    float curveSteepness (float curve) noexcept
    {
        if (curve < -1.0f)
            return -40.0f;
        if (curve > 1.0f)
            return 40.0f;
        return 34.0f * curve * curve * curve + 6.0f * curve;
    }
} // namespace

float VoiceEnvelope::applyCurve (float x, float curve) noexcept
{
    if (! (x > 0.0f)) // NaN reads as the start of the segment
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    if (! (std::fabs (curve) >= 0.003f)) // nearly straight, or NaN
        return x;
    const float k = curveSteepness (curve);
    // (e^(kx) - 1) / (e^k - 1), with expm1 keeping precision for small k.
    return std::expm1 (k * x) / std::expm1 (k);
}

float VoiceEnvelope::processSample (const EnvelopeState& s, float sampleRate) noexcept
{
    switch (stage)
    {
        case kIdle:
            level = 0.0f;
            return 0.0f;

        case kAttack:
            time += 1.0f / (sampleRate * atLeast (s.attackSec, kMinAttackHoldSec));
            if (time >= 1.0f)
            {
                level = 1.0f;
                time = 0.0f;
                stage = s.holdSec > kHoldSkipSec ? kHold : kDecay;
                return 1.0f;
            }
            // Rises from 0 whatever the level was when the note restarted the envelope.
            level = applyCurve (time, s.attackCurve);
            return level;

        case kHold:
            level = 1.0f;
            time += 1.0f / (sampleRate * atLeast (s.holdSec, kMinAttackHoldSec));
            if (time >= 1.0f)
            {
                time = 0.0f;
                stage = kDecay;
            }
            return 1.0f;

        case kDecay:
            time += 1.0f / (sampleRate * atLeast (s.decaySec, kMinDecayReleaseSec));
            if (time >= 1.0f)
            {
                stage = kSustain;
                level = sustainOf (s);
            }
            else
            {
                const float c = applyCurve (time, s.decayCurve);
                level = sustainOf (s) + (1.0f - sustainOf (s)) * (1.0f - c);
            }
            return level;

        case kSustain:
            // Read every sample, so an edited sustain level applies at once.
            level = sustainOf (s);
            return level;

        case kRelease:
            time += 1.0f / (sampleRate * atLeast (s.releaseSec, kMinDecayReleaseSec));
            if (time >= 1.0f)
            {
                stage = kIdle;
                level = 0.0f;
            }
            else
            {
                level = (1.0f - applyCurve (time, s.releaseCurve)) * releaseStart;
            }
            return level;

        default:
            return level;
    }
}

void processEnvelopeSet (std::array<VoiceEnvelope, kNumEnvelopes>& envelopes,
                         const std::array<EnvelopeState, kNumEnvelopes>& settings, float sampleRate) noexcept
{
    for (size_t i = 0; i < (size_t) kNumEnvelopes; ++i)
        envelopes[i].processSample (settings[i], sampleRate);
}

void VoiceEnvelope::noteOn() noexcept
{
    stage = kAttack;
    time = 0.0f;
}

void VoiceEnvelope::release() noexcept
{
    if (stage == kIdle)
        return;
    stage = kRelease;
    time = 0.0f;
    releaseStart = level;
}

void VoiceEnvelope::reset() noexcept
{
    stage = kIdle;
    level = 0.0f;
    time = 0.0f;
    releaseStart = 0.0f;
}

} // namespace Brimlark
