// A folder of rated pictures and a movie, tagged by exiftool, imported at a start on it; the
// run quits without saving its catalogue, and the next start on the folder imports the files
// anew from what the preview and metadata stores hold: its cells show the stars the files hold,
// without a click on each.

#include "e2e/support/FileRatings.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class KnownFilesImport : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        folder = home.path() / "Shoot";
        fs::create_directories(folder);
        runFixtureTool({ "convert", "-size", "320x240", "gradient:red-blue", (folder / "beach.jpg").string() });
        runFixtureTool({ "convert", "-size", "240x320", "gradient:green-yellow", (folder / "dune.jpg").string() });
        runFixtureTool({ "convert", "-size", "300x200", "gradient:cyan-magenta", (folder / "scan.tif").string() });
        runFixtureTool({ "convert", "-size", "200x200", "xc:orange", (folder / "shot.png").string() });
        runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-c:v",
            "mpeg4", (folder / "walk.mp4").string() });
        int rating = 0;
        for (const char* name : { "beach.jpg", "dune.jpg", "scan.tif", "shot.png", "walk.mp4" }) {
            ++rating;
            runFixtureTool({ "exiftool", "-q", "-q", "-overwrite_original", "-XMP-xmp:Rating=" + std::to_string(rating),
                "-XMP-photoshop:City=Town " + std::to_string(rating), (folder / name).string() });
        }
    }

    // The stars the grid shows, by name; empty until it shows every file of the folder.
    Ratings shownRatings()
    {
        Ratings shown = gridRatings(*panels);
        return shown.size() == expected.size() ? shown : Ratings {};
    }

    void waitForTheFilesRatings(const std::string& when)
    {
        Ratings shown;
        try {
            program->waitUntil(
                [&] {
                    shown = shownRatings();
                    return shown == expected;
                },
                "the stars of every file " + when, 30s);
        } catch (const ProgramFailure& failure) {
            ADD_FAILURE() << failure.what() << "\nshown: " << describe(shown) << "\nfiles: " << describe(expected);
        }
    }

    fs::path folder;
    Ratings expected;
};

} // namespace

TEST_F(KnownFilesImport, ARunAfterOneThatDidNotSaveShowsTheStarsOfTheFilesItImportsAgain)
{
    expected = ratingsInFiles(folder, { "jpg", "tif", "png", "mp4" });
    ASSERT_EQ(expected, (Ratings { { "beach", 1 }, { "dune", 2 }, { "scan", 3 }, { "shot", 4 }, { "walk", 5 } }));

    start({ folder.string() });
    waitForTheFilesRatings("at the first start");
    program->waitUntil([&] { return program->ask("previews")["stored"].get<size_t>() >= expected.size(); },
        "every preview stored");
    quitWithoutSaving();

    start({ folder.string() });
    waitForTheFilesRatings("imported again at the next start");
    EXPECT_EQ(panels->currentCatalogue()["items"], expected.size());
    EXPECT_EQ(ratingsInFiles(folder, { "jpg", "tif", "png", "mp4" }), expected) << "the files keep their ratings";
    quitWithoutSaving();
}

// A quit while the previews are still made: the files whose previews were stored before it show
// their stars at the next start, though the catalogue ended before it heard of those previews,
// and so do those whose previews the workers stored during the quit.
TEST_F(KnownFilesImport, ARunQuitDuringItsImportShowsTheStarsOfEveryFileAtTheNextStart)
{
    fs::path many = home.path() / "Many";
    fs::create_directories(many);
    fs::path first = many / "p000.jpg";
    runFixtureTool({ "convert", "-size", "4000x3000", "plasma:fractal", "-seed", "7", first.string() });
    constexpr int count = 600;
    for (int index = 1; index < count; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.jpg", index);
        fs::copy_file(first, many / name);
    }
    for (int stars = 1; stars <= 5; ++stars) {
        std::vector<std::string> command { "exiftool", "-q", "-q", "-overwrite_original",
            "-XMP-xmp:Rating=" + std::to_string(stars) };
        for (int index = stars - 1; index < count; index += 5) {
            char name[16];
            std::snprintf(name, sizeof name, "p%03d.jpg", index);
            command.push_back((many / name).string());
        }
        runFixtureTool(command);
    }
    expected = ratingsInFiles(many, { "jpg" });
    ASSERT_EQ(expected.size(), size_t(count));

    start({ many.string() });
    program->waitUntil([&] { return program->ask("previews")["stored"].get<size_t>() >= 10; }, "a first previews stored");
    size_t storedAtTheQuit = program->ask("previews")["stored"].get<size_t>();
    quitWithoutSaving();

    start({ many.string() });
    waitForTheFilesRatings("after a quit with " + std::to_string(storedAtTheQuit) + " previews stored");
    EXPECT_EQ(ratingsInFiles(many, { "jpg" }), expected) << "the files keep their ratings";
    quitWithoutSaving();
}
