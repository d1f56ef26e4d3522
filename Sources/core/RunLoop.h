#pragma once

#include "core/Lock.h"
#include "core/Thread.h"
#include "core/UseCount.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace orvel {

class RunLoopAction;

// Calls its actions, each at its own period, on one thread, sleeping until the next one is
// due. It runs background housekeeping; it is not the user interface's event loop.
//
// The loop does not own its actions. Every loop is entered in one process-wide list so that
// a dying action can be withdrawn from all of them.
class RunLoop {
public:
    using Clock = double (*)();

    RunLoop();
    // Neither stops a running `launch()` nor deletes the actions.
    virtual ~RunLoop();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Runs the loop on the calling thread until an exit is requested. With nothing attached
    // it waits, without polling, for an attach or an exit.
    virtual void launch();
    // Asks `launch()` to return, cutting its sleep short. With `wait`, also blocks until it
    // has returned, except on the loop's own thread, which cannot wait for itself.
    virtual void exit(bool wait);
    // One pass over the attached actions; `dt` is the time since the previous step began.
    // Returns the time to sleep until the next action is due, or -1.0 when nothing is
    // attached.
    virtual double step(double dt);
    // Any thread. Attaching an attached action only bumps its change count.
    virtual void attachAction(RunLoopAction*);
    // Any thread. With `onlyIfUnchanged`, detaches only when nobody attached or detached the
    // action since the step in progress began, and returns false otherwise.
    virtual bool detachAction(RunLoopAction*, bool onlyIfUnchanged = false);
    // Withdraws a dying action. Once it returns, no step of this loop calls the action.
    virtual void willDie(RunLoopAction*);

    bool isAttached(const RunLoopAction*) const;
    // `launch()` is executing.
    bool isLaunched() const;

    // The clock that times `launch()` and shortens each sleep by the time its step took.
    // Tests replace it; null restores the program's clock.
    void setClock(Clock);

    static void withdrawFromAllLoops(RunLoopAction*);

    // The longest single sleep between steps. Set before `launch()`.
    double maxSleep { 1.0 };
    // The shortest sleep once a sleep is due. Set before `launch()`.
    double minSleep { 0.0 };

protected:
    // Looked at when `launch()` starts, together with the exit request that it clears: a
    // loop that owns its thread stops for good once the thread is asked to stop.
    virtual bool keepsRunning() const { return true; }

private:
    using ActionList = std::vector<RunLoopAction*>;

    // Takes the list of this pass; `outerPass` receives that of a step this one is nested in.
    ActionList beginPass(ActionList& outerPass);
    void endPass(ActionList outerPass);
    // Calls the action and detaches it when it asks to be; true when it is still attached.
    bool callAction(RunLoopAction*, double elapsed);
    void withdraw(RunLoopAction*);
    // True when an exit was requested.
    bool sleepUnlessExit(double seconds);
    bool exitRequested() const;

    // The attached actions, in address order.
    std::set<RunLoopAction*> m_actions;
    // The actions that the step in progress may still call, in address order.
    ActionList m_pass;
    // Guards the two lists and the actions' change counts.
    mutable Lock m_actionsLock;
    // Held for the whole of a step.
    Lock m_stepLock;
    // Wakes a loop that waits for its first action.
    Lock m_wakeLock;

    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_running { false };
    bool m_exitRequested { false };
    OSThreadID m_launchThread { nullptr };

    std::atomic<Clock> m_clock;
    // Threads withdrawing a dying action from this loop.
    UseCount m_uses;
};

} // namespace orvel
