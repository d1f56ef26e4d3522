#include "catalog/MBLibraryLoaderThread.h"

#include "catalog/MediaBrowserLibrary.h"
#include "core/Thread.h"
#include "platform/linux/File.h"

#include <cstdio>

namespace orvel {

std::atomic<int> MBLibraryLoaderThread::activeLoads { 0 };

MBLibraryLoaderThread::MBLibraryLoaderThread(MediaBrowserLibrary* copy)
    : ThreadObject(true)
    , m_copy(copy)
{
    // Counted first, so that closing the placeholder waits for the read.
    copy->placeholder()->incrementWorkingThreads();
    copy->retain();
    activeLoads.fetch_add(1);
    startThread();
}

void MBLibraryLoaderThread::threadEntry()
{
    String path = m_copy->filePath(".tyd");
    bool loaded = m_copy->load(path, m_copy->filePath(".backup"));
    // A file that is there but could not be read stays on disk; the catalogue opens empty.
    if (!loaded && File::exists(path))
        std::printf("Quillframe load error, catalogue %s: %s\n", m_copy->name().asCString().c_str(),
            m_copy->fileError().asCString().c_str());
    if (loaded) {
        m_copy->removeWriterLeftovers();
        m_copy->askStoredRecords();
        m_copy->rereadChangedFiles();
    }
    m_copy->markOpen();

    MediaBrowserLibrary* placeholder = m_copy->placeholder();
    placeholder->retain();
    placeholder->decrementWorkingThreads();
    placeholder->notifyLibraryLoaded();
    // The placeholder was closed meanwhile (erased, or the program quits): so is its copy.
    if (m_copy->loadState() != LibraryLoaded)
        m_copy->unmarkOpen();
    // The store announces records to the listed catalogues only: those asked for above, or
    // stored again (a changed file read anew), before the copy took the placeholder's place
    // went to the placeholder. They are in the store now; later ones reach the copy.
    else if (loaded) {
        m_copy->askStoredRecords();
        // Items never imported (a run ended during an import) are read now, not only once shown:
        // asked of the copy in the list, which the previews reach.
        m_copy->importMissingPreviews();
    }
    // Cleared before the placeholder may go, whose deletion would clear it too.
    m_copy->setPlaceholder(nullptr);
    placeholder->release();
    m_copy->release();
    m_copy = nullptr;
    activeLoads.fetch_sub(1);
}

void MBLibraryLoaderThread::waitForActiveLoads()
{
    while (activeLoads.load() > 0)
        Thread::sleep(1.0 / 60.0);
}

} // namespace orvel
