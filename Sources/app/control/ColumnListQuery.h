#pragma once

namespace orvel {

// "lists": the visible column lists of a window (the groups panel's levels, the preview grid),
// depth first, each with its frame, its selected indices and its objects: the name of each
// group or item, an item's rating, and the cell's frame in the window.
class ColumnListQuery {
public:
    static void add();
};

} // namespace orvel
