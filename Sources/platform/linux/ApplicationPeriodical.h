#pragma once

namespace orvel {

// Called once per main tick (every 1/30 s on the main thread) while registered with
// `ApplicationService::registerMainThreadPeriodical`. Registering takes effect at the next
// tick. The destructor unregisters at once (waiting for a tick running on another thread),
// so a destroyed periodical is never called again.
class ApplicationMainThreadPeriodical {
public:
    virtual ~ApplicationMainThreadPeriodical();
    virtual void mainThreadSpendTime() = 0;
};

// The same for the render tick, on the render thread at every display refresh.
class ApplicationRenderThreadPeriodical {
public:
    virtual ~ApplicationRenderThreadPeriodical();
    virtual void renderThreadSpendTime() = 0;
};

} // namespace orvel
