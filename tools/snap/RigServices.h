// Editor services for tests and the snapshot tool: a clock that moves only when told, and menus that
// are either recorded (no display needed) or shown by the framework.
#pragma once

#include "editor/EditorServices.h"

#include <functional>
#include <vector>

namespace Brimlark::snap
{

// One item of a recorded menu, its sub-menu included.
struct MenuEntry
{
    juce::String text;
    int id = 0;
    bool enabled = true, ticked = false, separator = false, header = false;
    std::vector<MenuEntry> subMenu;
};
std::vector<MenuEntry> recordMenu (const juce::PopupMenu& menu);
// The first entry, anywhere in the tree, whose text is `text`; nullptr when there is none.
const MenuEntry* findMenuEntry (const std::vector<MenuEntry>& entries, const juce::String& text);
const MenuEntry* findMenuEntry (const std::vector<MenuEntry>& entries, int id);

struct ShownMenu
{
    std::vector<MenuEntry> entries;
    juce::Rectangle<int> targetArea;
    int minimumWidth = 0;
    int itemHeight = 0;
    bool hasParent = false;
    std::function<void (int)> onClose;
    bool closed = false;
};

class RigServices final : public EditorServices
{
public:
    // With `frameworkMenus` the framework shows the menus (this needs a display); otherwise they are
    // recorded and stay open until a test closes them.
    explicit RigServices (bool frameworkMenus = false);

    double nowMs() override { return clockMs; }
    void showMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>) override;
    void dismissMenusOf (juce::Component& parent) override;

    void advance (double ms) { clockMs += ms; }

    // Recorded menus, oldest first.
    std::vector<ShownMenu> menus;
    ShownMenu* lastMenu() { return menus.empty() ? nullptr : &menus.back(); }
    // Closes the last open menu with `id` (0: dismissed), as the framework would.
    void closeLastMenu (int id);
    // Closes menu `index` (in showing order) with `id`, if it is still open.
    void closeMenu (std::size_t index, int id);
    // Menus dismissed by an editor whose callbacks have not come yet.
    std::vector<std::function<void (int)>> lateCallbacks;

    double clockMs = 10000.0;

private:
    bool frameworkMenus;
    std::unique_ptr<EditorServices> framework;
};

} // namespace Brimlark::snap
