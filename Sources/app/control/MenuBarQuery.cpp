/*
 * Answers the "menus" command from the first menu bar found in a window's view tree. The search
 * runs under the structure lock and returns the bar retained; menusOf then works without that
 * lock, copies the menu list under the bar's own lock, and has PullDownMenuRows describe the items
 * of each menu.
 */
#include "app/control/MenuBarQuery.h"

#include "app/control/PullDownMenuRows.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Window.h"
#include "platform/linux/control/ControlCommands.h"
#include "platform/linux/control/ControlWindows.h"
#include "ui/MenuBar.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// The first menu bar of the tree, retained; null when there is none.
MenuBar* retainedMenuBar(View& view)
{
    // Tested before the sub-views, so a bar is returned without looking inside it.
    if (auto* bar = dynamic_cast<MenuBar*>(&view)) {
        bar->retain();
        return bar;
    }
    for (View* sub : view.subViews()) {
        // The inner call has already retained the bar, so it is passed up without a second retain.
        if (MenuBar* bar = retainedMenuBar(*sub))
            return bar;
    }
    return nullptr;
}

nlohmann::json menusOf(MenuBar& bar, bool validate)
{
    std::vector<PullDownMenu*> menus;
    {
        // Covers only the copying and retaining; the menus are validated and described after this
        // lock is released.
        ReadLockHold hold(bar.menusLock());
        menus = bar.menusNoLock();
        for (PullDownMenu* menu : menus)
            menu->retain();
    }
    nlohmann::json all = nlohmann::json::array();
    for (PullDownMenu* menu : menus) {
        // A local copy: validateItem is given these items and the rows are described from them, so
        // its changes reach the answer without this code writing them to the menu.
        std::vector<MenuItem> items = menu->items();
        if (validate) {
            for (MenuItem& item : items)
                bar.validateItem(item);
        }
        nlohmann::json shown = PullDownMenuRows::describe(*menu, items);
        all.push_back({ { "title", menu->caption().asCString() }, { "open", menu->isDown() },
            { "frame", ControlWindows::rectangle(menu->absRect()) }, { "items", shown } });
        menu->release();
    }
    return all;
}

} // namespace

void MenuBarQuery::add()
{
    ControlCommands::add("menus", [](const nlohmann::json& request) {
        Window& window = ControlWindows::windowOf(request);
        MenuBar* bar = nullptr;
        {
            ReadLockHold hold(View::structLock());
            if (RootView* root = window.rootView())
                bar = retainedMenuBar(*root);
        }
        if (!bar)
            throw ControlError("the window has no menu bar");
        nlohmann::json menus = menusOf(*bar, controlField<bool>(request, "validate", false));
        bar->release();
        return menus;
    });
}

} // namespace orvel
