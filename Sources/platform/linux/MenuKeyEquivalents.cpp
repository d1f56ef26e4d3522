#include "platform/linux/MenuKeyEquivalents.h"

#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/Window.h"
#include "ui/RWLockGuards.h"
#include "ui/RootView.h"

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

constexpr int significantModifiers = ShiftModifiers | CommandModifiers | ControlModifier | OptionModifier;

} // namespace

const MenuItem* MenuKeyEquivalents::find(const std::vector<Menu>& menus, uint32_t character, int modifiers)
{
    if (!(modifiers & 0x02) || !character)
        return nullptr;
    for (const Menu& menu : menus) {
        for (const MenuItem& item : menu.items) {
            if (item.isSeparator() || !item.key || !item.menuID)
                continue;
            if (lowered(item.key) != lowered(character))
                continue;
            if (eventModifiersOf(item) == (modifiers & significantModifiers))
                return &item;
        }
    }
    return nullptr;
}

bool MenuKeyEquivalents::validate(Window& window, MenuItem& item)
{
    WriteLockHold frameHold(View::setFrameLock());
    ReadLockHold structHold(View::structLock());
    RootView* root = window.rootView();
    if (!root || !item.menuID)
        return false;
    item.enabled = false;
    item.checked = false;
    View* target = root->firstResponder() ? root->firstResponder() : root;
    target->spBehav_updateMenuItem(&item);
    return item.enabled;
}

void MenuKeyEquivalents::dispatch(Window& window, int menuID)
{
    View* target = nullptr;
    {
        WriteLockHold frameHold(View::setFrameLock());
        ReadLockHold structHold(View::structLock());
        RootView* root = window.rootView();
        if (!root)
            return;
        target = root->firstResponder() ? root->firstResponder() : root;
        target->retain();
    }
    target->spBehav_handleMenuMessage(menuID);
    target->release();
}

const std::vector<Menu>& MenuKeyEquivalents::installedMenus()
{
    static const std::vector<Menu> none;
    ApplicationService* service = ApplicationService::getApplicationService();
    return service ? service->topMenus() : none;
}

bool MenuKeyEquivalents::perform(Window& window, const std::vector<Menu>& menus, uint32_t character, int modifiers)
{
    const MenuItem* found = find(menus, character, modifiers);
    if (!found)
        return false;
    MenuItem item = *found;
    if (!validate(window, item))
        return false;
    dispatch(window, item.menuID);
    return true;
}

} // namespace orvel
