// Previews of a folder of camera-sized JPEGs on all cores, through the media server as the
// catalogue's preview builder asks for them, against two anchors run in the same process and
// on the same files: vipsthumbnail -s 256 and djpeg -scale 1/8 (the DCT's own limit), one
// process per file, as many at once as there are cores. PREVIEW_BENCH_FILES sets the count
// (120 by default). Counters: files per second, peak memory, and the ratios the goals are
// stated in.
#include "FileBenchSupport.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/XMPManager.h"
#include "platform/linux/Event.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

namespace {

int fileCount() { return countFromEnvironment("PREVIEW_BENCH_FILES", 120); }

// 12-megapixel photographs: a few different ones made by ImageMagick, copied to fill the count
// (each file is read from its own path, so nothing is shared between loads but the page cache).
class PhotoFolder {
public:
    PhotoFolder()
    {
        // The user-action clock starts at its first reading, and the workers give way to the
        // user for a second after it: started here, it has run out before the timed loads,
        // which measure an idle user's import.
        Event::timeSinceLastUserActionEvent();
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        const int distinct = 4;
        std::vector<std::thread> makers;
        std::atomic<int> made { 0 };
        for (int i = 0; i < distinct; ++i)
            makers.emplace_back([&, i] {
                std::string seed = std::to_string(i + 1);
                made += spawnAndWait({ "convert", "-seed", seed, "-size", "4000x3000", "plasma:", "-quality", "90",
                    folder + "/source" + seed + ".jpg" });
            });
        for (std::thread& maker : makers)
            maker.join();
        ok = made == distinct;
        for (int i = 0; ok && i < fileCount(); ++i) {
            std::string path = folder + "/photo" + std::to_string(i) + ".jpg";
            std::filesystem::copy_file(folder + "/source" + std::to_string(i % distinct + 1) + ".jpg", path);
            files.push_back(path);
        }
        std::filesystem::create_directory(folder + "/out");
    }
    ~PhotoFolder() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::vector<std::string> files;
    bool ok { false };
};

PhotoFolder& photos()
{
    static PhotoFolder folder;
    return folder;
}

bool vipsThumbnail(const std::string& file, int index)
{
    return spawnAndWait(
        { "vipsthumbnail", "-s", "256", "-o", photos().folder + "/out/v" + std::to_string(index) + ".jpg", file });
}

bool djpegEighth(const std::string& file, int) { return spawnAndWait({ "djpeg", "-scale", "1/8", "-outfile", "/dev/null", file }); }

// The catalogue's preview builder asks the server for each file, preview only; the service's
// workers make and store the previews. Done when every media has left the not-loaded state.
double runMediaServer(const std::vector<std::string>& files, bool& previewsRight)
{
    XMPManager::init();
    MediaServer::cleanup();
    MediaServer::server()->launchService(new ImageToolkitService);
    MediaServer::server()->initPreviewCache(String((photos().folder + "/previews").c_str()), "PreviewDatabase.tyc");
    const int flags = MediaRequestPreviewOnly | MediaRequestFileThumbnail;
    auto started = Clock::now();
    std::vector<Media*> media = requestAndWait(files, flags);
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    previewsRight = true;
    for (Media* item : media) {
        MediaPreview* preview = item ? item->grabPreview() : nullptr;
        previewsRight = previewsRight && preview && item->loadState == MediaPreviewOnlyLoaded && preview->width == 4000
            && preview->height == 3000 && preview->pictureWidth == 128 && preview->pictureHeight == 96;
        if (preview)
            preview->release();
        if (item)
            item->release();
    }
    MediaServer::cleanup();
    return seconds;
}

void previewsOfTwelveMegapixelJPEGs(benchmark::State& state)
{
    PhotoFolder& folder = photos();
    if (!folder.ok) {
        state.SkipWithError("convert did not make the photographs");
        return;
    }
    const std::vector<std::string>& files = folder.files;
    for (auto _ : state) {
        std::string load = loadDescription();
        resetPeakMemory();
        bool previewsRight = false;
        double ours = runMediaServer(files, previewsRight);
        double ourPeak = peakMemoryMB();
        double vips = runAnchor(files, vipsThumbnail);
        double djpeg = runAnchor(files, djpegEighth);
        if (!previewsRight || vips < 0 || djpeg < 0) {
            state.SkipWithError(!previewsRight ? "a preview is missing or wrong" : "an anchor failed");
            return;
        }
        rusage children {};
        getrusage(RUSAGE_CHILDREN, &children);
        double count = double(files.size());
        state.counters["files_per_s"] = count / ours;
        state.counters["vips_files_per_s"] = count / vips;
        state.counters["djpeg_files_per_s"] = count / djpeg;
        state.counters["ratio_vs_vips(goal>=1)"] = vips / ours;
        state.counters["time_vs_djpeg(goal<=1.5)"] = ours / djpeg;
        state.counters["peak_MB(goal<400)"] = ourPeak;
        state.counters["anchor_process_peak_MB"] = double(children.ru_maxrss) / 1024.0;
        state.SetLabel(load);
    }
}
BENCHMARK(previewsOfTwelveMegapixelJPEGs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
