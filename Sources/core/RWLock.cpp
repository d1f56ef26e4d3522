#include "core/RWLock.h"

#include "core/Futex.h"
#include "core/RWLockGateStepHook.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <thread>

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

// The fields of RWLock's word. Each count is the number of threads in that state, so their
// widths bound the threads that read, wait or write one lock at once.
namespace word {
// Low half.
constexpr uint64_t readerOne = 1;
constexpr uint64_t readers = 0x7fff * readerOne;
// Readers that also wait to write, the writer's own reads included.
constexpr uint64_t waitingReaderOne = uint64_t(1) << 15;
constexpr uint64_t waitingReaders = 0x7fff * waitingReaderOne;
constexpr uint64_t ownerSleeps = uint64_t(1) << 30;
// High half.
constexpr uint64_t blockedOne = uint64_t(1) << 32;
constexpr uint64_t blocked = 0x3fff * blockedOne;
constexpr uint64_t blockedSleep = uint64_t(1) << 46;
constexpr uint64_t writerOne = uint64_t(1) << 47;
constexpr uint64_t writers = 0xfff * writerOne;
constexpr uint64_t gateTaken = uint64_t(1) << 59;
// Wraps around: a blocked reader is counted by the next admission, so it cannot miss one.
constexpr uint64_t admissionOne = uint64_t(1) << 60;
constexpr uint64_t admissions = 0xf * admissionOne;

// Who sleeps on a half, so that a wake reaches only the threads that can go on.
constexpr uint32_t ownerWaiter = 1;
constexpr uint32_t readerWaiter = 1;
constexpr uint32_t writerWaiter = 2;

// Without those that wait to write, whom a writer lets pass.
bool everyReaderWaitsToWrite(uint64_t value)
{
    return (value & readers) / readerOne == (value & waitingReaders) / waitingReaderOne;
}

// Each half of the word is a futex word of its own.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(std::atomic<uint64_t>) == 8 && std::atomic<uint64_t>::is_always_lock_free);

const uint32_t* lowHalf(const std::atomic<uint64_t>& word) { return reinterpret_cast<const uint32_t*>(&word); }
const uint32_t* highHalf(const std::atomic<uint64_t>& word) { return lowHalf(word) + 1; }
uint32_t low(uint64_t value) { return uint32_t(value); }
uint32_t high(uint64_t value) { return uint32_t(value >> 32); }
} // namespace word

void pauseSpin()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// A thread that must wait tries again for about this long before it sleeps: the holds it waits
// for are mostly shorter than a sleep and a wake, and a thread that slept makes the threads
// that wait for it sleep in their turn.
constexpr auto spinTime = std::chrono::microseconds(5);
// Pauses between two looks at the word: each look takes its cache line from the thread that is
// changing it, so threads that others wait for look often.
constexpr int densePauses = 4;
// How long a first read blocked behind writers stays uncounted, giving way to other threads
// between its looks: a writer that writes again at once need not wait for it, and on a busy
// machine the writer and the readers inside get the processor that a spin would take.
constexpr auto uncountedTime = std::chrono::microseconds(1);

// True once `done` holds, false when the time to spin has passed without it. Looks less and
// less often, up to every `maxPauses` pauses.
template<typename Done>
bool spinUntil(Done done, int maxPauses = densePauses)
{
    auto deadline = std::chrono::steady_clock::now() + spinTime;
    for (int pauses = 1; !done(); pauses = std::min(2 * pauses, maxPauses)) {
        for (int pause = 0; pause < pauses; ++pause)
            pauseSpin();
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
    }
    return true;
}

// Like `spinUntil`, but the thread gives way to others between two looks.
template<typename Done>
bool yieldUntil(Done done, std::chrono::microseconds time)
{
    auto deadline = std::chrono::steady_clock::now() + time;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Without writers about, readers enter with one atomic step, and always leave with one. Free
// functions so that the lock and unlock of a shared library inline them.
bool enterWithoutWriters(std::atomic<uint64_t>& state)
{
    uint64_t current = state.load(std::memory_order_relaxed);
    while (!(current & word::writers)) {
        if (state.compare_exchange_weak(current, current + word::readerOne, std::memory_order_acquire,
                std::memory_order_relaxed))
            return true;
    }
    return false;
}

// The writer at the gate may sleep until this reader has left: the last one that it waits for
// wakes it.
void leaveRead(std::atomic<uint64_t>& state, uint64_t counted)
{
    uint64_t left = state.fetch_sub(counted, std::memory_order_release) - counted;
    if ((left & word::ownerSleeps) && word::everyReaderWaitsToWrite(left)) [[unlikely]]
        Futex::wake(word::lowHalf(state), 1, word::ownerWaiter);
}

uint64_t countedRead(const RWLockHold& hold)
{
    return hold.waitsToWrite ? word::readerOne + word::waitingReaderOne : word::readerOne;
}

std::atomic<RWLockGateStepHook> gateStepHook { nullptr };

void noteGateStep(RWLockGateStep step)
{
    if (RWLockGateStepHook hook = gateStepHook.load(std::memory_order_relaxed)) [[unlikely]]
        hook(step);
}

} // namespace

