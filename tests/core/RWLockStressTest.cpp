#include "core/RWLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// What the threads may find inside the lock: readers at work (not counting those that wait in
// `writeLock` with their reads held, which a writer lets pass) and whether a write runs.
struct Inside {
    std::atomic<int> activeReaders { 0 };
    std::atomic<int> writers { 0 };
    std::atomic<int> faults { 0 };
    std::atomic<long> writes { 0 };

    void read()
    {
        ++activeReaders;
        if (writers.load() != 0)
            ++faults;
        std::this_thread::yield();
        --activeReaders;
    }
    void write()
    {
        if (writers.exchange(1) != 0 || activeReaders.load() != 0)
            ++faults;
        ++writes;
        std::this_thread::yield();
        writers = 0;
    }
};

// Every way in, mixed at random on many threads at once: nested reads, writes with nested
// writes and reads, readers asking to write (outright and trying only), and tried reads.
void mixedUse(RWLock& lock, Inside& inside, unsigned seed, int rounds)
{
    std::minstd_rand random(seed);
    for (int round = 0; round < rounds; ++round) {
        switch (random() % 5) {
        case 0:
            lock.lock();
            lock.lock();
            inside.read();
            lock.unlock();
            lock.unlock();
            break;
        case 1:
            lock.writeLock();
            inside.write();
            lock.writeLock();
            lock.lock();
            inside.write();
            lock.unlock();
            lock.writeUnlock();
            lock.writeUnlock();
            break;
        case 2:
            lock.lock();
            inside.read();
            if (lock.writeLock()) {
                inside.write();
                lock.writeUnlock();
            } else {
                ++inside.faults;
            }
            inside.read();
            lock.unlock();
            break;
        case 3:
            if (lock.tryLock()) {
                inside.read();
                lock.unlock();
            }
            break;
        default:
            lock.lock();
            if (lock.writeLock(true)) {
                inside.write();
                lock.writeUnlock();
            }
            lock.unlock();
            break;
        }
    }
}

} // namespace

// Sixteen threads, writers waiting behind readers and readers behind writers all the time:
// no write ever runs beside a reader at work or another write, nothing deadlocks, and the
// lock is free at the end.
TEST(RWLockStressTest, ManyThreadsMixingEveryWayInKeepWritesAlone)
{
    RWLock lock;
    Inside inside;
    constexpr int threadCount = 16;
    constexpr int rounds = 400;
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] { mixedUse(lock, inside, 7919u * unsigned(i + 1), rounds); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(inside.faults.load(), 0);
    EXPECT_GT(inside.writes.load(), threadCount * rounds / 5);
    EXPECT_EQ(lock.waitingWriters(), 0);
    EXPECT_EQ(lock.blockedReaders(), 0);
    EXPECT_FALSE(lock.hasWriters());
    std::thread other([&] {
        EXPECT_TRUE(lock.writeLock(true));
        lock.writeUnlock();
    });
    other.join();
}
