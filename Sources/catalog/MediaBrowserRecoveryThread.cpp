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
    // A stop still saves once, also one asked before the thread first waited: a catalogue
    // closed with changes keeps them in its recovery copy.
    while (true) {
        if (!stopRequested())
            m_wakeUp.waitSignal();
        double start = Timer::timeStamp();
        m_catalogue->saveRecoveryFile();
        MBThesaurus::saveDefault();
        saveTimeDuration.store(Timer::timeStamp() - start);
        if (stopRequested())
            return;
    }
}

} // namespace orvel
