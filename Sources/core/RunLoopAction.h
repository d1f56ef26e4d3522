#pragma once

#include <atomic>

namespace orvel {

// A periodic job of a RunLoop. The loop does not own it. The same action may be attached to
// several loops; its timing is then shared by them.
//
// An action must leave its loops while it is still whole: by the time this class's
// destructor runs, the derived part is gone while a loop's thread may be calling it. A class
// that is also an Object calls `withdrawFromAllRunLoops()` from its `willBeDeleted()`; any
// other class calls it first thing in its own destructor. The destructor here does the same
// only as a safety net.
class RunLoopAction {
public:
    static constexpr double neverAttached = -2.0;
    static constexpr double justAttached = -1.0;

    RunLoopAction() = default;
    virtual ~RunLoopAction();

    RunLoopAction(const RunLoopAction&) = delete;
    RunLoopAction& operator=(const RunLoopAction&) = delete;

    // Runs on the loop's thread with the time gathered since the previous call, 0.0 on the
    // first call after attaching. Returns false to be detached.
    virtual bool action(double elapsed);

    // Detaches from every loop at once, waiting for a step that may be calling this action
    // on another thread. Idempotent.
    void withdrawFromAllRunLoops();

    // The wanted interval between two calls, in seconds.
    double period { 1.0 };
    // Time gathered since the last call: `neverAttached`, `justAttached` until the first
    // call, then 0 or more.
    std::atomic<double> accumulated { neverAttached };
    // Bumped by every attach and detach applied to this action.
    std::atomic<int> changeCount { 0 };
    // The change count seen by the step in progress.
    std::atomic<int> stepChangeCount { 0 };
};

} // namespace orvel
