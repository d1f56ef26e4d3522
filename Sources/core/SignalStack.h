#pragma once

namespace orvel {

// A stack of its own for the calling thread's signal handlers, so that a handler can still run
// (a crash report be written) once the thread's stack has overflowed. Kept until the thread
// ends. A thread that has one already (the sanitizers give each thread theirs) keeps it.
class SignalStack {
public:
    SignalStack() = delete;

    // Every thread the framework starts calls it first; false when none could be made.
    static bool provideForThisThread();
};

} // namespace orvel
