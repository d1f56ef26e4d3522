/*
 * Matches a key press against the key equivalents of the menus and sends the chosen item's command
 * to the window's content. `perform` ties the steps together: `findAll` collects the candidates,
 * `validate` lets the content enable or refuse a copy of each, and `dispatch` sends the first one
 * enabled.
 */
#include "platform/linux/MenuKeyEquivalents.h"

#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowContent.h"

namespace orvel {

namespace {

uint32_t lowered(uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The item's modifier mask in event bits; Command goes with every key equivalent.
int eventModifiersOf(const MenuItem& item)
{
    int modifiers = CommandModifiers;
    if (item.modifiers & MenuItem::shiftModifier)
        modifiers |= ShiftModifiers;
    if (item.modifiers & MenuItem::controlModifier)
        modifiers |= ControlModifier;
    if (item.modifiers & MenuItem::optionModifier)
        modifiers |= OptionModifier;
    return modifiers;
}

// Other bits set in the event's modifiers are masked off with this, so they cannot spoil a match.
constexpr int significantModifiers = ShiftModifiers | CommandModifiers | ControlModifier | OptionModifier;

} // namespace

std::vector<const MenuItem*> MenuKeyEquivalents::findAll(
    const std::vector<Menu>& menus, uint32_t character, int modifiers)
{
    // The pointers lead into `menus` and last only while it stays unchanged.
    std::vector<const MenuItem*> found;
    if (!(modifiers & 0x02) || !character)
        return found;
    for (const Menu& menu : menus) {
        for (const MenuItem& item : menu.items) {
            if (item.isSeparator() || !item.key || !item.menuID)
                continue;
            if (lowered(item.key) != lowered(character))
                continue;
            if (eventModifiersOf(item) == (modifiers & significantModifiers))
                found.push_back(&item);
        }
    }
    return found;
}

const MenuItem* MenuKeyEquivalents::find(const std::vector<Menu>& menus, uint32_t character, int modifiers)
{
    std::vector<const MenuItem*> found = findAll(menus, character, modifiers);
    return found.empty() ? nullptr : found.front();
}

bool MenuKeyEquivalents::validate(Window& window, MenuItem& item)
{
    if (!item.menuID)
        return false;
    WindowContent* content = window.content();
    if (!content)
        return false;
    // Cleared before the content is asked, so an item it leaves alone counts as disabled and
    // unchecked.
    item.enabled = false;
    item.checked = false;
    content->validateMenuItem(item);
    return item.enabled;
}

void MenuKeyEquivalents::dispatch(Window& window, int menuID)
{
    if (WindowContent* content = window.content())
        content->performMenuCommand(menuID);
}

const std::vector<Menu>& MenuKeyEquivalents::installedMenus()
{
    // A reference is returned, so the empty list has to outlive the call.
    static const std::vector<Menu> none;
    ApplicationService* service = ApplicationService::getApplicationService();
    return service ? service->topMenus() : none;
}

bool MenuKeyEquivalents::perform(Window& window, const std::vector<Menu>& menus, uint32_t character, int modifiers)
{
    // Copied first: a command may rebuild the menus.
    std::vector<MenuItem> candidates;
    for (const MenuItem* item : findAll(menus, character, modifiers))
        candidates.push_back(*item);
    for (MenuItem& item : candidates) {
        // A refused item does not swallow the key: a later one with the same equivalent still gets
        // its turn.
        if (validate(window, item)) {
            dispatch(window, item.menuID);
            return true;
        }
    }
    return false;
}

} // namespace orvel
