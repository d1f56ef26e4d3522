// A folder of large JPEGs dropped on a fresh program: every file gets its preview, stored and
// shown in the grid. The scenario also measures the whole process as a user meets it (wall time
// from the program's start to every preview stored, and its peak memory from /proc) against
// djpeg -scale 1/8 run once per file on every core, in alternating rounds. A second one starts
// the program on the folder, as its command line does, and quits it, saving, once every preview
// is stored: the whole run, from the start to the process's end, against the same anchor. Both
// read:
//   JPEG_IMPORT_FILES   copies in the folder (8 by default),
//   JPEG_IMPORT_ROUNDS  rounds of the program and the anchor (1 by default),
//   JPEG_IMPORT_SHOT    a PNG file that receives the screen once the previews are shown.
// The figures are printed, never asserted.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <thread>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

int fromEnvironment(const char* name, int fallback)
{
    const char* value = getenv(name);
    return value && atoi(value) > 0 ? atoi(value) : fallback;
}

// The clock of the program's time stamps.
double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// VmHWM of the process, in MB.
double peakMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return -1;
}

// The processor time the process has taken, user and system, in seconds.
double processorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double childrenProcessorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct ImportRun {
    double seconds;
    // From the drop to every preview stored: its wall time and the processor time taken.
    double importSeconds;
    double importProcessorSeconds;
    double peak;
};

ImportRun importFolder(const fs::path& folder, const std::vector<fs::path>& files, const char* shot)
{
    size_t count = files.size();
    ProgramHome home;
    ProgramUnderTest program(home);
    double started = monotonicSeconds();
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    BrowserPanels panels(program, window);
    json bar = panels.groupsPathBar()["frame"];
    // A user drops on a window they see: the drop waits for its first frames.
    window.waitUntilDrawn();
    double processorAtDrop = processorSeconds(program.pid());
    program.ask({ { "command", "drop" }, { "window", window.index() }, { "paths", { folder.string() } },
        { "x", int(MainWindow::centreX(bar)) }, { "y", bar["y"].get<int>() + 80 } });
    // The import is timed from the moment the program holds the drop's events, as it holds a
    // desktop's drop: the control channel takes requests at the main thread's next tick only.
    double dropped = monotonicSeconds();
    program.waitUntil([&] { return program.ask("previews")["stored"].get<size_t>() >= count; },
        "every preview stored", 300s);
    // The program's own time of the last store: an answer waits for the next tick.
    double stored = program.ask("previews")["lastStoreTime"].get<double>();
    ImportRun run { stored - started, stored - dropped, processorSeconds(program.pid()) - processorAtDrop,
        peakMB(program.pid()) };

    json group = panels.importedGroup(folder.filename().string(), [](const json&) { return true; }, "the import");
    EXPECT_EQ(group["items"], count);
    for (const fs::path& file : files)
        EXPECT_TRUE(program.ask({ { "command", "previews" }, { "path", file.string() } })["holds"]) << file;
    program.waitUntil([&] { return panels.gridNames().size() == count; }, "every item in the grid");
    if (shot) {
        window.waitUntilDrawn();
        runFixtureTool({ "import", "-display", VirtualDisplay::shared().name(), "-window", "root", shot });
    }
    return run;
}

struct AnchorRun {
    double seconds;
    double processorSeconds;
};

// djpeg -scale 1/8 once per file, as many at once as there are cores.
AnchorRun djpegOnFolder(const fs::path& folder)
{
    std::string command = "cd " + folder.string() + " && ls *.jpg | xargs -P "
        + std::to_string(std::thread::hardware_concurrency()) + " -n 1 djpeg -scale 1/8 -outfile /dev/null";
    double started = monotonicSeconds();
    double processor = childrenProcessorSeconds();
    runFixtureTool({ "sh", "-c", command });
    return { monotonicSeconds() - started, childrenProcessorSeconds() - processor };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string load()
{
    std::ifstream average("/proc/loadavg");
    std::string one;
    average >> one;
    return one;
}

} // namespace

