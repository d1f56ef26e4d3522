// The movie outputs of a conversion run: one movie per movie, or every item in one movie.

#include "batch/BatchPaths.h"
#include "batch/ConversionProblems.h"
#include "batch/MBBatchMediaConverter.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "batch/MBBatchMediaConverterThread.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/FileSystemPath.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Thread.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaService.h"
#include "media/MediaType.h"
#include "media/MovieExportOptions.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/MovieFile.h"
#include "render/Canvas.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace orvel {

namespace {

// Rows read through tableText. The frames text has to carry the marks <X> and <TOTAL>, since
// framesCaption fills in the numbers by replacing them.
constexpr int framesCaptionSlot = 554;
constexpr int soundCaptionSlot = 555;
constexpr int convertingCaptionSlot = 556;
constexpr const char* intermediateFormat = "Quicktime Movie";
// The intermediate movie of a conversion: Animation, lossless and fast to write.
constexpr int animationCodec = 1;
constexpr int eraseAttempts = 100;
const String fileNameToken("<FILENAME>");

// A movie's duration, its rate (25 when the preview gives none) and its frame count.
struct Timing {
    double duration { 0 };
    double rate { 25.0 };
    long long total { 0 };
};

// Waits for the media's preview record while it loads.
Timing timingOf(Media* media, const std::atomic<bool>& aborted)
{
    // Without a preview the total stays 0, which callers take as nothing to export. The count is
    // cut to whole frames: 2.5 seconds at 25 give 62.5 and so 62.
    Timing timing;
    MediaPreview* preview = MBBatchMediaConverterThread::awaitPreview(media, aborted);
    if (!preview)
        return timing;
    timing.duration = preview->duration;
    if (preview->fps > 0)
        timing.rate = preview->fps;
    timing.total = (long long)(timing.duration * timing.rate);
    preview->release();
    return timing;
}

// "<X> frames of <TOTAL>", with " - <pass>" from the second pass on.
String framesCaption(long long frame, long long total, int pass)
{
    String caption = tableText(framesCaptionSlot);
    caption.replace("<X>", String(std::to_string(frame).c_str()));
    caption.replace("<TOTAL>", String(std::to_string(total).c_str()));
    if (pass > 1) {
        caption += " - ";
        caption += std::to_string(pass).c_str();
    }
    return caption;
}

// Shows a caption as if it were an entry inside the path: "/out/a.mov" and "3 frames of 90" give
// "/out/a.mov/3 frames of 90". A slash already at the end is not doubled.
String inFolderCaption(const String& path, const String& caption)
{
    String shown = path;
    if (!shown.endsWith("/"))
        shown += "/";
    shown += caption.asCString().c_str();
    return shown;
}

// The path without the extension of its last component.
std::string withoutExtension(const String& path)
{
    std::string text = path.asCString();
    size_t dot = text.rfind('.');
    size_t slash = text.rfind('/');
    // A dot before the last slash belongs to a folder: "/a.b/clip" stays whole, while
    // "/a.b/clip.mp4" becomes "/a.b/clip".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        text.erase(dot);
    return text;
}

// Makes " - Temp<n>.mov" beside the destination, claimed as an empty file.
String claimIntermediatePath(const String& destination)
{
    std::string base = withoutExtension(destination) + " - Temp";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        String candidate((base + std::to_string(std::rand()) + ".mov").c_str());
        // O_EXCL lets the open succeed only when this call creates the file, so two workers
        // drawing the same number cannot share a name. A taken name leads to another number; any
        // other error, such as a folder that refuses writing, would repeat and ends the search
        // with an empty path.
        int descriptor = ::open(stringToPOSIX(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            ::close(descriptor);
            return candidate;
        }
        if (errno != EEXIST)
            break;
    }
    return String();
}

// Tries up to 100 times with a thirtieth of a second between, so it can hold the worker for a
// little over three seconds before it gives up without a word. A path that does not exist costs
// one attempt.
void eraseWithRetries(const String& path)
{
    for (int attempt = 0; attempt < eraseAttempts; ++attempt) {
        File::erase(path);
        if (!File::exists(path))
            return;
        Thread::sleep(1.0 / 30);
    }
}

// Removes a name claimed for an output that was never written; a file that holds something
// is somebody's and stays.
void releaseClaim(const String& path)
{
    // Callers pass an empty path when no name was claimed, and that is skipped.
    if (!path.isEmpty() && File::fileSize(path) == 0)
        ::unlink(stringToPOSIX(path).c_str());
}

bool samePath(const std::string& a, const std::string& b)
{
    std::error_code error;
    // Comparing the text first settles equal paths without the disk. The file-system check also
    // finds one file behind two spellings or a link; on an error, such as a destination that does
    // not exist yet, it answers false instead of throwing.
    return a == b || std::filesystem::equivalent(a, b, error);
}

// The prepare step for one movie per movie. The size arguments are ignored because the export was
// opened with the size of the first transformed frame. It is handed to writeMovieFrames as a
// function pointer, so its signature must match forMergedMovie.
Canvas* forMovieList(MBBatchMediaConverterThread* worker, MediaBrowserFile* item, Canvas* frame, int, int)
{
    return worker->applyCanvasTransform(item, frame);
}

// The prepare step for the merged movie: the picture steps first, then the fit into the common
// frame size, since items of different sizes go into one movie. A frame lost in the steps is
// passed on as null.
Canvas* forMergedMovie(MBBatchMediaConverterThread* worker, MediaBrowserFile* item, Canvas* frame, int width, int height)
{
    frame = worker->applyCanvasTransform(item, frame);
    return frame ? MBBatchMediaConverterThread::arrangeCanvasForFrameSize(frame, width, height) : nullptr;
}

} // namespace

