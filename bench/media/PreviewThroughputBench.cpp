// Previews of folders of pictures on all cores, through the media server as the catalogue's
// preview builder asks for them, each repetition on a fresh preview database, against two
// anchors run in the same process on the same files:
// - vipsthumbnail as a user runs it on a folder: `ls *.jpg | xargs -P <cores> -n 4 vipsthumbnail -s 256`;
// - djpeg -scale 1/8, one process per file on every core: the DCT's own limit of a scaled decode.
// Two folders: copies of a few 12-megapixel JPEGs (PREVIEW_BENCH_FILES, 120 by default), and
// real-looking pictures made with noise so that they compress like photographs (progressive and
// baseline, 4:2:0, 4:2:2 and 4:4:4, grey, CMYK, turned by EXIF, 1 to 15 megapixels;
// PREVIEW_BENCH_MIXED copies, 60 by default), with large PNGs beside them (no djpeg limit).
// PREVIEW_BENCH_PHOTO names a JPEG whose copies fill the first folder instead (a camera's own
// photograph; its size is then not checked).
// Counters: files per second, peak memory of this process, and the ratios the goals are stated in.
#include "FileBenchSupport.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/XMPManager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orvel;
using namespace orvel::bench;

namespace {

// One kind of picture of a folder: its ImageMagick options (or the file it is a copy of),
// size (0 when unknown), extension and the EXIF orientation written after it (0: none).
struct PictureKind {
    std::vector<std::string> options;
    std::string copyOf;
    int width;
    int height;
    const char* extension;
    int orientation { 0 };
};

std::vector<PictureKind> twelveMegapixelKinds()
{
    if (const char* photo = std::getenv("PREVIEW_BENCH_PHOTO"))
        return { { {}, photo, 0, 0, "jpg" } };
    std::vector<PictureKind> kinds;
    for (int seed = 1; seed <= 4; ++seed)
        kinds.push_back({ { "-seed", std::to_string(seed), "-size", "4000x3000", "plasma:", "-quality", "90" }, {},
            4000, 3000, "jpg" });
    return kinds;
}

// Plasma with noise on it: the fine detail of a photograph, which costs an entropy decoder
// what a camera's file does.
std::vector<std::string> noisyPicture(int width, int height, std::vector<std::string> output)
{
    std::vector<std::string> options { "-seed", std::to_string(width + height), "-size",
        std::to_string(width) + "x" + std::to_string(height), "plasma:", "-attenuate", "0.4", "+noise", "Gaussian" };
    options.insert(options.end(), output.begin(), output.end());
    return options;
}

std::vector<PictureKind> realLookingKinds()
{
    return {
        { noisyPicture(4000, 3000, { "-interlace", "Plane", "-sampling-factor", "2x2", "-quality", "88" }), {}, 4000, 3000,
            "jpg" },
        { noisyPicture(4752, 3168, { "-interlace", "Plane", "-sampling-factor", "2x1", "-quality", "92" }), {}, 4752, 3168,
            "jpg" },
        { noisyPicture(3264, 2448, { "-sampling-factor", "2x2", "-quality", "85" }), {}, 3264, 2448, "jpg", 6 },
        { noisyPicture(3600, 2400, { "-sampling-factor", "2x1", "-quality", "90" }), {}, 3600, 2400, "jpg" },
        { noisyPicture(3000, 2000, { "-sampling-factor", "1x1", "-quality", "95" }), {}, 3000, 2000, "jpg" },
        { noisyPicture(1280, 960, { "-sampling-factor", "1x1", "-interlace", "Plane", "-quality", "80" }), {}, 1280, 960,
            "jpg" },
        { noisyPicture(3000, 4000, { "-colorspace", "Gray", "-quality", "90" }), {}, 3000, 4000, "jpg" },
        { noisyPicture(2400, 1600, { "-colorspace", "CMYK", "-quality", "90" }), {}, 2400, 1600, "jpg" },
        { noisyPicture(3000, 2000, {}), {}, 3000, 2000, "png" },
        { noisyPicture(2000, 3000, { "-interlace", "Plane" }), {}, 2000, 3000, "png" },
    };
}

struct Picture {
    std::string path;
    const PictureKind* kind;
};

// A folder of pictures: each kind made once by ImageMagick (in parallel), then copied to fill
// the count, every copy under its own path so that nothing is shared between loads but the
// page cache. JPEGs and PNGs go to subfolders of their own, for the anchors' `ls`.
class PictureFolder {
public:
    PictureFolder(std::vector<PictureKind> madeKinds, int count)
        : kinds(std::move(madeKinds))
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        for (const char* extension : { "jpg", "png" })
            std::filesystem::create_directory(folder + "/" + extension);
        std::vector<std::thread> makers;
        std::atomic<int> made { 0 };
        for (size_t i = 0; i < kinds.size(); ++i)
            makers.emplace_back([&, i] {
                if (!kinds[i].copyOf.empty()) {
                    std::error_code failed;
                    made += std::filesystem::copy_file(kinds[i].copyOf, sourcePath(i), failed);
                    return;
                }
                std::vector<std::string> command { "convert" };
                command.insert(command.end(), kinds[i].options.begin(), kinds[i].options.end());
                command.push_back(sourcePath(i));
                bool ok = spawnAndWait(command);
                if (ok && kinds[i].orientation)
                    ok = spawnAndWait({ "exiftool", "-q", "-overwrite_original",
                        "-Orientation#=" + std::to_string(kinds[i].orientation), sourcePath(i) });
                made += ok;
            });
        for (std::thread& maker : makers)
            maker.join();
        ok = made == int(kinds.size());
        for (int i = 0; ok && i < count; ++i) {
            const PictureKind& kind = kinds[size_t(i) % kinds.size()];
            std::string path = folder + "/" + kind.extension + "/picture" + std::to_string(i) + "." + kind.extension;
            std::filesystem::copy_file(sourcePath(size_t(i) % kinds.size()), path);
            pictures.push_back({ path, &kind });
        }
    }
    ~PictureFolder() { std::filesystem::remove_all(folder); }

