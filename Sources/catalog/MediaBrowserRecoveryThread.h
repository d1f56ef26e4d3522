#pragma once

#include "core/Lock.h"
#include "core/ThreadObject.h"

#include <atomic>

namespace orvel {

class MediaBrowserLibrary;

// Writes one catalogue's recovery copy in the background, once per signal. The catalogue owns
// it and deletes it when it closes; the way out writes no copy.
class MediaBrowserRecoveryThread : public ThreadObject {
public:
    // Starts the thread at once.
    explicit MediaBrowserRecoveryThread(MediaBrowserLibrary* catalogue);
    // Waits for a save under way.
    ~MediaBrowserRecoveryThread() override;

    void threadEntry() override;
    // Asks for one save. A signal given during a save is remembered: one more save follows.
    void signalSave() { m_wakeUp.signal(); }

    // Seconds the last wake-up of any recovery thread took (0 until the first one, or until a
    // catalogue read gives an estimate). The catalogues space their recovery saves by it.
    static std::atomic<double> saveTimeDuration;
    // The time between two scheduled recovery saves after one that took `lastDuration`
    // seconds; negative when saves that slow are not scheduled at all.
    static double interval(double lastDuration);

protected:
    void wakeForStop() override { m_wakeUp.signal(); }

private:
    Lock m_wakeUp;
    MediaBrowserLibrary* m_catalogue;
};

} // namespace orvel
