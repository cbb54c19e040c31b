// Stereo imager: two-band mid/side width, haas delay, rotation and the goniometer ring.
#include "effects/units/StereoImager.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace Brimlark
{

void processStereoImager (float& left, float& right, const FXUnitParams& p, SingleFXSlotProcessor& s,
                          float sr) noexcept
{
    const float dryL = left, dryR = right;

    auto& derived = s.coefficients.imager;
    // Only the crossover and rotation are cached. Widths, haas and mode are read every sample.
    if (derived.inputs.changed (p.param3, p.param5, sr))
    {
        // param3 of 0 gives 60 Hz, 0.5 gives about 387 Hz, and 1 gives about 2496 Hz.
        const float crossoverHz = clampSafe (60.0f * std::pow (41.6f, p.param3), 40.0f, 4000.0f);
        derived.crossover = onePoleCoefficient (crossoverHz, sr);
        const float rotation = (p.param5 - 0.5f) * 1.4137167f; // radians, +-81 degrees
        // Rotation is skipped near param5 = 0.5, where the angle is almost zero.
        derived.rotate = std::abs (rotation) > 0.005f;
        derived.rotationCos = fastCos (rotation);
        derived.rotationSin = fastSin (rotation);
    }
    const float coef = derived.crossover;
    // Each channel's one-pole low-pass gives the low band. The high band is the rest, so the two
    // bands add back to dry.
    s.imagerCrossover[0] += (dryL - s.imagerCrossover[0]) * coef;
    s.imagerCrossover[1] += (dryR - s.imagerCrossover[1]) * coef;
    const float lowL = s.imagerCrossover[0], lowR = s.imagerCrossover[1];
    const float highL = dryL - lowL;
    float highR = dryR - lowR;

    const int w = s.haasWrite;
    // Only the right high band is delayed. The line is written even when the delay is off, so it
    // stays filled.
    s.haas[(std::size_t) w] = highR;
    // With mode 1 and param4 of 1 this gives 16.2 ms, which is 777.6 samples at 48 kHz.
    const float haasMs = 12.0f * p.param4 * (p.mode == 1 ? 1.35f : 0.75f);
    if (haasMs > 0.05f)
        highR = readShortLine (s.haas, w, delayDistance (haasMs * 0.001f * sr, 1, 4092));
    s.haasWrite = (w + 1) & kShortLineMask;

    const float midLo = (lowL + lowR) * 0.5f;
    // param1 of 0.5 keeps the low side as it was. Likewise, param2 of 0.4 keeps the high side.
    const float sideLo = p.flag1 ? 0.0f : (lowL - lowR) * 0.5f * 2.0f * p.param1; // MONO SUB
    const float midHi = (highL + highR) * 0.5f;
    const float sideHi = 2.5f * p.param2 * (highL - highR) * 0.5f;
    float outL = midLo + sideLo + midHi + sideHi;
    float outR = midLo - sideLo + midHi - sideHi;

    if (derived.rotate)
    {
        const float cs = derived.rotationCos, sn = derived.rotationSin;
        const float l = outL * cs - outR * sn;
        outR = outL * sn + outR * cs;
        outL = l;
    }

    left = mixDryWet (dryL, outL, p.mix);
    right = mixDryWet (dryR, outR, p.mix);

    // A point is stored every kGoniometerPoints samples, clamped to ±1, in a ring indexed by
    // goniometerIndex.
    if ((s.haasWrite & (kGoniometerPoints - 1)) == 0)
    {
        const auto g = (std::size_t) s.goniometerIndex;
        s.goniometerL[g] = clampSafe (left, -1.0f, 1.0f);
        s.goniometerR[g] = clampSafe (right, -1.0f, 1.0f);
        s.goniometerIndex = (s.goniometerIndex + 1) & (kGoniometerPoints - 1);
    }
}

[[gnu::flatten]] int processStereoImagerRun (float* left, float* right, int from, int end, const FXUnitParams& p,
                                             SingleFXSlotProcessor& s, float sr, [[maybe_unused]] float bpm) noexcept
{
    return runUnitSamples (left, right, from, end, [&] (float& l, float& r) { processStereoImager (l, r, p, s, sr); });
}

} // namespace Brimlark