    std::vector<Picture> withExtension(const char* extension) const
    {
        std::vector<Picture> chosen;
        for (const Picture& picture : pictures)
            if (std::string(picture.kind->extension) == extension)
                chosen.push_back(picture);
        return chosen;
    }

    std::string folder;
    std::vector<PictureKind> kinds;
    std::vector<Picture> pictures;
    bool ok { false };

private:
    std::string sourcePath(size_t kind) const
    {
        return folder + "/source" + std::to_string(kind) + "." + kinds[kind].extension;
    }
};

PictureFolder& twelveMegapixelFolder()
{
    static PictureFolder folder(twelveMegapixelKinds(), countFromEnvironment("PREVIEW_BENCH_FILES", 120));
    return folder;
}

PictureFolder& realLookingFolder()
{
    static PictureFolder folder(realLookingKinds(), countFromEnvironment("PREVIEW_BENCH_MIXED", 60));
    return folder;
}

std::vector<std::string> paths(const std::vector<Picture>& pictures)
{
    std::vector<std::string> result;
    for (const Picture& picture : pictures)
        result.push_back(picture.path);
    return result;
}

// The user's command in the folder of the files, its thumbnails removed after it.
double vipsOnFolder(const std::string& folder, const char* extension)
{
    std::string command = "cd " + folder + " && ls *." + extension + " | xargs -P " + std::to_string(cores())
        + " -n 4 vipsthumbnail -s 256";
    auto started = Clock::now();
    bool ok = spawnAndWait({ "sh", "-c", command });
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    spawnAndWait({ "sh", "-c", "rm -f " + folder + "/tn_*" });
    return ok ? seconds : -1;
}

bool djpegEighth(const std::string& file, int) { return spawnAndWait({ "djpeg", "-scale", "1/8", "-outfile", "/dev/null", file }); }

