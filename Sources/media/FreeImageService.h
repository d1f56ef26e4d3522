#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/ThreadedMediaService.h"

#include <FreeImage.h>
#include <map>
#include <set>

namespace orvel {

class FreeImageMedia;

// Extension or format name → FreeImage format.
using FreeImageFormatTable = std::map<String, FREE_IMAGE_FORMAT, StringLess>;

// The input table: folded extension → format; filled by the service, shrunk by disableExt.
// Read without a lock: extensions are disabled before media are requested. Both tables live as
// long as the process, since workers may still read them while it exits.
FreeImageFormatTable& supportedExt();
// The output table: format name in lower case → format.
FreeImageFormatTable& supportedOutputExt();

// The service of ordinary still-image files (JPEG, PNG, TIFF, GIF and the other formats
// FreeImage reads), with one pooled worker per processor; it also saves canvases in six
// formats. Registered after the services of more specific formats, it receives only the paths
// they leave.
class FreeImageService : public ThreadedMediaService {
public:
    FreeImageService();
    ~FreeImageService() override;

    MediaType urlToType(String url) override;
    bool supportExt(String extension) override;
    void disableExt(String extension) override;
    void mediaOutputListForType(MediaType, std::set<String, StringLess>& formats) override;
    // Writes the whole file safely: an existing file stays as it was unless the new one is
    // complete.
    bool saveCanvas(Canvas*, String path, String format, float quality, String* problem = nullptr) override;
    ThreadedMedia* allocMediaForURL(String url) override;
    // Decodes the file on the calling thread; null for extensions the service does not read.
    Canvas* createCanvasFromURL(String url) override;
    // What FreeImage said when this thread's last createCanvasFromURL of the file failed.
    String contentProblem(String url) override;

    // The text after the path's last "." (folders included), empty without one.
    static String extensionOf(const String& path);
    // Upper case, with the lower-case Latin-1 accented letters folded to their base capital.
    static String foldExtension(const String& extension);
    // FreeImage's JPEG save flags for a quality from 0 to 1.
    static int jpegSaveFlags(float quality);
    // The crash-journal action of a worker's loads.
    static String journalAction(int workerIndex);

    // A media that is destroyed tells its service.
    void forgetMedia(FreeImageMedia*);

private:
    static void fillTables();

    // The media made and not yet destroyed: the media server leaves the ones it parks to
    // their service at its end.
    Lock m_madeLock;
    std::set<FreeImageMedia*> m_made;
};

} // namespace orvel
