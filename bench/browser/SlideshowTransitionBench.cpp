// The slideshow's frames at 1920 x 1080 with two 24-megapixel JPEGs, drawn through Mesa's
// software OpenGL: the time of each frame during each kind of transition (p50 and p99), and
// how long after its time the next picture comes when it is still decoding.
#include "../media/FileBenchSupport.h"

#include "browser/MBFullScreenSlideshowController.h"
#include "browser/MBSlideShowParameter.h"
#include "core/Timer.h"
#include "media/FreeImageService.h"
#include "media/Media.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "metadata/XMPManager.h"
#include "platform/linux/OffscreenContext.h"
#include "platform/linux/SharedContext.h"
#include "render/GLFunctions.h"
#include "ui/View.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

namespace {

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;
constexpr double framePeriod = 1.0 / 60;

double fakeNow = 0;
double fakeClock() { return fakeNow; }

// Two 6000 x 4000 JPEGs, the image service, an offscreen target and the show's tab.
class Stage {
public:
    Stage()
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        for (const char* colours : { "gradient:red-blue", "gradient:yellow-green" }) {
            std::string path = folder + "/photo" + std::to_string(photos.size()) + ".jpg";
            if (!spawnAndWait({ "convert", "-size", "6000x4000", colours, "-quality", "90", path }))
                return;
            photos.push_back(path);
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SharedContext::sharedContext()->hasOpenGL())
            return;
        XMPManager::init();
        MediaServer::cleanup();
        MediaServer::server()->launchService(new FreeImageService);
        MediaServer::server()->initPreviewCache(String((folder + "/previews").c_str()), "PreviewDatabase.tyc");
        target = std::make_unique<OffscreenContext>(screenWidth, screenHeight);
        tab = new View;
        tab->retain();
        tab->setFrame({ 0, 0, screenWidth, screenHeight });
        show = std::make_unique<MBFullScreenSlideshowController>(tab);
        ready = true;
    }
    ~Stage()
    {
        show.reset();
        if (tab) {
            tab->deleteAllSubViews();
            tab->release();
        }
        target.reset();
        MediaServer::cleanup();
        std::filesystem::remove_all(folder);
    }

    int idOf(const std::string& path) { return MediaServer::server()->urlToID(String(path.c_str()), false); }
    // Holds the picture decoded, as a show that already passed it would.
    Media* loaded(const std::string& path)
    {
        Media* media = MediaServer::server()->getMedia(String(path.c_str()), 0);
        while (media && media->loadState.load() == MediaNotLoaded)
            SDL_Delay(5);
        return media;
    }

    void drawFrame()
    {
        for (MediaView* view : { show->viewA, show->viewB })
            view->renderThreadSpendTime();
        target->lock();
        target->prepareRenderContext({});
        target->prepareOrthoFor2DClip({ 0, 0, float(screenWidth), float(screenHeight) });
        for (MediaView* view : { show->viewA, show->viewB })
            view->drawContent(target.get(), { 0, 0, float(screenWidth), float(screenHeight) });
        // llvmpipe draws lazily: the frame counts once it is done.
        gl.finish();
        target->unlock();
    }

    std::string folder;
    std::vector<std::string> photos;
    bool ready { false };
    std::unique_ptr<OffscreenContext> target;
    View* tab { nullptr };
    std::unique_ptr<MBFullScreenSlideshowController> show;
};

Stage& stage()
{
    static Stage shared;
    return shared;
}

// Frames of a looping show of both pictures, decoded beforehand, on the fake clock that moves
// one display period per frame; each kind keeps changing pictures all the time.
void BM_TransitionFrame(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready || s.photos.size() < 2) {
        state.SkipWithError("no OpenGL or no ImageMagick");
        return;
    }
    Media* first = s.loaded(s.photos[0]);
    Media* second = s.loaded(s.photos[1]);
    MBSlideShowParameter p;
    p.urlIDs = { s.idOf(s.photos[0]), s.idOf(s.photos[1]) };
    p.transforms = { TransformNone, TransformNone };
    p.transition = int(state.range(0));
    // A cut every tenth of a second; a crossfade of 0.5 s after 0.1 s still; the scaled kind
    // always moves.
    p.speed = p.transition == MBSlideShowParameter::Crossfade ? 0.6 : 0.0;
    p.transitionTime = 0.5;
    p.useClipDuration = false;
    p.loop = true;
    s.show->clock = fakeClock;
    fakeNow = 1000;
    s.show->startSlideShow(p, false);
    std::vector<double> frames;
    for (auto _ : state) {
        fakeNow += framePeriod;
        double start = Timer::timeStamp();
        s.show->tick(fakeNow);
        s.drawFrame();
        frames.push_back(Timer::timeStamp() - start);
    }
    s.show->exit();
    state.counters["p50_ms"] = percentile(frames, 0.5) * 1000;
    state.counters["p99_ms"] = percentile(frames, 0.99) * 1000;
    state.counters["over_two_periods"] = double(std::count_if(frames.begin(), frames.end(),
        [](double t) { return t > 2 * framePeriod; }));
    first->release();
    second->release();
}
BENCHMARK(BM_TransitionFrame)->Arg(MBSlideShowParameter::Cut)->Arg(MBSlideShowParameter::Crossfade)
    ->Arg(MBSlideShowParameter::CrossfadeScale)->Iterations(240)->Unit(benchmark::kMillisecond);

// The next picture is a fresh copy, so it decodes while the first one shows: how long after
// its due time the crossfade starts, on the real clock.
void BM_DueToTransitionWhileDecoding(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready || s.photos.size() < 2) {
        state.SkipWithError("no OpenGL or no ImageMagick");
        return;
    }
    Media* first = s.loaded(s.photos[0]);
    s.show->clock = nullptr;
    std::vector<double> delays;
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string fresh = s.folder + "/fresh" + std::to_string(copy++) + ".jpg";
        std::filesystem::copy_file(s.photos[1], fresh);
        MBSlideShowParameter p;
        p.urlIDs = { s.idOf(s.photos[0]), s.idOf(fresh) };
        p.transforms = { TransformNone, TransformNone };
        p.transition = MBSlideShowParameter::Crossfade;
        p.speed = 0.6;
        p.transitionTime = 0.5;
        p.useClipDuration = false;
        p.loop = false;
        s.show->startSlideShow(p, false);
        while (s.show->state() != MBFullScreenSlideshowController::Showing) {
            s.show->tick(Timer::timeStamp());
            s.drawFrame();
        }
        // Due once the still time (speed - T) has passed since the first picture showed.
        const double due = Timer::timeStamp() + 0.1;
        state.ResumeTiming();
        while (s.show->state() == MBFullScreenSlideshowController::Showing) {
            s.show->tick(Timer::timeStamp());
            s.drawFrame();
        }
        delays.push_back(std::max(0.0, Timer::timeStamp() - due));
        state.PauseTiming();
        s.show->exit();
        state.ResumeTiming();
    }
    state.counters["due_to_start_p50_ms"] = percentile(delays, 0.5) * 1000;
    state.counters["due_to_start_max_ms"] = percentile(delays, 1.0) * 1000;
    first->release();
}
BENCHMARK(BM_DueToTransitionWhileDecoding)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

