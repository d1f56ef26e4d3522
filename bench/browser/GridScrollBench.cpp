// The preview grid scrolling through a group of 100,000 photographs at 1920 x 1080 on the
// OpenGL path (Mesa's software renderer under the virtual display here): 600 frames, each a
// scroll step, the grid's render tick and a whole pass of the view tree, timed until the
// driver is done. The first pass meets every preview as it arrives from the workers; the
// measured second pass scrolls the same way again. Counters: p50 and p99 frame time, frames
// over one display period (60 Hz), and the cells in view.
#include "../media/FileBenchSupport.h"
#include "OneGroupSources.h"

#include "browser/MBPreviewController.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Timer.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/XMPManager.h"
#include "platform/linux/OffscreenContext.h"
#include "platform/linux/SharedContext.h"
#include "render/GLFunctions.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

namespace {

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;
constexpr int itemCount = 100000;
constexpr int frameCount = 600;
// Pixels a frame: a brisk scroll of 1,440 pixels a second at 60 frames a second.
constexpr float scrollStep = 24;
constexpr double displayPeriod = 1.0 / 60;

// A folder of 100,000 photographs (hard links of eight small JPEGs made by ImageMagick), a
// catalogue group holding them, the image service, and the grid on an offscreen target.
class Stage {
public:
    Stage()
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        if (!makePhotographs())
            return;
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SharedContext::sharedContext()->hasOpenGL())
            return;
        XMPManager::init();
        MediaServer::cleanup();
        MediaServer::server()->launchService(new ImageToolkitService);
        MediaServer::server()->initPreviewCache(String((folder + "/previews").c_str()), "PreviewDatabase.tyc");
        makeCatalogue();
        // The catalogue's preview builder makes the previews the grid asks for.
        MediaBrowserLibrary::init();
        target = std::make_unique<OffscreenContext>(screenWidth, screenHeight);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, screenWidth, screenHeight });
        panel = new View;
        panel->link(root);
        panel->setFrame({ 0, 0, screenWidth, screenHeight });
        grid = std::make_unique<MBPreviewController>(&sources, panel);
        // The thumbnail grid, not the list of names the grid starts in.
        grid->thumbnailModeButton()->setDown(true, true);
        grid->calibrate(false, false);
        ready = grid->displayFiles().size() == size_t(itemCount);
    }
    ~Stage()
    {
        MediaBrowserLibrary::cleanup();
        grid.reset();
        if (root) {
            root->deleteAllSubViews();
            root->release();
        }
        target.reset();
        if (catalogue) {
            MediaBrowserLibrary::setCurrentLibrary(nullptr);
            catalogue->terminate();
            catalogue->release();
        }
        MediaServer::cleanup();
        std::filesystem::remove_all(folder);
    }

    // One frame: the scroll, the grid's render tick, then the pass the window's render makes.
    // The thumbnail grid runs in columns from left to right: it scrolls sideways.
    void drawFrame(float offset)
    {
        grid->scrollView()->scrollTo(-offset, 0);
        grid->renderThreadSpendTime();
        root->renderThreadSpendTime();
        root->refresh();
        target->lock();
        root->render(target.get());
        // llvmpipe draws lazily: the frame counts once it is done.
        gl.finish();
        target->unlock();
    }

    // The share of the frame's pixels in strong colours: the photographs' gradients, where
    // the grid shows their previews, against the greys of the grid itself.
    double colouredShare()
    {
        std::vector<uint32_t> pixels(size_t(screenWidth) * screenHeight);
        target->lock();
        target->readPixels(reinterpret_cast<unsigned char*>(pixels.data()), true);
        target->unlock();
        auto coloured = std::count_if(pixels.begin(), pixels.end(), [](uint32_t pixel) {
            int red = int(pixel >> 16 & 0xFF);
            int green = int(pixel >> 8 & 0xFF);
            int blue = int(pixel & 0xFF);
            return std::max({ red, green, blue }) - std::min({ red, green, blue }) > 80;
        });
        return double(coloured) / double(pixels.size());
    }

    int cellsInView()
    {
        Rectangle cell = grid->listView()->indexToCellRect(0);
        float width = cell.right - cell.left;
        float height = cell.bottom - cell.top;
        return width > 0 && height > 0 ? int(screenWidth / width) * (int(screenHeight / height) + 1) : 0;
    }

    std::string folder;
    bool ready { false };
    std::unique_ptr<OffscreenContext> target;
    RootView* root { nullptr };
    View* panel { nullptr };
    OneGroupSources sources;
    std::unique_ptr<MBPreviewController> grid;
    MediaBrowserLibrary* catalogue { nullptr };
    std::vector<std::string> photos;

