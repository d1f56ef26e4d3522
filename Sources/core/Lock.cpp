#include "core/Lock.h"

namespace orvel {

Lock::Lock()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    pthread_cond_init(&m_condition, nullptr);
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
    while (!m_signalled)
        pthread_cond_wait(&m_condition, &m_mutex);
    m_signalled = false;
    --m_waiters;
    unlock();
}

bool Lock::isWaitingSignal()
{
    lock();
    bool waiting = m_waiters > 0;
    unlock();
    return waiting;
}

} // namespace orvel
