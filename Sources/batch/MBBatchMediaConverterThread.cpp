/*
 * Runs one worker's part of a batch conversion: it takes files from a shared list, decodes a
 * picture or the frames of a movie, applies the picture steps and saves the result under a name
 * settled with the converter. Control goes from threadEntry through convertShare to the still or
 * the movie routine, and both pass their canvas through applyCanvasTransform. A canvas travels
 * with one reference: a step returns its input, or releases it and returns a replacement. The
 * workers meet in the converter, which holds the actions, the abort flag and the results, while
 * m_problem keeps the current file's first failure until convertShare reports it.
 */
#include "batch/MBBatchMediaConverterThread.h"

#include "batch/BatchPaths.h"
#include "batch/ConversionProblems.h"
#include "batch/MBBatchMediaConverter.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaFileInfoText.h"
#include "core/Dictionary.h"
#include "core/FileSystemPath.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Timer.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "core/Thread.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/MBMetadata.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/formats/ImageToolkitMedia.h"
#include "platform/linux/File.h"
#include "platform/linux/SystemImageSource.h"
#include "render/Canvas.h"
#include "ui/Caption.h"

#include <FreeImage.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace orvel {

namespace {

// Bounds either side of a size worked out by scaledSize; crops and frames are not limited by it.
constexpr int maxOutputSide = 10000;
const String fileNameToken("<FILENAME>");

// Releases `old` and hands back `replacement`, which the caller made with one reference.
Canvas* replaceCanvas(Canvas* old, Canvas* replacement)
{
    old->release();
    return replacement;
}

// Returns a canvas with one reference for the caller, or null. The size is read back because
// setSize returns nothing that is tested here: a canvas that did not take the requested size is
// dropped, so callers can rely on the dimensions they asked for.
Canvas* newCanvas(int width, int height)
{
    auto* canvas = new Canvas;
    canvas->retain();
    canvas->setSize(width, height);
    if (canvas->width() == width && canvas->height() == height)
        return canvas;
    canvas->release();
    return nullptr;
}

// Consumes the caller's reference to `canvas` only on success. An empty result means the transform
// produced nothing, and the untouched input is handed back, so the caller owns exactly one canvas
// either way.
Canvas* transformed(Canvas* canvas, int function)
{
    auto* result = new Canvas;
    result->retain();
    result->produceTransformed(SimpleRenderTransform(function), canvas);
    if (result->isEmpty()) {
        result->release();
        return canvas;
    }
    return replaceCanvas(canvas, result);
}

// Cuts out the part of the crop rectangle that lies on the picture. For a 100 x 80 canvas and a
// crop at -10, 20 of 50 x 100, the edges become left 0, top 20, right 40, bottom 80, giving a 40 x
// 60 picture. A rectangle wholly outside, or an allocation that fails, leaves the picture as it
// was.
Canvas* cropped(Canvas* canvas, const MBBatchMediaConverterCrop& crop)
{
    int width = canvas->width();
    int height = canvas->height();
    if (!(crop.y < height && crop.x < width && crop.y + crop.height > 0 && crop.x + crop.width > 0))
        return canvas;
    float left = std::max(float(crop.x), 0.f);
    float top = std::max(float(crop.y), 0.f);
    float right = std::min(float(crop.x) + float(crop.width), float(width));
    float bottom = std::min(float(crop.y) + float(crop.height), float(height));
    if (!(left < right && top < bottom))
        return canvas;
    Canvas* part = newCanvas(int(right - left), int(bottom - top));
    if (!part)
        return canvas;
    // One and Zero make the source replace the target's pixels, alpha included, instead of
    // blending with the new canvas.
    part->draw(canvas, { left, top, right, bottom }, 0, 0, BlendFunc::One, BlendFunc::Zero, 0xFFFFFFFF);
    return replaceCanvas(canvas, part);
}

// Computes the target size only and draws nothing, so shrunkOnLoad can use it on a file's declared
// size and get the same answer as scaled gets from the decoded canvas.
void scaledSize(const MBBatchMediaConverterScale& scale, int width, int height, int& newWidth, int& newHeight)
{
    switch (scale.mode) {
    case MBBatchMediaConverterScale::Percent:
        newWidth = int(width * scale.width * 0.01);
        newHeight = int(height * scale.height * 0.01);
        // A side that comes out as zero takes the other side's pixel count. A 3 x 1 picture at 50
        // percent gives 1 x 0 after truncation and ends as 1 x 1.
        if (newWidth == 0)
            newWidth = newHeight;
        if (newHeight == 0)
            newHeight = newWidth;
        break;
    case MBBatchMediaConverterScale::Pixels:
        newWidth = int(scale.width);
        newHeight = int(scale.height);
        break;
    case MBBatchMediaConverterScale::MaximalSize:
        // The limits only shrink, and a limit of zero is ignored. Width is applied first and
        // height is then tested against the reduced height: 4000 x 3000 with limits 1000 x 600
        // becomes 1000 x 750, then 800 x 600. Testing the original height instead would scale by
        // the wrong ratio.
        newWidth = width;
        newHeight = height;
        if (scale.width != 0 && scale.width < width) {
            newWidth = int(scale.width);
            newHeight = int(scale.width / width * height + 0.5);
        }
        if (scale.height != 0 && scale.height < newHeight) {
            newWidth = int(scale.height / newHeight * newWidth + 0.5);
            newHeight = int(scale.height);
        }
        break;
    default:
        newWidth = 1;
        newHeight = 1;
    }
    // The lower bound turns sides truncated to zero, or given as negative, into 1, so no canvas is
    // requested with an empty side.
    newWidth = std::clamp(newWidth, 1, maxOutputSide);
    newHeight = std::clamp(newHeight, 1, maxOutputSide);
}

// An unlisted method falls back to bicubic, so a rescale has a filter whatever value the action
// holds.
FREE_IMAGE_FILTER filterOf(int method)
{
    switch (method) {
    case MBBatchMediaConverterScale::Bilinear: return FILTER_BILINEAR;
    case MBBatchMediaConverterScale::BSpline: return FILTER_BSPLINE;
    case MBBatchMediaConverterScale::CatmullRom: return FILTER_CATMULLROM;
    case MBBatchMediaConverterScale::Lanczos: return FILTER_LANCZOS3;
    default: return FILTER_BICUBIC;
    }
}

// FreeImage stores rows bottom-up: canvas row 0 is its last scan line.
bool rescaleWithFreeImage(Canvas* source, Canvas* target, FREE_IMAGE_FILTER filter)
{
    int width = source->width();
    int height = source->height();
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
    if (!bitmap)
        return false;
    bool done = false;
    // The row copies below rely on the bitmap having exactly these dimensions, with 4 bytes a
    // pixel and canvas rows packed without padding.
    if (int(FreeImage_GetWidth(bitmap)) == width && int(FreeImage_GetHeight(bitmap)) == height) {
        const uint32_t* pixels = source->lockPixels(true);
        for (int row = 0; pixels && row < height; ++row)
            std::memcpy(FreeImage_GetScanLine(bitmap, height - 1 - row), pixels + size_t(row) * width, size_t(width) * 4);
        source->unlockPixels();
        if (FIBITMAP* scaled = FreeImage_Rescale(bitmap, target->width(), target->height(), filter)) {
            int newWidth = target->width();
            int newHeight = target->height();
            // The result's size and depth are checked before copying, since each memcpy moves
            // newWidth * 4 bytes and would overrun a smaller or shallower bitmap.
            if (int(FreeImage_GetWidth(scaled)) == newWidth && int(FreeImage_GetHeight(scaled)) == newHeight
                && FreeImage_GetBPP(scaled) == 32) {
                uint32_t* out = target->lockPixels(false);
                for (int row = 0; out && row < newHeight; ++row)
                    std::memcpy(out + size_t(row) * newWidth, FreeImage_GetScanLine(scaled, newHeight - 1 - row),
                        size_t(newWidth) * 4);
                target->unlockPixels();
                done = out != nullptr;
            }
            FreeImage_Unload(scaled);
        }
    }
    FreeImage_Unload(bitmap);
    return done;
}

// A picture already small enough still goes into its frame.
Canvas* framed(Canvas* canvas, const MBBatchMediaConverterScale& scale)
{
    if (scale.frameWidth > 0 && scale.frameHeight != 0)
        canvas = MBBatchMediaConverterThread::arrangeCanvasForFrameSize(canvas, scale.frameWidth, scale.frameHeight);
    return canvas;
}

// Scales and then frames. A target that cannot be filled is released and the input goes on to the
// frame step, so the returned canvas is valid in each case.
Canvas* scaled(Canvas* canvas, const MBBatchMediaConverterScale& scale)
{
    int newWidth = 0;
    int newHeight = 0;
    scaledSize(scale, canvas->width(), canvas->height(), newWidth, newHeight);
    // Sizes, not areas: 200 x 100 to 100 x 200 keeps the pixel count but is a new picture.
    bool resized = newWidth != canvas->width() || newHeight != canvas->height();
    // An unchanged size allocates nothing and goes straight to the frame.
    if (Canvas* target = resized ? newCanvas(newWidth, newHeight) : nullptr) {
        // Bilinear tries the canvas's own antialiased drawing first and uses FreeImage only if
        // that reports failure; the other methods go to FreeImage directly.
        bool done = scale.method == MBBatchMediaConverterScale::Bilinear && target->drawAntiAliasedScaled(canvas);
        if (!done)
            done = rescaleWithFreeImage(canvas, target, filterOf(scale.method));
        if (done)
            canvas = replaceCanvas(canvas, target);
        else
            target->release();
    }
    return framed(canvas, scale);
}

// Draws the mark into the canvas itself, unlike the steps that build a new one. `ownCanvas` is
// false while the canvas may still be the one a loaded media holds; drawing into that would put
// the mark on the media's own picture, so a copy is made first. If the copy fails, the picture is
// returned unmarked.
Canvas* watermarked(Canvas* canvas, const MBBatchMediaConverterWatermark& mark, bool ownCanvas)
{
    // The image stays the action's: no reference is taken here and none is released.
    Canvas* image = mark.image();
    if (!image)
        return canvas;
    if (!ownCanvas) {
        Canvas* copy = newCanvas(canvas->width(), canvas->height());
        if (!copy)
            return canvas;
        copy->drawFull(canvas, 0, 0, BlendFunc::One, BlendFunc::Zero, 0xFFFFFFFF);
        canvas = replaceCanvas(canvas, copy);
    }
    int width = canvas->width();
    int height = canvas->height();
    // Offsets are added to the anchor, so a margin from the right or bottom edge is negative. With
    // a 1000 x 800 canvas, a 200 x 100 mark, RightBottom and offsets of -10, the mark lands at
    // 790, 690. Positions not listed in the switch measure from the top left corner.
    int x = int(mark.offsetX);
    int y = int(mark.offsetY);
    switch (mark.position) {
    case MBBatchMediaConverterWatermark::RightTop: x += width - image->width(); break;
    case MBBatchMediaConverterWatermark::LeftBottom: y += height - image->height(); break;
    case MBBatchMediaConverterWatermark::RightBottom:
        x += width - image->width();
        y += height - image->height();
        break;
    case MBBatchMediaConverterWatermark::Centred:
        x += width / 2 - image->width() / 2;
        y += height / 2 - image->height() / 2;
        break;
    default: break;
    }
    canvas->drawFull(image, x, y, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, 0xFFFFFFFF);
    return canvas;
}

} // namespace

