#pragma once

// Xlib's display, without its header and macros.
struct _XDisplay;

namespace orvel {

// A connection to the X display of its own, opened once on the display SDL uses, so that its
// round trips never meet SDL's or the OpenGL context's on theirs; null off X11. Main thread.
_XDisplay* ownXConnection();

} // namespace orvel
