#include "RoundTiming.h"

#include "core/Lock.h"
#include "core/RWLock.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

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

// glibc's lock made to let writers go first: a waiting writer holds new readers back, as
// RWLock's does, so its readers' rate is a fair anchor for one that keeps that order.
struct WriterFirstPthreadAccess {
    pthread_rwlock_t lock;
    WriterFirstPthreadAccess()
    {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init(&attributes);
        pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(&lock, &attributes);
        pthread_rwlockattr_destroy(&attributes);
    }
    ~WriterFirstPthreadAccess() { pthread_rwlock_destroy(&lock); }
    void read() { pthread_rwlock_rdlock(&lock); }
    void endRead() { pthread_rwlock_unlock(&lock); }
    void write() { pthread_rwlock_wrlock(&lock); }
    void endWrite() { pthread_rwlock_unlock(&lock); }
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
BENCHMARK_TEMPLATE(writeAmongFourBusyReaders, WriterFirstPthreadAccess)->UseRealTime();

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

// The three locks in each iteration, in turns that start with a different lock each time, with
// the ratios of the write's time and of the readers' rate against both anchors. std::shared_mutex
// (glibc's default) lets readers in while a writer waits, so its readers' rate is more than a
// lock that lets writers go first can reach; glibc's writer-first lock keeps RWLock's order
// (goal: reads_ratio >= 0.8 and write_ratio <= 1.1 against it).
void writeAmongFourBusyReadersAgainstAnchors(benchmark::State& state)
{
    constexpr double seconds = 0.2;
    BusyRound (*const rounds[])(double) = { busyRound<RWLockAccess>, busyRound<WriterFirstPthreadAccess>,
        busyRound<SharedMutexAccess> };
    constexpr int lockCount = 3;
    double writeNanoseconds[lockCount] = {};
    double readsPerSecond[lockCount] = {};
    int turn = 0;
    for (auto _ : state) {
        double ours = 0;
        for (int step = 0; step < lockCount; ++step) {
            int which = (turn + step) % lockCount;
            BusyRound round = rounds[which](seconds);
            writeNanoseconds[which] += round.writeNanoseconds;
            readsPerSecond[which] += round.readsPerSecond;
            if (which == 0)
                ours = round.writeNanoseconds;
        }
        ++turn;
        state.SetIterationTime(ours * 1e-9);
    }
    double iterations = double(state.iterations());
    auto mean = [&](const double* sums, int which) { return sums[which] / iterations; };
    state.counters["write_ns"] = mean(writeNanoseconds, 0);
    state.counters["reads_per_s"] = mean(readsPerSecond, 0);
    state.counters["writer_first_write_ns"] = mean(writeNanoseconds, 1);
    state.counters["writer_first_reads_per_s"] = mean(readsPerSecond, 1);
    state.counters["writer_first_write_ratio"] = writeNanoseconds[0] / writeNanoseconds[1];
    state.counters["writer_first_reads_ratio"] = readsPerSecond[0] / readsPerSecond[1];
    state.counters["shared_mutex_write_ns"] = mean(writeNanoseconds, 2);
    state.counters["shared_mutex_reads_per_s"] = mean(readsPerSecond, 2);
    state.counters["shared_mutex_write_ratio"] = writeNanoseconds[0] / writeNanoseconds[2];
    state.counters["shared_mutex_reads_ratio"] = readsPerSecond[0] / readsPerSecond[2];
}
BENCHMARK(writeAmongFourBusyReadersAgainstAnchors)->UseManualTime()->Iterations(10);

} // namespace