namespace {

// The media's preview record once it has one, and with `whole` once it is loaded whole too;
// null when the load failed or the run was aborted first, or after the wait's limit.
MediaPreview* waitForPreview(Media* media, const std::atomic<bool>& aborted, bool whole)
{
    // How long a media may take to give its preview record before it counts as failed: its load
    // waits behind the previews its service is building, which on a busy machine takes a while,
    // and the user can end the wait with Abort.
    constexpr double previewWaitSeconds = 120.0;
    double deadline = Timer::timeStamp() + previewWaitSeconds;
    for (;;) {
        // The record is tried before the stop conditions, so one that is ready is returned even in
        // the pass where the deadline falls. With `whole` the load state is tested first, because
        // a record can exist earlier than the frames.
        if (!whole || media->loadState.load() == MediaLoaded)
            if (MediaPreview* preview = media->grabPreview())
                return preview;
        if (media->loadState.load() == MediaLoadFailed || aborted.load() || Timer::timeStamp() >= deadline)
            return nullptr;
        Thread::sleep(0.002);
    }
}

} // namespace

// Returns as soon as a record exists, even while the load is still going on. The caller releases
// the record.
MediaPreview* MBBatchMediaConverterThread::awaitPreview(Media* media, const std::atomic<bool>& aborted)
{
    return waitForPreview(media, aborted, false);
}

