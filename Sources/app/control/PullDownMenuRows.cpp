/*
 * Turns a menu's items into JSON for the queries that report menus. describe holds the menu's
 * control lock throughout, which covers the NoLock title lookup in itemOf as well as the font and
 * the open list's position used for the row frames.
 */
#include "app/control/PullDownMenuRows.h"

#include "core/RWLockGuards.h"
#include "platform/linux/SDLInputTranslation.h"
#include "platform/linux/control/ControlWindows.h"
#include "render/Font.h"
#include "ui/PullDownMenu.h"
#include "ui/PullDownView.h"

namespace orvel {

namespace {

nlohmann::json itemOf(const PullDownMenu& menu, const MenuItem& item)
{
    // A separator has no other fields of its own, but it still counts as a row when the frames are
    // worked out.
    if (item.isSeparator())
        return { { "separator", true } };
    std::string key;
    // An item without a key equivalent reports an empty string.
    if (item.key)
        key = stringOfCodePoint(item.key).asCString();
    return { { "title", menu.titleOfItemNoLock(item).asCString() }, { "id", item.menuID }, { "key", key },
        { "modifiers", item.modifiers }, { "enabled", item.enabled }, { "checked", item.checked } };
}

// Where an open menu shows its row, as PullDownMenu finds the row under the pointer.
Rectangle rowOf(const Rectangle& list, Font& font, int index)
{
    // With a margin of 4, a font height of 16 and a spacing of 2, the row at index 3 starts 4 + 3
    // * 18 = 58 below the list's top and is 16 high.
    float top = list.top + float(PullDownMenu::listMargin + index * (font.height() + PullDownMenu::rowSpacing));
    return { list.left, top, list.right, top + float(font.height()) };
}

} // namespace

nlohmann::json PullDownMenuRows::describe(PullDownMenu& menu, const std::vector<MenuItem>& items)
{
    nlohmann::json shown = nlohmann::json::array();
    ReadLockHold hold(menu.controlLock());
    // Null for a closed menu, whose items are then listed without frames.
    PullDownView* list = menu.isDown() ? menu.pullDownView() : nullptr;
    Rectangle listRect = list ? list->absRect() : Rectangle {};
    for (size_t index = 0; index < items.size(); ++index) {
        nlohmann::json item = itemOf(menu, items[index]);
        if (list && menu.font)
            item["frame"] = ControlWindows::rectangle(rowOf(listRect, *menu.font, int(index)));
        shown.push_back(item);
    }
    return shown;
}

} // namespace orvel
