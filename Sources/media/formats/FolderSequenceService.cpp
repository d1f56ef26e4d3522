/*
 * Recognises image-sequence paths, makes their media and keeps a set of those still alive.
 * allocMediaForURL adds to the set, the media's destructor removes itself through forgetMedia, and
 * the service's destructor deletes what is left; m_madeLock guards the set.
 */
#include "media/formats/FolderSequenceService.h"

#include "media/formats/FolderSequenceMedia.h"

namespace orvel {

namespace {

constexpr const char* journalPrefix = "FolderSequenceImport_";

} // namespace

FolderSequenceService::FolderSequenceService()
    : ThreadedMediaService("FolderSequenceService", true)
{
    reportUnfinishedLoads(journalPrefix);
}

FolderSequenceService::~FolderSequenceService()
{
    // Comes first, so that no worker is still using a media deleted below.
    deleteAllThreads();
    std::set<FolderSequenceMedia*> remaining;
    m_madeLock.lock();
    // Emptied in one step, so the deletions run without the lock.
    remaining.swap(m_made);
    m_madeLock.unlock();
    for (FolderSequenceMedia* media : remaining) {
        media->service = nullptr;
        delete media;
    }
}

String FolderSequenceService::journalAction(int workerIndex)
{
    return ThreadedMediaService::journalAction(journalPrefix, workerIndex);
}

bool FolderSequenceService::isSequencePath(const String& path)
{
    static const String component("(* IMAGE SEQUENCE)");
    // For "/a/(* IMAGE SEQUENCE)/" of length 22, end becomes 21 and start 3; a "/" stands before
    // it, so the path matches. "x(* IMAGE SEQUENCE)" does not: the component must be whole.
    int end = path.length();
    if (end > 0 && path.unitAt(end - 1) == '/')
        --end;
    int start = end - component.length();
    return start >= 0 && (start == 0 || path.unitAt(start - 1) == '/') && path.subString(start, end) == component;
}

MediaType FolderSequenceService::urlToType(String url)
{
    return isSequencePath(url) ? MediaTypeMovie : MediaTypeUnknown;
}

Media* FolderSequenceService::initMedia(String url, int flags)
{
    return isSequencePath(url) ? ThreadedMediaService::initMedia(url, flags) : nullptr;
}

bool FolderSequenceService::supportExt(String) { return false; }
void FolderSequenceService::disableExt(String) { }

FolderSequenceMedia* FolderSequenceService::newMedia() { return new FolderSequenceMedia; }

ThreadedMedia* FolderSequenceService::allocMediaForURL(String)
{
    FolderSequenceMedia* media = newMedia();
    media->service = this;
    m_madeLock.lock();
    m_made.insert(media);
    m_madeLock.unlock();
    return media;
}

void FolderSequenceService::forgetMedia(FolderSequenceMedia* media)
{
    m_madeLock.lock();
    m_made.erase(media);
    m_madeLock.unlock();
}

} // namespace orvel
