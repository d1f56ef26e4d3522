#pragma once

#include <X11/Xlib.h>

#include <string>

namespace orvel::test {

// The bytes of a window's property, whole whatever its size, deleted as it is read; empty when
// there is none.
inline std::string takeWindowProperty(Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    if (XGetWindowProperty(display, window, property, 0, 0x1fffffff, True, AnyPropertyType, &type, &format, &count, &after,
            &data)
            == Success
        && data)
        bytes.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return bytes;
}

// Tells the requestor of a selection that its answer is in `property` (None: refused).
inline void answerSelectionRequest(Display* display, const XSelectionRequestEvent& request, Atom property)
{
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

} // namespace orvel::test
