#pragma once

#include "core/Lock.h"
#include "media/ThreadedMediaService.h"
#include "platform/linux/SystemImageSource.h"

#include <set>
#include <vector>

namespace orvel {

class ImageToolkitMedia;

// The service of the still-image formats that the system's image reader takes. It is
// registered before the general image service, so every extension listed here is served here
// and the other service gets the rest. Its media load on one pooled worker per processor. It
// writes nothing: no output formats, no saving, no movies.
//
// The extension table is process-wide, filled by the constructor on the main thread before
// any load and only read afterwards; disableExt must not run while loads are under way.
class ImageToolkitService : public ThreadedMediaService {
public:
    ImageToolkitService();
    ~ImageToolkitService() override;

    MediaType urlToType(String url) override;
    String contentProblem(String url) override;
    bool supportExt(String extension) override;
    void disableExt(String extension) override;
    // The whole image of the file with one reference for the caller, or null.
    Canvas* createCanvasFromURL(String url) override;

    // A new, empty media for a path whose extension the table holds; null otherwise.
    ThreadedMedia* allocMediaForURL(String url) override;
    // One entry per type with an extension, then the fixed corrections.
    virtual void addFormats(const std::vector<SystemImageType>& types);

    // The codec name of an extension, empty when the table has none.
    static String codecForExtension(const String& extension);
    // Letters folded as the framework folds them for case-insensitive matching: a-z and the
    // lower-case Latin-1 letters become capitals without accent.
    static String foldExtension(const String& extension);
    // "ImageToolkitImport_" and the worker index: the crash-journal action around a load.
    static String journalActionName(int workerIndex);

    // A media that is destroyed tells its service.
    void forgetMedia(ImageToolkitMedia*);

private:
    // The media made and not yet destroyed: the media server leaves the ones it parks to
    // their service at its end.
    Lock m_madeLock;
    std::set<ImageToolkitMedia*> m_made;
};

} // namespace orvel
