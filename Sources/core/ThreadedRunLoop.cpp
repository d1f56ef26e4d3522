#include "core/ThreadedRunLoop.h"

namespace orvel {

ThreadedRunLoop::ThreadedRunLoop(bool start)
    : ThreadObject(false)
{
    if (start)
        startThread();
}

ThreadedRunLoop::~ThreadedRunLoop()
{
    stopThread();
}

void ThreadedRunLoop::threadEntry()
{
    launch();
}

bool ThreadedRunLoop::keepsRunning() const
{
    // A stop asked before the thread reached `launch()` must not be cleared by it.
    return !stopRequested();
}

void ThreadedRunLoop::wakeForStop()
{
    exit(false);
}

} // namespace orvel
