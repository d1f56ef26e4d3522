#pragma once

#include "media/formats/DocumentMedia.h"

namespace orvel {

// An InDesign document. Its picture is the thumbnail of its XMP, else the native thumbnail the
// file carries, else the desktop's icon for the file; its metadata the XMP of the sidecar and
// of the file.
class InDesignMedia : public DocumentMedia {
public:
    static constexpr const char* journalPrefix = "InDesignImport_";

    InDesignMedia();

    MediaPlayer* generatePlayer() override;
    // Always 0: every load runs on the main-thread worker already.
    int load(bool previewOnly, bool onMainThreadWorker) override;
};

} // namespace orvel
