#pragma once

#include "core/String.h"
#include "platform/linux/MenuItem.h"

#include <vector>

namespace orvel {

// One menu of a menu bar: its title and its items, top to bottom. Copied by value: whoever
// shows a menu keeps its own copy.
struct Menu {
    String title;
    std::vector<MenuItem> items;
};

} // namespace orvel
