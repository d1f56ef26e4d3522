#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/ThreadedMediaService.h"

#include <map>
#include <set>

namespace orvel {

class QTMovieMedia;

// The service of movies and sounds, read through FFmpeg. Registered last, it sees only the
// paths that no other service took. Its loads run on one worker thread of its own.
//
// The import table is filled by the constructor and only read afterwards; disableExt must
// not run while the service is in use.
class QTMovieService : public ThreadedMediaService {
public:
    QTMovieService();
    ~QTMovieService() override;

    MediaType urlToType(String url) override;
    bool supportExt(String extension) override;
    void disableExt(String extension) override;
    ThreadedMedia* allocMediaForURL(String url) override;

    // "QTMovieImport_" and the worker index: the crash-journal action around a load.
    static String journalAction(int workerIndex);
    // A to Z folded to lower case, other characters kept.
    static String foldExtension(String extension);
    // The folded extension of a path.
    static String extensionOf(String path);

    // Folded extension to MediaTypeMovie or MediaTypeSound.
    const std::map<String, MediaType, StringLess>& importTable() const { return importTypes; }

    // A media that is destroyed tells its service.
    void forgetMedia(QTMovieMedia*);

private:
    std::map<String, MediaType, StringLess> importTypes;
    // The media made and not yet destroyed: the media server leaves the ones it parks to
    // their service at its end.
    Lock m_madeLock;
    std::set<QTMovieMedia*> m_made;
};

} // namespace orvel
