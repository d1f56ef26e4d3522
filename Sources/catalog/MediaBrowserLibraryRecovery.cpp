#include "catalog/MediaBrowserLibrary.h"

#include "catalog/MediaBrowserRecoveryThread.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/File.h"

#include <vector>

namespace orvel {

std::atomic<bool> MediaBrowserLibrary::s_recoveryMode { false };

void MediaBrowserLibrary::launchRecoveryMode()
{
    if (m_recoveryThread.load())
        return;
    auto* thread = new MediaBrowserRecoveryThread(this);
    MediaBrowserRecoveryThread* none = nullptr;
    if (!m_recoveryThread.compare_exchange_strong(none, thread))
        deleteObject(thread);
}

void MediaBrowserLibrary::signalRecoverySave()
{
    if (MediaBrowserRecoveryThread* thread = m_recoveryThread.load())
        thread->signalSave();
}

void MediaBrowserLibrary::saveRecoveryFile()
{
    // Without a catalogue folder the copy would land in the working folder.
    if (s_librariesPath.isEmpty())
        return;
    // Taken before the write: a change made while the copy is written marks it again.
    if (!m_recoveryDirty.exchange(false))
        return;
    // What the program derived from the files alone (a preview's sizes, an orientation) is
    // derived again after a crash: a copy of it would be the newer file then, and the
    // catalogue as the user saved it would open as modified.
    if (!isDirty())
        return;
    if (!save(filePath(".backup"), false))
        m_recoveryDirty.store(true);
}

// Signals the recovery thread every 60 s plus the last save's duration, every 300 s plus that
// when saves take 3 s or more, and not at all while they take 6 s or more.
void MediaBrowserLibrary::scheduleRecoverySave()
{
    MediaBrowserRecoveryThread* thread = m_recoveryThread.load();
    if (!thread)
        return;
    if (m_recoveryStopwatch.isStopped()) {
        m_recoveryStopwatch.start();
        return;
    }
    double interval = MediaBrowserRecoveryThread::interval(MediaBrowserRecoveryThread::saveTimeDuration.load());
    if (interval < 0.0 || m_recoveryStopwatch.elapsed() < interval)
        return;
    // The metadata store's shards save on the same beat.
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->periodicalCheck();
    thread->signalSave();
    m_recoveryStopwatch.start();
}

void MediaBrowserLibrary::keepRecoveryCopiesForEnd()
{
    std::vector<MediaBrowserLibrary*> loaded;
    librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : itsLibraries) {
        if (catalogue->loadState() == LibraryLoaded) {
            catalogue->retain();
            loaded.push_back(catalogue);
        }
    }
    librariesLock.unlock();
    for (MediaBrowserLibrary* catalogue : loaded) {
        catalogue->endRecoveryThread();
        catalogue->saveRecoveryFile();
        catalogue->release();
    }
}

// The thread's last wake-up writes the copy of a catalogue with unsaved changes.
void MediaBrowserLibrary::endRecoveryThread()
{
    if (MediaBrowserRecoveryThread* thread = m_recoveryThread.exchange(nullptr))
        deleteObject(thread);
}

void MediaBrowserLibrary::discardRecoveryFile()
{
    String copy = filePath(".backup");
    if (!s_librariesPath.isEmpty() && File::exists(copy))
        File::erase(copy);
}

void MediaBrowserLibrary::markOpen()
{
    // Only its presence counts: one in place is not written again, with its two syncs, at
    // every save.
    if (!s_librariesPath.isEmpty() && !markOpenExists())
        String("1").writeToFile(filePath(".openmark"));
}

bool MediaBrowserLibrary::markOpenExists() { return !s_librariesPath.isEmpty() && File::exists(filePath(".openmark")); }

void MediaBrowserLibrary::unmarkOpen()
{
    String mark = filePath(".openmark");
    if (!s_librariesPath.isEmpty() && File::exists(mark))
        File::erase(mark);
}

} // namespace orvel
