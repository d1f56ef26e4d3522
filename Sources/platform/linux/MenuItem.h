#pragma once

#include "core/String.h"
#include "platform/linux/Language.h"

#include <cstdint>

namespace orvel {

// One entry of a menu, described before it is shown. A command travels as `menuID`; the
// validation chain (`updateMenuItem`) writes `checked` and `enabled` into the copy that a
// menu shows.
struct MenuItem {
    // Modifier bits of `modifiers`, as in input events; Command (Ctrl here) always goes
    // with a key equivalent and needs no bit.
    static constexpr int shiftModifier = 0x01;
    static constexpr int controlModifier = 0x04;
    static constexpr int optionModifier = 0x08;

    MenuItem() = default;
    // The title goes into the slot of `language`, or slot 0 for -1 (a text of the current
    // table). A title left empty in slot 0 makes a separator in the menu bar.
    MenuItem(int menuID, String title, bool checked, unsigned short key, int modifiers, orvel_Language language)
        : key(key)
        , menuID(menuID)
        , checked(checked)
        , modifiers(modifiers)
    {
        titles[language == orvel_LanguageAny ? 0 : language] = title;
    }

    bool isSeparator() const { return titles[0].isEmpty(); }

    uint16_t key { 0 };
    String titles[4];
    int32_t menuID { 0 };
    bool checked { false };
    bool enabled { true };
    int32_t modifiers { 0 };
    // Identifies the item without being shown; pull-down menus hand it back by index.
    String stringMenuID;
};

} // namespace orvel
