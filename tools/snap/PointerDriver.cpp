// Drives a component's mouse handlers the way the framework does.
#include "PointerDriver.h"

namespace Brimlark::snap
{

// Builds synthetic mouse events from the main mouse source and delivers them straight to the
// target's handlers. Between calls it keeps the held modifiers, the press point, the last point,
// the click count and whether a drag happened. press must come before dragTo and release, which
// reuse what it stored. In each event the target is both the event and originating component, and
// the press time equals the event time.
juce::MouseEvent PointerDriver::event (juce::Point<float> at, int clicks, bool wasDragged) const
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (held),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt, now, clicks,
                             wasDragged);
}

void PointerDriver::press (juce::Point<float> at, int modifiers, int clicks)
{
    held = modifiers;
    downAt = lastAt = at;
    clickCount = clicks;
    dragged = false;
    target.mouseDown (event (at, clicks, false));
}

void PointerDriver::dragTo (juce::Point<float> to)
{
    lastAt = to;
    dragged = true;
    target.mouseDrag (event (to, clickCount, true));
}

void PointerDriver::release()
{
    // mouseUp still carries the held buttons, cleared only afterwards, and lands at the last drag
    // point.
    target.mouseUp (event (lastAt, clickCount, dragged));
    held = 0;
}

void PointerDriver::click (juce::Point<float> at, int modifiers)
{
    press (at, modifiers);
    release();
}

void PointerDriver::doubleClick (juce::Point<float> at)
{
    press (at, kLeft, 1);
    release();
    press (at, kLeft, 2);
    release();
    // The double-click event carries the left button even though both presses were already
    // released.
    held = kLeft;
    target.mouseDoubleClick (event (at, 2, false));
    held = 0;
}

void PointerDriver::wheel (juce::Point<float> at, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    target.mouseWheelMove (event (at, 0, false), details);
}

} // namespace Brimlark::snap