// One open export: the service writing it, its handle and what was written so far.
struct MBBatchMediaConverterThread::MovieExport {
    MediaService* service { nullptr };
    void* handle { nullptr };
    String exportPath;
    double rate { 25.0 };
    // The merged movie's frame size.
    int width { 0 };
    int height { 0 };
    // Frames accepted so far. The merged movie sets this back to 0 for each pass and derives the
    // start of each sound from it, whereas frameWritten stays true once any pass has delivered a
    // frame.
    long long written { 0 };
    bool frameWritten { false };
    // Why the movie could not be written, as the service tells it.
    String problem;
    // A source's sound and the second of the merged movie at which it begins.
    struct Sound {
        String path;
        double start;
    };
    std::vector<Sound> sounds;

    bool start(MovieExportOptions& options, MediaAbstractOptions* settings)
    {
        handle = service->startMovieExport(exportPath, options, settings, true, nullptr);
        if (!handle) {
            problem = options.problem;
            return false;
        }
        // The service may settle on another rate than the one asked for. Later frame counts and
        // sound positions have to use the rate settled here.
        rate = options.resultFrameRate > 0 ? options.resultFrameRate : options.frameRate;
        return true;
    }
    // Closes one pass and tells whether the frames must be delivered again. The pass number rises
    // on every call, so the caption of the next round shows it; an aborted run gets no further
    // pass even when the service wants one.
    bool endPasses(const std::atomic<bool>& aborted, int& pass)
    {
        bool anotherPass = false;
        service->endMovieExport(handle, anotherPass, nullptr);
        ++pass;
        return anotherPass && !aborted.load();
    }
    bool finish()
    {
        bool finished = service->finishMovieExport(handle, &problem);
        // Clearing the handle whatever the outcome makes a later abandon do nothing, so the export
        // is not closed twice.
        handle = nullptr;
        return finished;
    }
    void abandon()
    {
        if (handle)
            service->abandonMovieExport(handle);
        handle = nullptr;
    }
};

