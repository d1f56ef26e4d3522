#include "core/Thread.h"

#include "core/SignalStack.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvel {

namespace {

// Never destroyed: a detached thread may count itself out after static destructors began.
struct DetachedThreads {
    std::mutex mutex;
    std::condition_variable changed;
    int live { 0 };
};

DetachedThreads& detachedThreads()
{
    static auto* threads = new DetachedThreads;
    return *threads;
}

void countDetachedThreadOut()
{
    DetachedThreads& threads = detachedThreads();
    std::lock_guard lock(threads.mutex);
    --threads.live;
    threads.changed.notify_all();
}

// Made before the entry runs, so destroyed after every thread-local the entry made.
struct DetachedThreadLife {
    ~DetachedThreadLife() { countDetachedThreadOut(); }
};

} // namespace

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
    {
        std::lock_guard lock(detachedThreads().mutex);
        ++detachedThreads().live;
    }
    try {
        std::thread([entry, argument] {
            static thread_local DetachedThreadLife life;
            SignalStack::provideForThisThread();
            entry(argument);
        }).detach();
        return true;
    } catch (const std::system_error&) {
        countDetachedThreadOut();
        return false;
    }
}

bool Thread::waitForDetachedThreads(double seconds)
{
    DetachedThreads& threads = detachedThreads();
    std::unique_lock lock(threads.mutex);
    return threads.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return threads.live == 0; });
}

OSThreadID Thread::currentOSThread()
{
    // The address of a thread-local is unique among the live threads.
    static thread_local const char marker = 0;
    return &marker;
}

} // namespace orvel
