#pragma once

#include "core/LockOrder.h"

#include <atomic>
#include <cstdint>

namespace orvel {

struct RWLockHold;

// A re-entrant reader/writer lock that lets writers go first.
//
// - A thread that already reads never waits for another read lock, even while a writer waits.
// - A thread's first read lock waits while any writer waits or writes; the writer itself
//   may read. The readers that have waited more than a few microseconds all enter when the
//   writer at the gate leaves it, before the next writer, so that writers one after another
//   cannot keep them out.
// - A writer may write again (it unlocks as often), and may be a reader asking to write: it
//   waits only for the readers that are not themselves waiting to write.
// - A writer announces itself in one step that cannot fail, so that readers coming and going
//   cannot hold it off; from then on first read locks wait.
// - A thread that must wait tries again for a short while (a first read gives way to other
//   threads meanwhile), then sleeps until the thread that lets it go on wakes it: blocked
//   readers all at once when the writer leaves, one writer for a free gate, and the writer at
//   the gate when the last reader it waits for leaves.
//
// Every `unlock` pairs with a `lock` of the same thread, every `writeUnlock` with a successful
// `writeLock` of the same thread.
class RWLock {
public:
    RWLock() = default;
    ~RWLock() { LockOrder::destroyed(orderId()); }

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
    bool hasWriters() const;
    // Threads waiting for a first read lock, and threads that wait to write or write.
    int blockedReaders() const;
    int waitingWriters() const;

private:
    // What the short paths of `lock` and `unlock` leave: a thread with more holds than it keeps
    // in place, a writer about, or a writer's own reads.
    void lockThroughHolds();
    void unlockThroughHolds();
    void enterFirstRead(RWLockHold&);
    void waitForAdmission(uint64_t registered);
    void takeGate(uint64_t word);
    bool takeIfFree(bool reads);
    void waitForReaders();
    void leaveWriters(RWLockHold&);

    // The whole state in one word, so that each change is one atomic step and a thread's last
    // step on the lock, after which it only asks the kernel to wake the threads it lets go on.
    // The low half counts the readers, and of them those that wait to write; the writer at the
    // gate sleeps on it until the others have left. The high half counts the readers blocked
    // behind writers and the writers, holds the gate and counts the admissions of blocked
    // readers; blocked readers and writers waiting for the gate sleep on it.
    std::atomic<uint64_t> m_word { 0 };
    // Only the owner touches it.
    int m_writerDepth { 0 };
#if ORVEL_LOCK_ORDER_CHECK
    const uint64_t m_orderId { LockOrder::newLock() };
    uint64_t orderId() const { return m_orderId; }
#else
    static constexpr uint64_t orderId() { return 0; }
#endif
};

} // namespace orvel
