/*
 * Builds the items of a pane's metadata pop-up and translates a chosen id back into a metadata
 * group or a layout's field ids. Two tables hold the fixed ids, one for each pane, and layout ids
 * count up from layoutChoiceBase. MBMetadataChoice keeps the choice itself: rebuild refills the
 * pop-up and shows the choice again, takeFromPopup takes over what the user picked.
 */
#include "browser/panes/MBMetadataMenu.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "platform/linux/Language.h"
#include "ui/PopupButton.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvel {

namespace {

struct GroupItem {
    int id;
    int textSlot;
    int group;
};

// In menu order.
constexpr GroupItem metadataItems[] = {
    { 2, 156, 0 }, { 3, 6, 1 }, { 4, 235, 2 }, { 5, 433, 6 }, { 6, 321, 3 }, { 7, 28, 4 }, { 8, 297, 5 },
    { 10, 496, 7 },
};
// The ids differ from those of the other table: group 1 is id 1 here and id 3 there, so a choice
// means something only together with its pane. Item 10 carries group -1, as an unknown id does, so
// callers must test for searchKeywords themselves.
constexpr GroupItem searchItems[] = {
    { 2, 156, 0 }, { 10, 83, -1 }, { 1, 6, 1 }, { 3, 235, 2 }, { 4, 433, 6 }, { 5, 321, 3 }, { 6, 28, 4 },
    { 7, 297, 5 }, { 9, 496, 7 },
};
constexpr int allTextSlot = 12;

MenuItem itemOf(int id, const String& title) { return MenuItem(id, title, false, 0, 0, orvel_LanguageAny); }

} // namespace

std::vector<MenuItem> MBMetadataMenu::items(Pane pane, MediaBrowserLibrary* catalogue)
{
    std::vector<MenuItem> menu;
    if (pane == MetadataPane) {
        for (const GroupItem& item : metadataItems)
            menu.push_back(itemOf(item.id, tableText(item.textSlot)));
    } else {
        for (const GroupItem& item : searchItems)
            menu.push_back(itemOf(item.id, tableText(item.textSlot)));
    }
    menu.push_back(itemOf(0, String()));
    if (catalogue && !catalogue->customLayouts().empty()) {
        int i = 0;
        // The id follows the position, so the third layout is 1002, and a stored choice names
        // whichever layout stands there now.
        for (const CustomMetadataLayout& layout : catalogue->customLayouts())
            menu.push_back(itemOf(layoutChoiceBase + i++, layout.name));
        menu.push_back(itemOf(0, String()));
    }
    menu.push_back(itemOf(allChoice(pane), tableText(allTextSlot)));
    return menu;
}

int MBMetadataMenu::groupShown(Pane pane, int choice)
{
    if (pane == MetadataPane) {
        for (const GroupItem& item : metadataItems)
            if (item.id == choice)
                return item.group;
    } else {
        for (const GroupItem& item : searchItems)
            if (item.id == choice)
                return item.group;
    }
    return -1;
}

int MBMetadataMenu::chosenID(const std::vector<MenuItem>& items, double value)
{
    // The range is tested before the cast because converting NaN or a double beyond int is
    // undefined.
    if (!std::isfinite(value) || value < 1 || value > double(INT_MAX))
        return 0;
    int id = int(value);
    for (const MenuItem& item : items)
        if (item.menuID == id && !item.isSeparator())
            return id;
    return 0;
}

std::vector<int> MBMetadataMenu::layoutFieldIDs(int choice)
{
    std::vector<int> ids;
    if (choice < layoutChoiceBase)
        return ids;
    GetCurrentLibraryAutoRelease current;
    if (MediaBrowserLibrary* catalogue = current.library) {
        catalogue->lock(false);
        size_t index = size_t(choice - layoutChoiceBase);
        if (index < catalogue->customLayouts().size())
            ids = catalogue->customLayouts()[index].metadata;
        catalogue->unlock(false);
    }
    return ids;
}

void MBMetadataMenu::currentFields(std::vector<int>& ids, std::map<int, String>& names)
{
    GetCurrentLibraryAutoRelease current;
    if (MediaBrowserLibrary* catalogue = current.library) {
        catalogue->lock(false);
        catalogue->getMetadataFields(ids, true);
        catalogue->getMetadataMetadataIDtoStringFields(names, true);
        catalogue->unlock(false);
    }
}

String MBMetadataMenu::afterFirstColon(const String& name)
{
    int colon = name.find(String(":"));
    return colon >= 0 ? name.subString(colon + 1) : name;
}

// The inner block gives up the data lock and the catalogue before the pop-up is touched. Unless it
// is reset, the choice then comes from m_choice, not from the pop-up's old value.
void MBMetadataChoice::rebuild(bool resetChoice)
{
    {
        GetCurrentLibraryAutoRelease current;
        if (current.library)
            current.library->lock(false);
        m_items = MBMetadataMenu::items(m_pane, current.library);
        if (current.library)
            current.library->unlock(false);
    }
    popup->setItems(m_items);
    set(resetChoice ? MBMetadataMenu::metadataUser : m_choice);
}

// May run before the pop-up exists: the choice is kept and rebuild shows it later. A negative
// choice is kept too, though the pop-up gets 0.
void MBMetadataChoice::set(int choice)
{
    m_choice = choice;
    if (popup)
        popup->setDoubleValue(double(std::max(choice, 0)), 0, false);
}

// A result of 0, for a separator or no item, leaves the former choice in place.
void MBMetadataChoice::takeFromPopup()
{
    if (int chosen = MBMetadataMenu::chosenID(m_items, popup->doubleValue(0)))
        m_choice = chosen;
}

} // namespace orvel
