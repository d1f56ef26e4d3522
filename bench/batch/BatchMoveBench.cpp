// A batch move of photographs into another folder of the same file system, as Move File(s)...
// runs it: through the catalogue, the media server and the preview cache, each item keeping its
// id, with the preview grid showing the moved items, against `mv` of as many files (one
// process, every file a rename) in the same iteration. BATCH_MOVE_FILES=N files (500).
// Counters: the move's and mv's seconds and their ratio.
#include "../browser/OneGroupSources.h"
#include "../media/FileBenchSupport.h"

#include "batch/MBBatchMove.h"
#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "platform/linux/OrvelAppDelegate.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "ui/RootView.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

namespace {

class Stage {
public:
    explicit Stage(int count)
        : m_count(count)
    {
        char pattern[] = "/tmp/orvel-move-bench.XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        MediaServer::cleanup();
        MediaServer::server()->initPreviewCache(String((folder + "/previews").c_str()), "PreviewDatabase.tyc");
        catalogue = new MediaBrowserLibrary;
        catalogue->retain();
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        group = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
        group->name = String("Photographs");
        catalogue->rootGroup()->appendSubgroup(group);
        sources.level = catalogue->rootGroup();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1280, 800 });
        panel = new View;
        panel->link(root);
        panel->setFrame({ 0, 0, 1280, 800 });
        grid = std::make_unique<MBPreviewController>(&sources, panel);
        // The browser's window without its panels, which hears of the catalogue's changes for
        // the grid.
        browser.previewController = grid.get();
        catalogue->registerChangeListener(&browser);
    }
    ~Stage()
    {
        catalogue->unregisterChangeListener(&browser);
        browser.previewController = nullptr;
        grid.reset();
        root->deleteAllSubViews();
        root->release();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
        MediaServer::cleanup();
        std::filesystem::remove_all(folder);
    }

    // A folder of small files, none of them in the catalogue.
    std::vector<std::string> makeFiles(const std::string& name)
    {
        std::string where = folder + "/" + name;
        std::filesystem::create_directories(where);
        std::string bytes(4096, 'p');
        std::vector<std::string> paths;
        for (int i = 0; i < m_count; ++i) {
            std::string path = where + "/IMG_" + std::to_string(1000 + i) + ".jpg";
            std::ofstream(path) << bytes;
            paths.push_back(path);
        }
        return paths;
    }

    // The files as items of the group that the grid shows, all of them selected.
    List* catalogued(const std::vector<std::string>& paths)
    {
        // The last round's items leave the group.
        for (auto& [urlID, item] : group->files())
            item->release();
        group->files().clear();
        auto* items = new List;
        items->retain();
        for (const std::string& path : paths) {
            auto* offered = new MediaBrowserFile;
            offered->setURL(String(path.c_str()), false);
            MediaBrowserFile* item = catalogue->subscribeFile(offered, false);
            item->fileSize = 4096;
            item->mediaType = MediaTypeImage;
            item->retain();
            group->files()[item->urlID()] = item;
            items->add(item);
        }
        grid->calibrate(false, false);
        shown = grid->displayFiles().size();
        return items;
    }

    // The job from the folder dialog's answer to its end, and the grid's next tick after it.
    bool move(List& items, const std::string& destination)
    {
        auto* job = new MBBatchMove(root, catalogue, items);
        job->retain();
        SysDialogBoxMessage reply;
        reply.ok = true;
        reply.paths = { String(destination.c_str()) };
        job->handle(&reply);
        // The main thread's ticks meanwhile, at the program's rate; the end is seen at once.
        auto tickPeriod = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(OrvelAppDelegate::mainTickPeriod));
        Clock::time_point nextTick = Clock::now() + tickPeriod;
        while (inTree(job) || job->workerRunning()) {
            if (Clock::now() >= nextTick) {
                browser.mainThreadSpendTime();
                nextTick += tickPeriod;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        browser.mainThreadSpendTime();
        job->release();
        return true;
    }

    std::string folder;
    // The items the grid showed before the move.
    size_t shown { 0 };
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* group { nullptr };
    RootView* root { nullptr };
    View* panel { nullptr };
    OneGroupSources sources;
    std::unique_ptr<MBPreviewController> grid;
    MediaBrowser browser;

private:
    static bool inTree(View* view)
    {
        ReadLockHold hold(View::structLock());
        return view->superView() != nullptr;
    }

    int m_count;
};

void BM_BatchMoveAgainstMv(benchmark::State& state)
{
    int count = countFromEnvironment("BATCH_MOVE_FILES", 500);
    Stage stage(count);
    double moveSeconds = 0;
    double mvSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string name = "round" + std::to_string(round++);
        List* items = stage.catalogued(stage.makeFiles(name + "/from"));
        std::filesystem::create_directories(stage.folder + "/" + name + "/to");
        std::vector<std::string> plain = stage.makeFiles(name + "/plain");
        std::filesystem::create_directories(stage.folder + "/" + name + "/plain-to");
        std::vector<std::string> mv { "mv", "-t", stage.folder + "/" + name + "/plain-to" };
        mv.insert(mv.end(), plain.begin(), plain.end());
        sync();
        state.ResumeTiming();
        if (stage.shown != size_t(count)) {
            state.SkipWithError("the grid does not show the items");
            break;
        }

        Clock::time_point start = Clock::now();
        stage.move(*items, stage.folder + "/" + name + "/to");
        Clock::time_point moved = Clock::now();
        if (!spawnAndWait(mv))
            state.SkipWithError("mv failed");
        Clock::time_point done = Clock::now();
        moveSeconds += std::chrono::duration<double>(moved - start).count();
        mvSeconds += std::chrono::duration<double>(done - moved).count();

        state.PauseTiming();
        bool whole = std::filesystem::exists(stage.folder + "/" + name + "/to/IMG_1000.jpg")
            && !std::filesystem::exists(stage.folder + "/" + name + "/from/IMG_1000.jpg");
        items->release();
        state.ResumeTiming();
        if (!whole)
            state.SkipWithError("the batch move left the files where they were");
    }
    double rounds = double(state.iterations());
    state.counters["files"] = count;
    state.counters["move_s"] = moveSeconds / rounds;
    state.counters["mv_s"] = mvSeconds / rounds;
    state.counters["move_per_mv"] = mvSeconds > 0 ? moveSeconds / mvSeconds : 0;
    state.SetLabel(loadDescription());
}

BENCHMARK(BM_BatchMoveAgainstMv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
