// The attack-hold-decay-sustain-release envelope every voice runs four of, and the engine's curve.
#include "engine/VoiceEnvelope.h"

#include <cmath>

namespace Brimlark
{

namespace
{
    // Times below the floor (or NaN) use the floor, so a zero time still takes a few samples.
    float atLeast (float seconds, float floor) noexcept { return seconds > floor ? seconds : floor; }

    // Steepness of the curve: 34c^3 + 6c, limited to +-40 (reached at |c| = 1).
    float curveSteepness (float curve) noexcept
    {
        if (curve < -1.0f)
            return -40.0f;
        if (curve > 1.0f)
            return 40.0f;
        return 34.0f * curve * curve * curve + 6.0f * curve;
    }

    // The curve (e^(kx) - 1) / (e^k - 1) with what holds for a whole segment worked out once; expm1
    // keeps precision for small k. x at or below 0 (or NaN) reads 0, at or above 1 reads 1, and a
    // nearly straight (or NaN) curve is x itself.
    struct SegmentCurve
    {
        bool straight = true;
        float k = 0.0f, denominator = 1.0f;

        explicit SegmentCurve (float curve) noexcept : straight (! (std::fabs (curve) >= 0.003f))
        {
            if (! straight)
            {
                k = curveSteepness (curve);
                denominator = std::expm1 (k);
            }
        }

        float at (float x) const noexcept
        {
            if (! (x > 0.0f))
                return 0.0f;
            if (x >= 1.0f)
                return 1.0f;
            if (straight)
                return x;
            return std::expm1 (k * x) / denominator;
        }
    };
} // namespace

float VoiceEnvelope::applyCurve (float x, float curve) noexcept
{
    return SegmentCurve (curve).at (x);
}

float VoiceEnvelope::processSample (const EnvelopeState& s, float sampleRate) noexcept
{
    float out = 0.0f;
    processSamples (s, sampleRate, 1, &out, false);
    return out;
}

int VoiceEnvelope::processStages (const EnvelopeState& s, float sampleRate, int count, float* levels,
                                  bool stopWhenIdle) noexcept
{
    // Each stage loops on its own until it ends or the samples run out; every sample computes what
    // one call per sample would.
    int i = 0;
    const auto put = [&] (float value) noexcept
    {
        if (levels != nullptr)
            levels[i] = value;
        ++i;
    };

    // Without a caller for each sample's level only the time moves, up to the end of the segment
    // or the last sample; gives whether the segment ended (on the sample before i).
    const auto moveTime = [&] (float step) noexcept
    {
        float t = time;
        int n = i;
        bool ended = false;
        while (n < count)
        {
            t += step;
            ++n;
            if (t >= 1.0f)
            {
                ended = true;
                break;
            }
        }
        time = t;
        i = n;
        return ended;
    };

    while (i < count)
    {
        switch (stage)
        {
            case kIdle:
                level = 0.0f;
                put (0.0f);
                if (stopWhenIdle)
                    return i;
                while (i < count)
                    put (0.0f);
                break;

            case kAttack:
            {
                const float step = 1.0f / (sampleRate * atLeast (s.attackSec, kMinAttackHoldSec));
                const SegmentCurve curve (s.attackCurve);
                if (levels == nullptr)
                {
                    if (moveTime (step))
                    {
                        level = 1.0f;
                        time = 0.0f;
                        stage = s.holdSec > kHoldSkipSec ? kHold : kDecay;
                    }
                    else
                        level = curve.at (time);
                    break;
                }
                while (i < count)
                {
                    time += step;
                    if (time >= 1.0f)
                    {
                        level = 1.0f;
                        time = 0.0f;
                        stage = s.holdSec > kHoldSkipSec ? kHold : kDecay;
                        put (1.0f);
                        break;
                    }
                    // Rises from 0 whatever the level was when the note restarted the envelope. The
                    // level follows from the time alone, so without a caller for every sample's
                    // level only the last one of the run is worked out.
                    if (levels != nullptr || i + 1 == count)
                        level = curve.at (time);
                    put (level);
                }
                break;
            }

            case kHold:
            {
                const float step = 1.0f / (sampleRate * atLeast (s.holdSec, kMinAttackHoldSec));
                while (i < count)
                {
                    level = 1.0f;
                    time += step;
                    put (1.0f);
                    if (time >= 1.0f)
                    {
                        time = 0.0f;
                        stage = kDecay;
                        break;
                    }
                }
                break;
            }

            case kDecay:
            {
                const float step = 1.0f / (sampleRate * atLeast (s.decaySec, kMinDecayReleaseSec));
                const SegmentCurve curve (s.decayCurve);
                const float sustain = sustainOf (s);
                if (levels == nullptr)
                {
                    if (moveTime (step))
                    {
                        stage = kSustain;
                        level = sustain;
                    }
                    else
                        level = sustain + (1.0f - sustain) * (1.0f - curve.at (time));
                    break;
                }
                // Towards a full sustain the level stays 1 (the curve's share is multiplied by 0).
                // (The time is kept in a local: the levels may not be told apart from it in memory.)
                if (sustain == 1.0f)
                {
                    level = 1.0f;
                    float t = time;
                    while (i < count)
                    {
                        t += step;
                        levels[i++] = 1.0f;
                        if (t >= 1.0f)
                        {
                            stage = kSustain;
                            break;
                        }
                    }
                    time = t;
                    break;
                }
                while (i < count)
                {
                    time += step;
                    if (time >= 1.0f)
                    {
                        stage = kSustain;
                        level = sustain;
                        put (level);
                        break;
                    }
                    if (levels != nullptr || i + 1 == count)
                        level = sustain + (1.0f - sustain) * (1.0f - curve.at (time));
                    put (level);
                }
                break;
            }

            case kSustain:
                // Read at every call, so an edited sustain level applies within a control step.
                level = sustainOf (s);
                while (i < count)
                    put (level);
                break;

            case kRelease:
            {
                const float step = 1.0f / (sampleRate * atLeast (s.releaseSec, kMinDecayReleaseSec));
                const SegmentCurve curve (s.releaseCurve);
                if (levels == nullptr)
                {
                    if (moveTime (step))
                    {
                        stage = kIdle;
                        level = 0.0f;
                        if (stopWhenIdle)
                            return i;
                    }
                    else
                        level = (1.0f - curve.at (time)) * releaseStart;
                    break;
                }
                while (i < count)
                {
                    time += step;
                    if (time >= 1.0f)
                    {
                        stage = kIdle;
                        level = 0.0f;
                        put (0.0f);
                        if (stopWhenIdle)
                            return i;
                        break;
                    }
                    if (levels != nullptr || i + 1 == count)
                        level = (1.0f - curve.at (time)) * releaseStart;
                    put (level);
                }
                break;
            }

            default:
                while (i < count)
                    put (level);
                break;
        }
    }
    return i;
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
