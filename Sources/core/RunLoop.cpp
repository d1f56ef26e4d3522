#include "core/RunLoop.h"

#include "core/RunLoopAction.h"
#include "core/Timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

namespace orvel {

namespace {

// Two stamps this close count as equal, so that an action whose sleep ended a hair early
// is not put off by a whole period.
constexpr double dueTolerance = 0.001;
// Longer sleeps are taken in pieces; the loop just steps again in between.
constexpr double longestSleep = 86400.0;

struct LoopRegistry {
    Lock lock;
    std::vector<RunLoop*> loops;
};

LoopRegistry& loopRegistry()
{
    // Never destroyed: loops and dying actions may outlive static destruction.
    static auto* registry = new LoopRegistry;
    return *registry;
}

bool isDue(double accumulated, double period)
{
    return accumulated > period || std::fabs(accumulated - period) < dueTolerance;
}

// Keeps the smallest candidate; `wait` is negative while none was offered.
void offerWait(double& wait, double candidate)
{
    candidate = std::max(candidate, 0.0);
    if (wait < 0.0 || candidate < wait)
        wait = candidate;
}

} // namespace

RunLoop::RunLoop()
    : m_clock(Timer::timeStamp)
{
    auto& registry = loopRegistry();
    std::lock_guard locker(registry.lock);
    registry.loops.push_back(this);
}

RunLoop::~RunLoop()
{
    {
        auto& registry = loopRegistry();
        std::lock_guard locker(registry.lock);
        std::erase(registry.loops, this);
    }
    // A dying action that found this loop in the list may still be waiting for our step.
    m_uses.waitUntilUnused();
}

void RunLoop::attachAction(RunLoopAction* action)
{
    if (!action)
        return;
    {
        std::lock_guard locker(m_actionsLock);
        ++action->changeCount;
        if (!m_actions.insert(action).second)
            return;
        action->accumulated = RunLoopAction::justAttached;
    }
    // Signalled whether or not the loop waits yet: the signal is kept until its next wait,
    // so an attach made just before that wait is not lost.
    m_wakeLock.signal();
}

bool RunLoop::detachAction(RunLoopAction* action, bool onlyIfUnchanged)
{
    if (!action)
        return true;
    std::lock_guard locker(m_actionsLock);
    if (onlyIfUnchanged && action->changeCount != action->stepChangeCount)
        return false;
    m_actions.erase(action);
    ++action->changeCount;
    return true;
}

bool RunLoop::isAttached(const RunLoopAction* action) const
{
    std::lock_guard locker(m_actionsLock);
    return m_actions.contains(const_cast<RunLoopAction*>(action));
}

double RunLoop::step(double dt)
{
    const Clock clock = m_clock.load(std::memory_order_relaxed);
    const double start = clock();
    double wait = -1.0;
    {
        std::lock_guard stepLocker(m_stepLock);
        ActionList outerPass;
        const ActionList pass = beginPass(outerPass);

        // After a due call, the actions that follow with exactly the same period are called
        // too, so that equal periods stay in step.
        bool inRun = false;
        double runPeriod = 0.0;
        for (RunLoopAction* action : pass) {
            // Detached, or withdrawn because it is dying, since the pass began.
            if (!isAttached(action))
                continue;
            const double period = action->period;
            const bool joinsRun = inRun && period == runPeriod;
            inRun = joinsRun;

            double elapsed = 0.0;
            // A just-attached action, also one inside a run, starts its timing with this call.
            if (action->accumulated != RunLoopAction::justAttached) {
                elapsed = action->accumulated + dt;
                action->accumulated = elapsed;
                if (!joinsRun && !isDue(elapsed, period)) {
                    offerWait(wait, period - elapsed);
                    continue;
                }
                inRun = true;
                runPeriod = period;
            }
            if (callAction(action, elapsed))
                offerWait(wait, action->period);
        }

        endPass(std::move(outerPass));
    }
    const double end = clock();
    if (wait > 0.0)
        wait = std::max(std::min(wait, maxSleep) - (end - start), minSleep);
    return wait;
}

RunLoop::ActionList RunLoop::beginPass(ActionList& outerPass)
{
    std::lock_guard locker(m_actionsLock);
    ActionList pass(m_actions.begin(), m_actions.end());
    for (RunLoopAction* action : pass)
        action->stepChangeCount = action->changeCount.load();
    outerPass = std::exchange(m_pass, pass);
    return pass;
}

void RunLoop::endPass(ActionList outerPass)
{
    // A step nested in an action's call hands the outer step's list back.
    std::lock_guard locker(m_actionsLock);
    m_pass = std::move(outerPass);
}

bool RunLoop::callAction(RunLoopAction* action, double elapsed)
{
    if (!action->action(elapsed))
        detachAction(action, true);
    action->accumulated = 0.0;
    return isAttached(action);
}

void RunLoop::willDie(RunLoopAction* action)
{
    withdraw(action);
}

void RunLoop::withdraw(RunLoopAction* action)
{
    bool mayBeCalled;
    {
        std::lock_guard locker(m_actionsLock);
        m_actions.erase(action);
        mayBeCalled = std::binary_search(m_pass.begin(), m_pass.end(), action, std::less<RunLoopAction*>());
    }
    // Waits for a step that may be calling it on another thread. On the loop's own thread,
    // inside a step, the lock is ours already, and the pass skips what is no longer attached.
    if (mayBeCalled) {
        m_stepLock.lock();
        m_stepLock.unlock();
    }
}

void RunLoop::withdrawFromAllLoops(RunLoopAction* action)
{
    // The loops are kept alive, not locked, while we wait for their steps: an action called
    // by one of those steps may itself withdraw another action and need the list's lock.
    std::vector<RunLoop*> loops;
    {
        auto& registry = loopRegistry();
        std::lock_guard locker(registry.lock);
        loops = registry.loops;
        for (RunLoop* loop : loops)
            loop->m_uses.enter();
    }
    for (RunLoop* loop : loops) {
        loop->withdraw(action);
        loop->m_uses.leave();
    }
}

void RunLoop::launch()
{
    {
        std::lock_guard locker(m_stateMutex);
        if (!keepsRunning())
            return;
        m_running = true;
        m_exitRequested = false;
        m_launchThread = Thread::currentOSThread();
    }
    const Clock clock = m_clock.load(std::memory_order_relaxed);
    double dt = 0.0;
    for (;;) {
        double start = clock();
        const double sleep = step(dt);
        if (sleep >= 0.0) {
            if (sleepUnlessExit(sleep))
                break;
        } else {
            // Nothing attached: wait for an attach or an exit, whose signals are kept.
            m_wakeLock.waitSignal();
            // The time spent waiting belongs to no action.
            start = clock();
            if (exitRequested())
                break;
        }
        dt = clock() - start;
    }
    // Notified under the lock: a waiting `exit(true)` may free the loop once it returns.
    std::lock_guard locker(m_stateMutex);
    m_running = false;
    m_launchThread = nullptr;
    m_stateChanged.notify_all();
}

void RunLoop::exit(bool wait)
{
    std::unique_lock locker(m_stateMutex);
    m_exitRequested = true;
    m_stateChanged.notify_all();
    m_wakeLock.signal();
    if (!wait || m_launchThread == Thread::currentOSThread())
        return;
    m_stateChanged.wait(locker, [this] { return !m_running; });
}

bool RunLoop::sleepUnlessExit(double seconds)
{
    std::unique_lock locker(m_stateMutex);
    if (seconds > 0.0) {
        const auto duration = std::chrono::duration<double>(std::min(seconds, longestSleep));
        m_stateChanged.wait_for(locker, duration, [this] { return m_exitRequested; });
    }
    return m_exitRequested;
}

bool RunLoop::exitRequested() const
{
    std::lock_guard locker(m_stateMutex);
    return m_exitRequested;
}

bool RunLoop::isLaunched() const
{
    std::lock_guard locker(m_stateMutex);
    return m_running;
}

void RunLoop::setClock(Clock clock)
{
    m_clock.store(clock ? clock : Timer::timeStamp, std::memory_order_relaxed);
}

} // namespace orvel
