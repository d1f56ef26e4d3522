/*
 * Decodes picture files with FreeImage into canvases and makes their previews. load runs decode,
 * which reads through readBitmap, converts through canvasOfBitmap and ends in addNewCanvas; that
 * stores a missing preview, then keeps or drops the pixels. canvasOfFile takes the same reading
 * path without a media object and leaves the decoder's words in a per-thread record for
 * decoderWordsOf. The canvas, the file's thumbnail and the error text each have their own lock,
 * since other threads may ask for them during a load.
 */
#include "media/FreeImageMedia.h"

#include "core/FileSystemPath.h"
#include "media/AppIntrospect.h"
#include "media/CanvasSlot.h"
#include "media/ContentRefusalWords.h"
#include "media/FreeImageErrorHandler.h"
#include "media/FreeImageMetadataReader.h"
#include "media/FreeImagePlayer.h"
#include "media/FreeImageService.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaServiceThread.h"
#include "metadata/FreeImageBitmap.h"
#include "metadata/QuickJPegExtractInfo.h"
#include "platform/linux/File.h"
#include "platform/linux/PhotoshopLayout.h"
#include "render/Canvas.h"

#include <cstdio>
#include <cstring>

namespace orvel {

namespace {

constexpr int previewSide = 128;
// Also the side that a scaled JPEG decode has to cover.
constexpr int highResSide = 256;
// Larger images are scaled in two steps, and the first step is kept as the high-resolution
// thumbnail.
constexpr int64_t oneStepPixels = 1024 * 1024;

// A text the JPEG reader leaves among a bitmap's comments; empty when absent.
std::string metadataText(FIBITMAP* bitmap, const char* key)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_COMMENTS, bitmap, key, &tag) || !tag || FreeImage_GetTagType(tag) != FIDT_ASCII)
        return {};
    const char* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
    // The tag's length bounds the search for the final zero, so a text without one is not read
    // past its end.
    return value ? std::string(value, strnlen(value, FreeImage_GetTagLength(tag))) : std::string();
}

// libjpeg's warning when the file ends inside the image: it makes up the missing rows.
constexpr const char* jpegEndOfFile = "Premature end of JPEG file";

// The conversion asks why a decode failed on the thread that decoded.
struct CanvasFailure {
    String path;
    String decoderWords;
};

CanvasFailure& lastCanvasFailure()
{
    // Each thread has its own record, which the next canvasOfFile on that thread overwrites.
    thread_local CanvasFailure failure;
    return failure;
}

struct CodecRow {
    const char* extension;
    const char* codec;
};

constexpr CodecRow codecRows[] = {
    { "TIF", "TIFF" },
    { "TIFF", "TIFF" },
    { "GIF", "GIF" },
    { "JPG", "JPEG" },
    { "JPEG", "JPEG" },
    { "PDF", "PDF" },
    { "PSD", "Photoshop" },
    { "PNG", "PNG" },
    { "BMP", "BMP" },
    { "RAW", "RAW" },
    { "AI", "Illustrator" },
};

// Changes A to Z alone, whatever the locale; other units pass unchanged.
String lowerASCII(const String& text)
{
    std::vector<uint16_t> units(text.units(), text.units() + text.length());
    for (uint16_t& unit : units)
        if (unit >= 'A' && unit <= 'Z')
            unit = uint16_t(unit - 'A' + 'a');
    return String(units.data(), int(units.size()));
}

} // namespace

FreeImageMedia::FreeImageMedia(FREE_IMAGE_FORMAT imageFormat)
    : format(imageFormat)
{
}

FreeImageMedia::~FreeImageMedia()
{
    if (auto* owner = static_cast<FreeImageService*>(service))
        owner->forgetMedia(this);
    if (canvas)
        canvas->release();
    if (fileThumbnail)
        fileThumbnail->release();
}

MediaPlayer* FreeImageMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new FreeImagePlayer(this));
}

MediaType FreeImageMedia::mediaType() { return MediaTypeImage; }

