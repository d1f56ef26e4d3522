#pragma once

namespace orvel {

class View;
struct Event;

// The view of view's sub-tree that gets a mouse event at the event's window position: the
// deepest, front-most visible view there that wants it (with anyView, whatever view is
// there; in dropMode, any view that is not transparent for drops). Views refusing the event
// let the views behind them and their superview try. The event's local position is left
// relative to the answer. The answer carries a reference for the caller; null when none.
View* mouseEventTestSubViews(View* view, Event& event, bool anyView, bool dropMode, bool lockStructure);

} // namespace orvel
