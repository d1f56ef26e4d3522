#include "core/ThreadObject.h"

namespace orvel {

ThreadObject::ThreadObject(bool autoRelease)
    : m_autoRelease(autoRelease)
{
    if (m_autoRelease) {
        retain();
        m_holdsRunReference = true;
    }
}

ThreadObject::~ThreadObject()
{
    // Too late for `wakeForStop()`: the subclass is gone. Subclasses whose body sleeps stop
    // in their own destructor or in `willBeDeleted()`.
    if (isRunning())
        m_stopRequested.store(true, std::memory_order_release);
    waitUntilEnded();
}

void ThreadObject::startThread()
{
    if (m_running.exchange(true, std::memory_order_acq_rel))
        return;
    m_exited.store(false, std::memory_order_release);
    m_stopRequested.store(false, std::memory_order_release);

    // A restarted auto-release worker needs a new reference: the previous run gave its own up.
    if (m_autoRelease && !m_holdsRunReference)
        retain();
    m_holdsRunReference = false;

    if (!Thread::detachThread(ThreadObjectEntryPoint, this)) {
        m_holdsRunReference = m_autoRelease;
        m_running.store(false, std::memory_order_release);
    }
}

void ThreadObject::stopThread()
{
    requestStop();
    waitUntilEnded();
}

void ThreadObject::requestStop()
{
    if (isRunning()) {
        m_stopRequested.store(true, std::memory_order_release);
        wakeForStop();
    }
}

void ThreadObject::waitUntilEnded()
{
    // A body that stops its own thread cannot wait for itself.
    if (m_thread.load(std::memory_order_acquire) == Thread::currentOSThread())
        return;
    // Always through the mutex, even when the thread has ended: the thread's last touch of
    // this object is giving the mutex back, and the caller may free the object next.
    std::unique_lock lock(m_endMutex);
    m_ended.wait(lock, [this] { return !isRunning(); });
}

void ThreadObject::lowlevelThreadEntry()
{
    m_thread.store(Thread::currentOSThread(), std::memory_order_release);
    threadEntry();
    markEnded();
}

void ThreadObject::markEnded()
{
    // Nothing touches a non-auto-release object after this: its owner may free it as soon
    // as it sees the thread ended.
    std::lock_guard lock(m_endMutex);
    m_thread.store(nullptr, std::memory_order_release);
    m_exited.store(true, std::memory_order_release);
    m_running.store(false, std::memory_order_release);
    m_ended.notify_all();
}

void ThreadObject::willBeDeleted()
{
    stopThread();
    Object::willBeDeleted();
}

void ThreadObjectEntryPoint(void* object)
{
    auto* thread = static_cast<ThreadObject*>(object);
    bool releaseAfterRun = thread->autoReleases();
    thread->lowlevelThreadEntry();
    if (releaseAfterRun)
        thread->release();
}

} // namespace orvel
