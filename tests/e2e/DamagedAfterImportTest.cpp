// Pictures imported whole and damaged while the program was closed (a JPEG cut short by a copy
// that stopped, a PNG overwritten by another program with text): at the next start the program
// reads them again, fails, and says which files and why, in the words an import gives; their
// items keep their kind, size and dimensions. Put back whole, they show their pictures again.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedAfterImport : public ::testing::Test, protected ProgramSession {
protected:
    struct Picture {
        std::string name;
        fs::path path;
        std::string whole;
        json item;
    };

    // The item as the grid shows it once its read brought its kind and size.
    json readItem(const std::string& name, long long size)
    {
        json found;
        program->waitUntil(
            [&] {
                found = itemNamed(name);
                return !found.is_null() && found["kind"] == 2 && found["size"] == size;
            },
            "the read of " + name);
        return found;
    }

    // The file's media, loaded for the grid, holds a preview with a picture.
    bool showsPicture(const fs::path& file)
    {
        json shown = program->ask({ { "command", "previews" }, { "path", file.string() } });
        return shown.value("kind", -1) == 2 && shown.value("picture", false);
    }
};

} // namespace

TEST_F(DamagedAfterImport, PicturesDamagedWhileTheProgramWasClosedAreNamedWithWhyAndKeepTheirItems)
{
    fs::path shots = home.path() / "Shots";
    fs::create_directories(shots);
    runFixtureTool({ "convert", "-size", "120x80", "gradient:red-blue", (shots / "photo.jpg").string() });
    runFixtureTool({ "convert", "-size", "60x40", "gradient:lime-navy", (shots / "shot.png").string() });
    runFixtureTool({ "convert", "-size", "50x50", "xc:orange", (shots / "kept.jpg").string() });
    std::vector<Picture> damaged { { "photo", shots / "photo.jpg", "", nullptr }, { "shot", shots / "shot.png", "", nullptr } };

    start();
    panels->dropFolder(shots, 0);
    for (Picture& picture : damaged) {
        picture.whole = ProgramHome::readFile(picture.path);
        picture.item = readItem(picture.name, (long long)picture.whole.size());
    }
    EXPECT_EQ(damaged[0].item["width"], 120);
    EXPECT_EQ(damaged[1].item["height"], 40);
    quitSaving();

    fs::resize_file(damaged[0].path, 100);
    writeBytes(damaged[1].path, "only some text\n");

    start();
    // The two reads end close together and share one report; on a machine slow enough to part
    // them, each has its own.
    std::map<std::string, std::string> reasons;
    while (reasons.size() < damaged.size()) {
        BrowserPanels::FileReport report = panels->closeFileReport("Unreadable Files");
        std::string count = report.reasons.size() == 1 ? "1 catalogued file could not be read:"
                                                       : "2 catalogued files could not be read:";
        EXPECT_EQ(report.message, count);
        ASSERT_FALSE(report.reasons.empty());
        reasons.insert(report.reasons.begin(), report.reasons.end());
    }
    EXPECT_EQ(reasons, (std::map<std::string, std::string> {
                                  { "photo.jpg", "damaged, or not a picture of its kind" },
                                  { "shot.png", "damaged, or not a picture of its kind" },
                              }));
    showGroup("Shots", "photo");
    for (const Picture& picture : damaged) {
        json item = itemNamed(picture.name);
        for (const char* known : { "kind", "size", "width", "height" })
            EXPECT_EQ(item[known], picture.item[known]) << picture.name << " " << known << ": " << item.dump();
    }
    program->waitUntil([&] { return showsPicture(shots / "kept.jpg"); }, "the picture of the file left whole");
    // The player's information line of the cut JPEG: what was known of it, and why it shows none.
    window->click(itemNamed("photo")["cell"]);
    const std::string known = "120 x 80 / ", why = " / damaged, or not a picture of its kind";
    program->waitUntil(
        [&] {
            for (const std::string& text : MainWindow::captionTexts(window->views()))
                if (text.starts_with(known) && text.ends_with(why))
                    return true;
            return false;
        },
        "the information line of what was known of the JPEG, and why it shows none");
    quitSaving();

    for (const Picture& picture : damaged)
        writeBytes(picture.path, picture.whole);

    start();
    showGroup("Shots", "photo");
    for (const Picture& picture : damaged) {
        program->waitUntil([&] { return showsPicture(picture.path); }, "the picture of " + picture.name + " again");
        json item = itemNamed(picture.name);
        for (const char* known : { "kind", "size", "width", "height" })
            EXPECT_EQ(item[known], picture.item[known]) << picture.name << " " << known << ": " << item.dump();
    }
    program->waitForTicks(20);
    EXPECT_TRUE(MainWindow::findViews(window->views(), [](const json& view) {
        return view["visible"] && view.value("caption", "") == "Unreadable Files";
    }).empty()) << "a report of files that read whole";
    quitSaving();
}
