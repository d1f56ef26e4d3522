#pragma once

#include "core/Lock.h"
#include "media/ThreadedMedia.h"
#include "metadata/PreviewMetadata.h"
#include "platform/linux/ImageProperty.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// One still image of the system image service. A load decodes the whole file into a canvas on
// the media's worker, makes the 128 x 128 preview (and a 256 x 256 copy for large images),
// stores both with the file's metadata entries in the preview cache, and keeps the full image
// for the players. Before that, a quick preview can come from the thumbnail embedded in the
// file. Loads run on the service's workers, newest request first; a file that gives no pixels on
// a pooled worker is tried once more on the main-thread worker.
//
// Locks: the canvas lock guards the full image, the media's preview lock its preview record,
// the thumbnail lock the file thumbnail; no two are held at once.
class ImageToolkitMedia : public ThreadedMedia {
public:
    struct PixelSize {
        int width { 0 };
        int height { 0 };
    };

    // Images above this many pixels are drawn smaller, a tenth of each side at a time.
    static constexpr int64_t maxDrawnPixels = 100000000;
    // Above this many pixels an image also gets the 256 x 256 high-resolution thumbnail.
    static constexpr int64_t maxPixelsWithoutHighRes = 1048576;
    static constexpr int previewSide = 128;
    static constexpr int highResSide = 256;

    ImageToolkitMedia();
    ~ImageToolkitMedia() override;

    // A parked player of this media, else a new one.
    MediaPlayer* generatePlayer() override;
    MediaType mediaType() override { return MediaTypeImage; }
    // 1 while the full image is held.
    int approximativeMemUsage() override;
    // Drops the preview record and the full image; the load state stays.
    void purge() override;
    // Once per media: the embedded thumbnail (for ".jpg" the EXIF one), never for EPS.
    void tryExtractFileThumbnail() override;
    // With one reference for the caller; null, with `absent` telling whether an attempt found
    // nothing, when there is none.
    Canvas* grabFileThumbnail(bool& absent) override;
    void freeFileThumbnail() override;
    // The full image with one reference for the caller, or null.
    Canvas* grabCanvas() override;

    // The full load, on the media's worker. Answers 1 when a background worker got no pixels,
    // so that the main-thread worker tries once more; that second failure gives the error
    // preview and MediaLoadFailed.
    int load(bool previewOnly, bool onMainThreadWorker) override;
    // The high-resolution thumbnail the preview cache holds, for a media not loaded yet;
    // true when it was looked up.
    bool loadThumbnail() override;

    // Decodes `path` into `canvas`: the whole image, or only the embedded thumbnail of at most
    // maxPixelSize pixels a side (no limit when <= 0). Metadata is collected only when both
    // `media` and `metadata` are given. A file that gives no pixels leaves the canvas empty,
    // with the reason in `error` when one is given.
    // A large main image (one that gets the high-resolution thumbnail) is also drawn within
    // maxPixelSize a side; `fullSize` gets the size of the picture in the file.
    static void loadImage(ImageToolkitMedia* media, String path, Canvas* canvas, bool embeddedOnly, int maxPixelSize,
        std::vector<PreviewMetadata>* metadata, String* error = nullptr, PixelSize* fullSize = nullptr);
    // PostScript pages are drawn by Ghostscript at this resolution: one pixel per point.
    static constexpr int postScriptDPI = 72;
    // The first page of an EPS file, through a PNG that Ghostscript draws in a private folder.
    static void loadPostScript(ImageToolkitMedia* media, String path, Canvas* canvas, int maxPixelSize, String* error,
        PixelSize* fullSize = nullptr);
    // Publishes a decoded image: the preview (when the media has none of this size yet), then
    // the full image unless `previewOnly`.
    // `fullSize` is the file's own size when the image was drawn smaller (zero: the image's).
    void addNewCanvas(Canvas* image, bool previewOnly, std::vector<PreviewMetadata>* metadata, PixelSize fullSize);
    // The codec name of the extension table, empty when absent.
    static String extToCodec(String extension);
    // The drawn size of an image: above maxDrawnPixels each side loses a tenth (at least 1
    // pixel is left) until it fits.
    static void cappedSize(int64_t width, int64_t height, int& cappedWidth, int& cappedHeight);
    // The size loadImage decodes a width x height picture at, for a maxPixelSize as it takes it.
    static PixelSize drawnSize(int64_t width, int64_t height, bool mainImage, int maxPixelSize);

    // The metadata entries of one image's properties, then the file's XMP.
    void processMetaData(const ImageProperties& properties, std::vector<PreviewMetadata>& entries);
    // One property value as text, through the tag's value texts with `convert`; false for a
    // value without text form.
    static bool typeRefToString(const ImagePropertyValue& value, String& text, bool convert, int id);
    // The id of a property key, compared without case; -1 for another key.
    static int iptcStringToID(const std::string& key);
    static int gpsStringToID(const std::string& key);
    static int tiffExifStringToID(const std::string& key);
    static int exifStringToID(const std::string& key);

    // Why the last full load gave no pixels; empty after a load that gave some.
    String loadError();

private:
    static void collect(const std::optional<ImagePropertyDictionary>& dictionary, int (*toID)(const std::string&),
        int type, bool convert, bool describe, std::vector<PreviewMetadata>& entries, bool* orientationSeen);
    void storeFullImage(Canvas* image);

    Lock m_canvasLock;
    Canvas* m_canvas { nullptr };
    String m_loadError;

    Lock m_thumbnailLock;
    bool m_thumbnailAttempted { false };
    bool m_thumbnailAbsent { false };
    Canvas* m_fileThumbnail { nullptr };
};

} // namespace orvel
