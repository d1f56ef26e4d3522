#include "core/ObjectPool.h"

#include "core/Object.h"
#include "core/ObjectDeletionThread.h"
#include "core/Timer.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

// Attachments sweep at most this often,
constexpr double sweepInterval = 1.0;
// and at most this share of the time.
constexpr double sweepShare = 0.1;
// The time between two sweeps asked for when due, in lengths of the last one.
constexpr double sweepRest = (1.0 - sweepShare) / sweepShare;
// While deleteUnheldNow runs on a thread, what the destructors there release and sweep is
// gathered here, to be deleted on that thread too.
thread_local std::vector<Object*>* collectedDeletions = nullptr;

}

ObjectPool& ObjectPool::shared()
{
    static ObjectPool& pool = *new ObjectPool;
    return pool;
}

ObjectPool::ObjectPool()
    : m_clock(&Timer::timeStamp)
    , m_turnClock(&Timer::coarseTimeStamp)
{
}

bool ObjectPool::attach(Object& object)
{
    bool attached = false;
    bool sweepDue = false;
    {
        std::lock_guard guard(m_poolLock);
        if (object.m_retainCount.load(std::memory_order_relaxed) == Object::floatingCount) {
            object.m_retainCount.store(1, std::memory_order_release);
            append(object);
            attached = true;
        }
        sweepDue = takeSweepTurn();
    }
    if (sweepDue) {
        Clock clock = m_clock.load(std::memory_order_relaxed);
        double start = clock();
        sweep();
        double end = clock();
        std::lock_guard guard(m_poolLock);
        m_sweepSpacing = std::max(sweepInterval, (end - start) / sweepShare);
        m_lastSweepEnd = end;
        m_lastSweepSeconds = end - start;
    }
    return attached;
}

bool ObjectPool::sweepIfDue()
{
    Clock clock = m_clock.load(std::memory_order_relaxed);
    double start = clock();
    {
        std::lock_guard guard(m_poolLock);
        if (start - m_lastSweepEnd < m_lastSweepSeconds * sweepRest)
            return false;
    }
    sweep();
    double end = clock();
    std::lock_guard guard(m_poolLock);
    m_lastSweepEnd = end;
    m_lastSweepSeconds = end - start;
    return true;
}

void ObjectPool::setCount(Object& object, int32_t count)
{
    std::lock_guard guard(m_poolLock);
    object.m_retainCount.store(count, std::memory_order_release);
}

bool ObjectPool::takeSweepTurn()
{
    double now = m_turnClock.load(std::memory_order_relaxed)();
    if (m_sweepTimerStopped) {
        m_sweepTimerStopped = false;
        m_sweepTimerStart = now;
        return false;
    }
    if (now - m_sweepTimerStart < m_sweepSpacing)
        return false;
    m_sweepTimerStart = now;
    return true;
}

std::vector<Object*> ObjectPool::takeUnheld()
{
    // How many objects ahead of the one read the walk fetches.
    constexpr size_t fetchDistance = 16;
    std::vector<Object*> unheld;
    std::lock_guard guard(m_poolLock);
    // From the end, so that the object moved into a slot taken out has been read already.
    for (size_t slot = m_pooled.size(); slot-- > 0;) {
        if (slot >= fetchDistance)
            __builtin_prefetch(m_pooled[slot - fetchDistance]);
        Object* object = m_pooled[slot];
        if (object->m_retainCount.load(std::memory_order_acquire) == 0) {
            removeAt(slot);
            unheld.push_back(object);
        }
    }
    // A pool that held millions of objects gives their room back once they are gone.
    constexpr size_t keptRoom = 4096;
    if (m_pooled.capacity() > keptRoom && m_pooled.size() < m_pooled.capacity() / 4)
        m_pooled.shrink_to_fit();
    return unheld;
}

void ObjectPool::sweep()
{
    queueForDeletion(takeUnheld());
}

void ObjectPool::queueForDeletion(std::vector<Object*> unheld)
{
    if (collectedDeletions) {
        collectedDeletions->insert(collectedDeletions->end(), unheld.begin(), unheld.end());
        return;
    }
    std::lock_guard guard(m_deleteLock);
    m_deletionQueue.insert(m_deletionQueue.end(), unheld.begin(), unheld.end());
    // Once the thread was stopped (the program ends) they stay queued, held rather than lost.
    if (!m_deletionThreadNotDead)
        return;
    if (!m_deletionThread)
        m_deletionThread = new ObjectDeletionThread(*this);
    m_deletionThread->wakeUp();
}

