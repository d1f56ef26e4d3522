#pragma once

namespace orvel {

// "menus": the menus of a window's in-window menu bar, each item's title, command, key
// equivalent, enabled state and check mark. The states are those the bar last validated
// (when a menu opened); {"validate": true} asks the responder chain again first, as opening
// each menu would. The items of an open menu carry the frame of their row in the window.
class MenuBarQuery {
public:
    static void add();
};

} // namespace orvel
