#pragma once

#include "core/Lock.h"
#include "platform/linux/RenderTimeStamp.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvel {

// The render clock: a thread of its own that runs the render tick once per display refresh.
// A tick runs only while it holds the render-tick lock; when the lock is busy (the main
// thread is changing or releasing the link) the refresh is dropped. A tick that overruns
// costs the refreshes it missed: the clock never catches up with a burst.
class DisplayLink {
public:
    // `tick` runs on the render thread with the render-tick lock held and the tick's time
    // stamp published.
    explicit DisplayLink(void (*tick)());
    ~DisplayLink();

    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    void start(double refreshPeriod);
    // No tick starts after this; one running goes on to its end. Does not wait.
    void requestStop();
    // Waits for a running tick; no tick follows.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    double refreshPeriod() const { return m_refreshPeriod; }
    // Held for a whole tick; whoever changes the link takes it too.
    Lock& renderLock() { return m_renderLock; }

    // The refresh period of the main display: 60 Hz when SDL reports none (as under Xvfb).
    static double displayRefreshPeriod();

private:
    void threadEntry();
    // Sleeps until `deadline`; false when stopped meanwhile.
    bool sleepUntil(double deadline);

    void (*m_tick)();
    double m_refreshPeriod { 1.0 / 60.0 };
    Lock m_renderLock;
    std::thread m_thread;
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    bool m_stopRequested { false };
    RenderTimeStamp m_stamp;
};

} // namespace orvel