// Progress of a running conversion, for which the worker passes itself to the service. The result
// is false once the run is aborted, telling the service not to go on.
bool MBBatchMediaConverterThread::movieConvertProgress(float fraction)
{
    itemProgress = fraction;
    converter->refreshMediaProgessBar();
    return !converter->aborted.load();
}

// Picks the output path in a fixed order: the run's name map, then the new name beside the source,
// then the destination folder. A mapped path is taken as it is, without the extension worked out
// here. A result that is not empty already exists as a claimed empty file, so the caller has to
// write it or give it back with releaseClaim.
String MBBatchMediaConverterThread::findDestURLMovieExport(
    MediaService* service, String sourcePath, MBBatchMediaConverterSaveAsMovie* save, String* problem)
{
    String extension(".");
    extension += service->mediaFileExtentionForFormat(save->format).asCString().c_str();
    String source = diskPathOf(sourcePath);
    String baseName = source.lastPathComponent();
    // A trailing slash would hide the extension from the next step; "clip.mov/" has to end up as
    // "clip".
    if (baseName.endsWith("/"))
        baseName = baseName.subString(0, baseName.length() - 1);
    baseName = baseName.withoutPathExtension();
    String result;
    if (converter->hasDestinationNames()) {
        result = converter->destinationFor(sourcePath);
    } else if (!save->newName.isEmpty()) {
        String name = save->newName;
        // A new name without the token gives no path at all. With it, "/in/clip.avi" and
        // "<FILENAME>_small" for the extension "mov" become "/in/clip_small.mov".
        if (name.replace(fileNameToken, baseName) == 0)
            return String();
        name += extension.asCString().c_str();
        result = pathInFolder(folderOfPath(source), name);
    } else if (!save->folder.isEmpty()) {
        String name = baseName;
        name += extension.asCString().c_str();
        result = pathInFolder(save->folder, name);
    }
    return result.isEmpty() ? result : converter->claimFreePath(result, problem);
}

void MBBatchMediaConverterThread::recordMovieOutput(
    MediaBrowserFile* item, const String& path, bool writeMetadata, MBBatchMediaConverterSaveAction* save)
{
    // Metadata goes in before the file is opened for its size, so the record describes the
    // finished file. The merged movie has no single source and passes a null item.
    if (writeMetadata && item)
        this->writeMetadata(item, path);
    // The size as written, under the path the movie has now.
    if (Dictionary* info = save->outputInfo()) {
        MovieFile written;
        if (written.open(stringToPOSIX(path))) {
            auto* entry = new Dictionary;
            entry->setObject("width", new Integer(written.info().width));
            entry->setObject("height", new Integer(written.info().height));
            entry->setObject("type", new Integer(MediaTypeMovie));
            info->setObject(path, entry);
        }
    }
    // The path counts as a result even when the movie could not be opened for its size above.
    converter->results.add(new String(path));
}

void MBBatchMediaConverterThread::convertToMovieList(
    [[maybe_unused]] List* actions, List* files, MBBatchMediaConverterSaveAsMovie* save)
{
    // Each item answers with true or with a recorded reason. The picture steps are not taken from
    // the list passed in: convertMovie reads them from the converter.
    convertShare(files, [&](MediaBrowserFile* item) {
        String path = item->url();
        if (kindOf(item) != MediaTypeMovie)
            return fail(ConversionWrongKindSlot);
        displayProcessingCaption(path, false);
        converter->refreshMediaProgessBar();
        return convertMovie(item, path, save);
    });
}

