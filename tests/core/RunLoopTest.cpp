/*
 * Tests a RunLoop first by hand, then on real threads. The tests by hand call step() with a clock
 * of their own, so elapsed times and sleeps come out exact. The later ones run launch() or a
 * ThreadedRunLoop and wait on condition variables for calls to arrive, not on timing. The loops
 * are given plain pointers, so the action classes withdraw from all loops, in the destructor or in
 * willBeDeleted(), before their members go.
 */
#include "core/Object.h"
#include "core/RunLoop.h"
#include "core/RunLoopAction.h"
#include "core/ThreadedRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// A clock that stands still unless a test moves it, so that a step takes no time.
std::atomic<double> fakeNow { 100.0 };
double fakeClock()
{
    return fakeNow.load();
}

// A clock that moves on by a tenth of a second at every reading.
std::atomic<double> tickingNow { 0.0 };
double tickingClock()
{
    // fetch_add() returns the value before the addition, so 0.1 is added once more to give the new
    // one: the first reading is 0.1, the second 0.2.
    return tickingNow.fetch_add(0.1) + 0.1;
}

class RecordingAction : public RunLoopAction {
public:
    explicit RecordingAction(double period = 1.0) { this->period = period; }
    // The destructor body runs before the members are destroyed, so no loop can call action() once
    // calls and onAction are gone.
    ~RecordingAction() override { withdrawFromAllRunLoops(); }

    bool action(double elapsed) override
    {
        calls.push_back(elapsed);
        // True keeps the action attached, which is the answer without a callback; false asks the
        // loop to detach it.
        return onAction ? onAction() : true;
    }

    std::vector<double> calls;
    std::function<bool()> onAction;
};

class RunLoopTest : public testing::Test {
protected:
    RunLoopTest() { loop.setClock(fakeClock); }

    RunLoop loop;
};

TEST_F(RunLoopTest, StepWithNothingAttachedReturnsMinusOne)
{
    // A negative result cannot be taken for a sleep time. Later tests use it to see that a loop
    // has no action left.
    EXPECT_EQ(loop.step(0.5), -1.0);
}

TEST_F(RunLoopTest, NewlyAttachedActionIsCalledWithZeroWhateverItsPeriod)
{
    RecordingAction action(5.0);
    EXPECT_EQ(action.accumulated, RunLoopAction::neverAttached);
    loop.attachAction(&action);
    EXPECT_EQ(action.accumulated, RunLoopAction::justAttached);

    // The 3.0 is not charged to the new action: it is called with 0.0 and starts counting from
    // there. It is next due in 5.0, which the default maxSleep cuts to 1.0.
    EXPECT_EQ(loop.step(3.0), 1.0) << "the sleep is capped by maxSleep";
    EXPECT_EQ(action.calls, std::vector<double> { 0.0 });
    EXPECT_EQ(action.accumulated, 0.0);
}

TEST_F(RunLoopTest, ActionIsDueAtItsPeriodWithinAMillisecond)
{
    struct Case {
        double dt;
        bool called;
        double sleep;
    };
    // With a period of 0.2, a step of 0.1995 is 0.0005 short and counts as due, while 0.198 is
    // 0.002 short and leaves that much to sleep. After 0.35 the next sleep is the full 0.2, not
    // 0.05, because the extra 0.15 is not carried over.
    const Case cases[] = {
        { 0.2, true, 0.2 },
        { 0.1995, true, 0.2 },
        { 0.198, false, 0.2 - 0.198 },
        { 0.35, true, 0.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt));
        RecordingAction action(0.2);
        loop.attachAction(&action);
        // Uses up the first call, which comes whatever the period, so that the next step alone
        // decides whether the action is due.
        loop.step(0.0);
        double sleep = loop.step(c.dt);
        EXPECT_NEAR(sleep, c.sleep, 1e-9);
        if (c.called) {
            EXPECT_EQ(action.calls, (std::vector<double> { 0.0, c.dt }));
            EXPECT_EQ(action.accumulated, 0.0) << "the excess over the period is dropped";
        } else {
            EXPECT_EQ(action.calls.size(), 1u);
            EXPECT_EQ(action.accumulated, c.dt);
        }
    }
}