TEST(JPEGFolderImport, EveryLargeJPEGOfADroppedFolderGetsItsPreviewStored)
{
    ProgramHome fixtures;
    fs::path folder = fixtures.path() / "Large";
    std::vector<fs::path> files = makeLargeJPEGs(folder, fromEnvironment("JPEG_IMPORT_FILES", 8));
    int rounds = fromEnvironment("JPEG_IMPORT_ROUNDS", 1);

    std::vector<double> ours, imports, anchors, ratios, importRatios, processorRatios, peaks;
    for (int round = 0; round < rounds; ++round) {
        std::string before = load();
        ImportRun run = importFolder(folder, files, round == rounds - 1 ? getenv("JPEG_IMPORT_SHOT") : nullptr);
        AnchorRun djpeg = djpegOnFolder(folder);
        double anchor = djpeg.seconds;
        processorRatios.push_back(run.importProcessorSeconds / djpeg.processorSeconds);
        ours.push_back(run.seconds);
        imports.push_back(run.importSeconds);
        importRatios.push_back(run.importSeconds / anchor);
        peaks.push_back(run.peak);
        anchors.push_back(anchor);
        ratios.push_back(run.seconds / anchor);
        printf("round %d: program %.3f s (from the drop %.3f s, %.2f s of processor, peak %.1f MB), djpeg %.3f s "
               "(%.2f s of processor), ratios %.3f and %.3f (processor %.3f), load %s-%s\n",
            round, run.seconds, run.importSeconds, run.importProcessorSeconds, run.peak, anchor, djpeg.processorSeconds,
            run.seconds / anchor, run.importSeconds / anchor, processorRatios.back(), before.c_str(), load().c_str());
    }
    printf("%zu files, medians: program %.3f s (from the drop %.3f s), djpeg %.3f s, ratios %.3f and %.3f (from the "
           "drop; processor %.3f), peak %.1f MB\n",
        files.size(), median(ours), median(imports), median(anchors), median(ratios), median(importRatios),
        median(processorRatios), median(peaks));
}

// The program started on the folder as its command line does: every preview stored, then
// Ctrl+Q and Save. What the run stored is there at the next start.
TEST(JPEGFolderImport, AProgramStartedOnTheFolderStoresEveryPreviewAndEndsAtItsQuit)
{
    ProgramHome fixtures;
    fs::path folder = fixtures.path() / "Large";
    std::vector<fs::path> files = makeLargeJPEGs(folder, fromEnvironment("JPEG_IMPORT_FILES", 8));
    int rounds = fromEnvironment("JPEG_IMPORT_ROUNDS", 1);

    std::vector<double> runs, quits, ratios;
    for (int round = 0; round < rounds; ++round) {
        std::string before = load();
        ProgramSession session;
        double started = monotonicSeconds();
        session.start({ folder.string() });
        session.program->waitUntil(
            [&] { return session.program->ask("previews")["stored"].get<size_t>() >= files.size(); },
            "every preview stored", 300s);
        double quitAsked = monotonicSeconds();
        session.quitSaving();
        double ended = monotonicSeconds();
        double anchor = djpegOnFolder(folder).seconds;
        runs.push_back(ended - started);
        quits.push_back(ended - quitAsked);
        ratios.push_back(runs.back() / anchor);
        printf("round %d: whole run %.3f s (the quit, its dialog answered, %.3f s), djpeg %.3f s, ratio %.3f, "
               "load %s-%s\n",
            round, runs.back(), quits.back(), anchor, ratios.back(), before.c_str(), load().c_str());

        if (round == rounds - 1) {
            session.start();
            EXPECT_EQ(session.panels->currentCatalogue()["items"], files.size());
            for (const fs::path& file : files)
                EXPECT_TRUE(session.program->ask({ { "command", "previews" }, { "path", file.string() } })["holds"])
                    << file;
            session.quitSaving();
        }
    }
    printf("%zu files, medians: whole run %.3f s, quit %.3f s, ratio %.3f\n", files.size(), median(runs),
        median(quits), median(ratios));
}
