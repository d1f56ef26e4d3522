#include "catalog/MediaBrowserRecoveryThread.h"

#include "catalog/MediaBrowserLibrary.h"
#include "core/Timer.h"
#include "thesaurus/MBThesaurus.h"

namespace orvel {

std::atomic<double> MediaBrowserRecoveryThread::saveTimeDuration { 0.0 };

namespace {

constexpr double baseInterval = 60.0;
constexpr double slowSave = 3.0;
constexpr double slowSaveExtra = 240.0;
constexpr double tooSlowSave = 6.0;

} // namespace

MediaBrowserRecoveryThread::MediaBrowserRecoveryThread(MediaBrowserLibrary* catalogue)
    : ThreadObject(false)
    , m_catalogue(catalogue)
{
    startThread();
}

MediaBrowserRecoveryThread::~MediaBrowserRecoveryThread() { stopThread(); }

double MediaBrowserRecoveryThread::interval(double lastDuration)
{
    if (lastDuration >= tooSlowSave)
        return -1.0;
    return baseInterval + lastDuration + (lastDuration >= slowSave ? slowSaveExtra : 0.0);
}

void MediaBrowserRecoveryThread::threadEntry()
{
    // A stop writes no recovery copy: the catalogue closes once the user chose to save or
    // discard its changes, and a copy written now would bring discarded changes back after a
    // later crash. The thesaurus, which has no such choice, is still saved.
    while (true) {
        if (!stopRequested())
            m_wakeUp.waitSignal();
        double start = Timer::timeStamp();
        if (!stopRequested())
            m_catalogue->saveRecoveryFile();
        MBThesaurus::saveDefault();
        saveTimeDuration.store(Timer::timeStamp() - start);
        if (stopRequested())
            return;
    }
}

} // namespace orvel
