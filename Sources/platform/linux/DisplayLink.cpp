/*
 * Runs a callback on its own thread at multiples of the refresh period. The loop sleeps on a
 * condition variable until the next refresh, then takes the render lock without waiting and calls
 * the tick with its time stamp published. stop() wakes that sleep, waits out a running tick and
 * joins, after which start() may launch a new thread.
 */
#include "platform/linux/DisplayLink.h"

#include "core/SignalStack.h"
#include "core/Timer.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/SdlLibrary.h"

#include <SDL2/SDL.h>
#include <chrono>
#include <cmath>

namespace orvel {

DisplayLink::DisplayLink(void (*tick)())
    : m_tick(tick)
{
}

DisplayLink::~DisplayLink() { stop(); }

double DisplayLink::displayRefreshPeriod()
{
    SDL_DisplayMode mode;
    if (sdl().SDL_WasInit(SDL_INIT_VIDEO) && sdl().SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

void DisplayLink::start(double refreshPeriod)
{
    if (isRunning())
        return;
    m_refreshPeriod = refreshPeriod > 0 ? refreshPeriod : 1.0 / 60.0;
    m_stopRequested = false;
    m_thread = std::thread([this] {
        SignalStack::provideForThisThread();
        threadEntry();
    });
}

void DisplayLink::requestStop()
{
    {
        std::lock_guard locker(m_stopMutex);
        m_stopRequested = true;
    }
    m_stopCondition.notify_all();
}

void DisplayLink::stop()
{
    if (!isRunning())
        return;
    requestStop();
    // Taking the lock waits for a tick in progress.
    m_renderLock.lock();
    // Joining with the lock held does not block the loop, which only tries the lock and skips its
    // tick when it is taken.
    m_thread.join();
    m_renderLock.unlock();
}

bool DisplayLink::sleepUntil(double deadline)
{
    // Timer::timeStamp and steady_clock both read CLOCK_MONOTONIC.
    auto wake = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadline - Timer::timeStamp());
    std::unique_lock locker(m_stopMutex);
    return !m_stopCondition.wait_until(locker, wake, [this] { return m_stopRequested; });
}

void DisplayLink::threadEntry()
{
    const double origin = Timer::timeStamp();
    int64_t refresh = 0;
    // Deadlines count from the origin, so late wakes do not add up to drift.
    while (sleepUntil(origin + double(refresh) * m_refreshPeriod)) {
        if (m_renderLock.tryLock()) {
            m_stamp.hostTime = origin + double(refresh) * m_refreshPeriod;
            m_stamp.refreshPeriod = m_refreshPeriod;
            m_stamp.refreshCount = refresh;
            ApplicationService::setOSRenderTimeSync(&m_stamp);
            m_tick();
            ApplicationService::setOSRenderTimeSync(nullptr);
            m_renderLock.unlock();
        }
        // The next refresh still ahead: those missed during a long tick are dropped.
        int64_t elapsed = int64_t(std::floor((Timer::timeStamp() - origin) / m_refreshPeriod));
        // At 60 Hz, a tick for refresh 3 that runs from 50 ms to 90 ms gives elapsed 5, so refresh
        // 6 at 100 ms comes next.
        refresh = std::max(refresh, elapsed) + 1;
    }
}

} // namespace orvel
