// Previews of folders of pictures on all cores, through the media server as the catalogue's
// preview builder asks for them, each repetition on a fresh preview database, against two
// anchors run in the same process on the same files:
// - vipsthumbnail as a user runs it on a folder: `ls *.jpg | xargs -P <cores> -n 4 vipsthumbnail -s 256`;
// - djpeg -scale 1/8, one process per file on every core: the DCT's own limit of a scaled decode.
// Two folders: copies of a few 12-megapixel JPEGs (PREVIEW_BENCH_FILES, 120 by default), and
// real-looking pictures made with noise so that they compress like photographs (progressive and
// baseline, 4:2:0, 4:2:2 and 4:4:4, grey, CMYK, turned by EXIF, 1 to 15 megapixels;
// PREVIEW_BENCH_MIXED copies, 60 by default), with large PNGs beside them (no djpeg limit).
// A third folder is like one of desktop backgrounds: gradients, shapes and a little noise, 1 to
// 15 megapixels, as PNGs (RGB, RGBA, palette, grey, 16-bit, interlaced), JPEGs and TIFFs (strips
// and tiles, LZW, deflate and none, 16-bit; PREVIEW_BENCH_DESKTOP copies, 48 by default).
// A fourth holds only TIFFs of 5120 x 2880 of those kinds (PREVIEW_BENCH_LARGE_TIFFS copies, 24
// by default), for the peak of many large decodes at once.
// PREVIEW_BENCH_PHOTO names a JPEG whose copies fill the first folder instead (a camera's own
// photograph; its size is then not checked).
// Counters: files per second, peak memory of this process, and the ratios the goals are stated in.
// The whole-process form runs the first folder's previews as a run of the program does them,
// in a process of their own (media_PreviewProcess beside this benchmark), from its exec to its
// exit, the preview database's close included, against djpeg's processes, in alternating turns.
#include "FileBenchSupport.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/formats/ImageToolkitService.h"
#include "metadata/XMPManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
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

// A backdrop's gradient under plasma, lightly noised, with shapes drawn on it: smooth, as
// desktop backgrounds are, yet no runs a compressor takes for free.
std::vector<std::string> backdrop(int width, int height, std::vector<std::string> output)
{
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    auto at = [&](double x, double y) {
        return std::to_string(int(x * width)) + "," + std::to_string(int(y * height));
    };
    std::vector<std::string> options { "-seed", std::to_string(width * 3 + height), "-size", size,
        "gradient:#1d3557-#e9c46a", "(", "-size", size, "plasma:", ")", "-compose", "overlay", "-composite",
        "-attenuate", "0.15", "+noise", "Gaussian", "-fill", "#ffffff50", "-draw",
        "circle " + at(0.6, 0.45) + " " + at(0.6, 0.8), "-fill", "#10204080", "-draw",
        "polygon " + at(0.05, 0.9) + " " + at(0.4, 0.3) + " " + at(0.75, 0.95), "-alpha", "off", "-depth", "8" };
    options.insert(options.end(), output.begin(), output.end());
    return options;
}

