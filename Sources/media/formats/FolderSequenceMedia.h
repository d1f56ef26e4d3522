#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/ThreadedMedia.h"
#include "media/formats/ImageSequenceBufferProvider.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace orvel {

class Canvas;
class ImageSequenceBuffer;

// A folder of numbered still images played as one movie. A load lists the frames (the files
// that share the extension of the first file that decodes, in natural order), decodes only the
// first one for the preview and sizes the frame cache to a fifth of the memory; the players
// take the other frames from the cache, which decodes them through the media server's services.
class FolderSequenceMedia : public ThreadedMedia, public ImageSequenceBufferProvider {
public:
    FolderSequenceMedia();
    ~FolderSequenceMedia() override;

    MediaPlayer* generatePlayer() override;
    MediaType mediaType() override;
    int getTimeControlLevel() override;
    // 2 while loaded, so that memory pressure releases sequences first.
    int approximativeMemUsage() override;
    int interactiveLevel() override;
    int load(bool previewOnly, bool onMainThread) override;
    bool requirePeriodicalProcess() override;
    // Lets every player advance and take its frame, on the worker's thread.
    void periodicalProcess() override;
    Canvas* imageSequenceBufferProvideImage(ImageSequenceBuffer* buffer, int index) override;

    // Stores the preview made from the first frame unless the media has one of its size.
    void addPreview(Canvas* first);

    // Null until the first successful load; lives as long as the media.
    ImageSequenceBuffer* frameCache() const { return m_cache.load(); }
    double duration() const { return m_duration.load(); }
    int frameCount();
    // The frames' file names, in playing order.
    std::vector<String> frameNames();

    // The folder an image-sequence path names.
    static String folderOf(const String& sequencePath);
    // How many frames of that size fit a fifth of the memory; at least 1.
    static int maximumFramesInMemory(int64_t physicalMemory, int width, int height);

    static constexpr double frameRate = 25.0;

private:
    // Fills the frame list and answers the first frame, retained, or null when none decodes.
    Canvas* listFrames();
    void loadSucceeded(Canvas* first, bool reloading);
    void loadFailed();
    int workerIndex() const;

    std::atomic<ImageSequenceBuffer*> m_cache { nullptr };
    std::atomic<double> m_duration { 0.0 };
    Lock m_framesLock;
    std::vector<String> m_frames;
};

// The order of the frames: natural order of their names.
bool alphaNumericSort(const String& a, const String& b);

} // namespace orvel
