// The header bar: logo, oscilloscope, menus, preset box, page tabs, OUTPUT knob and meters.
#include "editor/panels/HeaderBar.h"

#include "editor/BrimlarkAudioProcessorEditor.h"
#include "editor/look/EditorFonts.h"
#include "editor/widgets/Glyphs.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/FactoryPresetBank.h"

namespace Brimlark
{
namespace
{
using namespace EditorColours;

// The logo is scaled so its text is this wide: logoScale divides this by the width measured at
// kLogoBaseSize.
constexpr float kLogoWidth = 145.0f;
constexpr float kLogoBaseSize = 18.5f;
// The trace runs from x 174 to 290 about this centre line, inside the scope well drawn from 170 to
// 294.
constexpr float kScopeCentreY = 34.5f;
constexpr float kScopeLeft = 174.0f;
constexpr float kScopeWidth = 116.0f;
const juce::Colour kSeparator { 0xff120f17 };
const juce::Colour kCaption { 0xff8e87a0 };

void drawHeaderButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label)
{
    g.setColour (juce::Colour (0xff322f3c));
    g.fillRoundedRectangle (r, 2.5f);
    g.setColour (juce::Colour (0xff14111a));
    g.drawRoundedRectangle (r, 2.5f, 1.0f);
    g.setColour (kCreamText);
    g.setFont (boldFont (10.0f));
    g.drawText (label, r, juce::Justification::centred, false);
}

// The text is centred in the 165 px logo column. A measured width of 100 gives scale 1.45, a
// 26.825 px font, about 145 px of text and x near 10. The bar behind the text is max(scale, 1)
// thick and centred on y 23.
void drawLogo (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff231f2b));
    g.fillRect (0, 0, 165, 68);
    g.setColour (kSeparator);
    g.fillRect (165, 0, 1, 69);

    const juce::String logo ("BRIMLARK");
    const float scale = logoScale (boldFont (kLogoBaseSize).getStringWidthFloat (logo));
    const auto font = boldFont (kLogoBaseSize * scale);
    const float width = font.getStringWidthFloat (logo);
    const float x = (165.0f - width) / 2.0f;
    g.setFont (font);
    g.setColour (kCreamText);
    g.drawText (logo, juce::Rectangle<float> (x, 8.0f, width + 1.0f, 30.0f), juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff383345));
    g.fillRect (x, 23.0f - std::max (scale, 1.0f) / 2.0f, width, std::max (scale, 1.0f));

    g.setFont (regularFont (9.2f));
    g.setColour (juce::Colour (0xff9b94ad));
    // JucePlugin_VersionString is the version macro that the JUCE project settings define.
    g.drawText ("v" + juce::String (JucePlugin_VersionString), juce::Rectangle<float> (115.0f, 44.0f, 42.0f, 18.0f),
                juce::Justification::centredRight, false);
}

void drawTab (juce::Graphics& g, int cell, bool active)
{
    const float x = 777.5f + 66.0f * (float) cell;
    const float centre = x + 31.5f;
    const juce::Rectangle<float> r { x, 0.0f, 63.0f, 67.0f };
    g.setColour (active ? kHeaderCellActive : kHeaderCellIdle);
    g.fillRect (r);
    g.setColour (active ? juce::Colour (0xff463f58) : juce::Colour (0xff2c2838));
    g.drawRect (r, 1.0f);
    if (active)
    {
        g.setColour (kSpecGold);
        g.fillRect (x, 0.0f, 63.0f, 2.5f);
        g.setColour (kSpecGold.withAlpha (0.32f));
        g.fillEllipse (centre - 6.0f, 14.0f, 12.0f, 12.0f);
        g.setColour (kSpecGold);
    }
    else
    {
        g.setColour (juce::Colour (0xff16131c));
    }
    g.fillEllipse (centre - 3.0f, 17.0f, 6.0f, 6.0f);
    g.setColour (active ? kCreamText : juce::Colour (0xff9e97b0));
    g.setFont (boldFont (9.5f));
    g.drawText (kHeaderTabs[(size_t) cell].label, juce::Rectangle<float> (x, 40.0f, 63.0f, 20.0f),
                juce::Justification::centred, false);
}

