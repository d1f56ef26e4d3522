#pragma once

#include "platform/linux/Menu.h"

#include <cstdint>
#include <vector>

namespace orvel {

class Window;

// The menu bar's share of the keyboard: Ctrl with a key chooses the menu item whose key
// equivalent it is, before the key reaches the views, as the system menu bar did. Items are
// validated and dispatched through the window's first responder (or its root view), as the
// menu bar does for a choice with the pointer. Main thread.
class MenuKeyEquivalents {
public:
    // The first item of menus whose key equivalent is this key with these modifiers, or
    // null. Command (Ctrl) must be held; Shift, Control (Super) and Option (Alt) must be
    // exactly those of the item.
    static const MenuItem* find(const std::vector<Menu>& menus, uint32_t character, int modifiers);
    // Every such item, in menu order.
    static std::vector<const MenuItem*> findAll(const std::vector<Menu>& menus, uint32_t character, int modifiers);

    // Asks the window's responder chain to fill in item's enabled state and check mark;
    // false for a window without content or an item without a command.
    static bool validate(Window&, MenuItem& item);
    // Sends the command to the window's first responder, or to its root view.
    static void dispatch(Window&, int menuID);

    // Looks the key up in menus and dispatches the first of its items, in menu order, that
    // the chain enables; true when an item took the key.
    static bool perform(Window&, const std::vector<Menu>& menus, uint32_t character, int modifiers);
    // The menus the application installed; none before the service runs.
    static const std::vector<Menu>& installedMenus();
};

} // namespace orvel