// A preview at the file's size whose picture fits the grid's 128 x 128; an EXIF turn may
// exchange the sides.
bool previewRight(Media* item, const PictureKind& kind)
{
    MediaPreview* preview = item ? item->grabPreview() : nullptr;
    bool right = preview && item->loadState == MediaPreviewOnlyLoaded
        && ((preview->width == kind.width && preview->height == kind.height) || kind.width == 0
            || (kind.orientation && preview->width == kind.height && preview->height == kind.width))
        && std::max(preview->pictureWidth, preview->pictureHeight) == 128;
    if (preview)
        preview->release();
    return right;
}

// The catalogue's preview builder asks the server for each file, preview only; the service's
// workers make and store the previews in a preview database made for this run. Done when every
// media has left the not-loaded state.
double runMediaServer(const std::string& folder, const std::vector<Picture>& pictures, bool& previewsRight)
{
    static int run = 0;
    std::string database = folder + "/previews" + std::to_string(++run);
    XMPManager::init();
    MediaServer::cleanup();
    MediaServer::server()->launchService(new ImageToolkitService);
    MediaServer::server()->initPreviewCache(String(database.c_str()), "PreviewDatabase.tyc");
    const int flags = MediaRequestPreviewOnly | MediaRequestFileThumbnail;
    auto started = Clock::now();
    std::vector<Media*> media = requestAndWait(paths(pictures), flags);
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    previewsRight = true;
    for (size_t i = 0; i < media.size(); ++i) {
        previewsRight = previewsRight && previewRight(media[i], *pictures[i].kind);
        if (media[i])
            media[i]->release();
    }
    MediaServer::cleanup();
    std::filesystem::remove_all(database);
    return seconds;
}

// Ours, then the anchors, on the pictures of the folder with the extension.
void previewsAgainstAnchors(benchmark::State& state, PictureFolder& folder, const char* extension, bool withDjpeg)
{
    if (!folder.ok) {
        state.SkipWithError("convert or exiftool did not make the pictures");
        return;
    }
    std::vector<Picture> pictures = folder.withExtension(extension);
    for (auto _ : state) {
        std::string load = loadDescription();
        resetPeakMemory();
        bool previewsRight = false;
        double processorBefore = processorSeconds(RUSAGE_SELF);
        double ours = runMediaServer(folder.folder, pictures, previewsRight);
        double ourProcessor = processorSeconds(RUSAGE_SELF) - processorBefore;
        double ourPeak = peakMemoryMB();
        double vips = vipsOnFolder(folder.folder + "/" + extension, extension);
        double anchorsBefore = processorSeconds(RUSAGE_CHILDREN);
        double djpeg = withDjpeg ? runAnchor(paths(pictures), djpegEighth) : 1;
        double djpegProcessor = processorSeconds(RUSAGE_CHILDREN) - anchorsBefore;
        if (!previewsRight || vips < 0 || djpeg < 0) {
            state.SkipWithError(!previewsRight ? "a preview is missing or wrong" : "an anchor failed");
            return;
        }
        state.SetIterationTime(ours);
        double count = double(pictures.size());
        state.counters["files_per_s"] = count / ours;
        state.counters["vips_files_per_s"] = count / vips;
        state.counters["time_vs_vips(goal<=1)"] = ours / vips;
        if (withDjpeg) {
            state.counters["djpeg_files_per_s"] = count / djpeg;
            state.counters["time_vs_djpeg(goal<=1.5)"] = ours / djpeg;
            // The processor time both took: the figure least moved by other work on the machine.
            state.counters["processor_vs_djpeg"] = ourProcessor / djpegProcessor;
        }
        state.counters["peak_MB(goal<400)"] = ourPeak;
        state.SetLabel(load);
    }
}

void previewsOfTwelveMegapixelJPEGs(benchmark::State& state)
{
    previewsAgainstAnchors(state, twelveMegapixelFolder(), "jpg", true);
}
BENCHMARK(previewsOfTwelveMegapixelJPEGs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

void previewsOfRealLookingJPEGs(benchmark::State& state)
{
    previewsAgainstAnchors(state, realLookingFolder(), "jpg", true);
}
BENCHMARK(previewsOfRealLookingJPEGs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

void previewsOfLargePNGs(benchmark::State& state) { previewsAgainstAnchors(state, realLookingFolder(), "png", false); }
BENCHMARK(previewsOfLargePNGs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

} // namespace
