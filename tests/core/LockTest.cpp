/*
 * Drives one lock from several threads to check two separate abilities: recursive mutual
 * exclusion, and a signal that threads can wait for with or without a time limit. The signal has a
 * single place: given early it stays until a wait takes it, and a second one given meanwhile adds
 * nothing. Tests that need a thread to be waiting first poll isWaitingSignal() through
 * waitUntilWaiting() and then signal, so that the order of events does not depend on sleeps.
 */
#include "core/Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

using namespace orvel;

namespace {

// Waits until some thread is inside waitSignal().
void waitUntilWaiting(Lock& lock)
{
    // There is no time limit here: call it only when some thread is sure to start a wait that
    // nothing has yet satisfied.
    while (!lock.isWaitingSignal())
        std::this_thread::yield();
}

TEST(LockTest, IsRecursive)
{
    Lock lock;
    lock.lock();
    lock.lock();
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
    lock.unlock();

    // Still held once: another thread cannot take it.
    EXPECT_FALSE(std::async(std::launch::async, [&] { return lock.tryLock(); }).get());
    lock.unlock();
    // The helper thread unlocks what it took itself, since ownership belongs to the thread that
    // locked.
    bool taken = std::async(std::launch::async, [&] {
        bool result = lock.tryLock();
        if (result)
            lock.unlock();
        return result;
    }).get();
    EXPECT_TRUE(taken);
}

TEST(LockTest, ExcludesOtherThreads)
{
    Lock lock;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            std::lock_guard guard(lock);
            ++counter;
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    EXPECT_EQ(counter, 40000);
}

TEST(LockTest, SignalGivenBeforeTheWaitIsKept)
{
    Lock lock;
    lock.signal();
    lock.waitSignal();
    EXPECT_FALSE(lock.isWaitingSignal());
}

TEST(LockTest, SignalsCollapseAndEachWaitConsumesOne)
{
    Lock lock;
    lock.signal();
    lock.signal();
    lock.waitSignal();

    std::atomic<bool> returned { false };
    std::thread waiter([&] {
        lock.waitSignal();
        returned = true;
    });
    waitUntilWaiting(lock);
    // The waiter is known to be inside its wait here, so a false flag means the first wait used up
    // both signals.
    EXPECT_FALSE(returned) << "the second signal was not kept";
    lock.signal();
    waiter.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(lock.isWaitingSignal());
}

TEST(LockTest, ATimedWaitEndsAtItsTimeOrTakesTheSignal)
{
    Lock lock;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.waitSignal(0.05));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(lock.isWaitingSignal());

    lock.signal();
    EXPECT_TRUE(lock.waitSignal(10.0)) << "a signal given before is kept for a timed wait too";
    std::thread signaller([&] {
        waitUntilWaiting(lock);
        lock.signal();
    });
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(lock.waitSignal(60.0));
    // Thirty seconds lies far below the 60 s limit, so a return in that time came from the signal
    // and not from the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    signaller.join();
    // The signal was taken: the next wait times out.
    EXPECT_FALSE(lock.waitSignal(0.0));
}

TEST(LockTest, HolderCanSignalAWaiter)
{
    Lock lock;
    std::thread waiter([&] { lock.waitSignal(); });
    waitUntilWaiting(lock);
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(lock.isWaitingSignal());
        lock.signal();
    }
    waiter.join();
}

TEST(LockTest, EachSignalWakesOneOfSeveralWaiters)
{
    Lock lock;
    std::atomic<int> woken { 0 };
    auto wait = [&] {
        lock.waitSignal();
        ++woken;
    };
    std::thread first(wait);
    std::thread second(wait);
    waitUntilWaiting(lock);

    // A signal lets exactly one wait return; the other waiter keeps waiting.
    lock.signal();
    // Wait for the first return before polling again: until then isWaitingSignal() may be true
    // because of the very thread that is about to wake.
    while (woken == 0)
        std::this_thread::yield();
    waitUntilWaiting(lock);
    EXPECT_EQ(woken, 1);
    lock.signal();
    first.join();
    second.join();
    EXPECT_EQ(woken, 2);
}

} // namespace
