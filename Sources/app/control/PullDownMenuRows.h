#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace orvel {

class PullDownMenu;
struct MenuItem;

// A pull-down menu's items as the control channel reports them: title, command, key
// equivalent, states, and, while the menu is open, the frame of each row in the window, where
// a click chooses it.
class PullDownMenuRows {
public:
    // The menu's items as given (its own, or validated copies); under no lock of the menu.
    static nlohmann::json describe(PullDownMenu&, const std::vector<MenuItem>& items);
};

} // namespace orvel
