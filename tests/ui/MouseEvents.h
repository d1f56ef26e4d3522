#pragma once

#include "platform/linux/Event.h"

namespace orvel::test {

// A mouse event as the window hands it on: at (x, y) in the window and (localX, localY) in
// the receiving view.
inline Event mouseEvent(int type, double x, double y, double localX, double localY)
{
    Event event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.localX = localX;
    event.localY = localY;
    return event;
}

} // namespace orvel::test