TEST_F(RunLoopTest, SleepIsShortenedByTheStepsOwnTimeAndBoundedBothWays)
{
    struct Case {
        double period;
        double maxSleep;
        double minSleep;
        double sleep;
    };
    // The ticking clock makes every step last 0.1 s.
    const Case cases[] = {
        { 0.5, 1.0, 0.0, 0.4 },
        { 5.0, 1.0, 0.0, 0.9 },
        { 0.5, 1.0, 0.45, 0.45 },
        { 0.05, 1.0, 0.0, 0.0 },
    };
    // The cap comes before the step's own 0.1 is taken off: 5.0 becomes 1.0, then 0.9. The lower
    // bound comes last: 0.5 less 0.1 is 0.4, which minSleep raises to 0.45, and 0.05 less 0.1
    // would be negative, so the sleep is 0.0.
    for (const Case& c : cases) {
        RunLoop timed;
        timed.setClock(tickingClock);
        timed.maxSleep = c.maxSleep;
        timed.minSleep = c.minSleep;
        RecordingAction action(c.period);
        timed.attachAction(&action);
        EXPECT_NEAR(timed.step(0.0), c.sleep, 1e-9) << "period " << c.period;
    }
}

TEST_F(RunLoopTest, ActionReturningFalseIsDetachedUnlessItReattachedItself)
{
    RecordingAction quitter;
    quitter.onAction = [] { return false; };
    loop.attachAction(&quitter);
    EXPECT_EQ(loop.step(0.0), -1.0);
    EXPECT_FALSE(loop.isAttached(&quitter));
    // Two seconds are well past the period of 1.0, so a quitter still attached would be called a
    // second time here.
    loop.step(2.0);
    EXPECT_EQ(quitter.calls.size(), 1u);

    RecordingAction comesBack;
    comesBack.onAction = [&] {
        loop.detachAction(&comesBack);
        loop.attachAction(&comesBack);
        // The attach made inside the call is newer than this answer, so the loop must not detach
        // the action on account of it.
        return false;
    };
    loop.attachAction(&comesBack);
    loop.step(0.0);
    EXPECT_TRUE(loop.isAttached(&comesBack));
}

TEST_F(RunLoopTest, DetachOnlyIfUnchangedRefusesAfterAnAttachOrDetach)
{
    RecordingAction action;
    loop.attachAction(&action);
    loop.step(0.0);
    loop.attachAction(&action); // bumps the count only
    // The second attach came after the last step, so a detach that insists on no change is refused
    // and returns false. The plain detach below ignores that and succeeds.
    EXPECT_FALSE(loop.detachAction(&action, true));
    EXPECT_TRUE(loop.isAttached(&action));
    EXPECT_EQ(action.accumulated, 0.0) << "attaching an attached action keeps its timing";

    EXPECT_TRUE(loop.detachAction(&action));
    EXPECT_TRUE(loop.detachAction(&action)) << "detaching a detached action is harmless";
    EXPECT_FALSE(loop.isAttached(&action));
}