// `area` starts and ends on the centre line so its filled shape hangs between the trace and the
// line. `trace` is only the stroked curve, drawn over that fill.
void drawScopeTrace (juce::Graphics& g, const BrimlarkAudioProcessor& processor)
{
    juce::Path trace, area;
    area.startNewSubPath (kScopeLeft, kScopeCentreY);
    for (int m = 0; m < kScopePoints; ++m)
    {
        const auto p = scopeTracePoint (processor, m);
        if (m == 0)
            trace.startNewSubPath (p);
        else
            trace.lineTo (p);
        area.lineTo (p);
    }
    area.lineTo (kScopeLeft + kScopeWidth, kScopeCentreY);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (kSpecMagenta.withAlpha (0.36f), 0.0f, 4.0f, kSpecMagenta.withAlpha (0.05f),
                                             0.0f, 65.0f, false));
    g.fillPath (area);
    g.setColour (kSpecGold);
    g.strokePath (trace, juce::PathStrokeType (1.7f));
}

// Segments 1 to 16 are stacked upward 3 px apart: segment 1 sits at y 55 and segment 16 at y 10.
// Unlit segments keep their colour at low alpha.
void drawMeter (juce::Graphics& g, float x, float level)
{
    for (int c = 1; c <= kMeterSegments; ++c)
    {
        const auto colour = meterSegmentColour (c);
        g.setColour (meterSegmentLit (level, c) ? colour : colour.withAlpha (0.14f));
        g.fillRect (x, 58.0f - 3.0f * (float) c, 5.0f, 2.2f);
    }
}

// NaN or infinite peaks show as silence; anything else is held to 0..1.
float clampedLevel (float level)
{
    return std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
}

// Factory programs are 1-based; 0 is Init and falls outside this range.
bool factoryIndexInRange (int index)
{
    return index >= 1 && index <= FactoryPresetBank::kNumFactoryPresets;
}
} // namespace

// The clip values equal the unclipped result at plus or minus 1: 34.5 - 24.4 = 10.1 and 34.5 +
// 24.4 = 58.9. Infinities are caught by those first two tests. NaN fails both comparisons and
// reaches the isfinite test, which puts it on the centre line. For example, 0.5 maps to 22.3.
float scopeTraceY (float s) noexcept
{
    if (s > 1.0f)
        return 10.1f;
    if (s < -1.0f)
        return 58.9f;
    if (! std::isfinite (s))
        return kScopeCentreY;
    return kScopeCentreY - 24.4f * s;
}

// Sample positions step by 4 from scopeWritePos, and the double modulo wraps them into
// 0..kScopeSize-1 even when the sum is negative. m runs 0 to 63, so x goes from 174 at m = 0 to
// 290 at m = 63.
juce::Point<float> scopeTracePoint (const BrimlarkAudioProcessor& processor, int m)
{
    const int index = ((processor.scopeWritePos + 4 * m) % kScopeSize + kScopeSize) % kScopeSize;
    return { kScopeLeft + kScopeWidth * (float) m / 63.0f, scopeTraceY (processor.scopeRing[(size_t) index]) };
}

// A segment lights once the level reaches 0.04 below its share of full scale. At level 0.5,
// segment 8 (0.46) lights and segment 9 (0.5225) does not, so 8 are lit. At level 0 even segment 1
// (0.0225) stays dark.
bool meterSegmentLit (float level, int c) noexcept
{
    return (float) c / (float) kMeterSegments - 0.04f <= level;
}

// By segment: 15 and 16 (d 0.9375 and 1) take the first colour, 12 to 14 take kSpecGold, 8 to 11
// take the third colour, and 1 to 7 take kSpecTeal.
juce::Colour meterSegmentColour (int c) noexcept
{
    const float d = (float) c / (float) kMeterSegments;
    if (d > 0.88f)
        return juce::Colour (0xfff43f5e);
    if (d > 0.7f)
        return kSpecGold;
    if (d > 0.45f)
        return juce::Colour (0xffa3e635);
    return kSpecTeal;
}

// A measured width of 100 gives 145 / 100 = 1.45. Any width of 1 or less takes the fixed fallback.
float logoScale (float measuredWidth) noexcept
{
    // Without a usable measurement (no font), the scale a typical face gives.
    return measuredWidth > 1.0f ? kLogoWidth / measuredWidth : 1.35f;
}