void ObjectPool::deleteUnheldNow()
{
    if (collectedDeletions) {
        sweep();
        return;
    }
    std::vector<Object*> batch;
    collectedDeletions = &batch;
    for (;;) {
        {
            std::lock_guard guard(m_deleteLock);
            if (!m_deletionThreadNotDead || m_deletionPaused.load(std::memory_order_acquire))
                break;
            batch.insert(batch.end(), m_deletionQueue.begin(), m_deletionQueue.end());
            m_deletionQueue.clear();
        }
        std::vector<Object*> unheld = takeUnheld();
        batch.insert(batch.end(), unheld.begin(), unheld.end());
        if (batch.empty())
            break;
        std::vector<Object*> deleting;
        deleting.swap(batch);
        for (Object* object : deleting)
            deleteObject(object);
    }
    collectedDeletions = nullptr;
    // Paused or stopped: what was taken is left as a sweep leaves it.
    std::vector<Object*> unheld = takeUnheld();
    batch.insert(batch.end(), unheld.begin(), unheld.end());
    queueForDeletion(std::move(batch));
}

void ObjectPool::startDeletionThread()
{
    std::lock_guard guard(m_deleteLock);
    if (!m_deletionThread && m_deletionThreadNotDead)
        m_deletionThread = new ObjectDeletionThread(*this);
}

void ObjectPool::stopDeletionThread()
{
    ObjectDeletionThread* thread;
    {
        std::lock_guard guard(m_deleteLock);
        thread = m_deletionThread;
        m_deletionThread = nullptr;
        m_deletionThreadNotDead = false;
    }
    // The thread drains what is queued before it ends.
    deleteObject(thread);
}

void ObjectPool::setDeletionPaused(bool paused)
{
    m_deletionPaused.store(paused, std::memory_order_release);
}

std::vector<Object*> ObjectPool::takeDeletionBatch()
{
    std::vector<Object*> batch;
    if (m_deletionPaused.load(std::memory_order_acquire))
        return batch;
    std::lock_guard guard(m_deleteLock);
    batch.swap(m_deletionQueue);
    return batch;
}

bool ObjectPool::contains(const Object& object)
{
    std::lock_guard guard(m_poolLock);
    return object.m_poolSlot != Object::unpooledSlot;
}

size_t ObjectPool::pooledCount()
{
    std::lock_guard guard(m_poolLock);
    return m_pooled.size();
}

bool ObjectPool::isQueuedForDeletion(const Object* object)
{
    std::lock_guard guard(m_deleteLock);
    return std::find(m_deletionQueue.begin(), m_deletionQueue.end(), object) != m_deletionQueue.end();
}

void ObjectPool::setClockForTesting(Clock clock)
{
    m_clock.store(clock ? clock : &Timer::timeStamp, std::memory_order_relaxed);
    m_turnClock.store(clock ? clock : &Timer::coarseTimeStamp, std::memory_order_relaxed);
}

void ObjectPool::resetForTesting()
{
    {
        std::lock_guard guard(m_poolLock);
        m_sweepTimerStopped = true;
        m_sweepSpacing = sweepInterval;
        m_lastSweepEnd = 0.0;
        m_lastSweepSeconds = 0.0;
    }
    std::lock_guard guard(m_deleteLock);
    m_deletionThreadNotDead = true;
    m_deletionPaused.store(false, std::memory_order_release);
}

void ObjectPool::retainUnderLock(Object& object)
{
    if (object.m_retainCount.load(std::memory_order_relaxed) == Object::floatingCount) {
        object.m_retainCount.store(1, std::memory_order_release);
        append(object);
    } else {
        object.m_retainCount.fetch_add(1, std::memory_order_acq_rel);
    }
}

void ObjectPool::append(Object& object)
{
    // Four billion objects would be 64 GB of them alone: past that, an object stays held.
    if (m_pooled.size() >= Object::unpooledSlot)
        return;
    object.m_poolSlot = uint32_t(m_pooled.size());
    m_pooled.push_back(&object);
}

// The last object takes the slot.
void ObjectPool::removeAt(size_t slot)
{
    Object* last = m_pooled.back();
    m_pooled[slot]->m_poolSlot = Object::unpooledSlot;
    if (last != m_pooled[slot]) {
        m_pooled[slot] = last;
        last->m_poolSlot = uint32_t(slot);
    }
    m_pooled.pop_back();
}

} // namespace orvel
