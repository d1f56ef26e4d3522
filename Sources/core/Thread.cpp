#include "core/Thread.h"

#include <cerrno>
#include <ctime>
#include <system_error>
#include <thread>

namespace orvel {

void Thread::sleep(double seconds)
{
    if (!(seconds > 0.0))
        return;
    // Keeps the conversion to whole seconds defined.
    constexpr double longestSleep = 1e9;
    if (seconds > longestSleep)
        seconds = longestSleep;
    timespec remaining;
    remaining.tv_sec = time_t(seconds);
    remaining.tv_nsec = long((seconds - double(remaining.tv_sec)) * 1e9);
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) { }
}

bool Thread::detachThread(void (*entry)(void*), void* argument)
{
    try {
        std::thread(entry, argument).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

OSThreadID Thread::currentOSThread()
{
    // The address of a thread-local is unique among the live threads.
    static thread_local const char marker = 0;
    return &marker;
}

} // namespace orvel
