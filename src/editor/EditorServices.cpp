// The framework's clock and pop-up menus behind the editor's services.
#include "editor/EditorServices.h"

namespace Brimlark
{
namespace
{
class FrameworkServices final : public EditorServices
{
public:
    double nowMs() override { return juce::Time::getMillisecondCounterHiRes(); }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> onClose) override
    {
        juce::PopupMenu shown (menu);
        shown.showMenuAsync (options, std::move (onClose));
    }

    void dismissMenusOf (juce::Component& parent) override
    {
        // A menu shown inside a component is a child of it named "menu"; sub-menus are its siblings.
        // They let go of the look-and-feel first, which is about to be deleted with the editor.
        for (int i = parent.getNumChildComponents(); --i >= 0;)
        {
            auto* child = parent.getChildComponent (i);
            if (child == nullptr || child->getName() != "menu")
                continue;
            child->setLookAndFeel (nullptr);
            const bool modal = child->isCurrentlyModal (false);
            parent.removeChildComponent (child);
            // The modal root is deleted by the framework once its (guarded) callback has run.
            if (modal)
                child->exitModalState (0);
        }
    }
};
} // namespace

std::unique_ptr<EditorServices> makeDefaultEditorServices()
{
    return std::make_unique<FrameworkServices>();
}

} // namespace Brimlark
