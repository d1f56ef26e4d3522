#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvel {

struct RWLockHold;

// A re-entrant reader/writer lock that lets writers go first.
//
// - A thread that already reads never waits for another read lock, even while a writer waits.
// - A thread's first read lock waits while any writer waits or writes; the writer itself
//   may read. The readers that wait all enter when the writer at the gate leaves it, before
//   the next writer, so that writers one after another cannot keep them out.
// - A writer may write again (it unlocks as often), and may be a reader asking to write: it
//   waits only for the readers that are not themselves waiting to write.
//
// Every `unlock` pairs with a `lock` of the same thread, every `writeUnlock` with a successful
// `writeLock` of the same thread.
class RWLock {
public:
    RWLock() = default;
    ~RWLock() = default;

    RWLock(const RWLock&) = delete;
    RWLock& operator=(const RWLock&) = delete;

    void lock();
    void unlock();
    // A read lock only where it needs no wait: the thread already holds the lock, or no writer
    // waits or writes. False otherwise, with nothing taken.
    bool tryLock();
    // With `tryOnly` it still waits for another writer to finish, but gives up instead of
    // waiting for readers.
    bool writeLock(bool tryOnly = false);
    void writeUnlock();

    // A writer waits or writes, so first read locks wait.
    bool hasWriters() const { return m_state.load(std::memory_order_acquire) & writersPresent; }
    // Threads waiting for a first read lock, and threads that wait to write or write.
    int blockedReaders();
    int waitingWriters();

private:
    // What the short paths of `lock` and `unlock` leave: a thread with more holds than it keeps
    // in place, a writer about, or a writer's own reads.
    void lockThroughHolds();
    void unlockThroughHolds();
    // Without writers about, readers come and go with one atomic step; otherwise they pass
    // under the mutex.
    void enterFirstRead(RWLockHold&);
    void leaveLastRead(RWLockHold&);
    void leaveWriters(RWLockHold&);
    void admitBlockedReaders();
    // Under m_stateMutex.
    bool everyReaderWaitsToWrite() const;
    void wakeOwnerWhenReadersGone();

    // Number of reading threads, and whether writers are present; readers that find no writer
    // enter without the mutex.
    static constexpr uint32_t writersPresent = 1u << 31;
    std::atomic<uint32_t> m_state { 0 };

    std::mutex m_stateMutex;
    // Each wakes only threads that can go on: the readers a leaving writer let in, one writer
    // for a free gate, and the writer at the gate once the last reader it waits for has left.
    std::condition_variable m_readersMayEnter;
    std::condition_variable m_gateFree;
    std::condition_variable m_readersGone;
    bool m_ownerWaitsForReaders { false };
    // Threads between `writeLock` and `writeUnlock`, the owner included.
    int m_waitingWriters { 0 };
    // Of those, the threads that also read.
    int m_readingWaitingWriters { 0 };
    bool m_writerOwnsGate { false };
    // First readers waiting behind writers, and the number of times waiting readers were let in.
    int m_blockedReaders { 0 };
    uint64_t m_admissions { 0 };
    // Only the owner touches it.
    int m_writerDepth { 0 };
};

} // namespace orvel
