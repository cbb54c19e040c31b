// Unison laws of a main oscillator: copy count, spread, detune shapes, stacking, gains, pan.
#pragma once

#include "engine/MainOscState.h"

#include <array>

namespace Brimlark
{

struct PanGains
{
    float left = 0.0f, right = 0.0f;
};

// Copies that play: 1-16 whatever is stored.
int unisonCount (int unison) noexcept;

// Spread position x of copy i of n: -1 (first) .. +1 (last), 0 for a single copy.
float unisonSpreadPosition (int copyIndex, int count) noexcept;

// The detune curve of `detuneMode` applied to x (-1..1): 0 linear, 1 sign(x)|x|^0.7, 2 x^3,
// 3 sign(x)(1 - (1 - |x|)^2). Unknown modes are linear.
float shapeDetune (int detuneMode, float x) noexcept;

// Detune offset of a copy in semitones; `detune` is the modulated spread amount, 0-1.
float unisonDetuneSemis (int detuneMode, float x, float detune) noexcept;

// Stack offset of copy i of n in semitones (odd copies only, patterns 1-5).
float unisonStackSemis (int unisonStack, int copyIndex, int count) noexcept;

// Gain of a copy at spread position x: the blend between centre and side copies, normalised
// by 0.48 sqrt(n) + 0.52 n. A single copy has gain 1.
float unisonCopyGain (float x, int count, float blend) noexcept;

// Pan law of one copy at pan position q = x * width + pan: hard left below -1, hard right
// above 1, equal power in between.
PanGains unisonPanGains (float q) noexcept;

// Per-copy values of one oscillator that depend only on its settings and their modulation, which
// every voice shares: built once when an input changes, read by every voice. Entries past the
// copy count stay 0, so four-copy groups may read them.
struct UnisonLayout
{
    int count = 0, detuneMode = -1, stack = -1;
    float detune = -1.0f;
    std::array<float, kMaxUnison> frequencyRatio {};
    unsigned ratioRevision = 0; // counts rebuilds of frequencyRatio

    int levelCount = 0;
    float blend = -1.0f, width = 0.0f, pan = 0.0f;
    std::array<float, kMaxUnison> gainLeft {}, gainRight {}; // copy gain times its pan gain
};

using UnisonLayouts = std::array<UnisonLayout, kNumMainOscs>;

// Rebuilds the layout's frequency ratios (and bumps ratioRevision) and its gains if their inputs
// changed since the last call.
void updateUnisonLayout (UnisonLayout& layout, const MainOscState& osc, int count, float detune, float pan) noexcept;

} // namespace Brimlark
