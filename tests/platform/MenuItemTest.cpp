/*
 * Checks that a new menu item puts its title in the slot for its language, and that copying a menu
 * copies its items, so changes to the copy leave the first menu alone.
 */
#include "platform/linux/Menu.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(MenuItemTest, TheTitleGoesToTheSlotOfItsLanguage)
{
    MenuItem any(-1, String("Quit"), true, 'q', MenuItem::shiftModifier, orvel_LanguageAny);
    // orvel_LanguageAny fills slot 0 and leaves the other three empty.
    EXPECT_EQ(any.titles[0].asCString(), "Quit");
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_TRUE(any.titles[slot].isEmpty());
    // Checked or not, a new item is enabled.
    EXPECT_TRUE(any.enabled);
    EXPECT_TRUE(any.checked);
    EXPECT_EQ(any.key, 'q');
    EXPECT_EQ(any.modifiers, 1);

    MenuItem german(5, String("Beenden"), false, 0, 0, orvel_German);
    EXPECT_EQ(german.titles[2].asCString(), "Beenden");
    // Shown in the menu bar, which reads slot 0, as a separator.
    EXPECT_TRUE(german.isSeparator());
}

TEST(MenuItemTest, ACopiedMenuIsIndependent)
{
    Menu file { String("File"), { MenuItem(10, String("Open"), false, 'o', 0, orvel_LanguageAny), MenuItem() } };
    Menu copy = file;
    copy.title = "Fichier";
    copy.items[0].titles[0] = "Ouvrir";
    copy.items[0].enabled = false;
    EXPECT_EQ(file.title.asCString(), "File");
    EXPECT_EQ(file.items[0].titles[0].asCString(), "Open");
    EXPECT_TRUE(file.items[0].enabled);
    // A default-built item has no title, so it counts as a separator, and the copy keeps it as
    // one.
    EXPECT_TRUE(copy.items[1].isSeparator());
}

} // namespace
