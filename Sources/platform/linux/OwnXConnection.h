#pragma once

#include <mutex>

// Xlib's display, without its header and macros.
struct _XDisplay;

namespace orvel {

// A connection to the X display of its own, opened once on the display SDL uses, so that its
// round trips never meet SDL's or the OpenGL context's on theirs. Xlib is not told of threads:
// the connection is used only while this is held. Null display off X11.
class OwnXConnection {
public:
    OwnXConnection();
    _XDisplay* display() const { return m_display; }

private:
    std::lock_guard<std::mutex> m_hold;
    _XDisplay* m_display;
};

} // namespace orvel