// Use this one when frames are to be captured afterwards; the caller releases the record.
MediaPreview* MBBatchMediaConverterThread::awaitLoaded(Media* media, const std::atomic<bool>& aborted)
{
    return waitForPreview(media, aborted, true);
}

MBBatchMediaConverterThread::MBBatchMediaConverterThread(MBBatchMediaConverter* converter, int index, int count)
    : ThreadObject(true)
    , converter(converter)
    , index(index)
    , count(count)
{
    // Starting the thread must stay the last act of construction: threadEntry reads converter,
    // index and count at once. A subclass with members of its own would not have them built yet at
    // this point.
    startThread();
}

double MBBatchMediaConverterThread::progress() const
{
    return phaseStart.load() + itemProgress.load() * phaseWeight.load();
}

// The type of the final save action picks the route. If none matches, nothing is converted, yet
// threadFinished is still called, and it is the last thing done here.
void MBBatchMediaConverterThread::threadEntry()
{
    List* actions = converter->actions;
    MBBatchMediaConverterSaveAction* save = finalSaveAction(actions);
    if (auto* image = dynamic_cast<MBBatchMediaConverterSaveAsImage*>(save))
        convertToImageList(actions, converter->files, image);
    else if (auto* movie = dynamic_cast<MBBatchMediaConverterSaveAsMovie*>(save))
        convertToMovieList(actions, converter->files, movie);
    else if (auto* merged = dynamic_cast<MBBatchMediaConverterSaveAsMergedMovie*>(save))
        convertToMergedMovie(actions, converter->files, merged);
    converter->threadFinished(this);
}

