/*
 * Checks the life of a ThreadObject: starting, asking it to stop, waiting for its end, restarting
 * and deletion, with and without the automatic release chosen in the constructor. Small subclasses
 * supply bodies that spin, sleep on a Lock or stop themselves. They report through atomics and
 * Event counters, so the test thread waits for a known point instead of guessing with sleeps.
 * Waits on an Event are limited in time, so a missed announcement fails the test instead of
 * blocking it.
 */
#include "core/Lock.h"
#include "core/Object.h"
#include "core/ThreadObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace orvel;

namespace {

// Long enough never to fire on working code; only a hang ends there.
constexpr auto hangGuard = std::chrono::seconds(30);

// Something one thread announces and another waits for.
class Event {
public:
    // Counting instead of setting a flag lets a test wait for a body's second run, and an
    // announcement made before anyone waits is not lost.
    void set()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        // Notifying with the mutex still held means that a waiter cannot see the new count, return
        // and destroy the Event while m_changed is in use.
        m_changed.notify_all();
    }

    bool waitFor(int count = 1)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping and again after each wake-up, so early
        // announcements and spurious wake-ups are both handled. The result is false only when the
        // count is still too low as the time runs out.
        return m_changed.wait_for(lock, hangGuard, [&] { return m_count >= count; });
    }

    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count { 0 };
};

// Runs until asked to stop.
class Spinner : public ThreadObject {
public:
    Spinner()
        : ThreadObject(false)
    {
    }

    void threadEntry() override
    {
        started.set();
        while (!stopRequested())
            std::this_thread::yield();
        // Counted after the loop has ended, so a count of 1 right after stopThread shows that the
        // call waited for the body and did not merely ask it to stop.
        ++runs;
    }

    Event started;
    std::atomic<int> runs { 0 };
};

TEST(ThreadObjectTest, StopWithoutARunningThreadReturnsAtOnce)
{
    Spinner never;
    never.stopThread();
    EXPECT_FALSE(never.isRunning());
    EXPECT_FALSE(never.hasExited());
}

TEST(ThreadObjectTest, StopAsksTheBodyToReturnAndWaitsForIt)
{
    Spinner spinner;
    spinner.startThread();
    ASSERT_TRUE(spinner.started.waitFor());
    EXPECT_TRUE(spinner.isRunning());

    spinner.stopThread();
    EXPECT_EQ(spinner.runs, 1);
    EXPECT_TRUE(spinner.hasExited());
    EXPECT_FALSE(spinner.isRunning());
    spinner.stopThread();
}

TEST(ThreadObjectTest, StartWhileRunningDoesNothingAndAnEndedThreadRestarts)
{
    Spinner spinner;
    spinner.startThread();
    spinner.startThread();
    ASSERT_TRUE(spinner.started.waitFor());
    spinner.stopThread();
    // Read after the thread has ended, when a second body started by the repeated call would have
    // announced itself too.
    EXPECT_EQ(spinner.started.count(), 1);

    spinner.startThread();
    ASSERT_TRUE(spinner.started.waitFor(2));
    EXPECT_FALSE(spinner.stopRequested()) << "a new run starts without the old request";
    spinner.stopThread();
    EXPECT_EQ(spinner.runs, 2);
}

// A body that sleeps on a signal: stopping must wake it. A held one, once it has seen the
// request, stays until let go.
class Sleeper : public ThreadObject {
public:
    explicit Sleeper(bool held = false)
        : ThreadObject(false)
        , m_held(held)
    {
    }

    // The thread must end here, while wakeForStop still resolves to this class and m_wakeUp still
    // exists. From the base destructor the override could no longer be reached, and a sleeping
    // body would not be woken.
    ~Sleeper() override { stopThread(); }

    void threadEntry() override
    {
        while (!stopRequested())
            m_wakeUp.waitSignal();
        sawRequest.set();
        if (m_held)
            letGo.waitFor();
    }

    Event sawRequest;
    Event letGo;

protected:
    void wakeForStop() override { m_wakeUp.signal(); }

private:
    const bool m_held;
    Lock m_wakeUp;
};

TEST(ThreadObjectTest, StopWakesASleepingBody)
{
    Sleeper sleeper;
    sleeper.startThread();
    // Nothing waits for the body first, so the request may come before it runs, just before it
    // sleeps or while it sleeps. It has to end in each case.
    sleeper.stopThread();
    EXPECT_TRUE(sleeper.hasExited());
}

