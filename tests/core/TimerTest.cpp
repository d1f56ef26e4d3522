/*
 * Checks Timer as a stopwatch, and Thread's sleep, identity and detached threads, against the real
 * clock. Elapsed times are compared with lower limits or with other readings, never with a fixed
 * upper limit, so a slow machine does not fail them. The detached threads work on static Locks and
 * atomics, because such a thread can outlive the test body that started it.
 */
#include "core/Lock.h"
#include "core/Thread.h"
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace orvel;

namespace {

TEST(TimerTest, TimeStampNeverGoesBack)
{
    double previous = Timer::timeStamp();
    for (int i = 0; i < 1000; ++i) {
        double now = Timer::timeStamp();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(TimerTest, NewStopwatchIsStoppedWithNothingElapsed)
{
    Timer timer;
    EXPECT_TRUE(timer.isStopped());
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.elapsed(), 0.0);
}

TEST(TimerTest, StopHoldsTheElapsedTime)
{
    Timer timer;
    timer.start();
    Thread::sleep(0.002);
    EXPECT_GE(timer.elapsed(), 0.002);
    timer.stop();
    double held = timer.elapsed();
    EXPECT_GE(held, 0.002);
    Thread::sleep(0.002);
    EXPECT_EQ(timer.elapsed(), held);

    timer.stop();
    EXPECT_EQ(timer.elapsed(), held) << "stopping a stopped watch keeps its time";
}

TEST(TimerTest, RestartCountsFromNow)
{
    Timer timer;
    timer.start();
    Thread::sleep(0.01);
    // Taken before the restart and compared with a reading made after `elapsed`, so the interval
    // encloses the new run. Had the restart kept the 0.01 seconds already counted, `elapsed` would
    // not fit into it.
    double before = Timer::timeStamp();
    timer.restart();
    EXPECT_TRUE(timer.isRunning());
    double elapsed = timer.elapsed();
    EXPECT_LE(elapsed, Timer::timeStamp() - before);
}

TEST(TimerTest, PauseHoldsAndResumeCarriesOn)
{
    Timer timer;
    timer.start();
    Thread::sleep(0.002);
    timer.pause();
    double held = timer.elapsed();
    Thread::sleep(0.002);
    EXPECT_EQ(timer.elapsed(), held);

    timer.resume();
    EXPECT_TRUE(timer.isRunning());
    EXPECT_GE(timer.elapsed(), held);
}

TEST(ThreadTest, SleepLastsAtLeastItsTime)
{
    double start = Timer::timeStamp();
    Thread::sleep(0.005);
    EXPECT_GE(Timer::timeStamp() - start, 0.005);

    // Zero and negative times must simply return.
    Thread::sleep(0.0);
    Thread::sleep(-1.0);
}

TEST(ThreadTest, EachThreadHasItsOwnIdentity)
{
    OSThreadID here = Thread::currentOSThread();
    EXPECT_EQ(Thread::currentOSThread(), here);
    // The async policy forces a separate thread. With the default one the call could be deferred
    // and run inside get() on this thread, giving the same identity.
    auto other = std::async(std::launch::async, [] { return Thread::currentOSThread(); });
    EXPECT_NE(other.get(), here);
}

TEST(ThreadTest, DetachedThreadRunsTheEntry)
{
    // Static: the detached thread may still be giving the signal back when the test ends.
    static Lock ran;
    static std::atomic<int> argumentSeen { 0 };
    static int argument = 42;
    auto entry = [](void* received) {
        argumentSeen = *static_cast<int*>(received);
        ran.signal();
    };
    ASSERT_TRUE(Thread::detachThread(entry, &argument));
    ran.waitSignal();
    EXPECT_EQ(argumentSeen, 42);
}

TEST(ThreadTest, WaitForDetachedThreadsCoversTheirThreadLocalDestructors)
{
    static Lock release;
    static std::atomic<bool> destroyed { false };
    struct SlowToDestroy {
        ~SlowToDestroy()
        {
            // Keeps the destructor busy well after the entry has returned, so a wait that covered
            // only the entry would end with `destroyed` still false.
            Thread::sleep(0.05);
            destroyed = true;
        }
    };
    auto entry = [](void*) {
        // The object is created when the thread reaches this declaration, and its destructor runs
        // as the thread exits, after the entry has returned.
        static thread_local SlowToDestroy local;
        release.waitSignal();
    };
    ASSERT_TRUE(Thread::detachThread(entry, nullptr));
    // Still in its entry: the wait gives up when its time is out.
    EXPECT_FALSE(Thread::waitForDetachedThreads(0.05));
    release.signal();
    EXPECT_TRUE(Thread::waitForDetachedThreads(10.0));
    EXPECT_TRUE(destroyed);
}

} // namespace
