#include "app/control/MenuBarQuery.h"

#include "platform/linux/SDLInputTranslation.h"
#include "platform/linux/Window.h"
#include "platform/linux/control/ControlCommands.h"
#include "platform/linux/control/ControlWindows.h"
#include "ui/MenuBar.h"
#include "render/Font.h"
#include "ui/PullDownMenu.h"
#include "ui/PullDownView.h"
#include "ui/RWLockGuards.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// The first menu bar of the tree, retained; null when there is none.
MenuBar* retainedMenuBar(View& view)
{
    if (auto* bar = dynamic_cast<MenuBar*>(&view)) {
        bar->retain();
        return bar;
    }
    for (View* sub : view.subViews()) {
        if (MenuBar* bar = retainedMenuBar(*sub))
            return bar;
    }
    return nullptr;
}

nlohmann::json itemOf(const PullDownMenu& menu, const MenuItem& item)
{
    if (item.isSeparator())
        return { { "separator", true } };
    std::string key;
    if (item.key)
        key = stringOfCodePoint(item.key).asCString();
    return { { "title", menu.titleOfItemNoLock(item).asCString() }, { "id", item.menuID }, { "key", key },
        { "modifiers", item.modifiers }, { "enabled", item.enabled }, { "checked", item.checked } };
}

// Where an open menu shows its row, as PullDownMenu finds the row under the pointer.
Rectangle rowOf(const Rectangle& list, Font& font, int index)
{
    float top = list.top + float(PullDownMenu::listMargin + index * (font.height() + PullDownMenu::rowSpacing));
    return { list.left, top, list.right, top + float(font.height()) };
}

nlohmann::json menusOf(MenuBar& bar, bool validate)
{
    std::vector<PullDownMenu*> menus;
    {
        ReadLockHold hold(bar.menusLock());
        menus = bar.menusNoLock();
        for (PullDownMenu* menu : menus)
            menu->retain();
    }
    nlohmann::json all = nlohmann::json::array();
    for (PullDownMenu* menu : menus) {
        std::vector<MenuItem> items = menu->items();
        if (validate) {
            for (MenuItem& item : items)
                bar.validateItem(item);
        }
        nlohmann::json shown = nlohmann::json::array();
        {
            ReadLockHold hold(menu->controlLock());
            PullDownView* list = menu->isDown() ? menu->pullDownView() : nullptr;
            Rectangle listRect = list ? list->absRect() : Rectangle {};
            for (size_t index = 0; index < items.size(); ++index) {
                nlohmann::json item = itemOf(*menu, items[index]);
                if (list && menu->font)
                    item["frame"] = ControlWindows::rectangle(rowOf(listRect, *menu->font, int(index)));
                shown.push_back(item);
            }
        }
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
