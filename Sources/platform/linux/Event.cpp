#include "platform/linux/Event.h"

#include "core/Timer.h"

#include <atomic>

namespace orvel {

namespace {

// The start of the user-action clock, as one atomic value: restarted on the main thread,
// read by the media workers. Negative while it never ran.
std::atomic<double>& lastUserAction()
{
    static std::atomic<double> stamp { -1.0 };
    return stamp;
}

std::atomic<bool>& userActed()
{
    static std::atomic<bool> acted { false };
    return acted;
}

} // namespace

void Event::noteUserAction()
{
    lastUserAction().store(Timer::timeStamp());
    userActed().store(true, std::memory_order_relaxed);
}

bool Event::userHasActed() { return userActed().load(std::memory_order_relaxed); }

float Event::timeSinceLastUserActionEvent()
{
    double now = Timer::timeStamp();
    double started = lastUserAction().load();
    if (started < 0) {
        // Only the first caller starts it; a concurrent first caller reads that start.
        if (lastUserAction().compare_exchange_strong(started, now))
            return 0.0f;
    }
    return float(now - started);
}

} // namespace orvel
