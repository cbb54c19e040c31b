// The sub oscillator's per-sample formulas: shapes, pitch, and the level and pan laws the
// noise oscillator shares.
#pragma once

#include "engine/OscillatorMath.h"
#include "engine/SubOscState.h"

namespace Brimlark
{

// One source's sample: stereo output and the mono signal taken after the level and before the
// pan (the cross-modulation source of the warps).
struct SourceSample
{
    float left = 0.0f, right = 0.0f;
    float mono = 0.0f;
};

// Where a run of one source's samples goes: its left, right and mono values, each in a row.
struct SourceRunOut
{
    float* left = nullptr;
    float* right = nullptr;
    float* mono = nullptr;

    void set (int j, SourceSample s) const noexcept
    {
        left[j] = s.left;
        right[j] = s.right;
        mono[j] = s.mono;
    }
};

constexpr int kNumSubShapes = 6;
constexpr float kSubOutputScale = 0.46f;

// Shape `shape` at phase x (0-1); shapes outside 0-5 are silent.
float subShape (int shape, float x) noexcept;

// Level plus its modulation: below 0 silences, above 1 acts as 1 (NaN silences).
float sourceLevel (float level, float levelMod) noexcept;

// Left and right gains of a source's pan.
struct SourcePan
{
    float left = 0.0f, right = 0.0f;
};

// Equal-power pan: cos and sin of (pan + 1) pi/4, pan held to -1..1.
SourcePan sourcePanGains (float pan) noexcept;

inline SourceSample panSource (float mono, SourcePan gains) noexcept
{
    return { mono * gains.left, mono * gains.right, mono };
}

// Equal-power pan of a mono source.
SourceSample panSource (float mono, float pan) noexcept;

// Cycles per sample of the sub at voice pitch `voicePitch` (semitones).
float subIncrement (const SubOscState& sub, float voicePitch, float tuningHz, float sampleRate) noexcept;
float subIncrement (const SubOscState& sub, float voicePitch, float tuningHz, float sampleRate,
                    SemitoneRatioMemo& pitchRatio) noexcept;

// One sample of an enabled sub: advances `subPhase`, then shapes, levels and pans.
SourceSample renderSubSample (const SubOscState& sub, float& subPhase, float voicePitch, float levelMod,
                              float tuningHz, float sampleRate) noexcept;

// The same with the pan gains of sub.pan worked out by the caller and the voice's memo of its
// pitch ratio.
SourceSample renderSubSample (const SubOscState& sub, float& subPhase, float voicePitch, float levelMod,
                              float tuningHz, float sampleRate, SourcePan pan, SemitoneRatioMemo& pitchRatio) noexcept;

// renderSubSample for `count` samples in a row at voicePitches[0..count) into samples 0..count of
// `out`, the settings and modulation holding for the run. `pitchHolds`: the caller knows every pitch
// equals the first.
void renderSubRun (const SubOscState& sub, float& subPhase, const float* voicePitches, int count, float levelMod,
                   float tuningHz, float sampleRate, SourcePan pan, SemitoneRatioMemo& pitchRatio, SourceRunOut out,
                   bool pitchHolds = false) noexcept;

} // namespace Brimlark
