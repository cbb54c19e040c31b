// The look of every pop-up menu and combo box of the editor.
#include "editor/look/BrimlarkDropdownLookAndFeel.h"

#include "editor/look/EditorFonts.h"
#include "editor/look/SynthTheme.h"

namespace Brimlark
{
namespace
{
using namespace EditorColours;

constexpr float kItemFontSize = 11.0f;
constexpr float kHeaderFontSize = 9.5f;

// Fills a two-pixel band across the full width with a horizontal gradient from kSpecBlue at the
// left edge to kSpecMagenta at the right, passing through kSpecGold at 55 percent. The popup
// background and the resizable frame both call it, so the two kinds of window share the same top
// accent.
void drawTopStrip (juce::Graphics& g, int width)
{
    juce::ColourGradient strip (kSpecBlue, 0.0f, 0.0f, kSpecMagenta, (float) width, 0.0f, false);
    strip.addColour (0.55, kSpecGold.withAlpha (0.9f));
    g.setGradientFill (strip);
    g.fillRect (0, 0, width, 2);
}

// Rounds the measured width up so the integer never clips the text: a string 57.2 px wide reserves
// 58 px.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

// The colour identifiers set here are read by the LookAndFeel_V4 base drawing code and by
// drawComboBox through box.findColour. A colour set on an individual box therefore overrides them.
// The editor is held by reference, so it must outlive this object.
BrimlarkDropdownLookAndFeel::BrimlarkDropdownLookAndFeel (juce::Component& e) : editor (e)
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff15111d));
    setColour (juce::PopupMenu::textColourId, kCreamText);
    setColour (juce::PopupMenu::headerTextColourId, kSpecGold);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff273248));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::ComboBox::backgroundColourId, kRecessedBox);
    setColour (juce::ComboBox::textColourId, kCreamText);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff3e394b));
    setColour (juce::ComboBox::arrowColourId, kSpecBlue);
}

// A menu whose options already name a parent keeps that parent. Every other menu is placed inside
// the editor component.
juce::Component* BrimlarkDropdownLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;
    return &editor;
}

// Draws the strip first and then two one-pixel outlines over it: a near-black outer rectangle and
// an inner one in kSpecBlue at alpha 0x94 out of 255.
void BrimlarkDropdownLookAndFeel::drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&)
{
    drawTopStrip (g, w);
    g.setColour (juce::Colour (0xff09070d));
    g.drawRect (0, 0, w, h, 1);
    g.setColour (kSpecBlue.withAlpha ((juce::uint8) 0x94));
    g.drawRect (1, 1, w - 2, h - 2, 1);
}

// Draws a one-pixel line at the horizontal centre of the separator column, inset 2 px at the top
// and bottom. With the 3 px column width declared in the header, this leaves one pixel of gap on
// each side of the line.
void BrimlarkDropdownLookAndFeel::drawPopupMenuColumnSeparatorWithOptions (juce::Graphics& g,
                                                                           const juce::Rectangle<int>& bounds,
                                                                           const juce::PopupMenu::Options&)
{
    g.setColour (juce::Colour (0xff2c263b));
    g.fillRect (bounds.getCentreX(), bounds.getY() + 2, 1, bounds.getHeight() - 4);
}

// Builds the background in layers: a vertical three-stop fill, then a radial vignette. The
// vignette is centred in the menu and fades to transparent at the top-left corner, so its radius
// reaches the corners. The strip and the two outlines are drawn last so that neither fill covers
// them.
void BrimlarkDropdownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width, h = (float) height;
    juce::ColourGradient body (juce::Colour (0xff1d1828), 0.0f, 0.0f, juce::Colour (0xff110e18), 0.0f, h, false);
    body.addColour (0.45, juce::Colour (0xff16121f));
    g.setGradientFill (body);
    g.fillAll();
    g.setGradientFill (juce::ColourGradient (kDisplayVignette.withAlpha (0.42f), w / 2.0f, h / 2.0f,
                                             juce::Colours::transparentBlack, 0.0f, 0.0f, true));
    g.fillAll();
    drawTopStrip (g, width);
    g.setColour (juce::Colour (0xff09070d));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (kSpecBlue.withAlpha (0.52f));
    g.drawRect (1, 1, width - 2, height - 2, 1);
}

// Forwards to the plain overload so both entry points draw the same background.
void BrimlarkDropdownLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                      const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

