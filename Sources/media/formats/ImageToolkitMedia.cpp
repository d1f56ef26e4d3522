#include "media/formats/ImageToolkitMedia.h"

#include "core/FileSystemPath.h"
#include "media/AppIntrospect.h"
#include "media/CanvasMemoryRetry.h"
#include "media/CanvasSlot.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaServiceThread.h"
#include "media/StillImagePreview.h"
#include "media/formats/ImageToolkitPlayer.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/QuickJPegExtractInfo.h"
#include "metadata/XMPManager.h"
#include "platform/linux/PostScriptRenderer.h"
#include "platform/linux/SystemImagePropertyReader.h"
#include "platform/linux/SystemImageSource.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace orvel {

namespace {

// The extension with only A-Z made lower case, as the format checks compare it.
std::string lowerExtension(const String& path)
{
    std::string extension = path.pathExtension().asCString();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

// PostScript and PDF files are drawn by Ghostscript.
bool isPage(const String& path)
{
    std::string extension = lowerExtension(path);
    return extension == "eps" || extension == "pdf";
}

// The kinds of file that carry Photoshop image resources, among them its thumbnail.
bool holdsPhotoshopResources(const String& path)
{
    String folded = ImageToolkitService::foldExtension(path.pathExtension());
    for (const char* extension : { "PSD", "JPG", "JPEG", "TIF", "TIFF" })
        if (folded == extension)
            return true;
    return false;
}

void setError(String* error, const std::string& text)
{
    if (error)
        *error = text.c_str();
}

bool drawThumbnail(Canvas* canvas, const DecodedPixels& thumbnail)
{
    auto* source = new Canvas;
    source->retain();
    source->setSize(thumbnail.width, thumbnail.height);
    bool drawn = false;
    if (source->width() == thumbnail.width) {
        uint32_t* pixels = source->lockPixels(false);
        std::copy(thumbnail.pixels.begin(), thumbnail.pixels.end(), pixels);
        source->unlockPixels();
        drawn = canvas->drawAntiAliasedScaled(source);
    }
    source->release();
    return drawn;
}

Canvas* newRetainedCanvas()
{
    auto* canvas = new Canvas;
    canvas->retain();
    return canvas;
}

// The thumbnail Photoshop stores for other programs in a document, or in a JPEG or TIFF file's
// image resources; empty when there is none.
DecodedPixels photoshopThumbnail(const String& path)
{
    DecodedPixels thumbnail;
    if (!holdsPhotoshopResources(path))
        return thumbnail;
    Canvas* canvas = newRetainedCanvas();
    if (XMPManager::extractGlobalThumbnail(path, canvas) && canvas->width() > 0 && canvas->height() > 0) {
        thumbnail.width = canvas->width();
        thumbnail.height = canvas->height();
        const uint32_t* pixels = canvas->lockPixels(true);
        thumbnail.pixels.assign(pixels, pixels + size_t(thumbnail.width) * size_t(thumbnail.height));
        canvas->unlockPixels();
    }
    canvas->release();
    return thumbnail;
}

// The same thumbnail drawn no larger than `side`; null when there is none.
Canvas* scaledPhotoshopThumbnail(const String& path, int side)
{
    DecodedPixels thumbnail = photoshopThumbnail(path);
    if (thumbnail.width <= 0)
        return nullptr;
    int width = thumbnail.width, height = thumbnail.height;
    if (std::max(width, height) > side)
        Canvas::fitProportionally(width, height, side, side, width, height);
    Canvas* canvas = newRetainedCanvas();
    canvas->setSize(width, height);
    canvas->clear(Color {});
    if (canvas->width() == width && drawThumbnail(canvas, thumbnail))
        return canvas;
    canvas->release();
    return nullptr;
}

} // namespace

ImageToolkitMedia::ImageToolkitMedia() = default;

ImageToolkitMedia::~ImageToolkitMedia()
{
    if (auto* owner = static_cast<ImageToolkitService*>(service))
        owner->forgetMedia(this);
    if (m_canvas)
        m_canvas->release();
    if (m_fileThumbnail)
        m_fileThumbnail->release();
}

MediaPlayer* ImageToolkitMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new ImageToolkitPlayer(this));
}

