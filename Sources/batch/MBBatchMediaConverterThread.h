#pragma once

#include "core/String.h"
#include "core/ThreadObject.h"

#include <atomic>

namespace orvel {

class Canvas;
class List;
class MBBatchMediaConverter;
class MBBatchMediaConverterSaveAsImage;
class MediaBrowserFile;

// One worker of a conversion run: it takes the items index, index + count, ... of the run and
// keeps itself alive while its thread runs.
class MBBatchMediaConverterThread : public ThreadObject {
public:
    // Starts the thread at once.
    MBBatchMediaConverterThread(MBBatchMediaConverter* converter, int index, int count);

    void threadEntry() override;

    void convertToImageList(List* actions, List* files, MBBatchMediaConverterSaveAsImage* save);
    // Takes one reference to `canvas` and returns one to the result; the input is never
    // drawn on.
    Canvas* applyCanvasTransform(MediaBrowserFile* item, Canvas* canvas);
    static Canvas* arrangeCanvasForFrameSize(Canvas* canvas, int width, int height);

    // With `whole` the text as it is; otherwise its last component, two blanks and the text.
    void displayProcessingCaption(String text, bool whole);

    // Copies the item's metadata record into the written file: XMP, and IPTC for JPEG.
    // Failures of the writers leave the output as it was and are not reported.
    void writeMetadata(MediaBrowserFile* item, String path, bool jpeg);

    // This worker's share of the progress bar, in items.
    double progress() const;

    MBBatchMediaConverter* converter;
    const int index;
    const int count;
    std::atomic<double> itemProgress { 0 };
    std::atomic<double> phaseStart { 0 };
    std::atomic<double> phaseWeight { 1.0 };

private:
    // False when the item failed.
    bool convertStillImage(MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsImage* save);
    bool convertMovieToImages(MediaBrowserFile* item, const String& path, MBBatchMediaConverterSaveAsImage* save);
    // The output of a source without "." and format: beside it by the name pattern, or in
    // the chosen folder; empty when neither names it.
    String outputBaseFor(const String& sourcePath, MBBatchMediaConverterSaveAsImage* save);
    String outputPathFor(const String& sourcePath, MBBatchMediaConverterSaveAsImage* save);
};

} // namespace orvel
