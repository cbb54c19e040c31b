// The look of every pop-up menu and combo box of the editor.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brimlark
{

// Each menu and combo box that uses this look has its colours and metrics set in the constructor.
// Its sizing and drawing methods share font sizes so that measured widths match the drawn text.
class BrimlarkDropdownLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    // Menus without a parent of their own open inside `editor`.
    explicit BrimlarkDropdownLookAndFeel (juce::Component& editor);

    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    // Returning true makes menus follow the scale of the component they are shown for.
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return true; }
    // Both border entry points return 4, so the older and the options-taking calls agree. This
    // leaves room for the two-pixel top strip and the two outlines the background draws.
    int getPopupMenuBorderSize() override { return 4; }
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override { return 4; }
    int getMenuWindowFlags() override { return 0; } // no drop shadow
    // The 3 px width gives drawPopupMenuColumnSeparatorWithOptions room for a centred one-pixel
    // line.
    int getPopupMenuColumnSeparatorWidthWithOptions (const juce::PopupMenu::Options&) override { return 3; }
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;
    void drawPopupMenuColumnSeparatorWithOptions (juce::Graphics&, const juce::Rectangle<int>&,
                                                  const juce::PopupMenu::Options&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuUpDownArrowWithOptions (juce::Graphics&, int width, int height, bool isScrollUpArrow,
                                              const juce::PopupMenu::Options&) override;
    // The button position arguments are accepted but not used by the drawing.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    // Returns the same bold size that item sizing and item drawing use.
    juce::Font getPopupMenuFont() override;
    // A standard height of -1 asks for a section header's size (the framework then adds half the
    // height and a quarter of the width).
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

private:
    // A reference only: this class does not own the editor, which must outlive it.
    juce::Component& editor;
};

} // namespace Brimlark
