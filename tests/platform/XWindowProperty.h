#pragma once

#include <X11/Xlib.h>

#include <string>

namespace orvel::test {

// The bytes of a window's property, which is deleted as it is read; empty when there is none.
inline std::string takeWindowProperty(Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    if (XGetWindowProperty(display, window, property, 0, 65536, True, AnyPropertyType, &type, &format, &count, &after,
            &data)
            == Success
        && data)
        bytes.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return bytes;
}

} // namespace orvel::test