// The type recorded on the item wins; the server is asked only when the item has none.
int MBBatchMediaConverterThread::kindOf(MediaBrowserFile* item)
{
    if (item->mediaType != MediaTypeUnknown)
        return item->mediaType;
    return MediaServer::server()->urlToType(diskPathOf(item->url()));
}

// Keeps the first problem, so a later, more general failure does not hide the cause. The constant
// false lets callers write `return fail(...)`.
bool MBBatchMediaConverterThread::fail(int slot, const String& detail)
{
    if (m_problem.isEmpty())
        m_problem = ConversionProblems::reason(slot, detail);
    return false;
}

// Tells two causes of an empty target apart: without a problem text no name could be formed from
// the settings, with one the claim itself failed.
bool MBBatchMediaConverterThread::failUnclaimed(const String& problem)
{
    return problem.isEmpty() ? fail(ConversionNoOutputNameSlot) : fail(ConversionOutputNotWrittenSlot, problem);
}

bool MBBatchMediaConverterThread::failUnreadable(const String& path)
{
    return fail(ConversionUnreadableSlot, MediaServer::server()->decodeProblem(diskPathOf(path)));
}

// With `whole` the text is shown as it is. Otherwise it is taken as a path and its last component
// goes in front, so "/p/cat.jpg" shows as "cat.jpg  /p/cat.jpg". A run without a caption is
// accepted.
void MBBatchMediaConverterThread::displayProcessingCaption(String text, bool whole)
{
    Caption* caption = converter->caption;
    if (!caption)
        return;
    if (whole) {
        caption->setCaption(text, orvel_LanguageAny);
        return;
    }
    String name = text.lastPathComponent();
    if (name.endsWith("/"))
        name = name.subString(0, name.length() - 1);
    String shown = name;
    shown += "  ";
    shown += text.asCString().c_str();
    caption->setCaption(shown, orvel_LanguageAny);
}

// Steps through the list by `count`, starting at `index`: worker 1 of 3 with ten files takes
// positions 1, 4 and 7. The shares never overlap, so no lock is needed to divide the files.
// `count` must be above zero, or the loop would not advance.
void MBBatchMediaConverterThread::convertShare(List* files, const std::function<bool(MediaBrowserFile*)>& convert)
{
    for (int position = index; position < files->length(); position += count) {
        phaseStart = 0;
        phaseWeight = 1.0;
        // Abort is checked between files; the files left over are neither failed nor counted as
        // done.
        if (converter->aborted.load())
            return;
        auto* item = dynamic_cast<MediaBrowserFile*>(files->objectAtPosNoRetain(position));
        m_problem = String();
        // The exchange empties m_problem as it is handed over. An entry that is not a
        // MediaBrowserFile is passed over but still counted by oneMediaDone, which keeps the count
        // in step with the list.
        if (item && !convert(item))
            converter->itemFailed(item, std::exchange(m_problem, String()));
        itemProgress = 0;
        converter->oneMediaDone();
    }
}