// A flag rather than a byte count: 1 after a full load, 0 when only the preview was made or the
// load failed.
int FreeImageMedia::approximativeMemUsage() { return loadState == MediaLoaded ? 1 : 0; }

void FreeImageMedia::purge()
{
    setPreview(nullptr);
    replaceUnder(canvasLock, canvas, nullptr);
}

Canvas* FreeImageMedia::grabCanvas() { return retainedUnder(canvasLock, canvas); }

void FreeImageMedia::tryExtractFileThumbnail()
{
    // Only an attempt sets the thumbnail: once tried, there is nothing more to do.
    if (fileThumbnailTried.exchange(true))
        return;
    // Only "jpg" in any case, the cameras' name; ".jpeg" files wait for their full load.
    if (lowerASCII(FreeImageService::extensionOf(url)) != "jpg")
        return;
    // The file is read before the lock is taken, so grabFileThumbnail does not wait for the disk.
    auto* reader = new QuickJPegExtractInfo(url);
    fileThumbnailLock.lock();
    // The media needs a reference of its own, because the reader is deleted below.
    if (reader->thumbnail && !fileThumbnail) {
        fileThumbnail = reader->thumbnail;
        fileThumbnail->retain();
    }
    bool found = fileThumbnail != nullptr;
    fileThumbnailLock.unlock();
    delete reader;
    // Lets grabFileThumbnail tell its callers to stop waiting.
    if (!found)
        noFileThumbnail = true;
}

// Sets done only when there is no thumbnail; otherwise the caller's value stays as it was.
Canvas* FreeImageMedia::grabFileThumbnail(bool& done)
{
    Canvas* thumbnail = retainedUnder(fileThumbnailLock, fileThumbnail);
    if (!thumbnail)
        done = noFileThumbnail;
    return thumbnail;
}

void FreeImageMedia::freeFileThumbnail() { replaceUnder(fileThumbnailLock, fileThumbnail, nullptr); }

bool FreeImageMedia::loadThumbnail()
{
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    if (!cache || loadState == MediaLoaded)
        return false;
    // The thumbnail comes retained; only its presence matters here, so the reference is given back
    // at once.
    if (Canvas* held = highResThumbnail()) {
        held->release();
        return false;
    }
    Canvas* stored = cache->findHighResThumbail(url);
    // Asked again after the cache lookup, because a full load may have ended meanwhile and has no
    // more use for this thumbnail.
    bool attached = loadState != MediaLoaded;
    if (attached)
        setHighResThumbnail(stored);
    if (stored)
        stored->release();
    return attached;
}

// Returns 0 whatever happens; the outcome is in loadState and loadError. On success decode has set
// loadState through addNewCanvas, on failure it is set here.
int FreeImageMedia::load(bool previewOnly, bool)
{
    MediaServiceThread* owner = worker.load();
    String action = FreeImageService::journalAction(owner ? owner->index : 0);
    // The action file names this path while the decoder runs. If the process dies in there, the
    // file stays behind and tells the next start which picture was being loaded.
    AppIntrospect::beginAction(action, url);
    DecodeFailure failure = decode(previewOnly);
    // Called after a success too, since that clears the error of an earlier attempt.
    setLoadError(failure);
    if (failure.problem) {
        std::printf("\nOrvel FreeImage Error *** %s %s ***\n", url.asCString().c_str(), failure.text().c_str());
        setErrorPreview();
        loadState = MediaLoadFailed;
    }
    AppIntrospect::finishAction(action);
    reloadRequested = false;
    setHighResThumbnail(nullptr);
    return 0;
}

