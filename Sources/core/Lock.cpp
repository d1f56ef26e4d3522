/*
 * Pairs a recursive mutex with a condition variable and a flag that remembers a signal until a
 * wait takes it. signal() sets the flag under the mutex, and both waits test and clear it there,
 * so a signal sent just before a wait is not lost.
 */
#include "core/Lock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace orvel {

Lock::Lock()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    // Timed waits count on the monotonic clock: a change of the wall clock neither ends nor
    // prolongs them.
    pthread_condattr_t conditionAttributes;
    pthread_condattr_init(&conditionAttributes);
    pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_condition, &conditionAttributes);
    pthread_condattr_destroy(&conditionAttributes);
}

Lock::~Lock()
{
    LockOrder::destroyed(orderId());
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

void Lock::signal()
{
    lock();
    m_signalled = true;
    pthread_cond_signal(&m_condition);
    unlock();
}

void Lock::waitSignal()
{
    lock();
    ++m_waiters;
    // A condition wait can wake without a signal, so the flag decides, not the wake-up.
    while (!m_signalled)
        pthread_cond_wait(&m_condition, &m_mutex);
    m_signalled = false;
    --m_waiters;
    unlock();
}

bool Lock::waitSignal(double seconds)
{
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    double whole = 0;
    // 2.75 splits into 2 and 0.75; a negative time becomes 0.
    double fraction = std::modf(std::max(0.0, seconds), &whole);
    deadline.tv_sec += time_t(whole);
    deadline.tv_nsec += long(fraction * 1e9);
    // Nanoseconds must stay below one second: 600000000 + 750000000 becomes one more second and
    // 350000000.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    lock();
    ++m_waiters;
    bool timedOut = false;
    while (!m_signalled && !timedOut)
        timedOut = pthread_cond_timedwait(&m_condition, &m_mutex, &deadline) == ETIMEDOUT;
    // The flag is read rather than the timeout result, so a signal arriving right at the deadline
    // still counts.
    bool signalled = m_signalled;
    m_signalled = false;
    --m_waiters;
    unlock();
    return signalled;
}

bool Lock::isWaitingSignal()
{
    lock();
    bool waiting = m_waiters > 0;
    unlock();
    return waiting;
}

} // namespace orvel