// The picture steps are read from the run's list by applyCanvasTransform.
void MBBatchMediaConverterThread::convertToImageList(
    [[maybe_unused]] List* actions, List* files, MBBatchMediaConverterSaveAsImage* save)
{
    convertShare(files, [&](MediaBrowserFile* item) {
        String path = item->url();
        int kind = kindOf(item);
        if (kind == MediaTypeMovie) {
            displayProcessingCaption(path, false);
            // A movie that the settings leave out counts as handled, not as failed.
            return !save->convertMovies || convertMovieToImages(item, path, save);
        }
        if (kind == MediaTypeImage) {
            displayProcessingCaption(path, false);
            return convertStillImage(item, path, save);
        }
        return fail(ConversionWrongKindSlot);
    });
}

// Gives the output path without its extension, or an empty string when no name can be formed. The
// new name pattern takes precedence and puts the output beside the source: "small_<FILENAME>" for
// "/p/cat.jpg" gives "/p/small_cat". Without a pattern, the folder "/out" gives "/out/cat".
String MBBatchMediaConverterThread::outputBaseFor(const String& sourcePath, MBBatchMediaConverterSaveAsImage* save)
{
    String diskPath = diskPathOf(sourcePath);
    String baseName = diskPath.lastPathComponent();
    if (baseName.endsWith("/"))
        baseName = baseName.subString(0, baseName.length() - 1);
    baseName = baseName.withoutPathExtension();
    if (!save->newName.isEmpty()) {
        String name = save->newName;
        // `replace` edits the copy in `name` and returns the number of replacements, so a pattern
        // without the token is refused.
        if (name.replace(fileNameToken, baseName) == 0)
            return String();
        return pathInFolder(folderOfPath(diskPath), name);
    }
    if (!save->folder.isEmpty())
        return pathInFolder(save->folder, baseName);
    return String();
}

String MBBatchMediaConverterThread::outputPathFor(const String& sourcePath, MBBatchMediaConverterSaveAsImage* save)
{
    // Names prescribed by the converter are returned unchanged, with no extension added.
    if (converter->hasDestinationNames())
        return converter->destinationFor(sourcePath);
    String base = outputBaseFor(sourcePath, save);
    // Stops here so that an empty base does not turn into a bare ".jpg", which callers would take
    // for a valid name.
    if (base.isEmpty())
        return base;
    base += ".";
    base += save->format.asCString().c_str();
    return base;
}

namespace {

// The frame count from the media's preview record, waiting until the media is loaded whole:
// a record kept from an earlier run comes before the frames do, and a player of a media
// that has only its record captures none. 0 when the load failed, the run was aborted or
// the load did not end in time.
long long frameCountOf(Media* media, const std::atomic<bool>& aborted, double& duration)
{
    MediaPreview* preview = MBBatchMediaConverterThread::awaitLoaded(media, aborted);
    if (!preview)
        return 0;
    // `duration` is written only when a record arrived, so callers need to initialise it. The
    // product is truncated: 2.5 seconds at 29.97 frames a second is 74.925 and counts as 74.
    duration = preview->duration;
    // A NaN or huge duration from a damaged file gives no frames, not an undefined conversion.
    long long frames = truncatedToInt64(preview->duration * preview->fps);
    preview->release();
    return frames;
}

} // namespace

