// The gallery export of many large photographs, in two languages on all cores, against
// resizing the same photographs to the same two sizes with vipsthumbnail on all cores.
// Goal: the export takes at most 1.5 times as long ("ratio" at most 1.5).
//
// QF_BENCH_GALLERY_PICTURES (default 1000) and QF_BENCH_GALLERY_SIZE (default 4000x3000, 12 MP)
// set the work. The photographs are hard links to a few JPEGs that ImageMagick makes on the first
// run, kept in the fixture folder (QF_BENCH_FIXTURES, else "fixtures" beside the benchmark) for
// the next runs. Run it on fewer cores with taskset: both sides take the processors allowed.

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Timer.h"
#include "media/FreeImageService.h"
#include "media/MediaServer.h"
#include "metadata/XMPManager.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/SystemImageSource.h"
#include "platform/linux/SystemInfo.h"
#include "webexport/HTMLExportThread.h"
#include "webexport/MBHTMLModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Builds a temporary home with a folder of photographs, then times one gallery export and one
// round of vipsthumbnail processes over the same paths. GallerySetting holds what both sides
// share: the folder, the paths and the flags that tell whether a step worked. It must exist before
// either side runs, because its constructor sets the environment and starts the media server; its
// destructor takes both down again. The benchmark function checks the flags and reports an error
// in place of figures when one is false.
extern char** environ;

using namespace orvel;