// The sign of d flips the chevron. For the up arrow d is -2.2, so the two outer points sit at cy +
// 2.2 and the tip sits at cy - 2.2, pointing upward.
void BrimlarkDropdownLookAndFeel::drawPopupMenuUpDownArrowWithOptions (juce::Graphics& g, int width, int height,
                                                                       bool isScrollUpArrow,
                                                                       const juce::PopupMenu::Options&)
{
    g.setColour (juce::Colour (0xff181422));
    g.fillRect (1, 1, width - 2, height - 2);
    const float cx = (float) width / 2.0f, cy = (float) height / 2.0f;
    const float d = isScrollUpArrow ? -2.2f : 2.2f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.5f, cy - d);
    chevron.lineTo (cx, cy + d);
    chevron.lineTo (cx + 4.5f, cy - d);
    g.setColour (kSpecBlue);
    g.strokePath (chevron, juce::PathStrokeType (1.8f));
}

// The button position arguments are ignored. The arrow is always drawn between 16.6 and 9.4 px
// from the right edge, the area that positionComboBoxText keeps the label out of.
void BrimlarkDropdownLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                                int, int, juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    // The outline switches to kSpecBlue while the box is pressed, and otherwise uses the box's own
    // outline colour.
    g.setColour (isButtonDown ? kSpecBlue : box.findColour (juce::ComboBox::outlineColourId));
    // Offsetting by half a pixel and shrinking by one keeps the stroke inside the bounds instead
    // of half of it being clipped at the edge.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.0f, 1.1f);
    juce::Path arrow;
    arrow.startNewSubPath (w - 16.6f, h / 2.0f - 1.6f);
    arrow.lineTo (w - 13.0f, h / 2.0f + 2.2f);
    arrow.lineTo (w - 9.4f, h / 2.0f - 1.6f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (arrow, juce::PathStrokeType (1.7f));
}

juce::Font BrimlarkDropdownLookAndFeel::getPopupMenuFont()
{
    return boldFont (kItemFontSize);
}

// Handles three cases. Separators are a fixed 50 by 7. Section headers arrive with a height of -1.
// Ordinary items use the standard height, or 22 when that height is 0 or less.
void BrimlarkDropdownLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                             int standardMenuItemHeight, int& idealWidth,
                                                             int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 7;
        return;
    }
    if (standardMenuItemHeight == -1)
    {
        // Section header: the framework grows these by half the height and a quarter of the width.
        const int width = textWidth (boldFont (kHeaderFontSize), text) + 36;
        // Computes the ceiling of four fifths of the width, so the framework's one-quarter growth
        // lands back near the measured size. A 96 px header gives (384 + 4) / 5 = 77, which grows
        // to about 96. The 16 px height grows to about 24.
        idealWidth = (width * 4 + 4) / 5;
        idealHeight = 16;
        return;
    }
    // Adds 46 px of padding to the text width to cover the marker column on the left and the
    // margin or chevron on the right.
    idealWidth = textWidth (boldFont (kItemFontSize), text) + 46;
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 22;
}

// Forwards so both sizing entry points measure items the same way.
void BrimlarkDropdownLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                                        int standardMenuItemHeight, int& idealWidth,
                                                                        int& idealHeight,
                                                                        const juce::PopupMenu::Options&)
{
    getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

// Insets the header box 3 px on each side and 1 px at the top and bottom. It then draws a
// one-pixel rule along the bottom of the area and a kSpecGold pill 5 px inside the box. The name
// is upper-cased and fitted on a single line starting 14 px in.
void BrimlarkDropdownLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g,
                                                                         const juce::Rectangle<int>& area,
                                                                         const juce::String& sectionName,
                                                                         const juce::PopupMenu::Options&)
{
    const auto a = area.toFloat();
    const juce::Rectangle<float> box { a.getX() + 3.0f, a.getY() + 1.0f, a.getWidth() - 6.0f, a.getHeight() - 2.0f };
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff262034), 0.0f, box.getY(), juce::Colour (0xff1b1625),
                                             0.0f, box.getBottom(), false));
    g.fillRoundedRectangle (box, 2.5f);
    g.setColour (juce::Colour (0xff362f49));
    g.fillRect (box.getX() + 2.0f, a.getBottom() - 1.0f, box.getWidth() - 4.0f, 1.0f);
    g.setColour (kSpecGold);
    g.fillRoundedRectangle (box.getX() + 5.0f, box.getY() + 4.0f, 2.5f, box.getHeight() - 8.0f, 1.0f);
    g.setFont (boldFont (kHeaderFontSize));
    g.drawFittedText (sectionName.toUpperCase(),
                      juce::Rectangle<int> (area.getX() + 14, area.getY(), area.getWidth() - 18, area.getHeight()),
                      juce::Justification::centredLeft, 1);
}

