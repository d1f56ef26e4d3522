// Batch conversion as a user runs it: three pictures selected in the grid, Convert/Transform
// File(s)... in the Clip menu, Scale at 50 percent to JPEG into a chosen folder; then a movie to
// H.264; then two pictures to PNG from the keys alone. The results are read back with identify
// and ffprobe.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/ConvertDialog.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The files of the folder, once it holds `count` of them and their sizes held still.
std::vector<fs::path> waitForFiles(ProgramUnderTest& program, const fs::path& folder, size_t count)
{
    std::vector<fs::path> files;
    std::map<fs::path, uintmax_t> sizes;
    try {
        program.waitUntil(
            [&] {
                // Results are written beside their place under a hidden name first.
                std::map<fs::path, uintmax_t> now;
                for (const auto& entry : fs::directory_iterator(folder)) {
                    std::error_code gone;
                    uintmax_t size = entry.file_size(gone);
                    if (!gone && !entry.path().filename().string().starts_with("."))
                        now[entry.path()] = size;
                }
                // A result's name is taken by an empty file before its content is renamed over it.
                bool filled = std::all_of(now.begin(), now.end(), [](const auto& entry) { return entry.second > 0; });
                bool settled = now.size() == count && filled && now == sizes;
                sizes = now;
                return settled;
            },
            "the converted files in " + folder.string(), 240s);
    } catch (const ProgramFailure& failure) {
        // What the folder held when the wait ended tells a slow conversion from a stuck one.
        std::string held;
        for (const auto& [path, size] : sizes)
            held += " " + path.filename().string() + " (" + std::to_string(size) + " bytes)";
        throw ProgramFailure(std::string(failure.what()) + "; the folder held:" + (held.empty() ? " nothing" : held));
    }
    for (const auto& [path, size] : sizes)
        files.push_back(path);
    return files;
}

// The top-level group whose name begins so; null when there is none.
json groupNamedFrom(const json& root, const std::string& start)
{
    for (const json& group : root["subgroups"]) {
        if (group["name"].get<std::string>().starts_with(start))
            return group;
    }
    return nullptr;
}

// The program started on the session's home, the folder dropped into its grid.
void startWithShots(ProgramSession& session, const fs::path& shots, size_t items)
{
    session.start();
    session.panels->dropFolder(shots, 0);
    session.program->waitUntil([&] { return session.panels->gridNames().size() == items; }, "the dropped items in the grid");
}

} // namespace

TEST(Convert, ThreePicturesBecomeJPEGsAtHalfSizeAndAMovieBecomesH264)
{
    ProgramSession session;
    ProgramHome& home = session.home;
    fs::path shots = home.path() / "Shots";
    fs::create_directories(shots);
    const std::map<std::string, std::pair<int, int>> pictures { { "beach.png", { 200, 100 } },
        { "hill.jpg", { 120, 80 } }, { "tower.tif", { 64, 96 } } };
    for (const auto& [name, size] : pictures)
        runFixtureTool({ "convert", "-size", std::to_string(size.first) + "x" + std::to_string(size.second),
            "gradient:red-blue", (shots / name).string() });
    runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-c:v",
        "mpeg4", (shots / "walk.avi").string() });

    startWithShots(session, shots, 4);
    ProgramUnderTest& program = *session.program;
    MainWindow& window = *session.window;
    BrowserPanels& panels = *session.panels;

    panels.clickNamed("beach");
    panels.clickNamed("hill", { "ctrl" });
    panels.clickNamed("tower", { "ctrl" });
    ConvertDialog dialog(program, window);
    window.chooseMenuItem("Clip", "Convert/Transform File(s)...");
    dialog.toggle("scaleOn", true);
    dialog.typeInto("scaleWidth", "50");
    dialog.typeInto("scaleHeight", "50");
    dialog.choosePopupItem("imageDestImageFormat", "jpg");
    fs::path pictureFolder = home.path() / "Converted pictures";
    dialog.convertInto(pictureFolder);

    std::vector<fs::path> converted = waitForFiles(program, pictureFolder, 3);
    for (const fs::path& file : converted) {
        std::string stem = file.stem().string();
        auto source = std::find_if(pictures.begin(), pictures.end(),
            [&](const auto& entry) { return fs::path(entry.first).stem() == stem; });
        ASSERT_NE(source, pictures.end()) << file;
        std::string identified = fixtureToolOutput({ "identify", "-format", "%m %w %h", file.string() });
        EXPECT_EQ(identified,
            "JPEG " + std::to_string(source->second.first / 2) + " " + std::to_string(source->second.second / 2))
            << file;
    }

    // The run ends by importing its results into a group of their own, which the grid, showing
    // the whole catalogue, lays out anew: until then the movie's cell is not where it will be.
    program.waitUntil(
        [&] {
            json results = groupNamedFrom(panels.groups(), "Converted clips ");
            return !results.is_null() && results["items"] == 3 && panels.currentCatalogue()["workingThreads"] == 0
                && panels.gridNames().size() == 7;
        },
        "the converted pictures imported and shown in the grid");

    // The movie alone, at its own size, to a format of H.264.
    panels.clickNamed("walk");
    window.chooseMenuItem("Clip", "Convert/Transform File(s)...");
    dialog.toggle("scaleOn", false);
    dialog.choosePopupItem("outputDest", "Movies");
    dialog.choosePopupItem("movieCodec", "MPEG-4");
    fs::path movieFolder = home.path() / "Converted movies";
    dialog.convertInto(movieFolder);
    std::vector<fs::path> movies = waitForFiles(program, movieFolder, 1);
    std::string probed = fixtureToolOutput({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
        "stream=codec_name,width,height", "-of", "csv=p=0", movies.front().string() });
    EXPECT_EQ(probed, "h264,160,120\n") << movies.front();
}

