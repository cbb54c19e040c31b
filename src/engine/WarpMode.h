// The 24 phase-warp modes of a warp slot, stored as plain integers (their names are in SynthEnums).
#pragma once

namespace Brimlark
{

enum class WarpMode : int
{
    Off = 0, HardSync, WindowSync, PinchPlus, StretchMinus, Flex, PulseWidth, SkewPlus, SkewMinus,
    SkewBipolar, Invert, Reflect, BitStep, CurveMap, WaveFold, ValveDrive, DampLp, EdgeHp,
    CrossFmWave, CrossPhase, CrossAmp, CrossRing, TexFm, SubFm
};
constexpr int kNumWarpModes = 24;

} // namespace Brimlark
