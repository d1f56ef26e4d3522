// Previews of camera raw files on all cores through the media server, preview only as the
// catalogue's preview builder asks, against `dcraw_emu -w -h` (LibRaw's own half-size decode,
// camera white balance) run one process per file on the same files in the same run.
//
// No Debian tool writes camera raw files, so the benchmark writes its own: DNGs of 4000 x 3000
// with uncompressed 12-bit RGGB sensor data (the tests' DNG writer), named .ARW as a camera's
// files are, and without an embedded preview, so that each preview is a half-size decode. What
// it cannot show: the cost of a real camera's compressed formats (lossless JPEG, Sony or Canon
// compression), which both sides would pay alike inside LibRaw. RAW_BENCH_FILES sets the count
// (30 by default); the files are hard links of one, so the page cache holds one file's bytes.
#include "FileBenchSupport.h"
#include "../../tests/media/RawTestSupport.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/formats/RawImageService.h"
#include "metadata/XMPManager.h"
#include "platform/linux/Event.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

namespace {

constexpr int sensorWidth = 4000;
constexpr int sensorHeight = 3000;

class RawFolder {
public:
    RawFolder()
    {
        // The workers give way to the user for a second after the user-action clock starts;
        // started here, it has run out before the timed loads.
        Event::timeSinceLastUserActionEvent();
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        DNGFixture sensor;
        sensor.width = sensorWidth;
        sensor.height = sensorHeight;
        std::string source = folder + "/source.ARW";
        ok = sensor.write(source);
        for (int i = 0; ok && i < countFromEnvironment("RAW_BENCH_FILES", 30); ++i) {
            std::string path = folder + "/shot" + std::to_string(i) + ".ARW";
            std::filesystem::create_hard_link(source, path);
            files.push_back(path);
        }
    }
    ~RawFolder() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::vector<std::string> files;
    bool ok { false };
};

RawFolder& raws()
{
    static RawFolder folder;
    return folder;
}

bool dcrawHalfSize(const std::string& file, int index)
{
    std::string out = raws().folder + "/out" + std::to_string(index) + ".ppm";
    bool ok = spawnAndWait({ "dcraw_emu", "-w", "-h", "-Z", out, file });
    std::filesystem::remove(out);
    return ok;
}

// True when every media has the preview of a half-size decode, with the sensor's size kept.
bool previewsRight(const std::vector<Media*>& media)
{
    bool right = true;
    for (Media* item : media) {
        MediaPreview* preview = item ? item->grabPreview() : nullptr;
        right = right && preview && preview->width == sensorWidth && preview->height == sensorHeight
            && preview->pictureWidth == 128 && preview->pictureHeight == 96;
        if (preview)
            preview->release();
    }
    return right;
}

double runMediaServer(const std::vector<std::string>& files, bool& right)
{
    XMPManager::init();
    MediaServer::cleanup();
    MediaServer::server()->launchService(new RawImageService);
    MediaServer::server()->initPreviewCache(String((raws().folder + "/previews").c_str()), "PreviewDatabase.tyc");
    auto started = Clock::now();
    std::vector<Media*> media = requestAndWait(files, MediaRequestPreviewOnly | MediaRequestFileThumbnail);
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    right = previewsRight(media);
    for (Media* item : media)
        if (item)
            item->release();
    MediaServer::cleanup();
    return seconds;
}

void rawPreviewsAgainstDcrawEmuHalfSize(benchmark::State& state)
{
    RawFolder& folder = raws();
    if (!folder.ok) {
        state.SkipWithError("the raw files could not be written");
        return;
    }
    for (auto _ : state) {
        std::string load = loadDescription();
        resetPeakMemory();
        bool right = false;
        double ours = runMediaServer(folder.files, right);
        double peak = peakMemoryMB();
        double anchor = runAnchor(folder.files, dcrawHalfSize);
        if (!right || anchor < 0) {
            state.SkipWithError(!right ? "a preview is missing or wrong" : "dcraw_emu failed");
            return;
        }
        double count = double(folder.files.size());
        state.counters["files_per_s"] = count / ours;
        state.counters["dcraw_emu_files_per_s"] = count / anchor;
        state.counters["time_vs_dcraw_emu(goal<=1)"] = ours / anchor;
        state.counters["peak_MB"] = peak;
        state.SetLabel(load);
    }
}
BENCHMARK(rawPreviewsAgainstDcrawEmuHalfSize)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
