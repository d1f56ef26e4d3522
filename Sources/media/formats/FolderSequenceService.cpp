#include "media/formats/FolderSequenceService.h"

#include "media/AppIntrospect.h"
#include "media/MediaServer.h"
#include "media/formats/FolderSequenceMedia.h"
#include "platform/linux/SystemInfo.h"

#include <string>

namespace orvel {

FolderSequenceService::FolderSequenceService()
    : ThreadedMediaService("FolderSequenceService", true)
{
    reportUnfinishedLoads();
}

FolderSequenceService::~FolderSequenceService()
{
    deleteAllThreads();
    std::set<FolderSequenceMedia*> remaining;
    m_madeLock.lock();
    remaining.swap(m_made);
    m_madeLock.unlock();
    for (FolderSequenceMedia* media : remaining) {
        media->service = nullptr;
        delete media;
    }
}

void FolderSequenceService::reportUnfinishedLoads()
{
    for (int index = 0; index < sysNProcessors(); ++index) {
        String action = journalAction(index);
        String path;
        if (AppIntrospect::actionDidFinish(action, path))
            continue;
        MediaServer::addGrabFailledLoadingMedia(path);
        AppIntrospect::finishAction(action);
    }
}

String FolderSequenceService::journalAction(int workerIndex)
{
    return String(("FolderSequenceImport_" + std::to_string(workerIndex)).c_str());
}

bool FolderSequenceService::isSequencePath(const String& path)
{
    static const String component("(* IMAGE SEQUENCE)");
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

ThreadedMedia* FolderSequenceService::allocMediaForURL(String)
{
    auto* media = new FolderSequenceMedia;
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
