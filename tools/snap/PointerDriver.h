// Drives a component's mouse handlers the way the framework does for a person's hand: presses,
// drags and releases from the main mouse source, with buttons, Shift and click counts.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brimlark::snap
{

class PointerDriver
{
public:
    explicit PointerDriver (juce::Component& target) : target (target) {}

    static constexpr int kLeft = juce::ModifierKeys::leftButtonModifier;
    static constexpr int kRight = juce::ModifierKeys::rightButtonModifier;
    static constexpr int kShift = juce::ModifierKeys::shiftModifier;

    void press (juce::Point<float> at, int modifiers = kLeft, int clicks = 1);
    void dragTo (juce::Point<float> to);
    void release();
    void click (juce::Point<float> at, int modifiers = kLeft);
    // Down, up, down, up, then the double-click, as the framework sends them.
    void doubleClick (juce::Point<float> at);
    void wheel (juce::Point<float> at, float deltaY);

private:
    juce::MouseEvent event (juce::Point<float> at, int clicks, bool dragged) const;

    juce::Component& target;
    juce::Point<float> downAt, lastAt;
    int held = 0;
    int clickCount = 1;
    bool dragged = false;
};

} // namespace Brimlark::snap
