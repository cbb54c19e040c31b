// The editor's palette: the shared SynthTheme colours and the editor's own named colours.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Brimlark
{

// Several names describe a hue other than their value (kOscBGreen is blue, kCyanGlow is gold):
// the names are kept for what they are used for, the values are the palette.
namespace SynthTheme
{
// Inline const variables have a single definition shared by every translation unit that includes
// this header, instead of one copy per unit.
inline const juce::Colour kBgDarkest { 0xff100e14 };
inline const juce::Colour kBgChassis { 0xff1e1b24 };
inline const juce::Colour kBgPanel { 0xff25222d };
inline const juce::Colour kBgPanelLight { 0xff312e3a };
inline const juce::Colour kBgSectionHeader { 0xff191620 };
inline const juce::Colour kBgDisplay { 0xff16121c };
inline const juce::Colour kBorderDark { 0xff0d0b10 };
inline const juce::Colour kBorderSubtle { 0xff3d3848 };
inline const juce::Colour kMeterGreen { 0xffa3e635 };
inline const juce::Colour kDangerRed { 0xfff43f5e };
inline const juce::Colour kMacroYellow { 0xfff5b82e };
// kTextBright and kTextPrimary hold the same value but are separate constants, so changing one
// leaves the other as it is.
inline const juce::Colour kTextBright { 0xfff4f5f8 };
inline const juce::Colour kTextPrimary { 0xfff4f5f8 };
// kTextSecondary, kCyanGlow, kGoldUnison and kOrangeFilter hold the same value as kMacroYellow.
inline const juce::Colour kTextSecondary { 0xfff5b82e };
inline const juce::Colour kTextMuted { 0xff948ea8 };
inline const juce::Colour kOscBGreen { 0xff2e90fa };
inline const juce::Colour kCyanGlow { 0xfff5b82e };
inline const juce::Colour kOscCPurple { 0xff7c4dff };
inline const juce::Colour kGoldUnison { 0xfff5b82e };
inline const juce::Colour kOrangeFilter { 0xfff5b82e };
inline const juce::Colour kEnvelopeBlue { 0xff2e90fa };
inline const juce::Colour kLfoCyan { 0xff14b8a6 };
} // namespace SynthTheme

namespace EditorColours
{
// EditorColours repeats many SynthTheme values through separate literals; kCreamText matches
// kTextPrimary and kSpecBlue matches kEnvelopeBlue. Editing a SynthTheme constant does not update
// its match here.
inline const juce::Colour kCreamText { 0xfff4f5f8 };
// The dropdown look uses kSpecGold for header text, ticked items, header pills and the middle stop
// of the top strip.
inline const juce::Colour kSpecGold { 0xfff5b82e };
inline const juce::Colour kAmberGold { 0xfff5b82e };
inline const juce::Colour kSpecMagenta { 0xffc832e8 };
inline const juce::Colour kGraphicRuby { 0xffc832e8 };
inline const juce::Colour kPurpleArp { 0xffc832e8 };
inline const juce::Colour kSpecViolet { 0xff7c4dff };
// The dropdown look uses kSpecBlue for arrows, the inner outlines, highlighted items and the start
// of the top strip.
inline const juce::Colour kSpecBlue { 0xff2e90fa };
inline const juce::Colour kCyanAccent { 0xff2e90fa };
inline const juce::Colour kSpecTeal { 0xff14b8a6 };
inline const juce::Colour kGreenLed { 0xffa3e635 };
// kDisabledGraphStroke, kDisabledNode and kDisabledReadout share one value.
inline const juce::Colour kDisabledGraphStroke { 0xff787386 };
inline const juce::Colour kDisabledGraphFill { 0xff625d70 };
inline const juce::Colour kDisabledShimmer { 0xff4e495c };
inline const juce::Colour kDisabledNode { 0xff787386 };
inline const juce::Colour kDisabledNodeRing { 0xffa8a3b5 };
inline const juce::Colour kDisabledReadout { 0xff787386 };
inline const juce::Colour kGreenTrace { 0xffc832e8 };
inline const juce::Colour kDisplayCavity { 0xff16121c };
// The popup menu background lays this over its fill at 42 percent alpha as a radial vignette.
inline const juce::Colour kDisplayVignette { 0xff261c31 };
inline const juce::Colour kDisplaySubBar { 0xff1c1823 };
// The dropdown look sets this as the combo box background.
inline const juce::Colour kRecessedBox { 0xff120f17 };
inline const juce::Colour kGridLine { 0xff272233 };
inline const juce::Colour kLowerPanelBg { 0xff1e1b24 };
// kLowerTabActive and kHeaderCellActive hold the same value as SynthTheme::kBgPanelLight.
inline const juce::Colour kLowerTabActive { 0xff312e3a };
inline const juce::Colour kLowerTabIdle { 0xff211e28 };
// kHeaderDarkBg, kHeaderCellIdle and kLowerPanelBg hold the same value as SynthTheme::kBgChassis.
inline const juce::Colour kHeaderDarkBg { 0xff1e1b24 };
inline const juce::Colour kHeaderCellActive { 0xff312e3a };
inline const juce::Colour kHeaderCellIdle { 0xff1e1b24 };
inline const juce::Colour kSilverHeaderTop { 0xff383544 };
inline const juce::Colour kSilverHeaderBot { 0xff27242e };
inline const juce::Colour kSilverDeckTop { 0xff322f3c };
inline const juce::Colour kSilverDeckBot { 0xff24212b };
inline const juce::Colour kDarkTextOnSilver { 0xfff4f5f8 };
inline const juce::Colour kDisabledLabel { 0xff5e596c };
inline const juce::Colour kDisabledKnobAccent { 0xff726d80 };

// The window's base fill, under every panel.
inline const juce::Colour kWindowFill { 0xff121518 };
} // namespace EditorColours

} // namespace Brimlark