// A user preset shows its author, or its pack when no author is set. A factory program shows the
// title of its category, (presetIndex - 1) / P. For example, presetIndex P + 1 gives category 1.
// Anything else is Init.
juce::String headerPackText (const BrimlarkAudioProcessor& processor)
{
    if (processor.isUserPreset)
        return processor.authorName.isNotEmpty() ? processor.authorName : processor.packName;
    if (factoryIndexInRange (processor.presetIndex))
        return FactoryPresetBank::getCategoryTitle ((processor.presetIndex - 1)
                                                    / FactoryPresetBank::kPresetsPerCategory);
    return "Init / Default";
}

// For a user preset the text is the pack, then the category after a separator, then the
// description in parentheses unless it repeats the pack. For a factory program it is the sub-bank
// title, found the same way buildFactoryCollection groups items. presetIndex 10 gives n = 9,
// category 0 and sub-bank 1 (when there is more than one sub-bank), matching the menu's programs 9
// to 16.
juce::String headerTimbreText (const BrimlarkAudioProcessor& processor)
{
    if (processor.isUserPreset)
    {
        auto text = processor.packName;
        if (processor.categoryName.isNotEmpty())
            text << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) << processor.categoryName;
        if (processor.description.isNotEmpty() && processor.description != processor.packName)
            text << " (" << processor.description << ")";
        return text;
    }
    if (factoryIndexInRange (processor.presetIndex))
    {
        const int n = processor.presetIndex - 1;
        return FactoryPresetBank::getSubBankTitle (n / FactoryPresetBank::kPresetsPerCategory,
                                                   (n / 8) % FactoryPresetBank::kSubBanksPerCategory);
    }
    return "Clean Sawtooth Init";
}

juce::String armedSourceText (ModSource source)
{
    return "MOD: " + getModSourceName (source) + juce::String (juce::CharPointer_UTF8 (" (Drag \xe2\x88\xa9)"));
}

// A tab is active only while no overlay is open and editorPage equals its page. While the arp view
// is open, no tab is highlighted.
void HeaderBar::paintStatic (juce::Graphics& g)
{
    const auto& processor = editor.getProcessor();
    g.setColour (kHeaderDarkBg);
    g.fillRect (0, 0, 1190, 69);
    drawLogo (g);

    const juce::Rectangle<float> scope { 170.0f, 4.0f, 124.0f, 61.0f };
    drawVelvetCavity (g, scope);
    g.setColour (juce::Colour (0xff3c374a));
    g.drawRect (scope, 1.0f);
    g.setColour (kGridLine);
    g.fillRect (172, 34, 120, 1);

    drawHeaderButton (g, { 298.0f, 4.0f, 124.0f, 29.0f }, "MENU");
    drawHeaderButton (g, { 298.0f, 36.0f, 60.0f, 29.0f }, "UNDO");
    drawHeaderButton (g, { 362.0f, 36.0f, 60.0f, 29.0f }, "REDO");
    g.setColour (kSeparator);
    g.fillRect (425, 0, 1, 69);

    const juce::Rectangle<float> presetBox { 428.0f, 4.0f, 344.0f, 30.0f };
    g.setColour (kRecessedBox);
    g.fillRoundedRectangle (presetBox, 3.0f);
    g.setColour (juce::Colour (0xff3c374a));
    g.drawRoundedRectangle (presetBox, 3.0f, 1.0f);
    g.setColour (kSpecBlue);
    g.drawRect (juce::Rectangle<float> (436.0f, 12.0f, 13.0f, 13.0f), 1.3f);
    g.fillRect (439.0f, 12.0f, 7.0f, 5.0f);
    // This divider marks the left edge of the stepping arrows. Their click zones, 719 to 745 and
    // 746 to 772, line up with the two glyphs drawn next.
    g.fillRect (719, 8, 1, 22);
    g.setFont (boldFont (12.0f));
    g.drawText ("<", juce::Rectangle<float> (720.0f, 4.0f, 24.0f, 30.0f), juce::Justification::centred, false);
    g.drawText (">", juce::Rectangle<float> (746.0f, 4.0f, 24.0f, 30.0f), juce::Justification::centred, false);

    g.setColour (kCaption);
    g.setFont (boldFont (10.0f));
    g.drawText ("PACK:", juce::Rectangle<float> (432.0f, 42.0f, 40.0f, 20.0f), juce::Justification::centredLeft, false);
    g.drawText ("TIMBRE:", juce::Rectangle<float> (562.0f, 42.0f, 48.0f, 20.0f), juce::Justification::centredLeft,
                false);
    g.setColour (juce::Colour (0xff342f40));
    g.fillRect (556, 42, 1, 20);

    g.setColour (juce::Colour (0xff06040a));
    g.fillRect (775, 0, 333, 69);
    g.setColour (kSeparator);
    g.fillRect (775, 0, 1, 69);
    g.fillRect (1107, 0, 1, 69);
    for (int cell = 0; cell < (int) kHeaderTabs.size(); ++cell)
        drawTab (g, cell, processor.editorOverlay == 0 && processor.editorPage == kHeaderTabs[(size_t) cell].page);
    g.setColour (kSeparator);
    g.fillRect (0, 68, 1190, 1);
}

