#pragma once

namespace orvel {

struct Event;

// Sees every key event of a window before its first responder; it cannot stop the event.
class WindowKeyEventSpy {
public:
    virtual ~WindowKeyEventSpy() = default;

    virtual void spyKeyEvent(const Event&) = 0;
};

} // namespace orvel