TEST_F(RunLoopTest, ActionsWithTheSamePeriodAsADueOneAreCalledWithIt)
{
    // In one array, so that address order is index order.
    RecordingAction actions[3];
    auto& leader = actions[0];
    auto& follower = actions[1];
    auto& other = actions[2];
    other.period = 2.0;
    loop.attachAction(&leader);
    loop.attachAction(&other);
    loop.step(0.0);
    loop.step(0.5);
    loop.attachAction(&follower);
    // No time passes in this step. It uses up the follower's first call and leaves the leader at
    // 0.5, so the two stay half a period apart.
    loop.step(0.0);
    EXPECT_EQ(follower.calls, std::vector<double> { 0.0 });

    // The leader is due; the follower, at 0.5 of its 1.0, comes along; the other does not.
    loop.step(0.5);
    EXPECT_EQ(leader.calls, (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ(follower.calls, (std::vector<double> { 0.0, 0.5 }));
    EXPECT_EQ(other.calls, std::vector<double> { 0.0 });
    EXPECT_EQ(other.accumulated, 1.0);
}

TEST_F(RunLoopTest, JustAttachedActionInsideARunStartsAtZero)
{
    RecordingAction actions[2];
    actions[0].period = actions[1].period = 0.5;
    loop.attachAction(&actions[0]);
    loop.step(0.0);
    loop.attachAction(&actions[1]);

    // The first action is due, and the second has the same period, so it may be drawn into the
    // same run while accumulated still holds the justAttached marker. It has to be called once,
    // with 0.0, and not with the marker or the 0.6.
    loop.step(0.6);
    EXPECT_EQ(actions[0].calls, (std::vector<double> { 0.0, 0.6 }));
    EXPECT_EQ(actions[1].calls, std::vector<double> { 0.0 }) << "never a negative elapsed time";
    EXPECT_EQ(actions[1].accumulated, 0.0);
}

TEST_F(RunLoopTest, ActionDetachedOrDestroyedByAnotherDuringAStepIsNotCalled)
{
    RecordingAction actions[2];
    auto& first = actions[0];
    auto* destroyedInStep = new RecordingAction;
    auto& detachedInStep = actions[1];
    // The action to be detached lies behind this one in the array, so its turn has not come when
    // the callback runs. Its empty list of calls then shows that the loop checks again before each
    // call.
    first.onAction = [&] {
        loop.detachAction(&detachedInStep);
        delete destroyedInStep;
        destroyedInStep = nullptr;
        return true;
    };
    // Wherever the new one lands in address order, it is in this step's pass or not at all.
    loop.attachAction(&first);
    loop.attachAction(&detachedInStep);
    loop.attachAction(destroyedInStep);
    loop.step(0.0);

    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(detachedInStep.calls.empty());
    EXPECT_FALSE(loop.isAttached(&detachedInStep));
    // The first action is due again and its callback runs once more, which is why the deleted
    // pointer was set to null. A loop still holding the deleted action would reach it here.
    loop.step(1.0);
}

TEST_F(RunLoopTest, DestroyedActionLeavesEveryLoop)
{
    RunLoop second;
    auto* action = new RecordingAction;
    loop.attachAction(action);
    second.attachAction(action);
    delete action;
    EXPECT_EQ(loop.step(0.0), -1.0);
    EXPECT_EQ(second.step(0.0), -1.0);
}

TEST_F(RunLoopTest, ExitWithWaitOnALoopThatIsNotRunningReturnsAtOnce)
{
    // Nothing will ever end a run that never began, so waiting for one here would block for good.
    loop.exit(true);
    EXPECT_FALSE(loop.isLaunched());
}

// Counts its calls and lets a test wait for them.
class CountingAction : public RunLoopAction {
public:
    explicit CountingAction(double period) { this->period = period; }
    // Withdrawing first keeps the mutex and the condition variable alive for a call that may still
    // be running on the loop's thread.
    ~CountingAction() override { withdrawFromAllRunLoops(); }

    bool action(double) override
    {
        std::lock_guard lock(m_mutex);
        ++m_calls;
        m_called.notify_all();
        return true;
    }

    void waitForCalls(int count)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping, so calls made before the wait began count too,
        // and a fast loop may run past the count.
        m_called.wait(lock, [&] { return m_calls >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_called;
    int m_calls { 0 };
};

TEST(RunLoopLaunchTest, IdleLoopWakesForAnAttachAndExitsOnRequest)
{
    RunLoop loop;
    // With so long a cap an idle loop does not wake by itself in any useful time: the attach has
    // to wake it, or the wait below hangs.
    loop.maxSleep = 1000.0;
    std::thread runner([&] { loop.launch(); });
    CountingAction action(0.001);
    loop.attachAction(&action);
    action.waitForCalls(3);

    // A long sleep does not hold the exit up.
    loop.detachAction(&action);
    CountingAction slow(1000.0);
    loop.attachAction(&slow);
    // The first call comes at once despite the long period. It proves that launch() is running, so
    // the exit cannot arrive too early, and it leaves the loop with a long sleep to cut short.
    slow.waitForCalls(1);
    loop.exit(true);
    EXPECT_FALSE(loop.isLaunched());
    runner.join();
}

TEST(RunLoopLaunchTest, ThreadedLoopRunsItsActionsAndStopsWhenDestroyed)
{
    // Declared outside the block so that it outlives the loop, whose destructor has to stop the
    // thread while this action is still attached.
    CountingAction action(0.001);
    {
        ThreadedRunLoop loop(true);
        loop.attachAction(&action);
        action.waitForCalls(3);
    }
    // Destroyed at once after starting, before or after its thread reached the loop.
    for (int i = 0; i < 50; ++i)
        ThreadedRunLoop loop(true);
}

TEST(RunLoopLaunchTest, ThreadedLoopDeletedThroughThePoolStopsFirst)
{
    auto* loop = new ThreadedRunLoop(true);
    CountingAction action(0.001);
    loop->attachAction(&action);
    action.waitForCalls(1);
    deleteObject(loop);
}

// Blocks inside its call until the test lets it go, and notes the order of events.
class GateAction : public Object, public RunLoopAction {
public:
    GateAction(std::vector<std::string>& events, std::mutex& eventsMutex)
        : m_events(events)
        , m_eventsMutex(eventsMutex)
    {
        period = 1000.0;
    }

    ~GateAction() override { note("destroyed"); }

    void willBeDeleted() override
    {
        // Done here, before the destructor, so that the wait for a running step is over by the
        // time "destroyed" is noted.
        withdrawFromAllRunLoops();
        Object::willBeDeleted();
    }

    bool action(double) override
    {
        std::unique_lock lock(m_gateMutex);
        m_inside = true;
        m_gate.notify_all();
        // Waiting on a flag means that an open() that comes before this line is not lost.
        m_gate.wait(lock, [&] { return m_open; });
        // The gate is released first, so the callback and note() run without holding its mutex.
        lock.unlock();
        if (whenOpened)
            whenOpened();
        note("call ended");
        return true;
    }

    void waitUntilInside()
    {
        std::unique_lock lock(m_gateMutex);
        m_gate.wait(lock, [&] { return m_inside; });
    }

    std::function<void()> whenOpened;

    void open()
    {
        std::lock_guard lock(m_gateMutex);
        m_open = true;
        m_gate.notify_all();
    }

private:
    void note(const char* event)
    {
        std::lock_guard lock(m_eventsMutex);
        m_events.push_back(event);
    }

    std::vector<std::string>& m_events;
    std::mutex& m_eventsMutex;
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_inside { false };
    bool m_open { false };
};

TEST(RunLoopLaunchTest, DeletingAnActionWaitsForTheStepThatCallsIt)
{
    std::vector<std::string> events;
    std::mutex eventsMutex;
    ThreadedRunLoop loop(true);
    auto* action = new GateAction(events, eventsMutex);
    loop.attachAction(action);
    action->waitUntilInside();

    std::thread deleter([&] { deleteObject(action); });
    // Withdrawn first, then the deleter waits for the step.
    while (loop.isAttached(action))
        std::this_thread::yield();
    // The action is withdrawn but its call is still blocked, so the deletion certainly overlaps
    // the step. A deletion that did not wait could note "destroyed" first.
    action->open();
    deleter.join();

    EXPECT_EQ(events, (std::vector<std::string> { "call ended", "destroyed" }));
}

TEST(RunLoopLaunchTest, ActionMayDestroyAnotherWhileItsOwnDeletionWaits)
{
    // The deleter waits for the step without holding the list of loops, which the action
    // needs to withdraw the other one.
    std::vector<std::string> events;
    std::mutex eventsMutex;
    ThreadedRunLoop loop(true);
    auto* action = new GateAction(events, eventsMutex);
    auto* victim = new RecordingAction;
    // The victim is attached to no loop, yet its destructor still withdraws from all of them. If
    // the deleter kept the list locked while waiting, the step would wait for the deleter and the
    // deleter for the step.
    action->whenOpened = [&] { delete victim; };
    loop.attachAction(action);
    action->waitUntilInside();

    std::thread deleter([&] { deleteObject(action); });
    while (loop.isAttached(action))
        std::this_thread::yield();
    action->open();
    deleter.join();

    EXPECT_EQ(events, (std::vector<std::string> { "call ended", "destroyed" }));
}

} // namespace
