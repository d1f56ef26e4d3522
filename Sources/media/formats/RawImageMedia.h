#pragma once

#include "core/Lock.h"
#include "media/ThreadedMedia.h"
#include "metadata/PreviewMetadata.h"

#include <atomic>
#include <vector>

namespace orvel {

class Canvas;
class RawSupport;

// One camera raw file. Its first preview comes from the thumbnail the camera embedded, which
// needs no decoding of the sensor data; a preview-only request without such a thumbnail gets
// a half-size decode, and a full request always decodes the whole image, which the players show.
//
// Locks: the canvas lock guards the decoded image, the media's preview lock its preview record;
// no two are held at once.
class RawImageMedia : public ThreadedMedia {
public:
    RawImageMedia();
    ~RawImageMedia() override;

    MediaPlayer* generatePlayer() override;
    MediaType mediaType() override { return MediaTypeImage; }
    // 1 while the decoded image is held.
    int approximativeMemUsage() override;
    // Drops the preview record and the decoded image; the load state and size stay.
    void purge() override;
    // The decoded image with one reference for the caller, or null.
    Canvas* grabCanvas() override;
    // Never asks for the main-thread worker: a file the decoder refuses fails at once.
    int load(bool previewOnly, bool onMainThread) override;
    // The stored high-resolution thumbnail, else the embedded one, for a media not loaded yet.
    bool loadThumbnail() override;

    // The embedded thumbnail, upright, with one reference for the caller, or null. With
    // `metadata`, the thumbnail's EXIF and IPTC entries are appended. The full image's size goes
    // to the two sizes whenever the decoder got as far as reading the file.
    Canvas* rawExtractThumbnail(std::vector<PreviewMetadata>* metadata, int& outWidth, int& outHeight);
    // One entry per EXIF setting the decoder read, in tag order.
    static void buildEXIFMetadata(RawSupport& decoder, std::vector<PreviewMetadata>& metadata);
    // Stores the preview when the media has none, then keeps the image (its reference passes to
    // the media) or releases it (`previewOnly`).
    void addNewCanvas(Canvas* image, bool previewOnly, std::vector<PreviewMetadata>* metadata, bool skipHighRes);

    // Why the last decode failed; empty after one that succeeded.
    String loadError();

    // The full image's size, as the preview record reports it.
    std::atomic<int> width { 0 };
    std::atomic<int> height { 0 };
    // The EXIF orientation of the embedded thumbnail; -1 until read.
    std::atomic<int> orientation { -1 };
    Lock canvasLock;

private:
    int journalIndex();
    Canvas* decodedThumbnail(RawSupport&, std::vector<PreviewMetadata>* metadata);
    void storePreview(Canvas* image, std::vector<PreviewMetadata>* metadata, bool skipHighRes);

    Canvas* m_canvas { nullptr };
    String m_loadError;
};

} // namespace orvel