bool MBBatchMediaConverterThread::convertMovieToImages(
    MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsImage* save)
{
    MediaServer* server = MediaServer::server();
    Media* media = server->getMedia(path, 0);
    if (!media)
        return failUnreadable(path);
    double duration = 0;
    long long frames = frameCountOf(media, converter->aborted, duration);
    MediaPlayer* player = media->generatePlayer();
    bool converted = false;
    String target;
    String saveProblem;
    auto* frame = static_cast<Canvas*>(nullptr);
    void* request = nullptr;
    if (frames >= 1 && player) {
        if (save->singleFrame) {
            // The position is a fraction of the duration: 0.5 in a 10 second movie seeks to 5
            // seconds. Setting `frames` to 1 then makes the first pass of the loop the last.
            player->setTimePosition(duration * save->singleFramePosition);
            frames = 1;
        } else {
            player->setTimePosition(0);
        }
        request = player->startCaptureFrame();
        frame = request ? static_cast<Canvas*>(player->waitCaptureFrame(request)) : nullptr;
    }
    // An abort also leaves no frame, but it says nothing about the file, so it is not reported as
    // unreadable.
    if (!frame && !converter->aborted.load())
        failUnreadable(path);
    // On entry to a pass, `frame` is frame k and owned here. The capture of frame k + 1 is
    // requested before frame k is transformed and saved, so it can proceed meanwhile. A request
    // that was started is also waited for, even on the way out, because its canvas has to be
    // released.
    for (long long k = 1; frame; ++k) {
        bool last = k == frames;
        if (!last) {
            player->stepForward();
            request = player->startCaptureFrame();
        }
        // The name is claimed only once a first frame exists, so a movie that cannot be read
        // leaves no empty file or folder behind.
        if (k == 1) {
            String claimProblem;
            if (converter->hasDestinationNames()) {
                target = converter->destinationFor(path);
            } else {
                String base = outputBaseFor(path, save);
                if (!base.isEmpty() && save->singleFrame) {
                    base += ".";
                    base += save->format.asCString().c_str();
                    target = converter->claimFreePath(base, &claimProblem);
                } else if (!base.isEmpty()) {
                    target = converter->claimFreeFolder(base, &claimProblem);
                }
            }
            if (target.isEmpty()) {
                failUnclaimed(claimProblem);
                frame->release();
                // On the last pass `request` still holds the value already waited for, hence the
                // test of `last` here and below.
                if (!last && request)
                    if (auto* pending = static_cast<Canvas*>(player->waitCaptureFrame(request)))
                        pending->release();
                break;
            }
        }
        String framePath = target;
        if (!save->singleFrame) {
            String name("Frame ");
            name += std::to_string(k).c_str();
            name += ".";
            name += save->format.asCString().c_str();
            framePath = pathInFolder(target, name);
        }
        // This takes over the frame's reference; from here on only `canvas` may be used and
        // released.
        Canvas* canvas = applyCanvasTransform(item, frame);
        displayProcessingCaption(framePath, false);
        if (server->saveCanvas(canvas, framePath, save->format, float(save->quality), &saveProblem)) {
            converted = true;
            if (Dictionary* info = save->outputInfo()) {
                auto* entry = new Dictionary;
                entry->setObject("width", new Integer(canvas->width()));
                entry->setObject("height", new Integer(canvas->height()));
                entry->setObject("type", new Integer(MediaTypeMovie));
                info->setObject(framePath, entry);
            }
        }
        canvas->release();
        frame = nullptr;
        // Read once, so that the same answer decides whether the next frame is released and
        // whether the loop ends. Reading the flag twice could leave the loop while still holding a
        // frame.
        bool stop = converter->aborted.load() || last;
        if (!last && request) {
            frame = static_cast<Canvas*>(player->waitCaptureFrame(request));
            if (stop && frame) {
                frame->release();
                frame = nullptr;
            }
        }
        itemProgress = double(k + 1) / double(frames);
        converter->refreshMediaProgessBar();
        if (stop)
            break;
    }
    // Reports a save problem only if no frame was written; an empty target has had its reason
    // recorded already.
    if (!converted && !target.isEmpty())
        fail(ConversionOutputNotWrittenSlot, saveProblem);
    if (converted) {
        // One result for each movie: the file for a single frame, the folder for a series.
        converter->results.add(new String(target));
    } else if (save->singleFrame && !target.isEmpty() && !converter->hasDestinationNames()) {
        // The claimed name was never filled.
        ::unlink(stringToPOSIX(target).c_str());
    }
    // The player was generated by the media, so it is given back before the media's own reference
    // goes.
    if (player)
        media->releasePlayer(player);
    media->release();
    return converted;
}

// A file that cannot hold the picture it declares is not decoded whole, which would take the
// memory of the picture declared; a kind the system's reader does not know is left to the
// general image service, as before.
bool MBBatchMediaConverterThread::decodesWhole(const String& path)
{
    SystemImageSource source(stringToPOSIX(diskPathOf(path)));
    return !source.hasImage() || source.fitsDecodeAt(source.width(), source.height());
}

