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

std::vector<const MenuItem*> MenuKeyEquivalents::findAll(
    const std::vector<Menu>& menus, uint32_t character, int modifiers)
{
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

namespace {

// The window's first responder, or its root view, retained; null without a root view. The
// locks are held only while it is looked up: the chain answers and runs commands without
// them, so that a long command never holds up the render thread.
View* retainedTarget(Window& window)
{
    WriteLockHold frameHold(View::setFrameLock());
    ReadLockHold structHold(View::structLock());
    RootView* root = window.rootView();
    if (!root)
        return nullptr;
    View* target = root->firstResponder() ? root->firstResponder() : root;
    target->retain();
    return target;
}

} // namespace

bool MenuKeyEquivalents::validate(Window& window, MenuItem& item)
{
    if (!item.menuID)
        return false;
    View* target = retainedTarget(window);
    if (!target)
        return false;
    item.enabled = false;
    item.checked = false;
    target->spBehav_updateMenuItem(&item);
    target->release();
    return item.enabled;
}

void MenuKeyEquivalents::dispatch(Window& window, int menuID)
{
    View* target = retainedTarget(window);
    if (!target)
        return;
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
    // Copied first: a command may rebuild the menus.
    std::vector<MenuItem> candidates;
    for (const MenuItem* item : findAll(menus, character, modifiers))
        candidates.push_back(*item);
    for (MenuItem& item : candidates) {
        if (validate(window, item)) {
            dispatch(window, item.menuID);
            return true;
        }
    }
    return false;
}

} // namespace orvel
