#pragma once

#include "core/Lock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orvel {

class Object;
class ObjectDeletionThread;

// The process-wide machinery behind Object's reference counts: the pool of every object
// that has been retained or released, the sweep that takes the ones nobody holds, and the
// queue of the deletion thread that destroys them.
//
// The pool lock and the deletion lock are never held together.
class ObjectPool {
public:
    // Never destroyed: threads still release objects while the process exits.
    static ObjectPool& shared();

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Puts a floating object into the pool with count 1; false when it was already pooled.
    // Sweeps when the last sweep from an attachment is a second old, and ten times as old as
    // that sweep took (so that a pool of millions of objects is not walked for most of the
    // time), with no lock held.
    bool attach(Object&);
    void setCount(Object&, int32_t count);
    // Retains each object as `Object::retain` does, under one hold of the pool lock: for a
    // thread that made many objects and keeps them all, where a lock taken for each would be
    // contended by other such threads. It never sweeps.
    template <typename Objects>
    void retainEach(const Objects& objects)
    {
        std::lock_guard guard(m_poolLock);
        for (Object* object : objects)
            retainUnderLock(*object);
    }

    // Takes every pooled object whose count is 0 and queues it for deletion.
    void sweep();
    // Sweeps unless the last timed sweep (this or an attachment's) ended less than nine times
    // its length ago, so that a caller that asks often walks a pool of millions of objects at
    // most a tenth of the time. True when it swept.
    bool sweepIfDue();
    // Deletes on the calling thread every pooled object whose count is 0 and what the deletion
    // thread has not taken yet, again until none is left (a destructor may release more): for
    // a caller that must see the deletions end before it goes on, as a fuzzer that counts the
    // allocations of each input. While deletion is paused or stopped, it only sweeps.
    void deleteUnheldNow();

    void startDeletionThread();
    // After this, sweeps still take objects out of the pool but nothing deletes them.
    void stopDeletionThread();
    // While paused, the deletion thread leaves the queue alone.
    void setDeletionPaused(bool);

    // The deletion thread's next objects to delete; empty while deletion is paused.
    std::vector<Object*> takeDeletionBatch();

    bool contains(const Object&);
    // How many objects the pool holds, held or not yet swept.
    size_t pooledCount();
    bool isQueuedForDeletion(const Object*);

    // Tests freeze time and go back to the state of a fresh process: the sweep timer stopped,
    // deletion running, a deletion thread made on the next sweep.
    using Clock = double (*)();
    void setClockForTesting(Clock);
    void resetForTesting();

private:
    ObjectPool();

    // Under m_poolLock. The first call only starts the sweep timer.
    bool takeSweepTurn();
    std::vector<Object*> takeUnheld();
    void queueForDeletion(std::vector<Object*>);
    void append(Object&);
    void retainUnderLock(Object&);
    void removeAt(size_t slot);

    Lock m_poolLock;
    // In no order: a sweep walks an array, whose objects it fetches ahead, where a list would
    // make it wait for each object in turn.
    std::vector<Object*> m_pooled;
    double m_sweepTimerStart { 0.0 };
    double m_sweepSpacing { 1.0 };
    bool m_sweepTimerStopped { true };
    double m_lastSweepEnd { 0.0 };
    double m_lastSweepSeconds { 0.0 };
    // Times sweeps; the turn clock is read at every attachment, where a tick is fine enough for
    // sweeps spaced a second or more apart. A test's clock stands for both.
    std::atomic<Clock> m_clock;
    std::atomic<Clock> m_turnClock;

    Lock m_deleteLock;
    std::vector<Object*> m_deletionQueue;
    ObjectDeletionThread* m_deletionThread { nullptr };
    bool m_deletionThreadNotDead { true };
    std::atomic<bool> m_deletionPaused { false };
};

} // namespace orvel
