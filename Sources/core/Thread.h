#pragma once

namespace orvel {

// Identifies a thread: equal for calls from the same thread, ordered by address.
using OSThreadID = const void*;

// Operations on the calling thread and on detached threads. Threads are never joined: an
// owner stops a worker through its ThreadObject.
class Thread {
public:
    Thread() = delete;

    // Returns at once for 0 or less; an interrupted sleep carries on with the time left.
    static void sleep(double seconds);

    // Runs `entry(argument)` on a new detached thread. False when the system could not start
    // one, in which case `entry` never runs.
    static bool detachThread(void (*entry)(void*), void* argument);

    // Waits until every thread that `detachThread` started has left its entry and its
    // thread-local destructors, or until `seconds` have passed; true when none is left. For
    // the end of a process that runs checks at exit: a thread still ending would race them.
    static bool waitForDetachedThreads(double seconds);

    static OSThreadID currentOSThread();
};

} // namespace orvel