// Everything that follows processor state is drawn here: the scope trace, the preset name, the
// menu chevron, the PACK text, the TIMBRE or armed-source text, and the meters.
void HeaderBar::paint (juce::Graphics& g)
{
    const auto& processor = editor.getProcessor();
    drawScopeTrace (g, processor);

    g.setColour (kCreamText);
    g.setFont (boldFont (12.5f));
    // The last argument of drawText asks for ellipses, so a long preset name is cut short within
    // its 236 px.
    g.drawText (processor.getActivePresetDisplayName(), juce::Rectangle<float> (462.0f, 4.0f, 236.0f, 30.0f),
                juce::Justification::centredLeft, true);
    drawDropdownChevron (g, 708.0f, 19.0f, kSpecBlue, 3.4f, editor.getOpenMenuAnchor());

    g.setColour (kSpecGold);
    g.setFont (regularFont (10.0f));
    g.drawText (headerPackText (processor), juce::Rectangle<float> (472.0f, 42.0f, 82.0f, 20.0f),
                juce::Justification::centredLeft, true);
    // While a modulation source is armed, its name replaces the TIMBRE text in the same slot.
    const auto armed = editor.getArmedModSource();
    if (armed != ModSource::None)
    {
        g.setColour (kSpecTeal);
        g.drawText (armedSourceText (armed), juce::Rectangle<float> (612.0f, 42.0f, 160.0f, 20.0f),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (kCreamText.withAlpha (0.85f));
        g.drawText (headerTimbreText (processor), juce::Rectangle<float> (610.0f, 42.0f, 162.0f, 20.0f),
                    juce::Justification::centredLeft, true);
    }

    // The left and right peaks are read from atomics and cleaned up before drawing, so a bad value
    // cannot spill the meter.
    drawMeter (g, 1168.0f, clampedLevel (processor.outputPeakLeft.load()));
    drawMeter (g, 1175.0f, clampedLevel (processor.outputPeakRight.load()));
}

// Every rectangle here must match what paintStatic draws. The preset name zone (456 to 718) opens
// the collection menu, and the arrows step by one preset. Tab zones are 66 px wide from x 776, so
// they also cover the 3 px gaps: cell 4 reaches 1106. The OUTPUT knob reads and writes
// global.masterGain.
void HeaderBar::addZones (ZoneBuilder& zones)
{
    auto& ed = editor;
    zones.addClickZone ({ 298.0f, 4.0f, 124.0f, 29.0f }, [&ed] { ed.showHeaderMenuPopup(); });
    // The save icon: the save dialog opens here once it exists; until then the press is only taken.
    zones.addClickZone ({ 428.0f, 4.0f, 28.0f, 30.0f }, {});
    zones.addClickZone ({ 456.0f, 4.0f, 262.0f, 30.0f }, [&ed] { ed.showPresetCollectionPopup(); });
    zones.addClickZone ({ 719.0f, 4.0f, 26.0f, 30.0f }, [&ed] { ed.stepPresetBy (-1); });
    zones.addClickZone ({ 746.0f, 4.0f, 26.0f, 30.0f }, [&ed] { ed.stepPresetBy (1); });
    for (int cell = 0; cell < (int) kHeaderTabs.size(); ++cell)
    {
        const int page = kHeaderTabs[(size_t) cell].page;
        zones.addClickZone ({ 776.0f + 66.0f * (float) cell, 0.0f, 66.0f, 69.0f },
                            [&ed, page] { ed.switchToPage (page); });
    }

    auto& processor = zones.processor;
    zones.addKnobZone (
        { 1110.0f, 4.0f, 48.0f, 60.0f }, "OUTPUT", processor.global.masterGain, kSpecGold, KnobStyle::Master,
        (int) ModDestination::OutputGain, [&processor] (float v) { processor.global.masterGain = v; }, 0.82f);
}

} // namespace Brimlark