// Takes the picture from a media that is already loaded, and decodes the file only if there is
// none. The canvas may therefore be shared with that media, which is why a watermark copies it
// first. An empty canvas becomes null, so callers need only one test.
Canvas* MBBatchMediaConverterThread::stillImageOf(const String& path)
{
    MediaServer* server = MediaServer::server();
    Canvas* canvas = nullptr;
    if (Media* media = server->getMedia(path, MediaRequestLookupOnly)) {
        if (media->loadState.load() == MediaLoaded)
            canvas = media->grabCanvas();
        media->release();
    }
    if (!canvas && decodesWhole(path))
        canvas = server->createCanvasFromURL(diskPathOf(path));
    if (canvas && canvas->isEmpty()) {
        canvas->release();
        canvas = nullptr;
    }
    return canvas;
}

// Decodes a JPEG directly at the size of the first scale step: 4000 x 3000 limited to 1000 x 600
// is decoded at 800 x 600. Null means "take the ordinary route", not failure. The scale must come
// first, since an earlier crop counts in full-size pixels, and the orientation must be 0, since
// turning comes before scaling.
Canvas* MBBatchMediaConverterThread::shrunkOnLoad(MediaBrowserFile* item, const String& path)
{
    std::vector<MBBatchMediaConverterAction*> steps = pictureSteps(converter->actions);
    auto* scale = steps.empty() ? nullptr : dynamic_cast<MBBatchMediaConverterScale*>(steps.front());
    // The other methods are FreeImage's filters, which work from the full picture.
    if (!scale || scale->method != MBBatchMediaConverterScale::Bilinear || (item && item->orientation != 0))
        return nullptr;
    SystemImageSource source(stringToPOSIX(diskPathOf(path)));
    if (!source.isJPEG() || !source.hasImage())
        return nullptr;
    int width = 0;
    int height = 0;
    scaledSize(*scale, source.width(), source.height(), width, height);
    // Both sides must shrink; 4000 x 3000 to 4000 x 1000 still goes through the full decode.
    if (width >= source.width() || height >= source.height())
        return nullptr;
    Canvas* canvas = newCanvas(width, height);
    if (!canvas)
        return nullptr;
    bool decoded = source.decodeInto(canvas->lockPixels(false), width, height);
    canvas->unlockPixels();
    if (decoded)
        return canvas;
    // The full decode then says what is wrong with the file.
    canvas->release();
    return nullptr;
}

// A picture of more than the pixels one is drawn at comes smaller than its file: the report says
// so, rather than the output be smaller unsaid. Only a drawing near that cap can be one (each
// step of the cap keeps 0.81 of the pixels), so no other picture's header is read again.
String MBBatchMediaConverterThread::drawnSmallerThanItsFile(const String& path, Canvas* canvas)
{
    // Multiplied in 64 bits, because 50000 x 50000 exceeds a 32-bit int.
    int64_t drawn = int64_t(canvas->width()) * canvas->height();
    // Integer form of "at most 0.8 of the cap", set just under the 0.81 of one step: with a cap of
    // 100, a drawing of 80 returns here and one of 81 goes on to the header.
    if (drawn * 5 <= ImageToolkitMedia::maxDrawnPixels * 4)
        return String();
    SystemImageSource declared(stringToPOSIX(diskPathOf(path)));
    if (!declared.hasImage() || drawn >= int64_t(declared.width()) * declared.height())
        return String();
    return ConversionProblems::drawnSmaller(canvas->width(), canvas->height(), declared.width(), declared.height());
}

bool MBBatchMediaConverterThread::convertStillImage(
    MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsImage* save)
{
    MediaServer* server = MediaServer::server();
    Canvas* canvas = shrunkOnLoad(item, path);
    bool shrunk = canvas != nullptr;
    if (!canvas)
        canvas = stillImageOf(path);
    if (!canvas)
        return failUnreadable(path);
    // Has to run before the steps, which may crop or scale the canvas and so change the size
    // compared. A picture shrunk on load is smaller by request and gets no note.
    String drawnSmallerNote = shrunk ? String() : drawnSmallerThanItsFile(path, canvas);
    canvas = applyCanvasTransform(item, canvas, shrunk);

    bool succeeded = false;
    String output = outputPathFor(path, save);
    String claimProblem;
    // Claimed only after the source was decoded, so an unreadable file takes up no name.
    if (!output.isEmpty())
        output = converter->claimFreePath(output, &claimProblem);
    if (!output.isEmpty()) {
        // The claimed empty file is replaced by the complete one, or removed.
        String saveProblem;
        if (server->saveCanvas(canvas, output, save->format, float(save->quality), &saveProblem)) {
            succeeded = true;
            // Metadata goes in after the save, because the save replaces the file at this path.
            if (save->writeMetadata)
                writeMetadata(item, output);
            if (Dictionary* info = save->outputInfo()) {
                auto* entry = new Dictionary;
                entry->setObject("width", new Integer(canvas->width()));
                entry->setObject("height", new Integer(canvas->height()));
                entry->setObject("type", new Integer(MediaTypeImage));
                info->setObject(output, entry);
            }
            converter->results.add(new String(output));
            if (!drawnSmallerNote.isEmpty())
                converter->outputProblem(output, drawnSmallerNote);
        } else {
            fail(ConversionOutputNotWrittenSlot, saveProblem);
            ::unlink(stringToPOSIX(output).c_str());
        }
    } else {
        failUnclaimed(claimProblem);
    }
    canvas->release();
    return succeeded;
}

