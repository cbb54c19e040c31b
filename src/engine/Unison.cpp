// Unison laws of a main oscillator: copy count, spread, detune shapes, stacking, gains, pan.
#include "engine/Unison.h"

#include "engine/MainOscState.h"
#include "engine/OscillatorMath.h"

#include <cmath>

namespace Brimlark
{

int unisonCount (int unison) noexcept
{
    // Clamps into 1..kMaxUnison, so zero or a negative stored value still plays one copy.
    return unison < 1 ? 1 : (unison > kMaxUnison ? kMaxUnison : unison);
}

float unisonSpreadPosition (int copyIndex, int count) noexcept
{
    if (count < 2)
        return 0.0f;
    // Spreads copies evenly: with 5 copies, copy 1 sits at 2·1/4 − 1 = −0.5 and copy 4 at +1.
    return 2.0f * (float) copyIndex / (float) (count - 1) - 1.0f;
}

float shapeDetune (int detuneMode, float x) noexcept
{
    // Modes 1 and 3 shape |x| and restore the sign, so the curve is mirrored around the centre.
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    const float ax = std::fabs (x);
    switch (detuneMode)
    {
        case 1:
            return sign * std::pow (ax, 0.7f);
        case 2:
            return x * x * x;
        case 3:
            // Pushes copies outward: x = 0.5 gives 1 − 0.25 = 0.75.
            return sign * (1.0f - (1.0f - ax) * (1.0f - ax));
        default:
            return x;
    }
}

float unisonDetuneSemis (int detuneMode, float x, float detune) noexcept
{
    // With linear mode, full detune 1 and x = 1, the outermost copy sits 0.85 semitones up.
    return shapeDetune (detuneMode, x) * detune * 0.85f;
}

float unisonStackSemis (int unisonStack, int copyIndex, int count) noexcept
{
    // Even indices, including the first copy, are never stacked.
    if (copyIndex % 2 == 0)
        return 0.0f;
    const int phaseOfFour = copyIndex % 4; // 1 or 3 for odd copies
    switch (unisonStack)
    {
        case 1:
            return 12.0f;
        case 2:
            return phaseOfFour == 1 ? 12.0f : 24.0f;
        case 3:
            return phaseOfFour == 1 ? 12.0f : 19.0f;
        case 4:
            // Modes 4 and 5 only move copy count/2 when it is odd: with 6 copies copy 3 moves,
            // while with 4 copies copy 2 has already returned 0 above.
            return copyIndex == count / 2 ? 12.0f : 0.0f;
        case 5:
            return copyIndex == count / 2 ? 24.0f : 0.0f;
        default:
            return 0.0f;
    }
}

float unisonCopyGain (float x, int count, float blend) noexcept
{
    if (count < 2)
        return 1.0f;
    const float b = clampOr (blend, 0.0f, 1.0f, 0.75f);
    // With 4 copies (x = ±1, ±1/3) the bound is 0.375, so the two middle copies count as centre.
    const bool centre = std::fabs (x) < 1.5f / (float) count;
    float gain;
    // Blend 0 leaves side copies at 0.15; 0.75 gives every copy 1; above that, centre copies fall
    // to 0.35 at blend 1.
    if (b <= 0.75f)
        gain = centre ? 1.0f : 0.15f + 0.85f * b / 0.75f;
    else
        gain = centre ? 1.0f - 2.6f * (b - 0.75f) : 1.0f;
    const float n = (float) count;
    // For 4 copies this divides by 0.96 + 2.08 = 3.04.
    return gain / (0.48f * std::sqrt (n) + 0.52f * n);
}

void updateUnisonLayout (UnisonLayout& layout, const MainOscState& osc, int count, float detune, float pan) noexcept
{
    // The −1 defaults in UnisonLayout never match real settings, so the first call always builds.
    if (! (layout.count == count && layout.detuneMode == osc.detuneMode && layout.stack == osc.unisonStack &&
          layout.detune == detune))
    {
        layout.count = count;
        layout.detuneMode = osc.detuneMode;
        layout.stack = osc.unisonStack;
        layout.detune = detune;
        ++layout.ratioRevision;
        // Zeroing first keeps the ratios past a smaller new count at 0.
        layout.frequencyRatio.fill (0.0f);
        for (int i = 0; i < count; ++i)
        {
            // A single copy has no detune and no stack.
            const float x = unisonSpreadPosition (i, count);
            const float offset =
                count > 1 ? unisonDetuneSemis (osc.detuneMode, x, detune) + unisonStackSemis (osc.unisonStack, i, count)
                          : 0.0f;
            // An offset of 12 semitones gives ratio 2.
            layout.frequencyRatio[(size_t) i] = std::exp2 (offset / 12.0f);
        }
    }

    // Gains have their own check, so a pan or width change leaves the ratios and their revision
    // alone.
    if (! (layout.levelCount == count && layout.blend == osc.blend && layout.width == osc.width && layout.pan == pan))
    {
        layout.levelCount = count;
        layout.blend = osc.blend;
        layout.width = osc.width;
        layout.pan = pan;
        layout.gainLeft.fill (0.0f);
        layout.gainRight.fill (0.0f);
        for (int i = 0; i < count; ++i)
        {
            // A single copy sits at the pan position with gain 1.
            const float x = unisonSpreadPosition (i, count);
            const float gain = unisonCopyGain (x, count, osc.blend);
            const PanGains pg = unisonPanGains (x * osc.width + pan);
            layout.gainLeft[(size_t) i] = gain * pg.left;
            layout.gainRight[(size_t) i] = gain * pg.right;
        }
    }
}

PanGains unisonPanGains (float q) noexcept
{
    // Only NaN differs from itself; it is treated as centre.
    if (q != q)
        q = 0.0f;
    if (q < -1.0f)
        return { 1.0f, 0.0f };
    if (q > 1.0f)
        return { 0.0f, 1.0f };
    // q = −1 gives angle 0, (1, 0); q = 0 gives about 0.707 on each side.
    const float angle = (q + 1.0f) * kPi * 0.25f;
    return { std::cos (angle), std::sin (angle) };
}

} // namespace Brimlark
