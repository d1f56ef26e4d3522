#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

enum EventType : int32_t {
    LeftMouseDown = 0,
    LeftMouseUp = 1,
    RightMouseDown = 2,
    RightMouseUp = 3,
    MiddleMouseDown = 4,
    MiddleMouseUp = 5,
    ScrollWheel = 6,
    KeyDown = 7,
    KeyUp = 8,
    InsertText = 9,
    MouseDrag = 10,
    MouseMoved = 11,
};

// Bits of Event::modifiers. Each key sets a fixed group, so that code may test the one bit
// it cares about: Shift 0x01|0x10, Command (Ctrl here) 0x02|0x20|0x40, Control (the Super
// key here) 0x04, Option (Alt) 0x08.
enum EventModifier : int32_t {
    ShiftModifiers = 0x01 | 0x10,
    CommandModifiers = 0x02 | 0x20 | 0x40,
    ControlModifier = 0x04,
    OptionModifier = 0x08,
};

// The key of the KeyUp that the release of the left Alt key, pressed alone, makes: it opens
// the window's menu bar.
inline constexpr const char* altAloneKeyName = "ALT";

// The one input record of the framework, built by the host on its stack for each native
// event and handed down by reference; nobody keeps it after the call. Fields a type does
// not use are 0 (and key empty).
struct Event {
    int32_t type { LeftMouseDown };
    // Relative to the view that receives the event; written by the window while routing.
    double localX { 0 };
    double localY { 0 };
    // Window coordinates: origin at the top left of the content, y down, in points.
    double x { 0 };
    double y { 0 };
    double deltaX { 0 };
    double deltaY { 0 };
    double deltaZ { 0 };
    // A key name ("UPARROW", "F12", "RETURN" ...) or the one character of the key.
    String key;
    int32_t isRepeat { 0 };
    int32_t modifiers { 0 };

    bool isPress() const { return type == LeftMouseDown || type == RightMouseDown || type == MiddleMouseDown; }
    bool isRelease() const { return type == LeftMouseUp || type == RightMouseUp || type == MiddleMouseUp; }

    // Seconds since the last press, scroll, key or drag; the first call starts the clock.
    // Any thread: the media workers give way to the user with it.
    static float timeSinceLastUserActionEvent();
    // Whether any press, scroll, key or drag was noted: before one, no user is there to give
    // way to, however recently the clock started.
    static bool userHasActed();
    // Main thread, by the window's routing.
    static void noteUserAction();
};

} // namespace orvel
