#pragma once

#include <vector>

namespace orvel {

// The widths of a strip's tab buttons, neighbours overlapping by `overlap`. Tabs of one width
// (the share of the room, between `minWidth` and `maxWidth`) while every caption fits that
// width; else each tab as wide as its caption needs, the room left over shared among them,
// as long as the strip still fits the room. `needs` holds each caption's whole width with its
// margins.
struct TabStripWidths {
    static std::vector<int> layout(int room, int overlap, int minWidth, int maxWidth, const std::vector<int>& needs);
    // The room that shows every caption whole.
    static int roomForCaptions(int overlap, int minWidth, const std::vector<int>& needs);
};

} // namespace orvel
