// Editor services for tests and the snapshot tool.
#include "RigServices.h"

namespace Brimlark::snap
{

// Copies pop-up menus into plain trees of entries that tests can search, and keeps each menu shown
// through showMenu as a ShownMenu, in showing order. When recording, a menu stays open until
// closeLastMenu, closeMenu or dismissMenusOf marks it closed. In framework mode it is recorded
// already closed and handed to the default services. Closing moves a menu's callback out of its
// record, so these methods deliver it once.
std::vector<MenuEntry> recordMenu (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry entry;
        entry.text = item.text;
        entry.id = item.itemID;
        entry.enabled = item.isEnabled;
        entry.ticked = item.isTicked;
        entry.separator = item.isSeparator;
        entry.header = item.isSectionHeader;
        if (item.subMenu != nullptr)
            entry.subMenu = recordMenu (*item.subMenu);
        entries.push_back (std::move (entry));
    }
    return entries;
}

const MenuEntry* findMenuEntry (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& entry : entries)
    {
        if (entry.text == text)
            return &entry;
        // Depth first: an entry is tried before its sub-menu, and its sub-menu before the next
        // entry.
        if (const auto* inner = findMenuEntry (entry.subMenu, text))
            return inner;
    }
    return nullptr;
}

const MenuEntry* findMenuEntry (const std::vector<MenuEntry>& entries, int id)
{
    for (const auto& entry : entries)
    {
        // Only leaf items match, so a separator, header or sub-menu parent with the same id is
        // passed over.
        if (! entry.separator && ! entry.header && entry.subMenu.empty() && entry.id == id)
            return &entry;
        if (const auto* inner = findMenuEntry (entry.subMenu, id))
            return inner;
    }
    return nullptr;
}

RigServices::RigServices (bool useFrameworkMenus)
    : frameworkMenus (useFrameworkMenus), framework (makeDefaultEditorServices())
{
}

void RigServices::showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                            std::function<void (int)> onClose)
{
    ShownMenu shown;
    shown.entries = recordMenu (menu);
    shown.targetArea = options.getTargetScreenArea();
    shown.minimumWidth = options.getMinimumWidth();
    shown.itemHeight = options.getStandardItemHeight();
    shown.hasParent = options.getParentComponent() != nullptr;
    if (frameworkMenus)
    {
        shown.closed = true; // the framework owns it now
        framework->showMenu (menu, options, std::move (onClose));
    }
    else
    {
        shown.onClose = std::move (onClose);
    }
    menus.push_back (std::move (shown));
}

void RigServices::closeLastMenu (int id)
{
    // Walks from the newest menu back, skipping closed ones, so nested menus close innermost
    // first.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
    {
        if (it->closed)
            continue;
        it->closed = true;
        // Marked closed and the callback moved to a local before calling, so a callback that shows
        // another menu and grows the vector still runs from valid storage and cannot close this
        // menu twice.
        auto callback = std::move (it->onClose);
        if (callback)
            callback (id);
        return;
    }
}

void RigServices::closeMenu (std::size_t index, int id)
{
    if (index >= menus.size() || menus[index].closed)
        return;
    menus[index].closed = true;
    auto callback = std::move (menus[index].onClose);
    if (callback)
        callback (id);
}

void RigServices::dismissMenusOf (juce::Component& parent)
{
    if (frameworkMenus)
        framework->dismissMenusOf (parent);
    // Like the framework, the callbacks come later, from the message loop.
    for (auto& menu : menus)
    {
        if (menu.closed)
            continue;
        menu.closed = true;
        if (menu.onClose)
            lateCallbacks.push_back (std::move (menu.onClose));
    }
}

} // namespace Brimlark::snap
