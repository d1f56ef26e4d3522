#pragma once

namespace orvel {

// "views": a window's tree of views, each with its class, serialised type, string ID, tag,
// frame in the window, visibility, caption (controls and boxes), first string value (controls:
// a text field's text) and sub-views; pull-down menus add their items (PullDownMenuRows) and
// whether they are open; the root view says whether it still has areas to draw. {"id": a
// string ID} answers that view's sub-tree alone (null when none has it); {"depth": n} stops n
// levels down.
class ViewTreeQuery {
public:
    static void add();
};

} // namespace orvel