void setRWLockGateStepHookForTesting(RWLockGateStepHook hook) { gateStepHook.store(hook); }

// While a thread's holds all sit in place and no writer is about, reads come and go without
// the general list code; everything else goes through `lockThroughHolds` and
// `unlockThroughHolds`.
void RWLock::lock()
{
    LockOrder::taking(orderId(), true, false);
    ThreadHolds& holds = threadHolds;
    if (holds.empty()) {
        if (enterWithoutWriters(m_word)) [[likely]] {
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
            if (enterWithoutWriters(m_word)) [[likely]] {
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
    if (hold->waitsToWrite || !enterWithoutWriters(m_word))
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
    if (!enterWithoutWriters(m_word))
        return false;
    LockOrder::taking(orderId(), false, false);
    if (!hold)
        hold = &holds.add(this);
    hold->readDepth = 1;
    return true;
}

void RWLock::unlock()
{
    LockOrder::released(orderId(), false);
    ThreadHolds& holds = threadHolds;
    if (RWLockHold* last = holds.lastInPlace(); last && last->lock == this) {
        if (last->readDepth > 1) {
            --last->readDepth;
            return;
        }
        if (last->readDepth == 1 && !last->waitsToWrite) [[likely]] {
            holds.removeLastInPlace();
            leaveRead(m_word, word::readerOne);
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
    uint64_t counted = countedRead(*hold);
    holds.removeIfEmpty(hold);
    leaveRead(m_word, counted);
}

void RWLock::enterFirstRead(RWLockHold& hold)
{
    if (hold.waitsToWrite) {
        m_word.fetch_add(countedRead(hold), std::memory_order_acquire);
        return;
    }
    uint64_t current = m_word.load(std::memory_order_relaxed);
    if (current & word::writers) {
        // A reader that has waited longer is counted, and enters when the writer at the gate
        // leaves it, before the next one.
        yieldUntil([&] { return !((current = m_word.load(std::memory_order_relaxed)) & word::writers); },
            uncountedTime);
    }
    for (;;) {
        if (!(current & word::writers)) {
            if (m_word.compare_exchange_weak(current, current + word::readerOne, std::memory_order_acquire,
                    std::memory_order_relaxed))
                return;
        } else if (m_word.compare_exchange_weak(current, current + word::blockedOne, std::memory_order_relaxed)) {
            // The writer that leaves the gate next lets this reader in, already counted.
            waitForAdmission(current + word::blockedOne);
            return;
        }
    }
}

void RWLock::waitForAdmission(uint64_t registered)
{
    auto admitted = [registered](uint64_t current) {
        return (current & word::admissions) != (registered & word::admissions);
    };
    uint64_t current;
    if (spinUntil([&] { return admitted(current = m_word.load(std::memory_order_acquire)); }))
        return;
    while (!admitted(current)) {
        if (!(current & word::blockedSleep)
            && !m_word.compare_exchange_weak(current, current | word::blockedSleep, std::memory_order_acquire))
            continue;
        Futex::wait(word::highHalf(m_word), word::high(current | word::blockedSleep), word::readerWaiter);
        current = m_word.load(std::memory_order_acquire);
    }
}

bool RWLock::writeLock(bool tryOnly)
{
    // A try still waits for another writer.
    LockOrder::taking(orderId(), true, true);
    ThreadHolds& holds = threadHolds;
    RWLockHold* hold = holds.find(this);
    if (hold && hold->waitsToWrite) {
        ++m_writerDepth;
        return true;
    }
    if (!hold)
        hold = &holds.add(this);

    bool reads = hold->readDepth > 0;
    if (tryOnly) {
        if (!takeIfFree(reads)) {
            holds.removeIfEmpty(hold);
            LockOrder::released(orderId(), true);
            return false;
        }
        hold->waitsToWrite = true;
        m_writerDepth = 1;
        return true;
    }
    hold->waitsToWrite = true;
    uint64_t arrival = word::writerOne + (reads ? word::waitingReaderOne : 0);
    // One step that cannot fail, so that readers coming and going cannot keep the writer from
    // announcing itself (a swap loses to each of their entries); from here on first reads wait.
    // It releases too: the writer at the gate goes on while this thread still reads, and must see
    // its reads done before it writes.
    uint64_t current = m_word.fetch_add(arrival, std::memory_order_acq_rel) + arrival;
    // The writer at the gate may have been waiting for this very reader.
    bool ownerWaitsForThisReader = reads && (current & word::gateTaken) && (current & word::ownerSleeps)
        && word::everyReaderWaitsToWrite(current);
    if (ownerWaitsForThisReader)
        Futex::wake(word::lowHalf(m_word), 1, word::ownerWaiter);
    takeGate(current);
    m_writerDepth = 1;
    waitForReaders();
    return true;
}

// A try takes the lock in one step when no other thread reads or writes, and otherwise leaves
// the word as it was: a try that arrived and left would let in the readers blocked meanwhile,
// and a poller's many such admissions could wrap the count past one a woken reader has not yet
// seen. Nor does it wait for the gate another writer holds.
bool RWLock::takeIfFree(bool reads)
{
    uint64_t ownRead = reads ? word::readerOne : 0;
    uint64_t taken = word::writerOne + word::gateTaken + (reads ? word::waitingReaderOne : 0);
    uint64_t current = m_word.load(std::memory_order_relaxed);
    do {
        if ((current & (word::writers | word::gateTaken)) || (current & word::readers) != ownRead)
            return false;
    } while (!m_word.compare_exchange_weak(current, current + taken, std::memory_order_acq_rel,
        std::memory_order_relaxed));
    return true;
}

// Taken by setting its bit, which never fails either; whoever finds it set already waits. A
// writer sleeps only on the word as its lost try found it, which says the gate is taken: the
// word it saw free before the try is the word again once the winner has written and left, and
// the winner's wake, which found no one asleep, would be lost.
void RWLock::takeGate(uint64_t current)
{
    auto tryIfFree = [this, &current] {
        if (current & word::gateTaken)
            return false;
        noteGateStep(RWLockGateStep::beforeTry);
        current = m_word.fetch_or(word::gateTaken, std::memory_order_acquire);
        return !(current & word::gateTaken);
    };
    if (tryIfFree())
        return;
    auto taken = [&] {
        current = m_word.load(std::memory_order_relaxed);
        return tryIfFree();
    };
    if (spinUntil(taken))
        return;
    do {
        noteGateStep(RWLockGateStep::beforeSleep);
        Futex::wait(word::highHalf(m_word), word::high(current), word::writerWaiter);
    } while (!taken());
}

void RWLock::waitForReaders()
{
    uint64_t current;
    if (spinUntil([&] { return word::everyReaderWaitsToWrite(current = m_word.load(std::memory_order_acquire)); }))
        return;
    while (!word::everyReaderWaitsToWrite(current)) {
        if (!(current & word::ownerSleeps)
            && !m_word.compare_exchange_weak(current, current | word::ownerSleeps, std::memory_order_acquire))
            continue;
        Futex::wait(word::lowHalf(m_word), word::low(current | word::ownerSleeps), word::ownerWaiter);
        current = m_word.load(std::memory_order_acquire);
    }
    m_word.fetch_and(~word::ownerSleeps, std::memory_order_relaxed);
}

void RWLock::writeUnlock()
{
    ThreadHolds& holds = threadHolds;
    RWLockHold* hold = holds.find(this);
    if (!hold || !hold->waitsToWrite)
        return;
    LockOrder::released(orderId(), true);
    if (--m_writerDepth > 0)
        return;
    leaveWriters(*hold);
    holds.removeIfEmpty(hold);
}

// One step gives the gate back and lets in, counted, the readers blocked behind writers, so
// that the next writer at the gate waits for them; after it the lock is not touched again.
void RWLock::leaveWriters(RWLockHold& hold)
{
    bool reads = hold.readDepth > 0;
    hold.waitsToWrite = false;
    m_writerDepth = 0;
    uint64_t current = m_word.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        next = (current - word::writerOne) & ~(word::gateTaken | word::blockedSleep);
        if (reads)
            next -= word::waitingReaderOne;
        if (uint64_t blockedReaders = (current & word::blocked) / word::blockedOne)
            next = next - blockedReaders * word::blockedOne + blockedReaders * word::readerOne + word::admissionOne;
    } while (!m_word.compare_exchange_weak(current, next, std::memory_order_release, std::memory_order_relaxed));
    if (current & word::blockedSleep)
        Futex::wake(word::highHalf(m_word), INT_MAX, word::readerWaiter);
    // One writer can take the gate; the others wait for its own leaving.
    if (next & word::writers)
        Futex::wake(word::highHalf(m_word), 1, word::writerWaiter);
}

bool RWLock::hasWriters() const
{
    return m_word.load(std::memory_order_acquire) & word::writers;
}

int RWLock::blockedReaders() const
{
    return int((m_word.load(std::memory_order_acquire) & word::blocked) / word::blockedOne);
}

int RWLock::waitingWriters() const
{
    return int((m_word.load(std::memory_order_acquire) & word::writers) / word::writerOne);
}

} // namespace orvel
