// The attack-hold-decay-sustain-release envelope every voice runs four of, and the engine's curve.
#pragma once

#include <array>

namespace Brimlark
{

constexpr int kNumEnvelopes = 4;

// Settings of one envelope, shared by every voice. Times in seconds, curves -1..1.
struct EnvelopeState
{
    float attackSec = 0.001f;
    float holdSec = 0.0f;
    float decaySec = 1.0f;
    float sustainLevel = 1.0f;
    float releaseSec = 0.015f;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float releaseCurve = 0.0f;
};

struct VoiceEnvelope
{
    static constexpr int kIdle = 0;
    static constexpr int kAttack = 1;
    static constexpr int kHold = 2;
    static constexpr int kDecay = 3;
    static constexpr int kSustain = 4;
    static constexpr int kRelease = 5;

    // Shortest segment times: attack and hold, then decay and release (seconds).
    static constexpr float kMinAttackHoldSec = 0.0005f;
    static constexpr float kMinDecayReleaseSec = 0.001f;
    // A hold this short or shorter is skipped.
    static constexpr float kHoldSkipSec = 0.001f;

    int stage = kIdle;
    float level = 0.0f;        // current output
    float time = 0.0f;         // 0-1 progress through the current segment
    float releaseStart = 0.0f; // level at which the release began

    // Advances one sample and returns the new level.
    float processSample (const EnvelopeState& settings, float sampleRate) noexcept;

    // Advances up to `count` samples, writing each sample's level to `levels` (when not null), and
    // returns the samples advanced: all of them, or with `stopWhenIdle` those up to and including
    // the first one that leaves the envelope idle.
    int processSamples (const EnvelopeState& settings, float sampleRate, int count, float* levels,
                        bool stopWhenIdle) noexcept
    {
        // A held note spends most of its time in sustain, where the level only follows the setting.
        if (stage == kSustain && count > 0)
        {
            level = sustainOf (settings);
            for (int i = 0; levels != nullptr && i < count; ++i)
                levels[i] = level;
            return count;
        }
        return processStages (settings, sampleRate, count, levels, stopWhenIdle);
    }

    // The sustain level as played: 0..1, NaN silent, so the level (the voice gain) stays in 0..1.
    static float sustainOf (const EnvelopeState& s) noexcept
    {
        return s.sustainLevel > 0.0f ? (s.sustainLevel < 1.0f ? s.sustainLevel : 1.0f) : 0.0f;
    }

    // The engine's one curve: 0..1 onto 0..1; positive curves start slowly, negative ones fast.
    static float applyCurve (float x, float curve) noexcept;

    // Gate operations. A note start keeps the level (the attack itself rises from 0);
    // a release starts from wherever the envelope is.
    void noteOn() noexcept;
    void release() noexcept;
    void reset() noexcept;

    bool isIdle() const noexcept { return stage == kIdle; }

private:
    int processStages (const EnvelopeState& settings, float sampleRate, int count, float* levels,
                       bool stopWhenIdle) noexcept;
};

} // namespace Brimlark