namespace {

namespace fs = std::filesystem;

// Starts a program found through PATH and returns without waiting. The result goes to succeeded(),
// which reaps the process; -1 stands for a failed start.
pid_t spawn(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // The pointers borrow the strings of `arguments`, which outlive the call. posix_spawnp wants
    // them non-const and ended by a null pointer.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : -1;
}

// Blocks until the child ends; true only for a normal exit with status 0. The child > 0 test must
// come first: waitpid with -1 waits for any child and could reap another worker.
bool succeeded(pid_t child)
{
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A variable that is set but empty counts as unset.
std::string textSetting(const char* name, const char* fallback)
{
    const char* value = getenv(name);
    return value && *value ? value : fallback;
}

// The photographs' source pictures: a few plasma fractals, as busy as photographs, each made
// once per size and kept for later runs.
std::vector<std::string> sourcePictures(const std::string& size)
{
    // /proc/self/exe leads to the running benchmark, so the default folder does not depend on the
    // working directory.
    fs::path folder = fs::path(textSetting("QF_BENCH_FIXTURES", "")).empty()
        ? fs::read_symlink("/proc/self/exe").parent_path() / "fixtures"
        : fs::path(textSetting("QF_BENCH_FIXTURES", ""));
    folder /= "gallery-" + size;
    fs::create_directories(folder);
    const int distinct = 8;
    std::vector<std::string> pictures;
    std::vector<std::thread> makers;
    std::vector<bool> made(distinct, true);
    for (int i = 0; i < distinct; ++i) {
        std::string path = (folder / ("source" + std::to_string(i + 1) + ".jpg")).string();
        // Listed before the check for an existing file, so the result names all eight in order
        // whether they are new or kept.
        pictures.push_back(path);
        if (fs::exists(path))
            continue;
        // `i` and `path` are captured by copy, since both belong to a loop pass that is over while
        // the thread still runs.
        makers.emplace_back([&, i, path] {
            // Written aside and renamed: a run stopped midway leaves no half picture.
            std::string partial = path + ".part.jpg";
            // Each picture has its own seed, 1 to 8, so they differ. The partial name still ends
            // in .jpg, from which convert picks the format.
            made[size_t(i)] = succeeded(spawn({ "convert", "-seed", std::to_string(i + 1), "-size", size, "plasma:",
                                  "-quality", "90", partial }))
                && ::rename(partial.c_str(), path.c_str()) == 0;
        });
    }
    for (std::thread& maker : makers)
        maker.join();
    // One failure gives an empty list, which the constructor takes as "not made".
    for (bool ok : made)
        if (!ok)
            return {};
    return pictures;
}

// Unlike textSetting, the fallback serves only an unset variable: "0", a negative number, an empty
// value or plain words all give 1.
int setting(const char* name, int fallback)
{
    const char* value = getenv(name);
    return value ? std::max(1, std::atoi(value)) : fallback;
}

Dictionary* language(const char* code)
{
    auto* dictionary = new Dictionary;
    dictionary->setObject("__lang", new String(code));
    dictionary->setObject("__enabled", new Integer(1));
    return dictionary;
}

class GallerySetting {
public:
    GallerySetting()
    {
        // A writable array, because mkdtemp puts the name it chose over the X characters.
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        // Set before the calls below, so that paths they take from the environment fall inside the
        // temporary folder.
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        std::string size = textSetting("QF_BENCH_GALLERY_SIZE", "4000x3000");
        int count = setting("QF_BENCH_GALLERY_PICTURES", 1000);
        fs::create_directories(folder + "/photos");
        std::vector<std::string> sources = sourcePictures(size);
        made = !sources.empty();
        // Sources are dealt out in turn: with eight, photo9.jpg is source2.jpg, and 1000
        // photographs use each source 125 times. Testing `made` first keeps the modulo from
        // dividing by zero.
        for (int i = 0; made && i < count; ++i) {
            std::string path = folder + "/photos/photo" + std::to_string(i) + ".jpg";
            std::error_code linked;
            fs::create_hard_link(sources[size_t(i) % sources.size()], path, linked);
            // A hard link cannot cross file systems, so when the fixtures lie on another one than
            // /tmp the picture is copied.
            if (linked)
                fs::copy_file(sources[size_t(i) % sources.size()], path);
            photos.push_back(path);
        }
        XMPManager::init();
        MediaServer::cleanup();
        MediaServer::server()->launchService(new FreeImageService);
        MediaServer::server()->initPreviewCache(String((folder + "/previews").c_str()), "PreviewDatabase.tyc");
    }
    ~GallerySetting()
    {
        MediaServer::cleanup();
        // This removes only the links or copies; the source pictures keep their own names in the
        // fixture folder.
        fs::remove_all(folder);
    }

    // The export with previews of 160 x 120 and pictures fitted into 1024 x 768; seconds.
    double exportSeconds()
    {
        auto* library = new MediaBrowserLibrary;
        library->retain();
        auto* model = new MBHTMLModel;
        model->retain();
        auto* languages = new List;
        languages->add(language("en"));
        languages->add(language("fr"));
        model->setObject("languagesList", languages);
        model->setObject("imageConvertOn", new Double(1));
        model->setObject("imageScaleOn", new Double(1));
        auto* mode = new Dictionary;
        mode->setObject("index", new Integer(2));
        model->setObject("imageScaleMode", mode);
        model->setObject("imageScaleWidth", new Double(1024));
        model->setObject("imageScaleHeight", new Double(768));
        auto* selection = new List;
        selection->retain();
        for (size_t i = 0; i < photos.size(); ++i) {
            auto* file = new MediaBrowserFile;
            file->setURL(String(photos[i].c_str()), false);
            // The file's ID and its key in the library are the same number, one above its index:
            // photo0.jpg has 1.
            file->setURLID(int(i) + 1);
            file->mediaType = 2;
            file->retain();
            library->items()[int(i) + 1] = file;
            selection->add(file);
        }
        std::string destination = folder + "/out";
        // Emptied first, so that the later count sees only this run's pictures.
        fs::remove_all(destination);
        fs::create_directories(destination);
        auto* run = new HTMLExportThread(model, library, selection);
        run->retain();
        run->galleryName = "Bench";
        run->destinationFolder = destination.c_str();
        double start = Timer::timeStamp();
        // Called directly and not started as a thread, so the two time stamps enclose the call
        // itself.
        run->threadEntry();
        double seconds = Timer::timeStamp() - start;
        // Checked after the clock is read, to stay out of the time, and before the release, since
        // it needs the run's galleryFolder.
        exportRight = convertedRight(run->galleryFolder.asCString());
        run->release();
        selection->release();
        model->release();
        library->terminate();
        library->release();
        return seconds;
    }

    // vipsthumbnail over the same photographs, one process per processor, to the same sizes.
    double vipsSeconds()
    {
        // At least one, as the loop that deals out photographs advances by this number and would
        // never end with 0.
        int workers = std::max(1, sysNProcessors());
        std::string out = folder + "/vips";
        fs::remove_all(out);
        fs::create_directories(out + "/previews");
        fs::create_directories(out + "/media");
        double start = Timer::timeStamp();
        // One pass for each size. vipsthumbnail replaces %s with the photograph's base name. The
        // second pass starts when the first has ended, so no more than `workers` processes run at
        // once.
        for (const auto& [box, target] : { std::pair { "160x120", "/previews/%s.png" }, std::pair { "1024x768", "/media/%s.jpg" } }) {
            std::vector<pid_t> children;
            for (int w = 0; w < workers; ++w) {
                std::vector<std::string> command { "vipsthumbnail", "-s", box, "-o", out + target };
                // With 4 workers, worker 1 gets photographs 1, 5, 9 and so on; each photograph
                // goes to exactly one worker.
                for (size_t i = w; i < photos.size(); i += workers)
                    command.push_back(photos[i]);
                // Five words are the bare command. A worker without photographs is not started: 3
                // photographs on 8 processors make 3 processes.
                if (command.size() > 5)
                    children.push_back(spawn(command));
            }
            for (pid_t child : children)
                vipsOK = succeeded(child) && vipsOK;
        }
        return Timer::timeStamp() - start;
    }

    // Every photograph has its picture fitted into 1024 x 768 and its preview: a fast export that
    // skips or spoils pictures is no result.
    bool convertedRight(const std::string& gallery)
    {
        size_t media = 0;
        size_t previews = 0;
        bool sized = true;
        for (const auto& entry : fs::directory_iterator(gallery + "/media")) {
            ++media;
            // Three pictures are opened to check their size; the others are only counted.
            if (media <= 3) {
                SystemImageSource picture(entry.path().string());
                // The longer side must be exactly 1024: a 4000x3000 source shrinks by 0.256 to
                // 1024x768.
                sized = sized && std::max(picture.width(), picture.height()) == 1024
                    && std::min(picture.width(), picture.height()) <= 768;
            }
        }
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(gallery + "/previews"))
            ++previews;
        return sized && media == photos.size() && previews == photos.size();
    }

    std::string folder;
    std::vector<std::string> photos;
    // While this is false `photos` is empty, and the benchmark stops before either side runs.
    bool made { false };
    bool exportRight { false };
    // Starts true and is only ever cleared, so one failed process marks the whole run.
    bool vipsOK { true };
};

void exportAgainstVipsthumbnail(benchmark::State& state)
{
    GallerySetting setting;
    if (!setting.made) {
        state.SkipWithError("convert did not make the photograph");
        return;
    }
    double exported = 0;
    double resized = 0;
    for (auto _ : state) {
        exported = setting.exportSeconds();
        resized = setting.vipsSeconds();
        // Only the export's time is handed over; the vipsthumbnail time reaches the report as a
        // counter.
        state.SetIterationTime(exported);
    }
    if (!setting.exportRight) {
        state.SkipWithError("the gallery lacks pictures or has them at the wrong size");
        return;
    }
    if (!setting.vipsOK) {
        state.SkipWithError("vipsthumbnail (libvips-tools) did not run");
        return;
    }
    state.counters["pictures"] = double(setting.photos.size());
    state.counters["export_s"] = exported;
    state.counters["vips_s"] = resized;
    state.counters["ratio"] = resized > 0 ? exported / resized : 0;
}

} // namespace

// Manual time makes the benchmark report the seconds given to SetIterationTime, not the wall time
// of both sides together.
BENCHMARK(exportAgainstVipsthumbnail)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
