#include "core/Lock.h"
#include "core/RWLock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

void lockAndUnlockLock(benchmark::State& state)
{
    Lock lock;
    for (auto _ : state) {
        lock.lock();
        lock.unlock();
    }
}
BENCHMARK(lockAndUnlockLock);

void lockAndUnlockRecursiveMutex(benchmark::State& state)
{
    std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(lockAndUnlockRecursiveMutex);

void readLockAndUnlockRWLock(benchmark::State& state)
{
    RWLock lock;
    for (auto _ : state) {
        lock.lock();
        lock.unlock();
    }
}
BENCHMARK(readLockAndUnlockRWLock);

template<typename Body>
double nanosecondsPerRound(int64_t rounds, Body body)
{
    auto start = std::chrono::steady_clock::now();
    for (int64_t round = 0; round < rounds; ++round)
        body();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(rounds);
}

// Both locks in each iteration, in turns of a million reads, with the ratio (goal: <= 1.2).
void readLockAgainstSharedMutex(benchmark::State& state)
{
    constexpr int64_t rounds = 1000000;
    RWLock lock;
    std::shared_mutex mutex;
    double ours = 0;
    double anchor = 0;
    for (auto _ : state) {
        double nanoseconds = nanosecondsPerRound(rounds, [&] {
            lock.lock();
            lock.unlock();
        });
        anchor += nanosecondsPerRound(rounds, [&] {
            mutex.lock_shared();
            mutex.unlock_shared();
        });
        ours += nanoseconds;
        state.SetIterationTime(nanoseconds * 1e-9);
    }
    state.counters["shared_mutex_ns"] = anchor / double(state.iterations());
    state.counters["ratio(goal<=1.2)"] = ours / anchor;
}
BENCHMARK(readLockAgainstSharedMutex)->UseManualTime()->Iterations(20);

void readLockAndUnlockSharedMutex(benchmark::State& state)
{
    std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock_shared();
        mutex.unlock_shared();
    }
}
BENCHMARK(readLockAndUnlockSharedMutex);

// The same operations on both kinds of reader/writer lock.
struct RWLockAccess {
    RWLock lock;
    void read() { lock.lock(); }
    void endRead() { lock.unlock(); }
    void write() { lock.writeLock(); }
    void endWrite() { lock.writeUnlock(); }
};

struct SharedMutexAccess {
    std::shared_mutex mutex;
    void read() { mutex.lock_shared(); }
    void endRead() { mutex.unlock_shared(); }
    void write() { mutex.lock(); }
    void endWrite() { mutex.unlock(); }
};

// Four threads read without pause while the benchmark's thread writes: each iteration is one
// write that got through. With writers first, readers that wait still get in between two writes:
// reads_per_write near the number of readers or above.
template<typename Access>
void writeAmongFourBusyReaders(benchmark::State& state)
{
    Access access;
    int64_t shared = 0;
    std::atomic<bool> stop { false };
    std::atomic<int64_t> reads { 0 };

    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            int64_t done = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                access.read();
                benchmark::DoNotOptimize(shared);
                access.endRead();
                ++done;
            }
            reads += done;
        });
    }

    for (auto _ : state) {
        access.write();
        ++shared;
        access.endWrite();
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    state.counters["reads"] = benchmark::Counter(double(reads), benchmark::Counter::kIsRate);
    state.counters["writes"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["reads_per_write"] = double(reads) / double(state.iterations());
}
BENCHMARK_TEMPLATE(writeAmongFourBusyReaders, RWLockAccess)->UseRealTime();
BENCHMARK_TEMPLATE(writeAmongFourBusyReaders, SharedMutexAccess)->UseRealTime();

} // namespace
