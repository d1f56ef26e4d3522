#pragma once

#include "core/String.h"
#include "core/ThreadObject.h"
#include "media/MovieConvertOptions.h"

#include <atomic>
#include <functional>

namespace orvel {

class Canvas;
class List;
class MBBatchMediaConverter;
class MBBatchMediaConverterSaveAction;
class MBBatchMediaConverterSaveAsImage;
class MBBatchMediaConverterSaveAsMergedMovie;
class MBBatchMediaConverterSaveAsMovie;
class Media;
class MediaBrowserFile;
class MediaPlayer;
class MediaPreview;
class MediaService;

// One worker of a conversion run: it takes the items index, index + count, ... of the run and
// keeps itself alive while its thread runs.
class MBBatchMediaConverterThread : public ThreadObject, public MovieConvertProgressHandler {
public:
    // Starts the thread at once.
    MBBatchMediaConverterThread(MBBatchMediaConverter* converter, int index, int count);

    void threadEntry() override;

    void convertToImageList(List* actions, List* files, MBBatchMediaConverterSaveAsImage* save);
    // One new movie per movie of this worker's share.
    void convertToMovieList(List* actions, List* files, MBBatchMediaConverterSaveAsMovie* save);
    // Every item of the run, in order, into one movie; the run's only worker.
    void convertToMergedMovie(List* actions, List* files, MBBatchMediaConverterSaveAsMergedMovie* save);
    // The output of a movie for the service that writes it, claimed as an empty file under a
    // free name; empty when the action names none or nothing could be claimed, with the
    // folder's refusal in `problem`.
    String findDestURLMovieExport(
        MediaService* service, String sourcePath, MBBatchMediaConverterSaveAsMovie* save, String* problem = nullptr);
    // False once the run is aborted: the conversion stops.
    bool movieConvertProgress(float fraction) override;
    // Takes one reference to `canvas` and returns one to the result; the input is never
    // drawn on. With `shrunkOnLoad` the canvas has the first step's size already.
    Canvas* applyCanvasTransform(MediaBrowserFile* item, Canvas* canvas, bool shrunkOnLoad = false);
    static Canvas* arrangeCanvasForFrameSize(Canvas* canvas, int width, int height);
    // The media's preview record (one reference for the caller), waiting while the media
    // loads; null when the load failed, the run was aborted or no record came in 10 s.
    static MediaPreview* awaitPreview(Media* media, const std::atomic<bool>& aborted);
    // The same once the media is loaded whole, as its players need it to capture frames.
    static MediaPreview* awaitLoaded(Media* media, const std::atomic<bool>& aborted);

    // With `whole` the text as it is; otherwise its last component, two blanks and the text.
    void displayProcessingCaption(String text, bool whole);

    // Copies the item's metadata record into the written file: XMP, and IPTC for JPEG.
    // What the writers could not do leaves the output as it was and goes into the report.
    void writeMetadata(MediaBrowserFile* item, String path);

    // This worker's share of the progress bar, in items.
    double progress() const;

    MBBatchMediaConverter* converter;
    const int index;
    const int count;
    std::atomic<double> itemProgress { 0 };
    std::atomic<double> phaseStart { 0 };
    std::atomic<double> phaseWeight { 1.0 };

private:
    struct MovieExport;
    // The item's kind, or for one the catalogue could not read, the kind its name says: the
    // conversion tries it, and tells why it fails when it does.
    static int kindOf(MediaBrowserFile* item);
    // Keeps the first reason the current item failed for; answers false.
    bool fail(int slot, const String& detail = String());
    // No output could be claimed: none named, or the folder refused it (`problem`).
    bool failUnclaimed(const String& problem);
    // The file cannot be read as what its name says: why, as far as its header tells.
    bool failUnreadable(const String& path);
    // Why the current item failed; empty until a step says so.
    String m_problem;
    // Hands this worker's items to `convert` in turn, while the run is not aborted; an item
    // it answers false for is listed as failed.
    void convertShare(List* files, const std::function<bool(MediaBrowserFile*)>& convert);
    bool convertMovie(MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsMovie* save);
    bool convertMovieDirectly(MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsMovie* save);
    bool exportMovieFrames(
        MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsMovie* save, bool intermediate);
    // Writes `total` frames of the player's movie from the current one on, each made ready by
    // `prepare` (the first comes prepared); the count of frames the export took.
    long long writeMovieFrames(MovieExport& run, MediaBrowserFile* item, MediaPlayer* player, Canvas* first,
        long long total, double duration, double sourceRate, const String& captionPath, int pass,
        Canvas* (*prepare)(MBBatchMediaConverterThread*, MediaBrowserFile*, Canvas*, int width, int height));
    void recordMovieOutput(MediaBrowserFile* item, const String& path, bool writeMetadata,
        MBBatchMediaConverterSaveAction* save);
    bool appendMergedMovie(MovieExport& run, MediaBrowserFile* item, int pass);
    bool appendMergedStill(MovieExport& run, MediaBrowserFile* item, double imageDuration);
    // The picture of a still: the loaded media's, else decoded from the file; null when there
    // is none. One reference for the caller.
    static Canvas* stillImageOf(const String& path);
    // The report's note for a still image drawn smaller than its file; empty when it is not.
    static String drawnSmallerThanItsFile(const String& path, Canvas* canvas);
    static bool decodesWhole(const String& path);
    // A JPEG whose first picture step shrinks it, decoded straight at that step's size: the
    // file's DCT scale that covers it, averaged down from there, a fraction of the work and
    // memory of a full decode. Null when that does not apply or the decode fails.
    Canvas* shrunkOnLoad(MediaBrowserFile* item, const String& path);
    // False when the item failed.
    bool convertStillImage(MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsImage* save);
    bool convertMovieToImages(MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsImage* save);
    // The output of a source without "." and format: beside it by the name pattern, or in
    // the chosen folder; empty when neither names it.
    String outputBaseFor(const String& sourcePath, MBBatchMediaConverterSaveAsImage* save);
    String outputPathFor(const String& sourcePath, MBBatchMediaConverterSaveAsImage* save);
};

} // namespace orvel
