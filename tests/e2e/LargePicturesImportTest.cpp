// A folder of large PNG and TIFF pictures (12 megapixels, interlaced, 16-bit, tiled, one tagged to
// be turned) imported as a user drops it: every cell of the grid shows its picture's colours, the
// tagged one turned, and the run's peak memory is written to the test's record.

#include "e2e/support/ProgramSession.h"
#include "e2e/support/ScreenPixels.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Each picture by a colour only its thumbnail has, and how ImageMagick writes it.
struct LargePicture {
    const char* name;
    const char* file;
    const char* gradient;
    std::vector<std::string> options;
    std::function<bool(int, int, int)> accepts;
};

const LargePicture pictures[] = {
    { "plain", "plain.png", "gradient:red-darkred", {}, [](int r, int g, int b) { return r > 120 && g < 50 && b < 50; } },
    { "interlaced", "interlaced.png", "gradient:lime-darkgreen", { "-interlace", "PNG" },
        [](int r, int g, int b) { return g > 90 && r < 50 && b < 50; } },
    { "deep", "deep.png", "gradient:blue-navy", { "-depth", "16" },
        [](int r, int g, int b) { return b > 120 && r < 50 && g < 50; } },
    { "tiled", "tiled.tif", "gradient:yellow-olive", { "-compress", "LZW", "-define", "tiff:tile-geometry=256x256" },
        [](int r, int g, int b) { return r > 120 && g > 120 && b < 50; } },
    { "strips", "strips.tif", "gradient:orange-sienna", { "-depth", "16", "-compress", "Zip" },
        [](int r, int g, int b) { return r > 150 && g > 60 && g < 175 && b < 70; } },
};

// The cyan and the magenta halves of a cyan-to-magenta gradient.
bool isCyan(int r, int g, int b) { return b > 180 && g > r + 100; }
bool isMagenta(int r, int g, int b) { return b > 180 && r > g + 100; }

// Stored with cyan on top and magenta below, tagged to be shown a quarter turned clockwise.
void makeTurnedPicture(const fs::path& file)
{
    runFixtureTool({ "convert", "-size", "3000x2000", "gradient:cyan-magenta", "-compress", "LZW", "-orient", "RightTop",
        file.string() });
}

void makeFolder(const fs::path& folder)
{
    fs::create_directories(folder);
    for (const LargePicture& picture : pictures) {
        std::vector<std::string> command { "convert", "-size", "4000x3000", picture.gradient, "-attenuate", "0.2", "+noise",
            "Gaussian" };
        command.insert(command.end(), picture.options.begin(), picture.options.end());
        command.push_back((folder / picture.file).string());
        runFixtureTool(command);
    }
    makeTurnedPicture(folder / "turned.tif");
}

// The peak resident memory of the process, from /proc.
std::string peakMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return line.substr(6);
    return "unknown";
}

} // namespace

TEST(LargePicturesImport, EveryPreviewShowsItsPicture)
{
    ProgramSession session;
    fs::path folder = session.home.path() / "Backgrounds";
    makeFolder(folder);
    session.start();
    ProgramUnderTest& program = *session.program;
    MainWindow& window = *session.window;
    BrowserPanels& panels = *session.panels;
    json group = panels.dropFolder(folder, 0);
    EXPECT_EQ(group["items"], 6) << group.dump();
    program.waitUntil([&] { return panels.gridNames().size() == 6; }, "the six items in the grid");

    json windowFrame = window.description()["frame"];
    auto cellPixels = [&](const char* name) {
        window.waitUntilDrawn();
        json cell = panels.cellNamed(name);
        cell["x"] = cell["x"].get<double>() + windowFrame["x"].get<double>();
        cell["y"] = cell["y"].get<double>() + windowFrame["y"].get<double>();
        return screenPixels(cell);
    };
    for (const LargePicture& picture : pictures)
        program.waitUntil(
            [&] { return cellPixels(picture.name).any(picture.accepts); }, std::string("the thumbnail of ") + picture.name);
    // Turned a quarter clockwise: cyan on the right of magenta, level with it (once, not twice:
    // turned twice it would be the wrong way round, left unturned cyan would be above).
    auto isTurned = [](const ScreenPixels& pixels) {
        auto cyan = pixels.centre(isCyan);
        auto magenta = pixels.centre(isMagenta);
        return cyan && magenta && cyan->first > magenta->first + 5 && std::abs(cyan->second - magenta->second) < 3;
    };
    program.waitUntil([&] { return isTurned(cellPixels("turned")); }, "the turned picture's thumbnail, turned");
    ::testing::Test::RecordProperty("peak_memory", peakMemory(program.pid()));
}
