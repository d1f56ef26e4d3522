#pragma once

#include "media/formats/DocumentService.h"

namespace orvel {

// Flash animations (".swf" in any letter case). No SWF renderer exists on Linux: a file is
// known by its header and shown by a poster, the first picture FFmpeg finds in it or the
// desktop's icon for the file.
class FlashService : public DocumentService {
public:
    FlashService();

    // A movie, by its extension.
    MediaType urlToType(String url) override;
    // Exactly "swf": the extension as the file table holds it.
    bool supportExt(String extension) override;
    ThreadedMedia* allocMediaForURL(String url) override;

    static DocumentExtensionTable& extensionTable();
};

} // namespace orvel