int ImageToolkitMedia::approximativeMemUsage() { return loadState == MediaLoaded ? 1 : 0; }

void ImageToolkitMedia::purge()
{
    setPreview(nullptr);
    replaceUnder(m_canvasLock, m_canvas, nullptr);
}

Canvas* ImageToolkitMedia::grabCanvas() { return retainedUnder(m_canvasLock, m_canvas); }

String ImageToolkitMedia::loadError()
{
    m_canvasLock.lock();
    String error = m_loadError;
    m_canvasLock.unlock();
    return error;
}

void ImageToolkitMedia::cappedSize(int64_t width, int64_t height, int& cappedWidth, int& cappedHeight)
{
    while (width * height > maxDrawnPixels) {
        width = std::max<int64_t>(width - width / 10, 1);
        height = std::max<int64_t>(height - height / 10, 1);
    }
    cappedWidth = int(width);
    cappedHeight = int(height);
}

ImageToolkitMedia::PixelSize ImageToolkitMedia::drawnSize(int64_t width, int64_t height, bool mainImage, int maxPixelSize)
{
    PixelSize drawn;
    cappedSize(width, height, drawn.width, drawn.height);
    // A large main image shrinks only as far as the path of its previews, which starts at the
    // high-resolution thumbnail: fitting it here makes the same pictures.
    bool shrinks = mainImage ? width * height > maxPixelsWithoutHighRes : true;
    if (shrinks && maxPixelSize > 0 && std::max(drawn.width, drawn.height) > maxPixelSize)
        Canvas::fitProportionally(drawn.width, drawn.height, maxPixelSize, maxPixelSize, drawn.width, drawn.height);
    return drawn;
}

String ImageToolkitMedia::extToCodec(String extension) { return ImageToolkitService::codecForExtension(extension); }

void ImageToolkitMedia::loadImage(ImageToolkitMedia* media, String path, Canvas* canvas, bool embeddedOnly,
    int maxPixelSize, std::vector<PreviewMetadata>* metadata, String* error, PixelSize* fullSize)
{
    std::string file = stringToPOSIX(path);
    if (!embeddedOnly && isPage(path)) {
        loadPostScript(media, path, canvas, maxPixelSize, error, fullSize);
        return;
    }
    SystemImageSource source(file);
    bool mainImage = !embeddedOnly && source.hasImage();
    DecodedPixels thumbnail;
    bool fromPhotoshop = false;
    if (!mainImage) {
        thumbnail = source.embeddedThumbnail();
        if (thumbnail.width <= 0 || thumbnail.height <= 0) {
            // A file that no reader takes, or that embeds no other thumbnail, still shows the
            // picture Photoshop stores for others (its metadata is not collected then).
            thumbnail = photoshopThumbnail(path);
            fromPhotoshop = thumbnail.width > 0;
        }
    }
    int64_t width = mainImage ? source.width() : thumbnail.width;
    int64_t height = mainImage ? source.height() : thumbnail.height;
    if (width <= 0 || height <= 0) {
        setError(error, embeddedOnly ? "the file embeds no thumbnail" : source.error());
        return;
    }
    if (fullSize)
        *fullSize = { int(width), int(height) };
    auto [drawnWidth, drawnHeight] = drawnSize(width, height, mainImage, maxPixelSize);
    // A few bytes of file may declare a picture whose decode could never take its memory: it
    // is refused before the canvas is.
    if (mainImage && !source.fitsDecodeAt(drawnWidth, drawnHeight)) {
        canvas->setSize(0, 0);
        setError(error, source.error());
        return;
    }
    if (!sizeCanvasFreeingMemory(canvas, drawnWidth, drawnHeight)) {
        canvas->setSize(0, 0);
        setError(error, "not enough memory for the image");
        return;
    }
    canvas->clear(Color {});
    bool drawn;
    if (mainImage) {
        uint32_t* pixels = canvas->lockPixels(false);
        drawn = source.decodeInto(pixels, drawnWidth, drawnHeight);
        canvas->unlockPixels();
    } else {
        drawn = drawThumbnail(canvas, thumbnail);
    }
    if (!drawn) {
        canvas->setSize(0, 0);
        setError(error, source.error().empty() ? "the thumbnail could not be drawn" : source.error());
        return;
    }
    if (media && metadata && !fromPhotoshop) {
        ImageProperties properties = SystemImagePropertyReader::read(file);
        // FreeImage leaves out the fields that its TIFF reader handles itself. The decoder then
        // tells the orientation left to apply to the pixels it gave, which is what the display
        // needs; it goes in the TIFF block, as a TIFF file's own would, so that it becomes the
        // text the display's orientation is read from (a bare number is no orientation there).
        if (properties.orientation.kind == ImagePropertyValue::Null && source.orientation() > 0) {
            properties.orientation = ImagePropertyValue::ofInteger(source.orientation());
            if (!properties.tiff)
                properties.tiff.emplace();
            properties.tiff->emplace_back("Orientation", properties.orientation);
        }
        media->processMetaData(properties, *metadata);
    }
}

