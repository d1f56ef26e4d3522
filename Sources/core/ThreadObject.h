#pragma once

#include "core/Object.h"
#include "core/Thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvel {

// An object that owns one worker thread. The body, `threadEntry()`, polls `stopRequested()`
// and returns soon after it turns true; the owner stops the thread by asking and waiting,
// never by joining.
//
// With auto-release the object holds a reference on itself for the life of each run of its
// thread, so a detached worker is deleted by the pool once its body has returned and
// nobody else holds it.
class ThreadObject : public Object {
public:
    explicit ThreadObject(bool autoRelease);
    ~ThreadObject() override;

    virtual void threadEntry() { }
    // Does nothing while the thread runs.
    virtual void startThread();
    // Asks the body to return and waits until it has; returns at once when the thread is not
    // running. Called from the body itself, it only asks.
    virtual void stopThread();
    // Asks the body to return without waiting: an owner of many threads asks them all, then
    // waits for each, so that their wake-ups overlap.
    void requestStop();
    virtual void lowlevelThreadEntry();

    // Stops the thread while the subclass is still whole: by the time this class's
    // destructor runs, the body would be running on a half-destroyed object.
    void willBeDeleted() override;

    bool stopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    bool hasExited() const { return m_exited.load(std::memory_order_acquire); }
    bool autoReleases() const { return m_autoRelease; }

protected:
    // Called by `stopThread()` after the stop request: bodies that sleep on a signal wake
    // here so that they see the request.
    virtual void wakeForStop() { }

private:
    void waitUntilEnded();
    void markEnded();

    std::atomic<bool> m_stopRequested { false };
    std::atomic<bool> m_exited { false };
    std::atomic<bool> m_running { false };
    const bool m_autoRelease;
    // The auto-release reference that the next run hands to its thread.
    bool m_holdsRunReference { false };
    std::atomic<OSThreadID> m_thread { nullptr };
    std::mutex m_endMutex;
    std::condition_variable m_ended;
};

// The entry function of every ThreadObject's thread.
void ThreadObjectEntryPoint(void* object);

} // namespace orvel
