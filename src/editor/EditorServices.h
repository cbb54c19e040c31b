// What the editor takes from the outside world: a monotonic clock and a way to show pop-up menus.
// A host gets the real ones; tests and the snapshot tool substitute their own.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Brimlark
{

class EditorServices
{
public:
    virtual ~EditorServices() = default;

    // Milliseconds from a monotonic clock.
    virtual double nowMs() = 0;

    // Opens `menu` asynchronously and returns at once; `onClose` receives the chosen identifier, 0 when
    // the menu was dismissed.
    virtual void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                           std::function<void (int)> onClose) = 0;

    // Closes the menus open as children of `parent` (an editor that is going away); their callbacks
    // may still arrive later.
    virtual void dismissMenusOf (juce::Component& parent) = 0;
};

// The framework's high-resolution clock and its pop-up menus.
std::unique_ptr<EditorServices> makeDefaultEditorServices();

} // namespace Brimlark
