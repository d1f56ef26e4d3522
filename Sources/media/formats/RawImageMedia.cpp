/*
 * Loads a camera raw file in two stages: the embedded thumbnail gives a quick preview, and a
 * decode through RawSupport gives the picture. load() runs both inside a crash-journal action,
 * hands the results to addNewCanvas() and leaves the outcome in the load state and the error text.
 * loadThumbnail() is a lighter path that only supplies a high-resolution thumbnail and can run
 * beside a load. Canvases are passed along with one reference, which the receiver has to release
 * or pass on.
 */
#include "media/formats/RawImageMedia.h"

#include "core/FileSystemPath.h"
#include "media/AppIntrospect.h"
#include "media/CanvasSlot.h"
#include "media/FreeImageMetadataReader.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaServiceThread.h"
#include "media/StillImagePreview.h"
#include "media/formats/RawImagePlayer.h"
#include "media/formats/RawImageService.h"
#include "media/formats/RawSupport.h"
#include "metadata/FreeImageBitmap.h"
#include "metadata/XMPManager.h"
#include "platform/linux/DataFolders.h"
#include "render/Canvas.h"

#include <FreeImage.h>

#include <string>
#include <utility>

namespace orvel {

namespace {

// Thumbnails up to this size on both sides are never scaled up into a high-resolution copy.
constexpr int smallThumbnailSide = 1024;
// Pictures with more pixels than this may get a high-resolution copy beside the preview: 1024 x
// 1024 does not exceed it, 1200 x 1000 does.
constexpr int64_t oneStepPixels = 1024 * 1024;

// Runs the decoder over the media's file with the options given, as its command line does.
void runDecoder(RawSupport& decoder, const String& path, std::initializer_list<const char*> options)
{
    // The strings own the text that argv points into, so the list is completed before the first
    // pointer is taken; growing it later could move them.
    std::vector<std::string> words;
    // Stands in the program-name position, which the option parser skips.
    words.push_back(applicationPath().asCString());
    for (const char* option : options)
        words.emplace_back(option);
    words.push_back(stringToPOSIX(path));
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr); // room for the end marker
    // The count leaves out the last slot, which action() overwrites. With the single option "-e"
    // there are three words and four slots.
    decoder.action(int(words.size()), argv.data(), true);
}

// The EXIF orientation a bitmap's main EXIF model holds, or -1.
int orientationOf(FIBITMAP* bitmap)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) || !tag || !FreeImage_GetTagValue(tag)
        || FreeImage_GetTagLength(tag) == 0)
        return -1;
    // Only the tag's first byte is read. In a little-endian short that is the low one, enough for
    // the values 1 to 8.
    return int(*static_cast<const signed char*>(FreeImage_GetTagValue(tag)));
}

Canvas* canvasOfBitmap(FIBITMAP* bitmap)
{
    int width = int(FreeImage_GetWidth(bitmap)), height = int(FreeImage_GetHeight(bitmap));
    auto* canvas = new Canvas;
    canvas->retain();
    canvas->setSize(width, height);
    // A width that did not take shows that setSize() failed. That case and an empty bitmap give
    // null, as there would be no pixels to copy into. The bitmap stays the caller's.
    if (canvas->width() != width || width == 0 || height == 0) {
        canvas->release();
        return nullptr;
    }
    FreeImageBitmap::copyToPixels(bitmap, canvas->lockPixels(false), width, height);
    canvas->unlockPixels();
    return canvas;
}

// The canvas turned upright for an EXIF orientation; only the turns, never the mirrors.
Canvas* upright(Canvas* canvas, int orientation)
{
    // Orientation 6 needs one quarter turn, 3 needs two and 8 needs three, done below as one turn
    // the other way. Any other value, -1 for unread included, returns the canvas as it came.
    int quarterTurns = orientation == 6 ? 1 : orientation == 8 ? 3 : orientation == 3 ? 2 : 0;
    if (quarterTurns == 0)
        return canvas;
    auto* turned = new Canvas;
    turned->retain();
    if (quarterTurns == 3) {
        turned->produce90CCRotated(canvas);
    } else {
        turned->produce90Rotated(canvas);
        if (quarterTurns == 2) {
            // A half turn is two quarter turns, each into a canvas of its own. After the swap
            // `half` names the intermediate one, which is released.
            auto* half = new Canvas;
            half->retain();
            half->produce90Rotated(turned);
            std::swap(half, turned);
            half->release();
        }
    }
    // The caller's reference to the input is used up here and replaced by the one on the result.
    canvas->release();
    return turned;
}

} // namespace

RawImageMedia::RawImageMedia() = default;

RawImageMedia::~RawImageMedia()
{
    // The service's destructor clears `service` before it deletes the media it still lists, so
    // this call is skipped then.
    if (auto* owner = static_cast<RawImageService*>(service))
        owner->forgetMedia(this);
    if (m_canvas)
        m_canvas->release();
}