private:
    bool makePhotographs()
    {
        const char* patterns[] = { "gradient:red-blue", "gradient:yellow-green", "plasma:", "gradient:white-black",
            "gradient:orange-purple", "plasma:fractal", "gradient:cyan-brown", "gradient:pink-navy" };
        std::vector<std::string> sources;
        for (const char* pattern : patterns) {
            std::string path = folder + "/source" + std::to_string(sources.size()) + ".jpg";
            if (!spawnAndWait({ "convert", "-seed", "3", "-size", "800x600", pattern, "-quality", "85", path }))
                return false;
            sources.push_back(path);
        }
        std::filesystem::create_directory(folder + "/photos");
        for (int i = 0; i < itemCount; ++i) {
            std::string path = folder + "/photos/IMG_" + std::to_string(100000 + i) + ".jpg";
            std::filesystem::create_hard_link(sources[size_t(i) % sources.size()], path);
            photos.push_back(path);
        }
        return true;
    }

    void makeCatalogue()
    {
        catalogue = new MediaBrowserLibrary;
        catalogue->retain();
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        auto* group = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
        group->name = String("Photographs");
        catalogue->rootGroup()->appendSubgroup(group);
        for (const std::string& path : photos) {
            auto* offered = new MediaBrowserFile;
            offered->setURL(String(path.c_str()), false);
            MediaBrowserFile* item = catalogue->subscribeFile(offered, false);
            item->retain();
            group->files()[item->urlID()] = item;
            item->mediaType = MediaTypeImage;
        }
        sources.level = catalogue->rootGroup();
    }
};

Stage& stage()
{
    static Stage shared;
    return shared;
}

// The scroll offset reached, to check that the grid moved.
float scrolledBy(Stage& s)
{
    float x = 0;
    float y = 0;
    s.grid->scrollView()->scrollCoords(x, y);
    return -x;
}

std::vector<double> scrollPass(Stage& s)
{
    std::vector<double> frames;
    for (int frame = 0; frame < frameCount; ++frame) {
        double start = Timer::timeStamp();
        s.drawFrame(scrollStep * float(frame));
        frames.push_back(Timer::timeStamp() - start);
    }
    return frames;
}

void scrollGridOf100000Items(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("no OpenGL, no ImageMagick, or the grid does not show the group");
        return;
    }
    // Zoom 1 is the grid's first size, 0 its smallest cells (the most in view).
    s.grid->zoomSlider()->setDoubleValue(double(state.range(0)) / 100, 0, true);
    std::vector<double> arriving;
    std::vector<double> frames;
    for (auto _ : state) {
        arriving = scrollPass(s);
        frames = scrollPass(s);
    }
    double coloured = s.colouredShare();
    if (coloured < 0.05 || scrolledBy(s) < scrollStep * (frameCount - 1) - 1) {
        state.SkipWithError(coloured < 0.05 ? "the grid does not show the previews" : "the grid did not scroll");
        return;
    }
    state.counters["coloured_share"] = coloured;
    state.counters["p50_ms"] = percentile(frames, 0.5) * 1000;
    state.counters["p99_ms"] = percentile(frames, 0.99) * 1000;
    state.counters["over_one_period"] = double(
        std::count_if(frames.begin(), frames.end(), [](double t) { return t > displayPeriod; }));
    state.counters["first_pass_p99_ms"] = percentile(arriving, 0.99) * 1000;
    state.counters["cells_in_view"] = s.cellsInView();
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(scrollGridOf100000Items)->ArgName("zoom%")->Arg(100)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