// Chooses between three routes. A plain export encodes the frames straight into the wanted format.
// A conversion that leaves the picture alone gives the source file to a convert service. Any other
// conversion, and one whose direct attempt failed, writes an intermediate movie frame by frame and
// converts that.
bool MBBatchMediaConverterThread::convertMovie(
    MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsMovie* save)
{
    if (!save->isConversion)
        return exportMovieFrames(item, path, save, false);
    // A source with an orientation other than 0 needs its frames redrawn, so it cannot take the
    // direct route even without picture steps.
    if (pictureSteps(converter->actions).empty() && item->orientation == 0) {
        if (!MediaServer::server()->findServiceForMovieConvert(path.pathExtension(), save->format))
            return fail(ConversionMovieNotConvertedSlot);
        if (convertMovieDirectly(item, path, save))
            return true;
        // An abort also makes the direct conversion fail; without this check it would start the
        // longer route.
        if (converter->aborted.load())
            return false;
    }
    // Writing the frames counts as the first half of the item; exportMovieFrames sets the start to
    // 0.5 when the conversion takes over.
    phaseWeight = 0.5;
    return exportMovieFrames(item, path, save, true);
}

bool MBBatchMediaConverterThread::convertMovieDirectly(
    MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsMovie* save)
{
    MediaService* service = MediaServer::server()->findServiceForMovieConvert(path.pathExtension(), save->format);
    String claimProblem;
    // Without a service no name is claimed, and the empty destination ends the attempt below.
    String destination = service ? findDestURLMovieExport(service, path, save, &claimProblem) : String();
    if (destination.isEmpty())
        return failUnclaimed(claimProblem);
    MovieConvertOptions options { save->format, destination, save->writeSound };
    if (!service->doMovieConvert(diskPathOf(path), options, converter->options, this)) {
        releaseClaim(destination);
        return fail(ConversionMovieNotConvertedSlot, ConversionProblems::withoutPath(options.problem, diskPathOf(path)));
    }
    // The service may change the destination in the options to the name it really wrote. The empty
    // file claimed under the first name would then be left over.
    if (options.destination != destination)
        releaseClaim(destination);
    // Missing sound tracks do not fail the item: the movie is kept and the report names it.
    if (options.soundTracksLeftOut > 0)
        converter->outputProblem(options.destination, ConversionProblems::soundTracksLeftOut());
    recordMovieOutput(item, options.destination, save->writeMetadata, save);
    return true;
}