// A failed write is reported against the output, but the conversion still counts as a success.
// Without a record nothing is written.
void MBBatchMediaConverterThread::writeMetadata(MediaBrowserFile* item, String path)
{
    MBMetadata* record = item ? item->metadata() : nullptr;
    if (!record)
        return;
    // The output is the program's own new file: every field of the record goes into it.
    MetadataWriteResult result = MetadataFileWriter::writeAll(path, *record);
    if (!result.message.empty())
        converter->outputProblem(
            path, ConversionProblems::reason(ConversionMetadataNotWrittenSlot, String(result.message.c_str())));
}

// Takes over the caller's reference and returns a canvas with one reference, possibly the same
// canvas. The orientation is applied first, so crops, sizes and mark positions refer to the turned
// picture.
Canvas* MBBatchMediaConverterThread::applyCanvasTransform(MediaBrowserFile* item, Canvas* canvas, bool shrunkOnLoad)
{
    // Kept for comparing addresses only: as long as `canvas` equals it, no step has made a new
    // canvas and a watermark must not draw into it.
    Canvas* original = canvas;
    if (item && item->orientation != 0)
        canvas = transformed(canvas, item->orientation);
    bool first = true;
    for (MBBatchMediaConverterAction* step : pictureSteps(converter->actions)) {
        // The static_cast below holds because shrunkOnLoad returns a canvas only when the first
        // entry of this same step list is a scale.
        if (std::exchange(first, false) && shrunkOnLoad) {
            // Decoded at the first step's size already: only its frame is left.
            canvas = framed(canvas, *static_cast<MBBatchMediaConverterScale*>(step));
            continue;
        }
        if (auto* crop = dynamic_cast<MBBatchMediaConverterCrop*>(step))
            canvas = cropped(canvas, *crop);
        else if (auto* transform = dynamic_cast<MBBatchMediaConverterTransform*>(step))
            canvas = transform->function ? transformed(canvas, transform->function) : canvas;
        else if (auto* scale = dynamic_cast<MBBatchMediaConverterScale*>(step))
            canvas = scaled(canvas, *scale);
        else if (auto* mark = dynamic_cast<MBBatchMediaConverterWatermark*>(step))
            canvas = watermarked(canvas, *mark, canvas != original);
    }
    return canvas;
}

// Fits the picture into the frame in proportion and centres it if a margin is left: a fitted 1000
// x 750 in a 1000 x 1000 frame is drawn at 0, 125. If the frame cannot be allocated, the input
// comes back unframed.
Canvas* MBBatchMediaConverterThread::arrangeCanvasForFrameSize(Canvas* canvas, int width, int height)
{
    if (canvas->width() == width && canvas->height() == height)
        return canvas;
    auto* fitted = new Canvas;
    fitted->retain();
    fitted->produceAntialiasedPropScaled(canvas, width, height);
    if (fitted->width() == width && fitted->height() == height)
        return replaceCanvas(canvas, fitted);
    Canvas* frame = newCanvas(width, height);
    if (!frame) {
        fitted->release();
        return canvas;
    }
    // The fitted picture may cover only part of the frame, so the rest has to be made transparent
    // first.
    frame->clear(Color { 0, 0, 0, 0 });
    frame->drawFull(fitted, (width >> 1) - (fitted->width() >> 1), (height >> 1) - (fitted->height() >> 1),
        BlendFunc::One, BlendFunc::Zero, 0xFFFFFFFF);
    fitted->release();
    return replaceCanvas(canvas, frame);
}

} // namespace orvel
