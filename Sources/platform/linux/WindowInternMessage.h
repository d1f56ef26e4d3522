#pragma once

#include "core/Message.h"
#include "core/Rectangle.h"
#include "core/String.h"

namespace orvel {

// 0 a normal window; 1 a window above everything else (splash, full screen, mirror).
enum WindowType : int {
    WindowTypeNormal = 0,
    WindowTypeAboveAll = 1,
};

// A window operation asked off the main thread, run by the next main tick. Its id is the
// kind of operation.
class WindowInternMessage : public Message {
public:
    enum Kind : int {
        Init = 1,
        SetFrame = 2,
        Close = 3,
        SetVisible = 4,
        Minimize = 5,
        Zoom = 6,
        DesktopFullScreen = 7,
    };

    explicit WindowInternMessage(Kind kind)
        : Message(kind, nullptr)
    {
    }

    Rectangle frame {};
    WindowType type { WindowTypeNormal };
    bool flag { false };
    int screenIndex { 0 };
    String title;
    int flags { 0 };
};

} // namespace orvel