// Decodes the source frame by frame, runs the picture steps and encodes the result. The output is
// the final movie, or with `intermediate` a temporary one that is converted afterwards. Every way
// out has to settle two names, the claimed destination and the temporary file, and give back the
// player before the media.
bool MBBatchMediaConverterThread::exportMovieFrames(
    MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsMovie* save, bool intermediate)
{
    MediaServer* server = MediaServer::server();
    Media* media = server->getMedia(path, 0);
    if (!media)
        return failUnreadable(path);
    Timing timing = timingOf(media, converter->aborted);
    MediaPlayer* player = media->generatePlayer();
    MovieExport run;
    String destination;
    bool exported = false;
    Canvas* first = nullptr;
    // The first frame is fetched before anything is claimed or opened, so an unreadable movie
    // leaves no file behind.
    if (player && timing.total > 0 && !converter->aborted.load()) {
        player->setTimePosition(0.0);
        void* request = player->startCaptureFrame();
        first = request ? static_cast<Canvas*>(player->waitCaptureFrame(request)) : nullptr;
    }
    if (!first && !converter->aborted.load())
        failUnreadable(path);
    if (first) {
        // The steps come before the options because cropping, scaling or turning changes the size
        // the export is opened with.
        first = applyCanvasTransform(item, first);
        MovieExportOptions options;
        options.format = intermediate ? String(intermediateFormat) : save->format;
        options.width = first->width();
        options.height = first->height();
        options.useBuiltInCodec = intermediate;
        options.builtInCodec = animationCodec;
        options.frameRate = timing.rate;
        options.allowTemporalCompression = true;
        // The service has to be known before the name, because it supplies the extension of the
        // destination.
        run.service = server->findServiceForMovieExport(options.format);
        String claimProblem;
        if (run.service)
            destination = findDestURLMovieExport(run.service, path, save, &claimProblem);
        // An intermediate run holds two names from here on: the temporary file it writes now and
        // the destination kept for the converted movie.
        if (!destination.isEmpty())
            run.exportPath = intermediate ? claimIntermediatePath(destination) : destination;
        if (!run.service)
            fail(ConversionMovieNotWrittenSlot);
        else if (destination.isEmpty())
            failUnclaimed(claimProblem);
        bool started = !run.exportPath.isEmpty() && run.start(options, converter->options);
        if (!started && !destination.isEmpty())
            fail(ConversionMovieNotWrittenSlot, run.problem);
        if (started) {
            long long total = timing.total;
            // Keeps the playing time when the service changed the rate: 300 frames at 30 are ten
            // seconds, and at 15 the total becomes 150. At least one frame remains.
            if (run.rate != timing.rate)
                total = std::max(1LL, (long long)(run.rate / timing.rate * double(total)));
            int pass = 1;
            do {
                // From the second pass on the first frame must be read and transformed again,
                // since the previous pass released it.
                if (!first) {
                    player->setTimePosition(0.0);
                    void* again = player->startCaptureFrame();
                    first = again ? static_cast<Canvas*>(player->waitCaptureFrame(again)) : nullptr;
                    first = first ? applyCanvasTransform(item, first) : nullptr;
                    if (!first)
                        break;
                }
                writeMovieFrames(run, item, player, first, total, timing.duration, timing.rate, run.exportPath, pass,
                    &forMovieList);
                // writeMovieFrames has released the frame. Clearing the pointer keeps the release
                // after the loop for a frame that was never handed over.
                first = nullptr;
            } while (run.endPasses(converter->aborted, pass));
            if (converter->aborted.load()) {
                // A stopped run leaves nothing behind.
                run.abandon();
            } else {
                // Sound is added once, after the last pass and before the export is finished. Its
                // length follows the frames: 150 at a rate of 15 give 10 seconds.
                if (save->writeSound) {
                    String caption = tableText(soundCaptionSlot);
                    caption += "  ";
                    caption += path.asCString().c_str();
                    displayProcessingCaption(caption, true);
                    run.service->movieExportAddSoundChannel(
                        run.handle, diskPathOf(path), 0.0, double(total) / run.rate, 0.0);
                }
                // The export is finished first in any case, which closes the handle. A movie that
                // took no frame still counts as failed.
                exported = run.finish() && run.frameWritten;
                if (!exported)
                    fail(ConversionMovieNotWrittenSlot, run.problem);
            }
        }
        if (first)
            first->release();
    }
    if (player)
        media->releasePlayer(player);
    media->release();

    // Without an intermediate the work ends here: the movie is recorded, or its claimed name is
    // given back if still empty.
    if (!intermediate) {
        if (exported)
            recordMovieOutput(item, destination, save->writeMetadata, save);
        else
            releaseClaim(destination);
        return exported;
    }
    bool converted = false;
    if (exported) {
        phaseStart = 0.5;
        String converting = tableText(convertingCaptionSlot);
        displayProcessingCaption(converting, true);
        MediaService* convertService = server->findServiceForMovieConvert(run.exportPath.pathExtension(), save->format);
        // This early return skips the cleanup at the end, so it gives back the destination and
        // removes the intermediate movie itself.
        if (!convertService) {
            releaseClaim(destination);
            eraseWithRetries(run.exportPath);
            return fail(ConversionMovieNotConvertedSlot);
        }
        MovieConvertOptions options { save->format, destination, save->writeSound };
        // The abort is checked first, so a stopped run does not begin a conversion.
        converted = !converter->aborted.load()
            && convertService->doMovieConvert(run.exportPath, options, converter->options, this);
        if (!converted && !converter->aborted.load())
            // The intermediate movie is nobody's: its name says nothing to the user.
            fail(ConversionMovieNotConvertedSlot, ConversionProblems::withoutPath(options.problem, run.exportPath));
        if (converted) {
            if (options.destination != destination)
                releaseClaim(destination);
            recordMovieOutput(item, options.destination, save->writeMetadata, save);
        }
    }
    if (!converted)
        releaseClaim(destination);
    // The intermediate movie goes after success, failure and abort alike.
    if (!run.exportPath.isEmpty())
        eraseWithRetries(run.exportPath);
    return converted;
}