MediaPlayer* RawImageMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new RawImagePlayer(this));
}

int RawImageMedia::approximativeMemUsage() { return loadState == MediaLoaded ? 1 : 0; }

void RawImageMedia::purge()
{
    setPreview(nullptr);
    // A player in the middle of drawing keeps its own reference from grabCanvas(), so the image
    // can be dropped at any time.
    replaceUnder(canvasLock, m_canvas, nullptr);
}

Canvas* RawImageMedia::grabCanvas() { return retainedUnder(canvasLock, m_canvas); }

String RawImageMedia::loadError()
{
    // Copied under the lock because load() replaces the text under it from its own thread.
    canvasLock.lock();
    String error = m_loadError;
    canvasLock.unlock();
    return error;
}

int RawImageMedia::journalIndex()
{
    MediaServiceThread* owner = worker.load();
    return owner ? owner->index : 0;
}

// Returns 0 for a failed decode too; callers learn the outcome from loadState and loadError().
int RawImageMedia::load(bool previewOnly, bool)
{
    std::vector<PreviewMetadata> metadata;
    // Taken before the thumbnail step, which may store a preview itself. The decode further down
    // needs to know whether there was one at the start.
    bool hadPreview = hasPreview();
    bool foundThumbnail = false, smallThumbnail = false;
    // The decoder may crash on the thumbnail as well as on the picture: both run inside the
    // journal's action, so that the next start names the file.
    String action = RawImageService::journalAction(journalIndex());
    AppIntrospect::beginAction(action, url);
    if (!hadPreview) {
        XMPManager::extractToPreviewMetadata(url, metadata);
        // The members are atomics and cannot bind to int references. The locals start from the
        // current values, so an extraction that sets nothing leaves the size unchanged.
        int fullWidth = width, fullHeight = height;
        Canvas* thumbnail = rawExtractThumbnail(&metadata, fullWidth, fullHeight);
        // Stored before addNewCanvas(), because storePreview() copies the size into the preview
        // record.
        width = fullWidth;
        height = fullHeight;
        if (thumbnail) {
            foundThumbnail = true;
            smallThumbnail = thumbnail->width() <= smallThumbnailSide && thumbnail->height() <= smallThumbnailSide;
            addNewCanvas(thumbnail, true, &metadata, smallThumbnail);
        }
    }
    // A preview-only request is finished once a preview exists. Without a usable thumbnail, or
    // without a preview cache to store it, it goes on to the half-size decode.
    if (previewOnly && hasPreview()) {
        AppIntrospect::finishAction(action);
        reloadRequested = false;
        return 0;
    }

    RawSupport decoder;
    // "-w" takes the camera's white balance, "-h" decodes at half size, and "-q 0" picks the
    // simplest and fastest interpolation.
    if (previewOnly)
        runDecoder(decoder, url, { "-w", "-h" });
    else
        runDecoder(decoder, url, { "-w", "-q", "0" });
    if (Canvas* image = decoder.canvas) {
        // The decoder releases its canvas when it goes out of scope; this extra reference is the
        // one addNewCanvas() takes over.
        image->retain();
        if (!hasPreview())
            buildEXIFMetadata(decoder, metadata);
        // A half-size result of 3000 x 2000 is recorded as 6000 x 4000, so that width and height
        // describe the full image in either case.
        int factor = previewOnly ? 2 : 1;
        width = decoder.outputWidth * factor;
        height = decoder.outputHeight * factor;
        addNewCanvas(image, false, hadPreview ? nullptr : &metadata, foundThumbnail && smallThumbnail);
        setHighResThumbnail(nullptr);
        canvasLock.lock();
        m_loadError = String();
        canvasLock.unlock();
        AppIntrospect::finishAction(action);
        reloadRequested = false;
    } else {
        std::string problem = decoder.lastMessage.empty() ? url.asCString() + std::string(": cannot be decoded")
                                                          : decoder.lastMessage;
        // The decoder's messages end in a newline meant for stderr.
        while (!problem.empty() && problem.back() == '\n')
            problem.pop_back();
        canvasLock.lock();
        m_loadError = String(problem.c_str());
        canvasLock.unlock();
        setErrorPreview();
        loadState = MediaLoadFailed;
        AppIntrospect::finishAction(action);
    }
    return 0;
}

Canvas* RawImageMedia::rawExtractThumbnail(std::vector<PreviewMetadata>* metadata, int& outWidth, int& outHeight)
{
    RawSupport decoder;
    runDecoder(decoder, url, { "-e" });
    // A format of -1 means nothing was written. The empty stream covers a JPEG of fewer than two
    // bytes, where the format is set but there is no data.
    if (decoder.thumbFormat == -1 || decoder.thumbData.size() == 0)
        return nullptr;
    Canvas* thumbnail = decodedThumbnail(decoder, metadata);
    outWidth = decoder.fullWidth;
    outHeight = decoder.fullHeight;
    return thumbnail;
}