void ImageToolkitMedia::loadPostScript(
    ImageToolkitMedia* media, String path, Canvas* canvas, int maxPixelSize, String* error, PixelSize* fullSize)
{
    char pattern[] = "/tmp/quillframe-eps.XXXXXX";
    if (!mkdtemp(pattern)) {
        setError(error, "no temporary folder for the PostScript page");
        return;
    }
    std::string folder = pattern;
    std::string page = folder + "/page.png";
    std::string problem;
    auto kind = lowerExtension(path) == "pdf" ? PostScriptRenderer::Page::PDF
                                              : PostScriptRenderer::Page::EncapsulatedPostScript;
    if (PostScriptRenderer::renderToPNG(stringToPOSIX(path), page, postScriptDPI, problem, 60.0, kind))
        loadImage(media, String(page.c_str()), canvas, false, maxPixelSize, nullptr, error, fullSize);
    else
        setError(error, problem);
    unlink(page.c_str());
    rmdir(folder.c_str());
}

int ImageToolkitMedia::load(bool previewOnly, bool onMainThreadWorker)
{
    MediaServiceThread* owner = worker.load();
    String action = ImageToolkitService::journalActionName(owner ? owner->index : 0);
    AppIntrospect::beginAction(action, url);

    Canvas* canvas = newRetainedCanvas();
    std::vector<PreviewMetadata> metadata;
    std::vector<PreviewMetadata>* wanted = hasPreview() ? nullptr : &metadata;
    String error;
    // A preview-only load keeps no image: it is needed no larger than its high-resolution thumbnail.
    int side = previewOnly ? highResSide : -1;
    PixelSize fullSize;
    loadImage(this, url, canvas, false, side, wanted, &error, &fullSize);

    int result = 0;
    bool gotPixels = canvas->width() > 0 && canvas->height() > 0;
    m_canvasLock.lock();
    m_loadError = gotPixels ? String() : error;
    m_canvasLock.unlock();
    if (gotPixels) {
        addNewCanvas(canvas, previewOnly, wanted, fullSize);
    } else if (onMainThreadWorker) {
        setErrorPreview();
        loadState = MediaLoadFailed;
    } else {
        result = 1;
    }
    // A decode nobody else holds (a preview-only load) gives its pixels back now: the object
    // pool deletes it only at a later sweep, and an import outruns that by thousands of pictures.
    if (canvas->retainCount() == 1)
        canvas->setSize(0, 0);
    canvas->release();

    AppIntrospect::finishAction(action);
    reloadRequested = false;
    setHighResThumbnail(nullptr);
    return result;
}