// Two JPEGs to PNG with the dialog worked by the keys alone: Tab reaches the Image Format
// pop-up, whose ring shows; Space opens it, the arrows move to "png", Return chooses it and
// Return again presses Convert.
TEST(Convert, TheImageFormatIsChosenFromTheKeys)
{
    ProgramSession session;
    ProgramHome& home = session.home;
    fs::path shots = home.path() / "Shots";
    fs::create_directories(shots);
    for (const char* name : { "dune.jpg", "reef.jpg" })
        runFixtureTool({ "convert", "-size", "40x30", "gradient:red-blue", (shots / name).string() });

    startWithShots(session, shots, 2);
    ProgramUnderTest& program = *session.program;
    MainWindow& window = *session.window;
    BrowserPanels& panels = *session.panels;
    panels.clickNamed("dune");
    panels.clickNamed("reef", { "ctrl" });
    ConvertDialog dialog(program, window);
    window.chooseMenuItem("Clip", "Convert/Transform File(s)...");

    const std::string format = "imageDestImageFormat";
    json popup = dialog.viewWithID(format);
    std::vector<std::string> titles;
    for (const json& item : popup["items"])
        titles.push_back(item.value("title", std::string()));
    auto png = std::find(titles.begin(), titles.end(), "png");
    ASSERT_NE(png, titles.end()) << popup["items"].dump();
    int pngIndex = int(png - titles.begin());
    int startIndex = int(popup["value"].get<double>());
    ASSERT_NE(startIndex, pngIndex) << "the format starts elsewhere than png";

    for (int tabs = 0; tabs < 40 && !dialog.viewWithID(format).value("focusRing", false); ++tabs) {
        window.key("Tab");
        program.waitForTicks(2);
    }
    ASSERT_TRUE(dialog.viewWithID(format).value("focusRing", false)) << "Tab never reached the Image Format";

    window.key("Space");
    program.waitUntil([&] { return dialog.viewWithID(format).value("open", false); }, "the format list to open");
    for (int step = startIndex; step != pngIndex; step += pngIndex > startIndex ? 1 : -1)
        window.key(pngIndex > startIndex ? "Down" : "Up");
    window.key("Return");
    program.waitUntil(
        [&] {
            json now = dialog.viewWithID(format);
            return !now.value("open", false) && int(now["value"].get<double>()) == pngIndex;
        },
        "png chosen");

    fs::path folder = home.path() / "As PNG";
    fs::create_directories(folder);
    program.ask({ { "command", "answerPanel" }, { "paths", { folder.string() } } });
    window.key("Return");
    for (const fs::path& file : waitForFiles(program, folder, 2)) {
        EXPECT_EQ(file.extension(), ".png") << file;
        EXPECT_EQ(fixtureToolOutput({ "identify", "-format", "%m %w %h", file.string() }), "PNG 40 30") << file;
    }
}