FreeImageMedia::DecodeFailure FreeImageMedia::decode(bool previewOnly)
{
    File file;
    if (!file.open(url, FileReadOnly, false, false))
        return { "cannot be opened" };
    DecodeFailure failure;
    // Only a preview to make of a large JPEG: it is decoded at the DCT scale that covers the
    // high-resolution thumbnail, which is all its previews are made from.
    bool scaled = previewOnly && format == FIF_JPEG && !hasPreview() && MediaServer::server()->previewCache();
    FIBITMAP* bitmap = readBitmap(format, file, failure, scaled ? highResSide : 0);
    int fullWidth = 0, fullHeight = 0;
    if (bitmap && scaled) {
        // The canvas will have the reduced size, so the full one is taken from the reader's
        // comments. A missing text counts as 0, and 0 x 0 falls below the limit, which leads to a
        // full decode. 6000 x 4000 is 24,000,000 pixels, above 1,048,576, and keeps the scaled
        // bitmap; 1000 x 800 is read again.
        fullWidth = std::atoi(metadataText(bitmap, "OriginalJPEGWidth").c_str());
        fullHeight = std::atoi(metadataText(bitmap, "OriginalJPEGHeight").c_str());
        // A small one takes the one-step path from its full size, as a full load does.
        if (int64_t(fullWidth) * fullHeight <= oneStepPixels) {
            FreeImage_Unload(bitmap);
            // The first decode has moved the position, and the second must start at the file's
            // beginning.
            file.setPosition(0, StreamFromStart);
            bitmap = readBitmap(format, file, failure);
            // Zeros make storePreview take the size from the canvas, which is now the full one.
            fullWidth = fullHeight = 0;
        }
    }
    file.close();
    if (!bitmap)
        return failure;

    // Once per preview: a full load after a stored preview only decodes the pixels again.
    std::vector<PreviewMetadata> entries;
    // The entries are read before the conversion below, which replaces the bitmap that carries the
    // tags.
    bool walked = !hasPreview();
    if (walked)
        FreeImageMetadataReader::readEntries(bitmap, entries);

    bitmap = FreeImageBitmap::asRGBBitmap(bitmap);
    if (!bitmap)
        return { "cannot be converted to 32-bit pixels" };
    Canvas* image = canvasOfBitmap(bitmap);
    FreeImage_Unload(bitmap);
    if (!image)
        return { "has too many pixels to hold, or none" };
    addNewCanvas(image, previewOnly, walked ? &entries : nullptr, fullWidth, fullHeight);
    return {};
}

// The problem "ends before its image does" with the words "JPEG: Premature end of JPEG file" gives
// "ends before its image does (JPEG: Premature end of JPEG file)".
std::string FreeImageMedia::DecodeFailure::text() const
{
    std::string text = problem ? problem : "";
    if (!decoderWords.empty())
        text += " (" + decoderWords + ")";
    return text;
}

// Returns a bitmap that the caller must unload, or null with failure filled in. A coveredSide of 0
// gives flags of 0, a decode at full size; 256 gives 256 << 16, or 0x1000000.
FIBITMAP* FreeImageMedia::readBitmap(FREE_IMAGE_FORMAT format, File& file, DecodeFailure& failure, int coveredSide)
{
    FreeImage_SetOutputMessage(FreeImageErrorHandler);
    // decode may pass the same failure twice, so an earlier result must not linger.
    failure = {};
    // Checked from the header first, so that a huge declared size is refused before FreeImage
    // allocates its pixels.
    if (!FreeImageBitmap::declaresAcceptableSize(format, file)) {
        failure.problem = "declares no image size, or one too large to load";
        return nullptr;
    }
    // Has to exist before the load starts and outlive the calls of said and heard below.
    FreeImageMessageCapture messages;
    FreeImageIO io = FreeImageBitmap::streamIO();
    // The handle travels as void*, which loses the type, so the address passed is that of the
    // Stream part rather than of the File.
    Stream& stream = file;
    // The JPEG reader takes the side its scaled decode must cover in the flags' upper half.
    FIBITMAP* bitmap = FreeImage_LoadFromHandle(format, &io, &stream, coveredSide << 16);
    if (!bitmap) {
        failure.problem = "is damaged or not an image of its type";
        failure.decoderWords = messages.said();
        return nullptr;
    }
    // FreeImage still returns a bitmap for a cut-off JPEG, so the warning is the one sign that
    // rows were made up.
    if (format == FIF_JPEG && messages.heard(jpegEndOfFile)) {
        FreeImage_Unload(bitmap);
        failure.problem = "ends before its image does";
        failure.decoderWords = messages.said();
        return nullptr;
    }
    return bitmap;
}

