#include "core/RWLock.h"

#include <algorithm>

namespace orvel {

// What one thread holds of one lock. Each thread keeps its own list, so re-entrant reads need
// no shared state at all.
struct RWLockHold {
    const RWLock* lock;
    int readDepth;
    // Between `writeLock` and `writeUnlock`; a running thread in this state owns the lock.
    bool waitsToWrite;
};

namespace {

// The holds of one thread: the first few in place, more on the heap while they last.
// Trivially destructible and constant-initialised, so reaching it costs no thread-local guard.
class ThreadHolds {
public:
    RWLockHold* find(const RWLock* lock)
    {
        if (RWLockHold* hold = findAmong(m_heap, m_count - inPlace, lock))
            return hold;
        return findAmong(m_inPlace, std::min(m_count, inPlace), lock);
    }

    bool empty() const { return m_count == 0; }

    // The first hold of a thread that held nothing: always in place, at a place known before
    // the atomic step (which makes the compiler read the count again).
    void addFirstRead(const RWLock* lock)
    {
        m_inPlace[0] = { lock, 1, false };
        m_count = 1;
    }

    // The last hold taken, while it sits in place; null otherwise. Locks are mostly given back
    // in reverse order, so this is the hold an unlock looks for first.
    RWLockHold* lastInPlace() { return m_count > 0 && m_count <= inPlace ? &m_inPlace[m_count - 1] : nullptr; }
    // Gives back the hold `lastInPlace` found: no heap to free below `inPlace`.
    void removeLastInPlace() { --m_count; }

    // A first read inside other read locks, as the view tree's are nested, while there is room
    // in place. The hold `lastInPlace` found has been looked at already.
    bool roomInPlace() const { return m_count < inPlace; }
    bool holdsBelowLastInPlace(const RWLock* lock) { return findAmong(m_inPlace, m_count - 1, lock); }
    void addReadInPlace(const RWLock* lock) { m_inPlace[m_count++] = { lock, 1, false }; }

    RWLockHold& add(const RWLock* lock)
    {
        if (m_count - inPlace == m_heapCapacity) [[unlikely]]
            growHeap();
        RWLockHold& hold = at(m_count++);
        hold = { lock, 0, false };
        return hold;
    }

    void removeIfEmpty(RWLockHold* hold)
    {
        if (hold->readDepth > 0 || hold->waitsToWrite)
            return;
        RWLockHold* last = &at(--m_count);
        // Only when needed: copying an entry just written over itself stalls the processor.
        if (hold != last)
            *hold = *last;
        if (m_count == inPlace && m_heap) {
            delete[] m_heap;
            m_heap = nullptr;
            m_heapCapacity = 0;
        }
    }

private:
    static constexpr int inPlace = 16;

    // Most recent first: locks are mostly given back in reverse order.
    static RWLockHold* findAmong(RWLockHold* holds, int count, const RWLock* lock)
    {
        for (int index = count - 1; index >= 0; --index) {
            if (holds[index].lock == lock)
                return &holds[index];
        }
        return nullptr;
    }

    RWLockHold& at(int index) { return index < inPlace ? m_inPlace[index] : m_heap[index - inPlace]; }

    void growHeap()
    {
        int capacity = std::max(inPlace, m_heapCapacity * 2);
        auto* larger = new RWLockHold[capacity];
        std::copy(m_heap, m_heap + m_heapCapacity, larger);
        delete[] m_heap;
        m_heap = larger;
        m_heapCapacity = capacity;
    }