// Writes one pass and returns how many frames the service accepted. It takes over `first`, which
// must already be prepared, and releases every frame it handles. With a total of 3, round 1
// requests frame 2 and writes frame 1, round 2 requests frame 3, and round 3 requests nothing and
// ends. A failed capture ends the pass early.
long long MBBatchMediaConverterThread::writeMovieFrames(MovieExport& run, MediaBrowserFile* item, MediaPlayer* player,
    Canvas* first, long long total, double duration, double sourceRate, const String& captionPath, int pass,
    Canvas* (*prepare)(MBBatchMediaConverterThread*, MediaBrowserFile*, Canvas*, int, int))
{
    // At equal rates the player simply steps to the next frame. Otherwise each position is
    // computed: frame 1 of 150 over ten seconds lies at 1 * 10 / 150, a fifteenth of a second.
    bool stepping = std::fabs(run.rate - sourceRate) < 1e-9;
    long long accepted = 0;
    Canvas* frame = first;
    for (long long n = 1; frame; ++n) {
        bool last = n >= total;
        void* request = nullptr;
        // The next frame is decoded while this one is written.
        if (!last) {
            if (stepping)
                player->stepForward();
            else
                player->setTimePosition(double(n) * duration / double(total));
            request = player->startCaptureFrame();
        }
        // Only later frames are prepared here; preparing the first one again would crop or scale
        // it twice.
        if (n > 1)
            frame = prepare(this, item, frame, run.width, run.height);
        if (frame) {
            displayProcessingCaption(inFolderCaption(captionPath, framesCaption(n, total, pass)), false);
            if (run.service->movieExportAddFrame(run.handle, frame)) {
                ++accepted;
                ++run.written;
                run.frameWritten = true;
            }
            frame->release();
        }
        // The requested frame is collected even if this one was dropped or the run was aborted, so
        // no request stays open; the exit below then releases it.
        frame = request ? static_cast<Canvas*>(player->waitCaptureFrame(request)) : nullptr;
        itemProgress = double(n + 1) / double(total);
        converter->refreshMediaProgessBar();
        if (converter->aborted.load() || last) {
            if (frame)
                frame->release();
            break;
        }
    }
    return accepted;
}

