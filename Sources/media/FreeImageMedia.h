#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/ThreadedMedia.h"
#include "metadata/PreviewMetadata.h"

#include <FreeImage.h>
#include <atomic>
#include <vector>

namespace orvel {

class Canvas;
class File;

// A still image read through FreeImage. Its worker decodes the whole file, reads the file's
// metadata the first time, stores the 128 x 128 preview (with a 256 x 256 copy of large
// images) in the preview cache and keeps the full image when more than a preview was asked
// for. Before that, the embedded EXIF thumbnail of a ".jpg" file and the stored
// high-resolution thumbnail serve the user interface.
class FreeImageMedia : public ThreadedMedia {
public:
    explicit FreeImageMedia(FREE_IMAGE_FORMAT format);
    ~FreeImageMedia() override;

    MediaPlayer* generatePlayer() override;
    MediaType mediaType() override;
    // 1 while the full image is held.
    int approximativeMemUsage() override;
    void purge() override;
    // One attempt per media, on the requesting thread.
    void tryExtractFileThumbnail() override;
    // Retained for the caller; when there is none, `done` tells that none will come.
    Canvas* grabFileThumbnail(bool& done) override;
    void freeFileThumbnail() override;
    // The full image, retained for the caller, or null.
    Canvas* grabCanvas() override;
    // Always answers 0: every load runs on a pooled worker.
    int load(bool previewOnly, bool onMainThread) override;
    bool loadThumbnail() override;

    // Stores the preview when the media has none, then keeps the image (full request) or
    // deletes it (preview only; it was never retained). A preview of an image decoded smaller
    // records the file's `fullWidth` x `fullHeight` (0: the image's size).
    void addNewCanvas(Canvas* image, bool previewOnly, std::vector<PreviewMetadata>* entries, int fullWidth = 0,
        int fullHeight = 0);
    // The codec text of a file extension, as the catalogue shows it.
    static String extToCodec(String extension);

    // Why the last load failed, naming the file; empty while nothing failed.
    String loadError();

    // The picture of a file of that format as a new canvas, with one reference for the
    // caller; null when it cannot be read. Decodes on the calling thread, outside any media.
    static Canvas* canvasOfFile(const String& path, FREE_IMAGE_FORMAT format);
    // What the decoder said when this thread's last canvasOfFile failed, if it was for that
    // path; empty otherwise.
    static String decoderWordsOf(const String& path);
    // Why a file of that format cannot be loaded, in words for the user, from its header alone:
    // what a load refuses before it decodes, and a Photoshop document whose image data cannot
    // hold its pixels. Empty when the load may go ahead.
    static String headerProblem(const String& path, FREE_IMAGE_FORMAT format);

    Lock canvasLock;
    const FREE_IMAGE_FORMAT format;

private:
    // Why a decode failed: the program's words, and FreeImage's own messages.
    struct DecodeFailure {
        const char* problem { nullptr };
        std::string decoderWords;
        // The problem, with the decoder's words in parentheses when it said any.
        std::string text() const;
    };
    // Empty when the load went well, else why it failed.
    DecodeFailure decode(bool previewOnly);
    // A JPEG is decoded at the smallest DCT scale still covering `coveredSide` when it is not 0.
    static FIBITMAP* readBitmap(FREE_IMAGE_FORMAT, File&, DecodeFailure& failure, int coveredSide = 0);
    // A new canvas holding the bitmap's pixels, or null when it cannot be sized.
    static Canvas* canvasOfBitmap(FIBITMAP*);
    // `fullWidth` x `fullHeight`: the file's size when the image was decoded smaller (0: the image's).
    void storePreview(Canvas* image, std::vector<PreviewMetadata>* entries, int fullWidth, int fullHeight);
    void setLoadError(const DecodeFailure& failure);

    Canvas* canvas { nullptr };
    std::atomic<bool> fileThumbnailTried { false };
    std::atomic<bool> noFileThumbnail { false };
    Lock fileThumbnailLock;
    Canvas* fileThumbnail { nullptr };
    Lock errorLock;
    String error;
};

} // namespace orvel