Canvas* RawImageMedia::decodedThumbnail(RawSupport& decoder, std::vector<PreviewMetadata>* metadata)
{
    // The decoder left the position behind the bytes it wrote, and FreeImage reads from the
    // current position.
    decoder.thumbData.setPosition(0, StreamFromStart);
    FreeImageIO io = FreeImageBitmap::streamIO();
    Stream* handle = &decoder.thumbData;
    FIBITMAP* bitmap = FreeImage_LoadFromHandle(FREE_IMAGE_FORMAT(decoder.thumbFormat), &io, handle, 0);
    if (!bitmap)
        return nullptr;
    if (metadata)
        FreeImageMetadataReader::readEntries(bitmap, *metadata);
    // A load that collects metadata takes the orientation anew; the quick thumbnail path fills it
    // in only while it is unread.
    if (metadata || orientation == -1) {
        int found = orientationOf(bitmap);
        if (found != -1)
            orientation = found;
    }
    bitmap = FreeImageBitmap::asRGBBitmap(bitmap);
    if (!bitmap)
        return nullptr;
    Canvas* canvas = canvasOfBitmap(bitmap);
    FreeImage_Unload(bitmap);
    return canvas ? upright(canvas, orientation) : nullptr;
}

void RawImageMedia::buildEXIFMetadata(RawSupport& decoder, std::vector<PreviewMetadata>& metadata)
{
    for (const auto& [tag, value] : decoder.exifValues) {
        auto name = decoder.exifNames.find(tag);
        PreviewMetadata entry;
        entry.type = 0;
        entry.id = tag;
        // A tag without a known name still gets its entry, with an empty name.
        entry.name = name == decoder.exifNames.end() ? String() : name->second;
        entry.value = value;
        metadata.push_back(entry);
    }
}

bool RawImageMedia::loadThumbnail()
{
    // highResThumbnail() gives out a reference. It is wanted only as a test here, so it goes
    // straight back.
    if (Canvas* held = highResThumbnail()) {
        held->release();
        return false;
    }
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    if (loadState == MediaLoaded || !cache)
        return false;
    Canvas* thumbnail = cache->findHighResThumbail(url);
    if (!thumbnail) {
        // The parser may crash on the file here as in a decode: the next start names it.
        String action = RawImageService::thumbnailJournalAction(journalIndex());
        AppIntrospect::beginAction(action, url);
        // The sizes are thrown away, which keeps this path from changing the width and height a
        // load may be setting at the same time.
        int ignoredWidth = 0, ignoredHeight = 0;
        thumbnail = rawExtractThumbnail(nullptr, ignoredWidth, ignoredHeight);
        AppIntrospect::finishAction(action);
    }
    if (!thumbnail)
        return false;
    // Asked again because a decode on the worker may have finished during the parse; its picture
    // makes the thumbnail pointless.
    bool attached = loadState != MediaLoaded;
    if (attached)
        setHighResThumbnail(thumbnail);
    thumbnail->release();
    return attached;
}

void RawImageMedia::addNewCanvas(
    Canvas* image, bool previewOnly, std::vector<PreviewMetadata>* metadata, bool skipHighRes)
{
    // Comes before the image's reference is released or handed over, since the preview is made
    // from its pixels.
    if (MediaServer::server()->previewCache() && !hasPreview())
        storePreview(image, metadata, skipHighRes);
    if (previewOnly) {
        image->release();
        loadState = MediaPreviewOnlyLoaded;
        return;
    }
    canvasLock.lock();
    // Only the exchange happens under the lock. The old canvas is released outside it, so that its
    // destruction does not hold up a player waiting in grabCanvas().
    Canvas* previous = std::exchange(m_canvas, image);
    canvasLock.unlock();
    if (previous)
        previous->release();
    // Set last, so that a player that sees MediaLoaded finds the new canvas in place.
    loadState = MediaLoaded;
}

void RawImageMedia::storePreview(Canvas* image, std::vector<PreviewMetadata>* metadata, bool skipHighRes)
{
    // Multiplied in 64 bits: 50000 x 50000 is 2,500,000,000, more than an int holds.
    bool throughHighRes = !skipHighRes && int64_t(width) * int64_t(height) > oneStepPixels;
    Canvas* highRes = nullptr;
    MediaPreview* record = newStillImagePreview(image, throughHighRes, highRes);
    record->videoCodec = url.pathExtension();
    record->width = width;
    record->height = height;
    MediaServer::server()->previewCache()->addPreview(url, record, metadata, highRes);
    if (highRes)
        highRes->release();
    setPreview(record);
    record->release();
}

} // namespace orvel
