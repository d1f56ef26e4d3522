#pragma once

#include "media/formats/DocumentMedia.h"
#include "media/formats/SWFHeader.h"

namespace orvel {

// A Flash animation: the header gives its frame size, rate and duration; the poster is the
// first video frame or bitmap that FFmpeg's SWF reader gives, else the file's icon. The
// animation itself is not played: nothing here renders SWF.
class FlashMedia : public DocumentMedia {
public:
    static constexpr const char* journalPrefix = "FlashImport_";

    FlashMedia();

    MediaType mediaType() override { return MediaTypeMovie; }
    int getTimeControlLevel() override { return 1; }
    MediaPlayer* generatePlayer() override;
    int load(bool previewOnly, bool onMainThreadWorker) override;

    // The header of the last load.
    const SWFHeader& header() const { return m_header; }

protected:
    void describePreview(MediaPreview* record) override;

private:
    // The first picture FFmpeg decodes of the file, or the icon; false when neither.
    bool drawPoster(Canvas* picture);

    SWFHeader m_header;
};

} // namespace orvel
