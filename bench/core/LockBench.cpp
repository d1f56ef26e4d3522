#include "RoundTiming.h"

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
using orvel::bench::nanosecondsPerRound;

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

// Both locks in each iteration, in turns of a million reads, with the ratio (goal: <= 1.2).
// With argument 1 the thread reads another lock of the same kind all along, as the view tree's
// nested locks do.
void readLockAgainstSharedMutex(benchmark::State& state)
{
    constexpr int64_t rounds = 1000000;
    bool insideAnother = state.range(0) != 0;
    RWLock outer;
    RWLock lock;
    std::shared_mutex outerMutex;
    std::shared_mutex mutex;
    if (insideAnother) {
        outer.lock();
        outerMutex.lock_shared();
    }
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
    if (insideAnother) {
        outer.unlock();
        outerMutex.unlock_shared();
    }
    state.counters["shared_mutex_ns"] = anchor / double(state.iterations());
    state.counters["ratio(goal<=1.2)"] = ours / anchor;
}
BENCHMARK(readLockAgainstSharedMutex)->ArgName("insideAnother")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20);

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

// Four threads that read without pause until stopped, counting their reads.
template<typename Access>
class BusyReaders {
public:
    BusyReaders(Access& access, const int64_t& shared)
    {
        for (int i = 0; i < 4; ++i)
            m_readers.emplace_back([this, &access, &shared] {
                int64_t done = 0;
                ++m_started;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    access.read();
                    benchmark::DoNotOptimize(shared);
                    access.endRead();
                    ++done;
                }
                m_reads += done;
            });
        // Timed from when all of them read.
        while (m_started < 4)
            std::this_thread::yield();
    }

    // The reads done until now.
    int64_t stop()
    {
        m_stop = true;
        for (auto& reader : m_readers)
            reader.join();
        return m_reads;
    }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_started { 0 };
    std::atomic<int64_t> m_reads { 0 };
    std::vector<std::thread> m_readers;
};

// Four threads read without pause while the benchmark's thread writes: each iteration is one
// write that got through. With writers first, readers that wait still get in between two writes:
// reads_per_write near the number of readers or above.
template<typename Access>
void writeAmongFourBusyReaders(benchmark::State& state)
{
    Access access;
    int64_t shared = 0;
    BusyReaders<Access> readers(access, shared);
    for (auto _ : state) {
        access.write();
        ++shared;
        access.endWrite();
    }
    auto reads = double(readers.stop());
    state.counters["reads"] = benchmark::Counter(reads, benchmark::Counter::kIsRate);
    state.counters["writes"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["reads_per_write"] = reads / double(state.iterations());
}
BENCHMARK_TEMPLATE(writeAmongFourBusyReaders, RWLockAccess)->UseRealTime();
BENCHMARK_TEMPLATE(writeAmongFourBusyReaders, SharedMutexAccess)->UseRealTime();

// What one round of writes among four busy readers gives: nanoseconds a write and the readers'
// reads a second.
struct BusyRound {
    double writeNanoseconds;
    double readsPerSecond;
};

template<typename Access>
BusyRound busyRound(double seconds)
{
    Access access;
    int64_t shared = 0;
    BusyReaders<Access> readers(access, shared);
    auto started = std::chrono::steady_clock::now();
    auto end = started + std::chrono::duration<double>(seconds);
    int64_t writes = 0;
    for (; std::chrono::steady_clock::now() < end; ++writes) {
        access.write();
        ++shared;
        access.endWrite();
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto reads = double(readers.stop());
    return { elapsed * 1e9 / double(writes), reads / elapsed };
}

// Both locks in each iteration, in turns, with the ratios of the write's time and of the
// readers' rate. std::shared_mutex (glibc's) lets readers in while a writer waits, so its
// readers' rate is the most a lock that lets writers go first could reach.
void writeAmongFourBusyReadersAgainstSharedMutex(benchmark::State& state)
{
    constexpr double seconds = 0.2;
    double ours = 0, anchor = 0, ourReads = 0, anchorReads = 0;
    for (auto _ : state) {
        BusyRound mine = busyRound<RWLockAccess>(seconds);
        BusyRound theirs = busyRound<SharedMutexAccess>(seconds);
        ours += mine.writeNanoseconds;
        anchor += theirs.writeNanoseconds;
        ourReads += mine.readsPerSecond;
        anchorReads += theirs.readsPerSecond;
        state.SetIterationTime(mine.writeNanoseconds * 1e-9);
    }
    double rounds = double(state.iterations());
    state.counters["write_ns"] = ours / rounds;
    state.counters["shared_mutex_write_ns"] = anchor / rounds;
    state.counters["write_ratio"] = ours / anchor;
    state.counters["reads_per_s"] = ourReads / rounds;
    state.counters["shared_mutex_reads_per_s"] = anchorReads / rounds;
    state.counters["reads_ratio"] = ourReads / anchorReads;
}
BENCHMARK(writeAmongFourBusyReadersAgainstSharedMutex)->UseManualTime()->Iterations(10);

} // namespace