bool ImageToolkitMedia::loadThumbnail()
{
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    if (!cache || loadState == MediaLoaded)
        return false;
    if (Canvas* existing = highResThumbnail()) {
        existing->release();
        return false;
    }
    Canvas* stored = cache->findHighResThumbail(url);
    setHighResThumbnail(stored);
    if (stored)
        stored->release();
    return true;
}

void ImageToolkitMedia::addNewCanvas(
    Canvas* image, bool previewOnly, std::vector<PreviewMetadata>* metadata, PixelSize fullSize)
{
    int width = fullSize.width > 0 ? fullSize.width : image->width();
    int height = fullSize.height > 0 ? fullSize.height : image->height();
    previewLock.lock();
    if (MediaPreview* current = grabPreview()) {
        bool otherSize = current->width != width || current->height != height;
        current->release();
        if (otherSize)
            setPreview(nullptr);
    }
    previewLock.unlock();

    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    if (cache && !hasPreview()) {
        Canvas* highRes = nullptr;
        // Large images shrink in two steps: the quality of one big reduction at a fraction of its cost.
        MediaPreview* record = newStillImagePreview(image, int64_t(width) * height > maxPixelsWithoutHighRes, highRes);
        record->videoCodec = extToCodec(url.pathExtension());
        record->width = width;
        record->height = height;

        cache->addPreview(url, record, metadata, highRes);
        if (highRes)
            highRes->release();
        setPreview(record);
        record->release();
        freeFileThumbnail();
    }

    if (previewOnly) {
        loadState = MediaPreviewOnlyLoaded;
        return;
    }
    storeFullImage(image);
    loadState = MediaLoaded;
}

void ImageToolkitMedia::storeFullImage(Canvas* image)
{
    image->retain();
    m_canvasLock.lock();
    Canvas* previous = std::exchange(m_canvas, image);
    m_canvasLock.unlock();
    if (previous)
        previous->release();
}

void ImageToolkitMedia::tryExtractFileThumbnail()
{
    m_thumbnailLock.lock();
    bool done = m_fileThumbnail || m_thumbnailAttempted;
    m_thumbnailAttempted = true;
    m_thumbnailLock.unlock();
    if (done)
        return;

    std::string extension = lowerExtension(url);
    // No quick preview for PostScript and PDF pages, and none reported absent.
    if (isPage(url))
        return;
    Canvas* found = nullptr;
    if (extension == "jpg") {
        QuickJPegExtractInfo reader(url);
        if (reader.thumbnail) {
            found = reader.thumbnail;
            found->retain();
        } else {
            found = scaledPhotoshopThumbnail(url, previewSide);
        }
    } else {
        Canvas* canvas = newRetainedCanvas();
        loadImage(this, url, canvas, true, previewSide, nullptr);
        if (canvas->width() > 0 && canvas->height() > 0)
            found = canvas;
        else
            canvas->release();
    }

    m_thumbnailLock.lock();
    if (found && !m_fileThumbnail)
        m_fileThumbnail = std::exchange(found, nullptr);
    if (!m_fileThumbnail)
        m_thumbnailAbsent = true;
    m_thumbnailLock.unlock();
    if (found)
        found->release();
}

Canvas* ImageToolkitMedia::grabFileThumbnail(bool& absent)
{
    m_thumbnailLock.lock();
    Canvas* thumbnail = m_fileThumbnail;
    if (thumbnail)
        thumbnail->retain();
    else
        absent = m_thumbnailAbsent;
    m_thumbnailLock.unlock();
    return thumbnail;
}

void ImageToolkitMedia::freeFileThumbnail()
{
    m_thumbnailLock.lock();
    Canvas* thumbnail = std::exchange(m_fileThumbnail, nullptr);
    m_thumbnailLock.unlock();
    if (thumbnail)
        thumbnail->release();
}

} // namespace orvel
