/*
 * Checks the pure translation steps between SDL input and the program's own events: modifier bits,
 * key names, wheel deltas and text positions, plus the user action clock and the menu shortcut
 * lookup. The translation tests feed fixed values in and compare results, so they need no window.
 * The clock test differs: it goes through static calls on Event, so its steps depend on their
 * order.
 */
#include "platform/linux/Event.h"
#include "platform/linux/MenuKeyEquivalents.h"
#include "platform/linux/SDLInputTranslation.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(InputTranslation, ModifierKeysSetTheirFixedGroupsOfBits)
{
    struct Case {
        Uint16 keymod;
        int bits;
    };
    // Ctrl gives 0x62 from either side, as the right key alone and the left key with Shift show:
    // 0x11 | 0x62 = 0x73. Caps Lock and Num Lock add no bits.
    const Case cases[] = {
        { KMOD_NONE, 0 },
        { KMOD_LSHIFT, 0x11 },
        { KMOD_RCTRL, 0x62 },
        { KMOD_LGUI, 0x04 },
        { KMOD_RALT, 0x08 },
        { KMOD_LCTRL | KMOD_LSHIFT, 0x73 },
        { KMOD_CAPS | KMOD_NUM, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(modifiersFromSDL(c.keymod), c.bits) << "keymod " << c.keymod;
}

TEST(InputTranslation, KeysGiveTheirNamesOrTheirCharacterWithShiftApplied)
{
    struct Case {
        SDL_Keycode key;
        int modifiers;
        const char* text;
    };
    // Named keys ignore Shift, while character keys apply it even when Command is held too. The
    // two Enter keys keep different names, and a modifier key pressed alone gives an empty string.
    const Case cases[] = {
        { SDLK_UP, 0, "UPARROW" },
        { SDLK_F12, 0, "F12" },
        { SDLK_RETURN, 0, "RETURN" },
        { SDLK_KP_ENTER, 0, "ENTER" },
        { SDLK_DELETE, 0, "DELETE" },
        { SDLK_BACKSPACE, 0, "BACKSPACE" },
        { SDLK_ESCAPE, ShiftModifiers, "ESCAPE" },
        { SDLK_a, 0, "a" },
        { SDLK_a, ShiftModifiers, "A" },
        { SDLK_a, ShiftModifiers | CommandModifiers, "A" },
        { SDLK_1, ShiftModifiers, "!" },
        { SDLK_KP_7, 0, "7" },
        { SDLK_LSHIFT, ShiftModifiers, "" },
        { SDLK_CAPSLOCK, 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyStringForSDLKey(c.key, c.modifiers).asCString(), std::string(c.text)) << "key " << c.key;
    // F16 has no name: its key is the private-use character the original platform used.
    String f16 = keyStringForSDLKey(SDLK_F16, 0);
    // Stops the test here on a wrong length, so that unitAt(0) is not asked of an empty string.
    ASSERT_EQ(f16.length(), 1);
    EXPECT_EQ(f16.unitAt(0), 0xF713);
}

TEST(InputTranslation, WheelDeltasAreFourTimesSDLsWithXTurnedAndFlippedWheelsTurnedBack)
{
    SDL_MouseWheelEvent wheel {};
    wheel.preciseX = 0.5f;
    wheel.preciseY = 1.5f;
    wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    double dx = 0;
    double dy = 0;
    wheelDeltas(wheel, dx, dy);
    EXPECT_DOUBLE_EQ(dx, -2.0);
    EXPECT_DOUBLE_EQ(dy, 6.0);
    wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    // Reuses dx and dy with their old values: x goes from -2 to 2, which holds only if wheelDeltas
    // assigns. Adding to the old -2 would give 0.
    wheelDeltas(wheel, dx, dy);
    EXPECT_DOUBLE_EQ(dx, 2.0);
    EXPECT_DOUBLE_EQ(dy, -6.0);
}

TEST(InputTranslation, CodePointPositionsBecomeUTF16Positions)
{
    // A clef beyond the basic plane takes two units; "é" one.
    String text("\xF0\x9D\x84\x9E" "a\xC3\xA9");
    // 2 + 1 + 1 units. The literal is split after \x9E because a hex escape would otherwise take
    // the "a" as a further digit.
    ASSERT_EQ(text.length(), 4);
    EXPECT_EQ(utf16IndexOfCodePoint(text, 0), 0);
    EXPECT_EQ(utf16IndexOfCodePoint(text, 1), 2);
    EXPECT_EQ(utf16IndexOfCodePoint(text, 2), 3);
    EXPECT_EQ(utf16IndexOfCodePoint(text, 3), 4);
    // An index past the three code points is clamped to the length, 4.
    EXPECT_EQ(utf16IndexOfCodePoint(text, 9), 4);
    EXPECT_EQ(stringOfCodePoint(0x1D11E), text.subString(0, 2));
}

TEST(InputTranslation, UserActionClockStartsAtItsFirstReading)
{
    EXPECT_LT(Event::timeSinceLastUserActionEvent(), 0.5f);
    EXPECT_FALSE(Event::userHasActed()) << "reading the clock is no user action: the media workers need not give way";
    Event::noteUserAction();
    EXPECT_TRUE(Event::userHasActed());
    float since = Event::timeSinceLastUserActionEvent();
    EXPECT_GE(since, 0.0f);
    EXPECT_LT(since, 0.5f);
}

TEST(MenuKeyEquivalentLookup, CommandIsRequiredAndTheOtherModifiersMustMatchTheItem)
{
    Menu file { "File", {} };
    file.items.emplace_back(-500, "New", false, 'n', 0, orvel_LanguageAny);
    file.items.emplace_back(-501, "New Window", false, 'n', MenuItem::shiftModifier, orvel_LanguageAny);
    file.items.emplace_back(0, "", false, 'x', 0, orvel_LanguageAny);
    file.items.emplace_back(-502, "Special", false, 'k', MenuItem::controlModifier | MenuItem::optionModifier,
        orvel_LanguageAny);
    // The vector takes a copy of the menu, so items must be added to file before this point.
    std::vector<Menu> menus { file };

    auto idFor = [&](uint32_t c, int modifiers) {
        const MenuItem* item = MenuKeyEquivalents::find(menus, c, modifiers);
        return item ? item->menuID : 0;
    };
    EXPECT_EQ(idFor('n', CommandModifiers), -500);
    // The capital N finds the item whose key is 'n': letter case is ignored, and the Shift bit is
    // what separates -501 from -500.
    EXPECT_EQ(idFor('N', CommandModifiers | ShiftModifiers), -501);
    EXPECT_EQ(idFor('n', 0), 0);
    EXPECT_EQ(idFor('n', CommandModifiers | OptionModifier), 0);
    EXPECT_EQ(idFor('x', CommandModifiers), 0) << "separators have no key equivalent";
    EXPECT_EQ(idFor('k', CommandModifiers | ControlModifier | OptionModifier), -502);
    // A partial match is not enough: item -502 asks for Option as well as Control.
    EXPECT_EQ(idFor('k', CommandModifiers | ControlModifier), 0);
}