// The canvas comes back retained once, for the caller to release. Null means failure;
// decoderWordsOf then has words only if the decoder itself gave some.
Canvas* FreeImageMedia::canvasOfFile(const String& path, FREE_IMAGE_FORMAT format)
{
    // Cleared first, so that a failure to open does not leave the words of an earlier decode of
    // the same path.
    lastCanvasFailure() = {};
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return nullptr;
    DecodeFailure failure;
    FIBITMAP* bitmap = readBitmap(format, file, failure);
    file.close();
    if (!bitmap) {
        lastCanvasFailure() = { path, String(failure.decoderWords.c_str()) };
        return nullptr;
    }
    bitmap = FreeImageBitmap::asRGBBitmap(bitmap);
    if (!bitmap)
        return nullptr;
    Canvas* image = canvasOfBitmap(bitmap);
    FreeImage_Unload(bitmap);
    if (image)
        image->retain();
    return image;
}

// Leaves the bitmap to the caller and returns a canvas not yet retained: the caller either retains
// it or deletes it with deleteObject.
Canvas* FreeImageMedia::canvasOfBitmap(FIBITMAP* bitmap)
{
    int width = int(FreeImage_GetWidth(bitmap));
    int height = int(FreeImage_GetHeight(bitmap));
    auto* image = new Canvas;
    image->setSize(width, height);
    // Catches both an image without pixels and a buffer that could not be had, before anything is
    // copied into it.
    if (image->width() == 0 || image->height() == 0) {
        deleteObject(image);
        return nullptr;
    }
    FreeImageBitmap::copyToPixels(bitmap, image->lockPixels(false), width, height);
    image->unlockPixels();
    return image;
}

// Takes over image, which must not be used after the call unless retained: a preview-only load
// deletes it, a full load puts it into the slot with one reference. The preview is made first
// because it needs the pixels in both cases.
void FreeImageMedia::addNewCanvas(
    Canvas* image, bool previewOnly, std::vector<PreviewMetadata>* entries, int fullWidth, int fullHeight)
{
    if (MediaServer::server()->previewCache() && !hasPreview())
        storePreview(image, entries, fullWidth, fullHeight);
    if (previewOnly) {
        deleteObject(image);
        loadState = MediaPreviewOnlyLoaded;
        return;
    }
    image->retain();
    // The slot is filled before the state says that the media is loaded; the canvas of an earlier
    // load is released.
    replaceUnder(canvasLock, canvas, image);
    loadState = MediaLoaded;
}

