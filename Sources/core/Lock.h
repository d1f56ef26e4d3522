#pragma once

#include "core/LockOrder.h"

#include <pthread.h>

namespace orvel {

// A recursive mutex that also carries one auto-reset signal, so that one object is both the
// lock of a worker's data and the event that wakes the worker.
//
// Signals given before anyone waits are kept (several collapse into one); each signal lets
// one `waitSignal()` return. Wait without holding the lock: a held lock stays locked
// while its owner waits.
class Lock {
public:
    Lock();
    ~Lock();

    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock()
    {
        LockOrder::taking(orderId(), true, true);
        pthread_mutex_lock(&m_mutex);
    }
    void unlock()
    {
        pthread_mutex_unlock(&m_mutex);
        LockOrder::released(orderId(), true);
    }
    // True when taken, also when the calling thread already held it.
    bool tryLock()
    {
        bool taken = pthread_mutex_trylock(&m_mutex) == 0;
        if (taken)
            LockOrder::taking(orderId(), false, true);
        return taken;
    }

    void signal();
    void waitSignal();
    // Waits at most `seconds`; true when a signal ended the wait (and was taken).
    bool waitSignal(double seconds);
    bool isWaitingSignal();

private:
#if ORVEL_LOCK_ORDER_CHECK
    const uint64_t m_orderId { LockOrder::newLock() };
    uint64_t orderId() const { return m_orderId; }
#else
    static constexpr uint64_t orderId() { return 0; }
#endif

    pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    bool m_signalled { false };
    int m_waiters { 0 };
};

} // namespace orvel
