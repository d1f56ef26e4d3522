#pragma once

#include "core/Lock.h"
#include "media/ThreadedMediaService.h"

#include <set>

namespace orvel {

class FolderSequenceMedia;

// The service of image sequences: the paths "<folder>/(* IMAGE SEQUENCE)", which the media
// server gives to this service alone. Its media are movies loaded and played on one pooled
// worker per processor.
class FolderSequenceService : public ThreadedMediaService {
public:
    FolderSequenceService();
    ~FolderSequenceService() override;

    Media* initMedia(String url, int flags) override;
    MediaType urlToType(String url) override;
    // No extension: a sequence is known by its last path component.
    bool supportExt(String extension) override;
    void disableExt(String extension) override;
    ThreadedMedia* allocMediaForURL(String url) override;

    // Whether the last component (one trailing "/" passed over) is "(* IMAGE SEQUENCE)".
    static bool isSequencePath(const String& path);
    // The crash-journal action of a worker's loads.
    static String journalAction(int workerIndex);

    // A media that is destroyed tells its service.
    void forgetMedia(FolderSequenceMedia*);

protected:
    // The media allocMediaForURL makes and keeps.
    virtual FolderSequenceMedia* newMedia();

private:
    // The media made and not yet destroyed: the ones the media server still parks at its end
    // go with the service.
    Lock m_madeLock;
    std::set<FolderSequenceMedia*> m_made;
};

} // namespace orvel