void FreeImageMedia::storePreview(Canvas* image, std::vector<PreviewMetadata>* entries, int fullWidth, int fullHeight)
{
    // After a scaled decode the canvas is smaller than the picture, so the full size decides the
    // path below and is what the preview records.
    int32_t width = fullWidth > 0 ? fullWidth : image->width();
    int32_t height = fullHeight > 0 ? fullHeight : image->height();
    // Small images are not enlarged: 100 x 60 gets a box of 100 x 60. With 100 x 200 one side
    // reaches 128, so the box is 128 x 128.
    bool small = width < previewSide && height < previewSide;
    int32_t boxWidth = small ? width : previewSide;
    int32_t boxHeight = small ? height : previewSide;

    auto* thumbnail = new Canvas;
    Canvas* highRes = nullptr;
    // 1024 x 1024 is just within the limit and scales in one step. 6000 x 4000 is first fitted
    // into 256 x 256, and the thumbnail is made from that result.
    if (int64_t(width) * int64_t(height) <= oneStepPixels) {
        thumbnail->produceAntialiasedPropScaled(image, boxWidth, boxHeight);
    } else {
        highRes = new Canvas;
        // Held until addPreview has returned, then released below.
        highRes->retain();
        highRes->produceAntialiasedPropScaled(image, highResSide, highResSide);
        thumbnail->produceAntialiasedPropScaled(highRes, previewSide, previewSide);
    }

    // The stored picture is 128 x 128 for every image: cleared first, then the thumbnail drawn
    // from 0, 0. pictureWidth and pictureHeight tell how much of it is used.
    auto* picture = new Canvas;
    picture->setSize(previewSide, previewSide);
    picture->clear(Color {});
    picture->drawFull(thumbnail, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);

    auto* preview = new MediaPreview;
    // This reference keeps the preview alive while it is filled and handed over; the release after
    // setPreview gives it back.
    preview->retain();
    preview->setCanvas(picture);
    preview->mediaType = MediaTypeImage;
    preview->width = width;
    preview->height = height;
    preview->pictureWidth = thumbnail->width();
    preview->pictureHeight = thumbnail->height();
    preview->videoCodec = extToCodec(FreeImageService::extensionOf(url));
    deleteObject(thumbnail);

    MediaServer::server()->previewCache()->addPreview(url, preview, entries, highRes);
    if (highRes)
        highRes->release();
    setPreview(preview);
    preview->release();
    // Dropped after the preview is set, so one of the two pictures is there throughout.
    freeFileThumbnail();
}

String FreeImageMedia::extToCodec(String extension)
{
    // The rows hold capitals, so "jpg" has to be folded to "JPG" to give "JPEG". An extension
    // without a row comes back folded, as its own codec name.
    String folded = FreeImageService::foldExtension(extension);
    for (const CodecRow& row : codecRows)
        if (folded == row.extension)
            return String(row.codec);
    return folded;
}

String FreeImageMedia::loadError()
{
    errorLock.lock();
    // Copied under the lock, because setLoadError may replace the text on a loading thread.
    String text = error;
    errorLock.unlock();
    return text;
}

// Gives the user's words for why the file cannot be taken, or an empty text when its header is
// acceptable. No pixels are decoded, so damage further inside the file can still make a load fail.
String FreeImageMedia::headerProblem(const String& path, FREE_IMAGE_FORMAT format)
{
    // Photoshop files get a further test, whether the file can hold the image data its header
    // declares. It runs before the size limit, so a file failing both is called damaged rather
    // than too large.
    if (format == FIF_PSD) {
        PhotoshopLayout layout(stringToPOSIX(path));
        if (!layout.isPhotoshop())
            return ContentRefusalWords::unreadable();
        if (!layout.imageDataFits())
            return layout.width() > 0 ? ContentRefusalWords::damaged(layout.width(), layout.height())
                                      : ContentRefusalWords::unreadable();
    }
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return ContentRefusalWords::unreadable();
    // Read apart from the acceptance test, to tell a picture that is too large from a header
    // without a size.
    std::optional<FreeImageBitmap::DeclaredSize> size = FreeImageBitmap::declaredSize(format, file);
    bool acceptable = FreeImageBitmap::declaresAcceptableSize(format, file);
    file.close();
    if (acceptable)
        return String();
    return size ? ContentRefusalWords::tooLarge(size->width, size->height) : ContentRefusalWords::unreadable();
}

String FreeImageMedia::decoderWordsOf(const String& path)
{
    // The path must match, so the words of another file's failure are not given out. Ask on the
    // thread that decoded, before its next canvasOfFile.
    const CanvasFailure& last = lastCanvasFailure();
    return last.path == path ? last.decoderWords : String();
}

void FreeImageMedia::setLoadError(const DecodeFailure& failure)
{
    String text;
    // Without a problem the text stays empty and replaces any earlier error. It is put together
    // before locking, so the lock covers just the assignment.
    if (failure.problem) {
        text = url;
        text += " ";
        text += failure.text().c_str();
    }
    errorLock.lock();
    error = text;
    errorLock.unlock();
}

} // namespace orvel
