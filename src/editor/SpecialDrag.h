// The free-form drags of the graph areas, numbered as the editor's pointer handling stores them.
#pragma once

namespace Brimlark
{

enum class SpecialDragType : int
{
    None = 0,
    WavetablePositionA = 1,
    WavetablePositionB,
    WavetablePositionC,
    FilterLevel = 4,
    FilterCutoffRes,
    FilterDriveMorph,
    EnvAttack = 7,
    EnvHold,
    EnvDecaySustain,
    EnvRelease,
    EnvAttackCurve = 11,
    EnvDecayCurve,
    EnvReleaseCurve,
    EnvZoom = 14,
    LfoNodeDrag = 15,
    LfoCurve,
    CurveStart = 17,
    CurveEnd,
    CurveShape,
    PortaCurve = 20,
    HarmonicMagnitude = 21,
    HarmonicPhase,
    HarmonicScroll,
    FrameDraw,
    ThumbnailScroll,
    StripGain = 26,
    ModSlotAmount = 27,
    RackUnitMove = 28,
    RackPaletteDrag,
    RackEqBand,
    RackScrollbar,
    MasterEqBand = 32,
    ClipNoteDrag = 33,
    ClipLanePaint,
    PitchWheelDrag = 35,
    ModWheelDrag,
    KeyboardNote = 37
};

} // namespace Brimlark