// An owner of many threads asks each to stop before waiting for any: the request wakes the
// body and returns while the body still runs.
TEST(ThreadObjectTest, AStopRequestWakesTheBodyWithoutWaitingForIt)
{
    Sleeper sleeper(true);
    sleeper.startThread();
    sleeper.requestStop();
    EXPECT_TRUE(sleeper.stopRequested());
    ASSERT_TRUE(sleeper.sawRequest.waitFor());
    // The held body cannot return before letGo is set, which makes this check certain. An ordinary
    // one could end between the announcement and this line.
    EXPECT_TRUE(sleeper.isRunning());
    // Must come before stopThread, which would otherwise wait for a body that is itself waiting to
    // be let go.
    sleeper.letGo.set();
    sleeper.stopThread();
    EXPECT_TRUE(sleeper.hasExited());

    Sleeper never;
    never.requestStop();
    EXPECT_FALSE(never.stopRequested()) << "a thread that is not running keeps no request for its next run";
}

// Uses its own member until it is asked to stop, and checks that it is still whole then.
class MemberUser : public ThreadObject {
public:
    MemberUser()
        : ThreadObject(false)
    {
    }

    ~MemberUser() override { m_destroyed = true; }

    void threadEntry() override
    {
        started.set();
        while (!stopRequested())
            std::this_thread::yield();
        sawWholeObject = !m_destroyed;
    }

    Event started;
    // Static because it is read after the object has been deleted.
    static inline std::atomic<bool> sawWholeObject { false };

private:
    std::atomic<bool> m_destroyed { false };
};

TEST(ThreadObjectTest, DeletionStopsTheThreadBeforeTheSubclassIsDestroyed)
{
    auto* user = new MemberUser;
    user->startThread();
    ASSERT_TRUE(user->started.waitFor());
    // The destructor of MemberUser does not stop the thread, so deleteObject has to do it first.
    // Otherwise the body could still be spinning when m_destroyed is set, and would report a
    // broken object.
    deleteObject(user);
    EXPECT_TRUE(MemberUser::sawWholeObject);
}

class SelfStopper : public ThreadObject {
public:
    SelfStopper()
        : ThreadObject(false)
    {
    }

    void threadEntry() override
    {
        // This runs on the thread that is to end, so waiting for that end would block for ever.
        // The call must return and leave the request for the body to see.
        stopThread();
        sawRequest = stopRequested();
    }

    std::atomic<bool> sawRequest { false };
};

TEST(ThreadObjectTest, BodyMayStopItsOwnThread)
{
    SelfStopper stopper;
    stopper.startThread();
    stopper.stopThread();
    EXPECT_TRUE(stopper.hasExited());
    EXPECT_TRUE(stopper.sawRequest);
}

// Announces each run's end and its destruction.
class AutoReleasedWorker : public ThreadObject {
public:
    // The Events belong to the test and are held by reference, because they are still set and read
    // when the worker is being destroyed or is gone.
    AutoReleasedWorker(Event& released, Event& destroyed)
        : ThreadObject(true)
        , m_released(released)
        , m_destroyed(destroyed)
    {
    }

    ~AutoReleasedWorker() override { m_destroyed.set(); }

    void release() override
    {
        // The object may be gone once released.
        Event& released = m_released;
        ThreadObject::release();
        released.set();
    }

private:
    Event& m_released;
    Event& m_destroyed;
};

// Flushes the pool repeatedly, because the worker gives up its reference on its own thread at a
// moment the test cannot know. A single flush might come too early and find nothing to delete.
bool sweepUntil(Event& event)
{
    auto giveUp = std::chrono::steady_clock::now() + hangGuard;
    while (event.count() == 0) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        Object::flushPool();
        std::this_thread::yield();
    }
    return true;
}

TEST(ThreadObjectTest, AutoReleasedWorkerIsDeletedAfterItsBodyReturns)
{
    Event released;
    Event destroyed;
    auto* worker = new AutoReleasedWorker(released, destroyed);
    EXPECT_EQ(worker->retainCount(), 1);
    worker->startThread();
    EXPECT_TRUE(sweepUntil(destroyed));
    // Needed even though the worker is already destroyed: its thread may not have reached the last
    // `released.set()`, and the Event on this stack must outlive that call.
    EXPECT_TRUE(released.waitFor());
}

TEST(ThreadObjectTest, RestartedAutoReleasedWorkerKeepsItsOwnersReference)
{
    Event released;
    Event destroyed;
    auto* worker = new AutoReleasedWorker(released, destroyed);
    // The worker starts with one reference and this makes two. The first run ends by releasing
    // one, which leaves the test's own. As the count is 1 again after the second run, that start
    // must have taken a new reference for its thread.
    worker->retain();

    for (int run = 1; run <= 2; ++run) {
        worker->startThread();
        ASSERT_TRUE(released.waitFor(run));
        EXPECT_EQ(worker->retainCount(), 1);
    }
    Object::flushPool();
    EXPECT_EQ(destroyed.count(), 0);

    worker->release();
    EXPECT_TRUE(sweepUntil(destroyed));
}

} // namespace