// Writes all items in list order into one movie whose frame size comes from the first item. Items
// that fail are reported and passed over, while trouble with the movie itself is reported under
// the destination.
void MBBatchMediaConverterThread::convertToMergedMovie(
    [[maybe_unused]] List* actions, List* files, MBBatchMediaConverterSaveAsMergedMovie* save)
{
    if (files->length() == 0)
        return;
    auto* firstItem = dynamic_cast<MediaBrowserFile*>(files->objectAtPosNoRetain(0));
    if (!firstItem)
        return;
    {
        GetCurrentLibraryAutoRelease current;
        if (current.library)
            current.library->mediaShouldNotBeUsedAnymore(firstItem->urlID());
    }
    // Writing over one of the sources would destroy it before it is read.
    for (int position = 0; position < files->length(); ++position) {
        auto* item = dynamic_cast<MediaBrowserFile*>(files->objectAtPosNoRetain(position));
        if (item && samePath(stringToPOSIX(diskPathOf(item->url())), stringToPOSIX(save->destination))) {
            converter->itemFailed(item, ConversionProblems::reason(ConversionMergedOverSourceSlot));
            return;
        }
    }

    MediaServer* server = MediaServer::server();
    MovieExport run;
    if (Media* media = server->getMedia(firstItem->url(), 0)) {
        if (MediaPreview* preview = awaitPreview(media, converter->aborted)) {
            run.width = int(preview->width);
            run.height = int(preview->height);
            preview->release();
        }
        media->release();
    }
    // An empty canvas of the first item's size goes through the picture steps to learn the output
    // size without decoding a picture: 1920 by 1080 with a 50 percent scale gives 960 by 540.
    Canvas* probe = run.width > 0 && run.height > 0 ? new Canvas : nullptr;
    if (probe) {
        probe->retain();
        probe->setSize(run.width, run.height);
        probe = applyCanvasTransform(firstItem, probe);
        run.width = probe->width();
        run.height = probe->height();
        probe->release();
    }
    if (run.width <= 0 || run.height <= 0) {
        // The old reason is cleared before failUnreadable sets a new one, and the exchange takes
        // it out again, so it cannot stick to another item.
        m_problem = String();
        failUnreadable(firstItem->url());
        converter->itemFailed(firstItem, std::exchange(m_problem, String()));
        return;
    }

    MovieExportOptions options;
    options.format = save->isConversion ? String(intermediateFormat) : save->format;
    options.width = run.width;
    options.height = run.height;
    options.useBuiltInCodec = save->isConversion;
    options.builtInCodec = animationCodec;
    options.frameRate = 25.0;
    options.allowTemporalCompression = true;
    run.service = server->findServiceForMovieExport(options.format);
    // The movie itself failing is told under its own name.
    auto movieFailed = [&](int slot, const String& detail) {
        converter->outputProblem(save->destination, ConversionProblems::reason(slot, detail));
    };
    if (!run.service) {
        movieFailed(ConversionMovieNotWrittenSlot, String());
        return;
    }
    phaseStart = 0;
    phaseWeight = 1.0;
    run.exportPath = save->destination;
    // Only the intermediate file is claimed. A direct export is opened on the destination itself,
    // so the failure path below gives back a name only for a conversion.
    if (save->isConversion) {
        run.exportPath = claimIntermediatePath(save->destination);
        phaseWeight = 0.5;
    }
    if (run.exportPath.isEmpty() || !run.start(options, converter->options)) {
        if (save->isConversion)
            releaseClaim(run.exportPath);
        movieFailed(ConversionMovieNotWrittenSlot, run.problem);
        return;
    }

    int pass = 1;
    do {
        // Each pass delivers all items again. Keeping the old count would push the sound starts
        // back by a whole movie, and keeping the old list would add each sound once per pass.
        run.written = 0;
        run.sounds.clear();
        for (int position = 0; position < files->length() && !converter->aborted.load(); ++position) {
            auto* item = dynamic_cast<MediaBrowserFile*>(files->objectAtPosNoRetain(position));
            if (!item)
                continue;
            displayProcessingCaption(item->url(), false);
            converter->refreshMediaProgessBar();
            bool appended = false;
            m_problem = String();
            int kind = kindOf(item);
            if (kind == MediaTypeMovie)
                appended = appendMergedMovie(run, item, pass);
            else if (kind == MediaTypeImage)
                appended = appendMergedStill(run, item, save->imageDuration);
            else
                fail(ConversionWrongKindSlot);
            // The append methods can fail without giving a reason, for instance when no media
            // could be opened; the item is then reported as unreadable.
            if (!appended && !converter->aborted.load() && m_problem.isEmpty())
                failUnreadable(item->url());
            if (!appended)
                converter->itemFailed(item, std::exchange(m_problem, String()));
            itemProgress = 0;
            converter->oneMediaDone();
        }
    } while (run.endPasses(converter->aborted, pass));

    if (converter->aborted.load()) {
        // A stopped run leaves nothing behind, and an older file at the destination stays.
        run.abandon();
        if (save->isConversion)
            eraseWithRetries(run.exportPath);
        return;
    }
    if (save->writeSound) {
        for (const MovieExport::Sound& sound : run.sounds) {
            String caption = tableText(soundCaptionSlot);
            caption += "  ";
            caption += sound.path.asCString().c_str();
            displayProcessingCaption(caption, true);
            // The last argument places the sound where its clip begins in the merged movie.
            run.service->movieExportAddSoundChannel(run.handle, sound.path, 0.0, -1.0, sound.start);
        }
    }
    bool finished = run.finish();
    if (!finished)
        movieFailed(ConversionMovieNotWrittenSlot, run.problem);
    if (!save->isConversion) {
        if (finished)
            recordMovieOutput(nullptr, save->destination, false, save);
        return;
    }
    phaseStart = 0.5;
    displayProcessingCaption(tableText(convertingCaptionSlot), true);
    MediaService* convertService = server->findServiceForMovieConvert(run.exportPath.pathExtension(), save->format);
    MovieConvertOptions convertOptions { save->format, save->destination, save->writeSound };
    if (finished && !convertService)
        movieFailed(ConversionMovieNotConvertedSlot, String());
    else if (finished && convertService->doMovieConvert(run.exportPath, convertOptions, converter->options, this))
        recordMovieOutput(nullptr, convertOptions.destination, false, save);
    else if (finished && !converter->aborted.load())
        movieFailed(ConversionMovieNotConvertedSlot, convertOptions.problem);
    // The intermediate movie is removed whether or not the conversion succeeded.
    eraseWithRetries(run.exportPath);
}