// Separators are drawn as a two-tone groove (a dark line with a lighter line below it) and return
// early. Other items are drawn in layers: background, marker, text, then the submenu chevron.
void BrimlarkDropdownLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                bool isHighlighted, const juce::PopupMenu::Item& item,
                                                                const juce::PopupMenu::Options&)
{
    const auto a = area.toFloat();
    if (item.isSeparator)
    {
        const float cy = a.getCentreY();
        g.setColour (juce::Colour (0xff0d0a13));
        g.fillRect (a.getX() + 8.0f, cy - 1.0f, a.getWidth() - 16.0f, 1.0f);
        g.setColour (juce::Colour (0xff2e283e));
        g.fillRect (a.getX() + 8.0f, cy, a.getWidth() - 16.0f, 1.0f);
        return;
    }

    // Clamping to zero keeps a very small area from producing a box with a negative size.
    const juce::Rectangle<float> box { a.getX() + 4.0f, a.getY() + 1.0f, std::max (a.getWidth() - 8.0f, 0.0f),
                                       std::max (a.getHeight() - 2.0f, 0.0f) };
    // A disabled item never shows the highlight, even while the pointer is over it.
    const bool highlighted = isHighlighted && item.isEnabled;
    const juce::Rectangle<float> bar { box.getX() + 1.5f, box.getY() + 2.5f, 2.5f, box.getHeight() - 5.0f };
    // The highlight takes precedence over the ticked style. A ticked item under the pointer gets
    // the blue gradient, but with a gold border and gold bar.
    if (highlighted)
    {
        g.setGradientFill (juce::ColourGradient (kSpecBlue.withAlpha (0.32f), box.getX(), box.getY(),
                                                 juce::Colour (0xff262038), box.getRight(), box.getBottom(), false));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (item.isTicked ? kSpecGold.withAlpha (0.85f) : kSpecBlue.withAlpha (0.82f));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        g.setColour (item.isTicked ? kSpecGold : kSpecBlue);
        g.fillRoundedRectangle (bar, 1.0f);
    }
    else if (item.isTicked)
    {
        g.setColour (juce::Colour (0xff231d31));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (kSpecGold.withAlpha (0.35f));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        g.setColour (kSpecGold);
        g.fillRoundedRectangle (bar, 1.0f);
    }

    // The marker column is centred 11.5 px into the box. A tick takes precedence there, so a
    // ticked item with a submenu shows the gold dot and not the small submenu dot.
    const float mx = box.getX() + 11.5f, my = box.getY() + box.getHeight() / 2.0f;
    const bool hasSubMenu = item.subMenu != nullptr;
    if (item.isTicked)
    {
        g.setColour (kSpecGold.withAlpha (0.28f));
        g.fillEllipse (mx - 5.0f, my - 5.0f, 10.0f, 10.0f);
        g.setColour (kSpecGold);
        g.fillEllipse (mx - 2.6f, my - 2.6f, 5.2f, 5.2f);
    }
    else if (hasSubMenu)
    {
        g.setColour (highlighted ? kSpecBlue.brighter (0.3f) : juce::Colour (0xff58506e));
        g.fillEllipse (mx - 1.8f, my - 1.8f, 3.6f, 3.6f);
    }

    // Resolves the text colour in this order: disabled grey, then white when highlighted, then
    // kSpecGold when ticked. Otherwise it uses the item's own colour. A default juce::Colour()
    // means none was set, so the item falls back to kCreamText.
    juce::Colour text = item.colour != juce::Colour() ? item.colour : kCreamText;
    if (! item.isEnabled)
        text = juce::Colour (0xff68627a);
    else if (highlighted)
        text = juce::Colours::white;
    else if (item.isTicked)
        text = kSpecGold;
    const float textX = box.getX() + 21.0f;
    // The text starts 21 px into the box to clear the marker. It stops 18 px before the right edge
    // when there is a chevron and 6 px otherwise, and is never narrower than 10 px.
    const float right = box.getRight() - (hasSubMenu ? 18.0f : 6.0f);
    g.setColour (text);
    g.setFont (boldFont (kItemFontSize));
    g.drawFittedText (
        item.text,
        juce::Rectangle<float> (textX, box.getY(), std::max (right - textX, 10.0f), box.getHeight()).toNearestInt(),
        juce::Justification::centredLeft, 1);

    // The right-pointing chevron is drawn at the same height as the marker, 7.3 to 11 px in from
    // the box's right edge.
    if (hasSubMenu)
    {
        const float cy = my;
        juce::Path chevron;
        chevron.startNewSubPath (box.getRight() - 11.0f, cy - 3.5f);
        chevron.lineTo (box.getRight() - 7.3f, cy);
        chevron.lineTo (box.getRight() - 11.0f, cy + 3.5f);
        g.setColour (highlighted ? juce::Colours::white : kSpecBlue);
        g.strokePath (chevron, juce::PathStrokeType (1.6f));
    }
}

// Combo box text is half a point larger than the menu items.
juce::Font BrimlarkDropdownLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return boldFont (11.5f);
}

void BrimlarkDropdownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Takes 28 px off the width so the label ends 22 px before the right edge, clear of the arrow
    // drawn in drawComboBox at 9.4 to 16.6 px.
    label.setBounds (6, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

} // namespace Brimlark