    RWLockHold m_inPlace[inPlace] {};
    int m_count { 0 };
    // A thread that ends holding that many locks leaks this; it is freed as soon as the
    // thread holds no more than fit in place.
    RWLockHold* m_heap { nullptr };
    int m_heapCapacity { 0 };
};

// Initial-exec: the library is loaded with the program, so the holds sit at a fixed offset from
// the thread pointer and each lock reaches them without a call into the dynamic linker.
constinit thread_local ThreadHolds threadHolds [[gnu::tls_model("initial-exec")]];

// Without writers about, readers come and go with one atomic step. Free functions so that the
// lock and unlock of a shared library inline them.
bool enterWithoutWriters(std::atomic<uint32_t>& state, uint32_t writersPresent)
{
    uint32_t current = state.load(std::memory_order_relaxed);
    while (!(current & writersPresent)) {
        if (state.compare_exchange_weak(current, current + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

bool leaveWithoutWriters(std::atomic<uint32_t>& state, uint32_t writersPresent)
{
    uint32_t current = state.load(std::memory_order_relaxed);
    while (!(current & writersPresent)) {
        if (state.compare_exchange_weak(current, current - 1, std::memory_order_release, std::memory_order_relaxed))
            return true;
    }
    return false;
}

} // namespace

// While a thread's holds all sit in place and no writer is about, reads come and go without
// the general list code; everything else goes through `lockThroughHolds` and
// `unlockThroughHolds`.
void RWLock::lock()
{
    ThreadHolds& holds = threadHolds;
    if (holds.empty()) {
        if (enterWithoutWriters(m_state, writersPresent)) [[likely]] {
            holds.addFirstRead(this);
            return;
        }
    } else if (RWLockHold* last = holds.lastInPlace()) {
        if (last->lock == this) {
            if (last->readDepth > 0) {
                ++last->readDepth;
                return;
            }
        } else if (holds.roomInPlace() && !holds.holdsBelowLastInPlace(this)) {
            if (enterWithoutWriters(m_state, writersPresent)) [[likely]] {
                holds.addReadInPlace(this);
                return;
            }
        }
    }
    lockThroughHolds();
}

void RWLock::lockThroughHolds()
{
    ThreadHolds& holds = threadHolds;
    RWLockHold* hold = holds.find(this);
    if (hold && hold->readDepth > 0) {
        ++hold->readDepth;
        return;
    }
    if (!hold)
        hold = &holds.add(this);
    if (hold->waitsToWrite || !enterWithoutWriters(m_state, writersPresent))
        enterFirstRead(*hold);
    hold->readDepth = 1;
}

bool RWLock::tryLock()
{
    ThreadHolds& holds = threadHolds;
    RWLockHold* hold = holds.find(this);
    // Reading again, or the writer reading: lock() never waits for these.
    if (hold && (hold->readDepth > 0 || hold->waitsToWrite)) {
        lock();
        return true;
    }
    if (!enterWithoutWriters(m_state, writersPresent))
        return false;
    if (!hold)
        hold = &holds.add(this);
    hold->readDepth = 1;
    return true;
}

void RWLock::unlock()
{
    ThreadHolds& holds = threadHolds;
    if (RWLockHold* last = holds.lastInPlace(); last && last->lock == this) {
        if (last->readDepth > 1) {
            --last->readDepth;
            return;
        }
        if (last->readDepth == 1 && !last->waitsToWrite && leaveWithoutWriters(m_state, writersPresent)) [[likely]] {
            holds.removeLastInPlace();
            return;
        }
    }
    unlockThroughHolds();
}

void RWLock::unlockThroughHolds()
{
    ThreadHolds& holds = threadHolds;
    RWLockHold* hold = holds.find(this);
    if (!hold || hold->readDepth == 0)
        return;
    if (--hold->readDepth > 0)
        return;
    if (hold->waitsToWrite || !leaveWithoutWriters(m_state, writersPresent))
        leaveLastRead(*hold);
    holds.removeIfEmpty(hold);
}

void RWLock::enterFirstRead(RWLockHold& hold)
{
    std::unique_lock guard(m_stateMutex);
    if (hold.waitsToWrite) {
        ++m_readingWaitingWriters;
    } else if (m_waitingWriters > 0) {
        // The writer that leaves the gate next lets this reader in, already counted.
        ++m_blockedReaders;
        uint64_t admission = m_admissions;
        m_readersMayEnter.wait(guard, [this, admission] { return m_admissions != admission; });
        return;
    }
    m_state.fetch_add(1, std::memory_order_acq_rel);
}

void RWLock::leaveLastRead(RWLockHold& hold)
{
    // A writer may be waiting for this reader. Leaving under the mutex keeps that writer from
    // going on, and perhaps destroying the lock, before this thread is done with it.
    std::lock_guard guard(m_stateMutex);
    if (hold.waitsToWrite)
        --m_readingWaitingWriters;
    m_state.fetch_sub(1, std::memory_order_acq_rel);
    wakeOwnerWhenReadersGone();
}

void RWLock::wakeOwnerWhenReadersGone()
{
    if (m_ownerWaitsForReaders && everyReaderWaitsToWrite())
        m_readersGone.notify_one();
}

bool RWLock::writeLock(bool tryOnly)
{
    ThreadHolds& holds = threadHolds;
    RWLockHold* hold = holds.find(this);
    if (hold && hold->waitsToWrite) {
        ++m_writerDepth;
        return true;
    }
    if (!hold)
        hold = &holds.add(this);

    std::unique_lock guard(m_stateMutex);
    hold->waitsToWrite = true;
    if (m_waitingWriters++ == 0)
        m_state.fetch_or(writersPresent, std::memory_order_acq_rel);
    if (hold->readDepth > 0) {
        // The writer at the gate may have been waiting for this very reader.
        ++m_readingWaitingWriters;
        wakeOwnerWhenReadersGone();
    }

    m_gateFree.wait(guard, [this] { return !m_writerOwnsGate; });
    m_writerOwnsGate = true;
    m_writerDepth = 1;

    if (tryOnly && !everyReaderWaitsToWrite()) {
        leaveWriters(*hold);
        guard.unlock();
        holds.removeIfEmpty(hold);
        return false;
    }
    m_ownerWaitsForReaders = true;
    m_readersGone.wait(guard, [this] { return everyReaderWaitsToWrite(); });
    m_ownerWaitsForReaders = false;
    return true;
}

void RWLock::writeUnlock()
{
    ThreadHolds& holds = threadHolds;
    RWLockHold* hold = holds.find(this);
    if (!hold || !hold->waitsToWrite)
        return;
    if (--m_writerDepth > 0)
        return;
    {
        std::lock_guard guard(m_stateMutex);
        leaveWriters(*hold);
    }
    holds.removeIfEmpty(hold);
}

void RWLock::leaveWriters(RWLockHold& hold)
{
    hold.waitsToWrite = false;
    if (hold.readDepth > 0)
        --m_readingWaitingWriters;
    m_writerOwnsGate = false;
    m_writerDepth = 0;
    if (--m_waitingWriters == 0)
        m_state.fetch_and(~writersPresent, std::memory_order_acq_rel);
    admitBlockedReaders();
    // One writer can take the gate; the others wait for its own leaving.
    m_gateFree.notify_one();
}

void RWLock::admitBlockedReaders()
{
    if (m_blockedReaders == 0)
        return;
    // Counted here, before they run, so that the next writer at the gate waits for them.
    m_state.fetch_add(uint32_t(m_blockedReaders), std::memory_order_acq_rel);
    m_blockedReaders = 0;
    ++m_admissions;
    m_readersMayEnter.notify_all();
}

int RWLock::blockedReaders()
{
    std::lock_guard guard(m_stateMutex);
    return m_blockedReaders;
}

int RWLock::waitingWriters()
{
    std::lock_guard guard(m_stateMutex);
    return m_waitingWriters;
}

bool RWLock::everyReaderWaitsToWrite() const
{
    auto readers = m_state.load(std::memory_order_acquire) & ~writersPresent;
    return readers == uint32_t(m_readingWaitingWriters);
}

} // namespace orvel
