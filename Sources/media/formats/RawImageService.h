#pragma once

#include "core/Lock.h"
#include "media/ThreadedMediaService.h"

#include <set>

namespace orvel {

class RawImageMedia;

// The service of camera raw files, known by extension alone. Registered first, it takes these
// files before any still-image service sees them; DNG is left to those. It writes nothing.
//
// The extension set is process-wide, filled by the constructor before any load and only read
// afterwards; disableExt must not run while loads are under way.
class RawImageService : public ThreadedMediaService {
public:
    RawImageService();
    ~RawImageService() override;

    MediaType urlToType(String url) override;
    bool supportExt(String extension) override;
    void disableExt(String extension) override;
    ThreadedMedia* allocMediaForURL(String url) override;
    // Asked of every file an import takes: one the decoder does not identify from its headers
    // gives neither a thumbnail nor a picture.
    String contentProblem(String url) override;
    // The raw decoder's words for a file it cannot read.
    String decodeProblem(String url) override;

    // "RawImport_" and the worker index: the crash-journal action around a decode.
    static String journalAction(int workerIndex);
    // "RawThumbnail_" and the worker index: the action around the quick thumbnail's parse,
    // which runs on the worker's thumbnail lane beside its decodes.
    static String thumbnailJournalAction(int workerIndex);

    // A media that is destroyed tells its service.
    void forgetMedia(RawImageMedia*);

private:
    // Lists the files whose decode the previous run did not finish.
    static void reportUnfinishedLoads();

    // The media made and not yet destroyed: the media server leaves the ones it parks to
    // their service at its end.
    Lock m_madeLock;
    std::set<RawImageMedia*> m_made;
};

} // namespace orvel