// The PNGs, JPEGs and TIFFs of a folder like the desktop's backgrounds. An alpha ramp for the
// RGBA ones (backgrounds with a clear part for the desktop's colour).
std::vector<PictureKind> desktopKinds()
{
    std::vector<std::string> alphaRamp { "-alpha", "set", "-channel", "A", "-evaluate", "set", "85%", "+channel" };
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    return {
        { backdrop(3840, 2160, {}), {}, 3840, 2160, "png" },
        { backdrop(5120, 2880, {}), {}, 5120, 2880, "png" },
        { backdrop(2560, 1600, with(alphaRamp, { "-define", "png:color-type=6" })), {}, 2560, 1600, "png" },
        { backdrop(1920, 1080, { "-colors", "240", "-define", "png:color-type=3" }), {}, 1920, 1080, "png" },
        { backdrop(2560, 1440, { "-colorspace", "Gray" }), {}, 2560, 1440, "png" },
        { backdrop(3840, 2400, { "-depth", "16" }), {}, 3840, 2400, "png" },
        { backdrop(1920, 1200, { "-interlace", "PNG" }), {}, 1920, 1200, "png" },
        { backdrop(4500, 3000, {}), {}, 4500, 3000, "png" },
        { backdrop(1366, 768, {}), {}, 1366, 768, "png" },
        { backdrop(3440, 1440, { "-interlace", "PNG" }), {}, 3440, 1440, "png" },
        { backdrop(3840, 2160, { "-quality", "92" }), {}, 3840, 2160, "jpg" },
        { backdrop(5120, 2880, { "-interlace", "Plane", "-quality", "90" }), {}, 5120, 2880, "jpg" },
        { backdrop(1920, 1080, { "-quality", "90" }), {}, 1920, 1080, "jpg" },
        { backdrop(2560, 1440, { "-sampling-factor", "1x1", "-quality", "95" }), {}, 2560, 1440, "jpg" },
        { backdrop(3840, 2160, { "-compress", "LZW" }), {}, 3840, 2160, "tif" },
        { backdrop(2560, 1600, { "-compress", "Zip", "-define", "tiff:tile-geometry=256x256" }), {}, 2560, 1600,
            "tif" },
        { backdrop(1920, 1080, { "-compress", "None" }), {}, 1920, 1080, "tif" },
        { backdrop(3000, 2000, { "-depth", "16", "-compress", "Zip" }), {}, 3000, 2000, "tif" },
        { backdrop(4000, 3000, { "-compress", "LZW", "-define", "tiff:tile-geometry=512x512" }), {}, 4000, 3000,
            "tif" },
    };
}