// Adds one movie's frames and tells whether the service accepted at least one. Its caller supplies
// the reason when this fails without one.
bool MBBatchMediaConverterThread::appendMergedMovie(MovieExport& run, MediaBrowserFile* item, int pass)
{
    MediaServer* server = MediaServer::server();
    String path = item->url();
    Media* media = server->getMedia(path, 0);
    if (!media)
        return false;
    Timing timing = timingOf(media, converter->aborted);
    MediaPlayer* player = media->generatePlayer();
    bool written = false;
    if (player && timing.total > 0 && !converter->aborted.load()) {
        player->setTimePosition(0.0);
        void* request = player->startCaptureFrame();
        Canvas* first = request ? static_cast<Canvas*>(player->waitCaptureFrame(request)) : nullptr;
        if (first) {
            // Noted before the frames are written, while the count still covers only the earlier
            // items: 250 frames at a rate of 25 put this sound at second 10.
            run.sounds.push_back({ diskPathOf(path), double(run.written) / run.rate });
            first = forMergedMovie(this, item, first, run.width, run.height);
            if (first)
                written = writeMovieFrames(run, item, player, first, timing.total, timing.duration, timing.rate, path,
                              pass, &forMergedMovie)
                    > 0;
        }
    }
    if (player)
        media->releasePlayer(player);
    media->release();
    return written;
}

bool MBBatchMediaConverterThread::appendMergedStill(MovieExport& run, MediaBrowserFile* item, double imageDuration)
{
    Canvas* image = stillImageOf(item->url());
    if (!image)
        return false;
    Canvas* frame = forMergedMovie(this, item, image, run.width, run.height);
    if (!frame)
        return false;
    auto addOnce = [&] {
        if (run.service->movieExportAddFrame(run.handle, frame)) {
            ++run.written;
            run.frameWritten = true;
        }
    };
    if (imageDuration <= 0) {
        addOnce();
    } else {
        // Any duration above 0 is rounded up to whole frames: 0.1 seconds at 25 adds frames at 0,
        // 0.04 and 0.08, so three. The same canvas is handed over each time and released once at
        // the end.
        for (double shown = 0; shown < imageDuration && !converter->aborted.load(); shown += 1.0 / run.rate)
            addOnce();
    }
    frame->release();
    return true;
}

} // namespace orvel
