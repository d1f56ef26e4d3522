#pragma once

#include "media/MediaService.h"
#include "platform/linux/SystemImageSource.h"

#include <vector>

namespace orvel {

class ImageToolkitMedia;

// The service of the still-image formats that the system's image reader takes. It is
// registered before the general image service, so every extension listed here is served here
// and the other service gets the rest. It writes nothing: no output formats, no saving, no
// movies.
//
// The extension table is process-wide, filled by the constructor on the main thread before
// any load and only read afterwards; disableExt must not run while loads are under way.
class ImageToolkitService : public MediaService {
public:
    ImageToolkitService();
    ~ImageToolkitService() override;

    MediaType urlToType(String url) override;
    bool supportExt(String extension) override;
    void disableExt(String extension) override;
    // The whole image of the file with one reference for the caller, or null.
    Canvas* createCanvasFromURL(String url) override;

    // A new media of the path with count 1, its path, state MediaNotLoaded and flags set.
    Media* initMedia(String url, int flags) override;
    // The media is this service's from the server's release on: purged when loaded, deleted.
    void releaseMedia(Media*) override;

    // A new, empty media for a path whose extension the table holds; null otherwise.
    virtual ImageToolkitMedia* allocMediaForURL(String url);
    // One entry per type with an extension, then the fixed corrections.
    virtual void addFormats(const std::vector<SystemImageType>& types);

    // The codec name of an extension, empty when the table has none.
    static String codecForExtension(const String& extension);
    // Letters folded as the framework folds them for case-insensitive matching: a-z and the
    // lower-case Latin-1 letters become capitals without accent.
    static String foldExtension(const String& extension);
    // "ImageToolkitImport_" and the worker index: the crash-journal action around a load.
    static String journalActionName(int workerIndex);
    // Closes the journal actions that the previous run left open for workers 0 to
    // workerCount - 1 and answers the files they name: loads that never finished.
    static std::vector<String> collectUnfinishedLoads(int workerCount);

    // The files whose load did not finish in the previous run, found at construction, until
    // the media server takes them for the import-error dialog.
    const std::vector<String>& unfinishedLoads() const { return m_unfinishedLoads; }

private:
    std::vector<String> m_unfinishedLoads;
};

} // namespace orvel
