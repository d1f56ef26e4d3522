/*
 * Times two frequent lookups without decoding a picture: grabbing canvases by cell number and
 * requesting media by ID. Both benchmarks fill their tables before the timed loop, so the loop
 * repeats keys already seen. The media benchmark gets its objects from a minimal service launched
 * on the shared server, which it cleans up before and after.
 */
#include "core/Object.h"
#include "core/Timer.h"
#include "media/BufferedPreviewCanvases.h"
#include "media/Media.h"
#include "media/MediaServer.h"
#include "media/MediaService.h"
#include "render/Canvas.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace orvel;

namespace {

// A grid of cells already on screen: each grab is one lookup, no copy.
void grabBufferedCopiesOnScreen(benchmark::State& state)
{
    const int cells = int(state.range(0));
    BufferedPreviewCanvases buffers(&Timer::timeStamp);
    auto* picture = new Canvas;
    picture->setSize(128, 128);
    // This untimed pass introduces each id, so the timed grabs don't include the first one.
    for (int id = 0; id < cells; ++id)
        buffers.grab(id, picture);
    for (auto _ : state) {
        for (int id = 0; id < cells; ++id)
            benchmark::DoNotOptimize(buffers.grab(id, picture));
    }
    // Counts single grabs: 10 iterations over 2000 cells report 20000 items.
    state.SetItemsProcessed(state.iterations() * cells);
    deleteObject(picture);
}
BENCHMARK(grabBufferedCopiesOnScreen)->Arg(100)->Arg(2000);

class AnyService : public MediaService {
public:
    AnyService()
        : MediaService("AnyService")
    {
    }
    Media* initMedia(String url, int flags) override
    {
        auto* media = new Media;
        media->url = url;
        media->requestFlags = flags;
        made.push_back(media);
        return media;
    }
    ~AnyService() override
    {
        // The service deletes every media it made, so it must outlive their last use.
        for (Media* media : made)
            delete media;
    }
    std::vector<Media*> made;
};

// The path of almost every preview request: a media that exists, asked for a preview.
void requestExistingMedia(benchmark::State& state)
{
    MediaServer::cleanup();
    MediaServer::server()->launchService(new AnyService);
    std::vector<int> ids;
    for (int i = 0; i < 1000; ++i) {
        Media* media = MediaServer::server()->getMedia(String(("/bench/" + std::to_string(i) + ".jpg").c_str()), 1);
        // The ID is read before the reference is given back.
        ids.push_back(media->urlID);
        media->release();
    }
    for (auto _ : state) {
        for (int id : ids)
            MediaServer::server()->getMedia(id, MediaRequestPreviewOnly)->release();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
    MediaServer::cleanup();
}
BENCHMARK(requestExistingMedia);

} // namespace
