/*
 * Loads the picture that stands for a document, trying the package's own preview, then one inside
 * a zip file, then the file icon. All decoding goes through loadImage; a zipped preview is first
 * extracted to a temporary file for it. A preview that is found but does not decode does not lead
 * on to the icon.
 */
#include "media/formats/IWorksMedia.h"

#include "core/FileSystemPath.h"
#include "media/CanvasMemoryRetry.h"
#include "media/formats/IWorksPlayer.h"
#include "media/formats/IWorksService.h"
#include "media/formats/IconCanvas.h"
#include "media/formats/ImageToolkitMedia.h"
#include "platform/linux/File.h"
#include "platform/linux/SystemImageSource.h"
#include "platform/linux/ZipEntryReader.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace orvel {

namespace {

// The copy writes as many pixels as the vector holds, so the caller must first check that this
// equals width x height.
bool copyPixels(Canvas* canvas, const DecodedPixels& decoded)
{
    if (!sizeCanvasFreeingMemory(canvas, decoded.width, decoded.height))
        return false;
    std::copy(decoded.pixels.begin(), decoded.pixels.end(), canvas->lockPixels(false));
    canvas->unlockPixels();
    return true;
}

} // namespace

IWorksMedia::IWorksMedia()
    : DocumentMedia(IWorksService::extensionTable())
{
}

// A sleeping player is reused before a new one is made; only the new one goes through joined.
MediaPlayer* IWorksMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new IWorksPlayer(this));
}

String IWorksMedia::thumbnailPath(const String& documentPath)
{
    std::string path = documentPath.asCString();
    // The empty check comes first because back() needs a character. "/a/b.key" becomes
    // "/a/b.key/QuickLook/Thumbnail.jpg"; whether that exists is left to the caller.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += "QuickLook/Thumbnail.jpg";
    return String(path.c_str());
}

void IWorksMedia::loadImage(
    String path, Canvas* canvas, bool thumbnailOnly, int maxPixelSize, std::vector<PreviewMetadata>*)
{
    SystemImageSource source(stringToPOSIX(path));
    if (!thumbnailOnly && source.hasImage()) {
        // The file comes from elsewhere: its declared size is bounded as every decoded image is.
        int width, height;
        ImageToolkitMedia::cappedSize(source.width(), source.height(), width, height);
        if (maxPixelSize > 0 && std::max(width, height) > maxPixelSize)
            Canvas::fitProportionally(width, height, maxPixelSize, maxPixelSize, width, height);
        // The decode size is checked before the canvas is sized, so a refused image costs no
        // canvas memory.
        if (!source.fitsDecodeAt(width, height) || !sizeCanvasFreeingMemory(canvas, width, height))
            return;
        canvas->clear(Color {});
        bool decoded = source.decodeInto(canvas->lockPixels(false), width, height);
        canvas->unlockPixels();
        if (!decoded)
            canvas->setSize(0, 0);
        return;
    }
    DecodedPixels thumbnail = source.embeddedThumbnail();
    // The pixel count must match the declared size before copyPixels trusts it. The factors are
    // widened before multiplying so that the product does not overflow an int.
    if (thumbnail.width <= 0 || thumbnail.height <= 0
        || thumbnail.pixels.size() != size_t(thumbnail.width) * size_t(thumbnail.height))
        return;
    if (!copyPixels(canvas, thumbnail))
        canvas->setSize(0, 0);
}

bool IWorksMedia::loadZippedThumbnail(const String& documentPath, Canvas* canvas)
{
    // mkdtemp writes the unique name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/quillframe-iwork.XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    std::string folder = pattern;
    std::string copy = folder + "/Thumbnail.jpg";
    std::string error;
    bool found = false;
    // The entries are tried in table order and the first one extracted wins.
    for (const char* entry : zippedThumbnailEntries) {
        if (ZipEntryReader::extract(stringToPOSIX(documentPath), entry, copy, maxZippedThumbnailBytes, error)) {
            found = true;
            break;
        }
    }
    // A thumbnail that is there but does not decode is an error, as in a package.
    if (found)
        loadImage(String(copy.c_str()), canvas, false, -1, nullptr);
    // The file goes first because rmdir removes only an empty folder. Both calls also run when
    // nothing was extracted.
    unlink(copy.c_str());
    rmdir(folder.c_str());
    return found;
}

int IWorksMedia::load(bool previewOnly, bool)
{
    String action = beginLoad(journalPrefix);
    auto* picture = new Canvas;
    // This reference keeps the canvas alive through the steps below until the matching release.
    picture->retain();
    std::vector<PreviewMetadata> metadata;
    // A null list, when a preview exists already, tells that no metadata is wanted.
    std::vector<PreviewMetadata>* list = hasPreview() ? nullptr : &metadata;

    String thumbnail = thumbnailPath(url);
    // Only an absent preview file falls back to the icon; one that does not decode is an error.
    if (File::exists(thumbnail))
        loadImage(thumbnail, picture, false, -1, list);
    else if (File::isFolder(url) || !loadZippedThumbnail(url, picture))
        drawFileIcon(url, picture);
    // A picture that is not accepted adds no canvas, but the load still reaches the release and
    // finishLoad.
    if (acceptPicture(picture))
        addNewCanvas(picture, previewOnly, list);
    picture->release();

    finishLoad(action);
    return 0;
}

} // namespace orvel