// The desktop's TIFF kinds, each at 5120 x 2880.
std::vector<PictureKind> largeTIFFKinds()
{
    std::vector<PictureKind> kinds;
    for (std::vector<std::string> output : std::vector<std::vector<std::string>> { { "-compress", "LZW" },
             { "-compress", "Zip", "-define", "tiff:tile-geometry=256x256" }, { "-compress", "None" },
             { "-depth", "16", "-compress", "Zip" }, { "-compress", "LZW", "-define", "tiff:tile-geometry=512x512" } })
        kinds.push_back({ backdrop(5120, 2880, output), {}, 5120, 2880, "tif" });
    return kinds;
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
        for (const char* extension : { "jpg", "png", "tif" })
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

    std::vector<Picture> withExtensions(const std::vector<std::string>& extensions) const
    {
        std::vector<Picture> chosen;
        for (const Picture& picture : pictures)
            if (std::find(extensions.begin(), extensions.end(), picture.kind->extension) != extensions.end())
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

PictureFolder& desktopFolder()
{
    static PictureFolder folder(desktopKinds(), countFromEnvironment("PREVIEW_BENCH_DESKTOP", 48));
    return folder;
}

PictureFolder& largeTIFFFolder()
{
    static PictureFolder folder(largeTIFFKinds(), countFromEnvironment("PREVIEW_BENCH_LARGE_TIFFS", 24));
    return folder;
}

std::vector<std::string> paths(const std::vector<Picture>& pictures)
{
    std::vector<std::string> result;
    for (const Picture& picture : pictures)
        result.push_back(picture.path);
    return result;
}

// The user's command on the files of the extensions (each in the subfolder named after it),
// its thumbnails removed after it.
double vipsOnFolder(const std::string& folder, const std::vector<std::string>& extensions)
{
    std::string files;
    for (const std::string& extension : extensions)
        files += " " + extension + "/*." + extension;
    std::string command = "cd " + folder + " && ls" + files + " | xargs -P " + std::to_string(cores())
        + " -n 4 vipsthumbnail -s 256";
    auto started = Clock::now();
    bool ok = spawnAndWait({ "sh", "-c", command });
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    spawnAndWait({ "sh", "-c", "rm -f " + folder + "/*/tn_*" });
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

// Ours, then the anchors, on the pictures of the folder with the extensions.
void previewsAgainstAnchors(benchmark::State& state, PictureFolder& folder, const std::vector<std::string>& extensions,
    bool withDjpeg, const char* peakCounter = "peak_MB(goal<400)", const char* vipsCounter = "time_vs_vips(goal<=1)")
{
    if (!folder.ok) {
        state.SkipWithError("convert or exiftool did not make the pictures");
        return;
    }
    std::vector<Picture> pictures = folder.withExtensions(extensions);
    for (auto _ : state) {
        std::string load = loadDescription();
        resetPeakMemory();
        bool previewsRight = false;
        double processorBefore = processorSeconds(RUSAGE_SELF);
        double ours = runMediaServer(folder.folder, pictures, previewsRight);
        double ourProcessor = processorSeconds(RUSAGE_SELF) - processorBefore;
        double ourPeak = peakMemoryMB();
        double vips = vipsOnFolder(folder.folder, extensions);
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
        state.counters[vipsCounter] = ours / vips;
        if (withDjpeg) {
            state.counters["djpeg_files_per_s"] = count / djpeg;
            state.counters["time_vs_djpeg(goal<=1.2)"] = ours / djpeg;
            // The processor time both took: the figure least moved by other work on the machine.
            state.counters["processor_vs_djpeg"] = ourProcessor / djpegProcessor;
        }
        state.counters[peakCounter] = ourPeak;
        state.SetLabel(load);
    }
}

// The tool beside this benchmark's own executable.
std::string previewProcessTool()
{
    std::error_code failed;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return (self.parent_path() / "media_PreviewProcess").string();
}

// The steady clock's seconds at each of the tool's phases, read from the file it wrote them to.
std::vector<double> readPhases(const std::string& path)
{
    std::vector<double> phases;
    std::ifstream in(path);
    for (double phase; in >> phase;)
        phases.push_back(phase);
    return phases;
}


// One run of the tool on a fresh database, timed from its spawn to its reaping; -1 when it
// failed. `phases` gets its spawn, main, set up, all stored, database closed and reaped times.
double previewProcess(const std::string& folder, const std::vector<Picture>& pictures, std::vector<double>& phases)
{
    static int run = 0;
    std::string database = folder + "/wholeProcess" + std::to_string(++run);
    std::string phasesFile = database + ".phases";
    setenv("PREVIEW_PROCESS_PHASES", phasesFile.c_str(), 1);
    std::vector<std::string> command { previewProcessTool(), database };
    for (const Picture& picture : pictures)
        command.push_back(picture.path);
    double spawned = steadySeconds();
    bool ok = spawnAndWait(command);
    double reaped = steadySeconds();
    unsetenv("PREVIEW_PROCESS_PHASES");
    phases = readPhases(phasesFile);
    phases.insert(phases.begin(), spawned);
    phases.push_back(reaped);
    std::filesystem::remove_all(database);
    std::filesystem::remove(phasesFile);
    return ok && phases.size() == 6 ? reaped - spawned : -1;
}

// The previews of the 120 JPEGs as a whole process against djpeg's processes, one after the
// other, the first in turn changing each repetition, so that the machine's load falls on both.
void previewsOfTwelveMegapixelJPEGsAsWholeProcess(benchmark::State& state)
{
    PictureFolder& folder = twelveMegapixelFolder();
    if (!folder.ok) {
        state.SkipWithError("convert did not make the pictures");
        return;
    }
    std::vector<Picture> pictures = folder.withExtensions({ "jpg" });
    static int repetition = 0;
    for (auto _ : state) {
        std::string load = loadDescription();
        double whole = 0, djpeg = 0, wholeProcessor = 0, djpegProcessor = 0;
        std::vector<double> phases;
        auto runOurs = [&] {
            double before = processorSeconds(RUSAGE_CHILDREN);
            whole = previewProcess(folder.folder, pictures, phases);
            wholeProcessor = processorSeconds(RUSAGE_CHILDREN) - before;
        };
        auto runDjpeg = [&] {
            double before = processorSeconds(RUSAGE_CHILDREN);
            djpeg = runAnchor(paths(pictures), djpegEighth);
            djpegProcessor = processorSeconds(RUSAGE_CHILDREN) - before;
        };
        if (repetition++ % 2 == 0) {
            runOurs();
            runDjpeg();
        } else {
            runDjpeg();
            runOurs();
        }
        if (whole < 0 || djpeg < 0) {
            state.SkipWithError(whole < 0 ? "the preview process failed" : "djpeg failed");
            return;
        }
        state.SetIterationTime(whole);
        state.counters["djpeg_s"] = djpeg;
        state.counters["whole_vs_djpeg(goal<=1.2)"] = whole / djpeg;
        state.counters["processor_vs_djpeg"] = wholeProcessor / djpegProcessor;
        // Where the whole process's time goes: exec to main, the server's and database's set-up,
        // the previews, the database's close (the quit), and the exit after it.
        state.counters["start_s"] = phases[1] - phases[0];
        state.counters["setup_s"] = phases[2] - phases[1];
        state.counters["previews_s"] = phases[3] - phases[2];
        state.counters["previews_vs_djpeg"] = (phases[3] - phases[2]) / djpeg;
        state.counters["close_s"] = phases[4] - phases[3];
        state.counters["exit_s"] = phases[5] - phases[4];
        state.SetLabel(load);
    }
}
BENCHMARK(previewsOfTwelveMegapixelJPEGsAsWholeProcess)
    ->Iterations(1)
    ->Repetitions(6)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();

void previewsOfTwelveMegapixelJPEGs(benchmark::State& state)
{
    previewsAgainstAnchors(state, twelveMegapixelFolder(), { "jpg" }, true);
}
BENCHMARK(previewsOfTwelveMegapixelJPEGs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

void previewsOfRealLookingJPEGs(benchmark::State& state)
{
    previewsAgainstAnchors(state, realLookingFolder(), { "jpg" }, true);
}
BENCHMARK(previewsOfRealLookingJPEGs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

void previewsOfLargePNGs(benchmark::State& state) { previewsAgainstAnchors(state, realLookingFolder(), { "png" }, false); }
BENCHMARK(previewsOfLargePNGs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

// Decoded in rows and shrunk as they arrive, every core at work within the peak.
void previewsOfDesktopBackgrounds(benchmark::State& state)
{
    previewsAgainstAnchors(state, desktopFolder(), { "jpg", "png" }, false, "peak_MB(goal<200)", "time_vs_vips(goal<=0.8)");
}
BENCHMARK(previewsOfDesktopBackgrounds)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

void previewsOfDesktopPNGs(benchmark::State& state)
{
    previewsAgainstAnchors(state, desktopFolder(), { "png" }, false, "peak_MB(goal<200)", "time_vs_vips(goal<=0.8)");
}
BENCHMARK(previewsOfDesktopPNGs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

void previewsOfDesktopTIFFs(benchmark::State& state)
{
    previewsAgainstAnchors(state, desktopFolder(), { "tif" }, false, "peak_MB(goal<200)", "time_vs_vips(goal<=0.8)");
}
BENCHMARK(previewsOfDesktopTIFFs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

void previewsOfLargeTIFFs(benchmark::State& state)
{
    previewsAgainstAnchors(state, largeTIFFFolder(), { "tif" }, false, "peak_MB(goal<200)", "time_vs_vips(goal<=0.8)");
}
BENCHMARK(previewsOfLargeTIFFs)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseManualTime();

} // namespace
