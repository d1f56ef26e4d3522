// After the program was killed while it wrote ratings, and after other programs or a damaged
// catalogue got between two runs, the stars it shows are those its files hold, read back with
// exiftool, and none of its temporary files stays in the user's folder.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileRatings.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <thread>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Its pictures and their sidecars.
Ratings ratingsInFiles(const fs::path& folder) { return e2e::ratingsInFiles(folder, { "jpg", "tif", "xmp" }); }

// The writer's temporary files: "." + the name of the file it replaces + "." + 16 hex digits + ".tmp".
std::vector<std::string> temporaryFilesIn(const fs::path& folder)
{
    static const std::regex temporary(R"(^\..+\.[0-9a-f]{16}\.tmp$)");
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), temporary))
            found.push_back(entry.path().filename().string());
    return found;
}

bool isImportErrorDialog(const json& view) { return view["class"] == "QFImportErrorController"; }

bool isRetryButton(const json& view)
{
    return view["class"] == "Button" && view["visible"] && view.value("caption", "") == "Retry";
}

class FilesAgreeAfterKill : public ::testing::Test, protected ProgramSession {
protected:
    static constexpr size_t pictureCount = 18;

    // Nine JPEGs and nine TIFFs of about 1 MB, some tagged by exiftool with other fields, one
    // of them rated already, one with a sidecar that takes its metadata.
    void SetUp() override
    {
        folder = home.path() / "Pictures";
        fs::create_directories(folder);
        for (int index = 1; index <= 9; ++index) {
            std::string colour = "gradient:red-rgb(" + std::to_string(index * 25) + ",0,255)";
            runFixtureTool({ "convert", "-size", "320x240", colour, (folder / ("j0" + std::to_string(index) + ".jpg")).string() });
            runFixtureTool({ "convert", "-size", "600x580", colour, "-compress", "none",
                (folder / ("t0" + std::to_string(index) + ".tif")).string() });
        }
        for (const char* name : { "j02.jpg", "t03.tif", "t07.tif" })
            runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-dc:Title=Kept", "-IPTC:Keywords=Feld",
                "-EXIF:Artist=Someone", (folder / name).string() });
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-xmp:Rating=1", (folder / "j05.jpg").string() });
        runFixtureTool({ "exiftool", "-q", "-XMP-dc:Title=Beside", "-o", (folder / "j09.xmp").string(),
            (folder / "j09.jpg").string() });
    }


    // The grid's items with the stars it shows, by name; empty until it shows them all.
    Ratings shownRatings()
    {
        Ratings shown = gridRatings(*panels);
        if (shown.size() != pictureCount)
            shown.clear();
        return shown;
    }

    // The notices of a start after a kill hold the window's presses and keys until answered.
    // A picture being read at the kill was set aside as one that may have crashed the
    // program: Retry gives it back to the catalogue.
    void answerNotices()
    {
        std::vector<json> retry = MainWindow::findViews(window->views(), isRetryButton);
        if (!retry.empty()) {
            window->click(retry[0]["frame"]);
            program->waitUntil([&] { return MainWindow::findViews(window->views(), isImportErrorDialog).empty(); },
                "the import-error dialog answered");
        }
        for (size_t shown = MainWindow::shownDialogs(window->views()).size(); shown > 0; --shown) {
            window->key("Return");
            program->waitUntil([&] { return MainWindow::shownDialogs(window->views()).size() < shown; },
                "the notice answered");
        }
    }

    // The folder's group shown in the grid.
    void showFolder()
    {
        answerNotices();
        panels->clickNamed("Pictures");
        program->waitUntil([&] { return shownRatings().size() == pictureCount; }, "the folder's pictures in the grid");
    }

    // Once the program writes nothing more: what it shows then, which must be what the files hold.
    Ratings waitForAgreement(const std::string& when)
    {
        Ratings shown, files;
        int quietReads = 0;
        try {
            program->waitUntil(
                [&] {
                    bool idle = panels->currentCatalogue()["workingThreads"] == 0;
                    shown = shownRatings();
                    files = ratingsInFiles(folder);
                    quietReads = idle && !shown.empty() && shown == files ? quietReads + 1 : 0;
                    return quietReads >= 3;
                },
                "the stars shown to equal the files' ratings " + when, 60s);
        } catch (const ProgramFailure& failure) {
            ADD_FAILURE() << failure.what() << "\nshown: " << describe(shown) << "\nfiles: " << describe(files);
        }
        return files;
    }

    void saveAndQuit()
    {
        answerNotices();
        window->key("s", { "ctrl" });
        program->waitUntil([&] { return !panels->currentCatalogue()["dirty"].get<bool>(); }, "the catalogue saved");
        window->key("q", { "ctrl" });
        ASSERT_EQ(program->waitForExit(), 0);
    }

    // The whole folder imported, its pictures in the grid, and all of them selected.
    void importAndSelectAll()
    {
        panels->dropFolder(folder, 0);
        program->waitUntil([&] { return shownRatings().size() == pictureCount; }, "the folder's pictures in the grid");
        program->waitUntil([&] { return program->ask("previews")["stored"].get<int>() >= int(pictureCount); },
            "the previews stored");
        // Until the catalogue's recovery copy holds the import, a kill loses the import itself.
        fs::path copy = fs::path(panels->currentCatalogue()["path"].get<std::string>()).replace_extension(".backup");
        program->waitUntil([&] { return fs::exists(copy); }, "the import's recovery copy");
        // The ratings the files hold reach the stars after the previews: a key pressed before
        // would change the rating of j05 too, which shows none yet.
        program->waitUntil([&] { return shownRatings() == ratingsInFiles(folder); }, "the files' ratings shown");
        window->click(panels->grid()["objects"][0]["cell"]);
        window->key("a", { "ctrl" });
    }

    // Every picture rated with the key, once the files hold it.
    void rateAll(const std::string& key)
    {
        window->key(key);
        program->waitUntil(
            [&] {
                Ratings files = ratingsInFiles(folder);
                return std::all_of(files.begin(), files.end(), [&](const auto& file) { return std::to_string(file.second) == key; })
                    && panels->currentCatalogue()["workingThreads"] == 0;
            },
            "every file rated " + key);
    }

    fs::path folder;
};

} // namespace

TEST_F(FilesAgreeAfterKill, AKillWhileRatingsAreWrittenLeavesTheStarsShownEqualToTheFiles)
{
    start();
    importAndSelectAll();
    // Quick steps, as a user trying out ratings does; the kill comes while their writes run.
    for (const char* key : { "3", "2", "4" }) {
        window->key(key);
        program->waitForTicks(1);
    }
    program->sendSignal(SIGKILL);
    EXPECT_EQ(program->waitForExit(), 128 + SIGKILL);

    start();
    showFolder();
    Ratings agreed = waitForAgreement("after the restart");
    EXPECT_EQ(temporaryFilesIn(folder), std::vector<std::string>()) << "after the restart";
    // Every file ends with one of the ratings given, the last one if the program got that far.
    for (const auto& [name, rating] : agreed)
        EXPECT_TRUE(rating == 3 || rating == 2 || rating == 4) << name << " holds " << rating;

    saveAndQuit();
    EXPECT_EQ(temporaryFilesIn(folder), std::vector<std::string>()) << "after a clean quit";
    EXPECT_EQ(ratingsInFiles(folder), agreed) << "a clean quit changed ratings";
    start();
    showFolder();
    EXPECT_EQ(waitForAgreement("after a second restart"), agreed);
}

// One key gives all the selected pictures one star; killed while that is written, the command
// comes back whole or not at all, from the first grid on, and the warning says what came back.
TEST_F(FilesAgreeAfterKill, ARatingOfManyItemsComesBackWholeOrNotAtAllAfterAKill)
{
    start();
    importAndSelectAll();
    Ratings before = ratingsInFiles(folder);
    window->key("1");
    program->waitForTicks(1);
    program->sendSignal(SIGKILL);
    EXPECT_EQ(program->waitForExit(), 128 + SIGKILL);

    Ratings all = before;
    for (auto& [name, rating] : all)
        rating = 1;
    Ratings afterKill = ratingsInFiles(folder);
    bool writtenBeforeTheKill = afterKill == all;
    start();
    json views = window->views();
    showFolder();
    Ratings first = shownRatings();
    EXPECT_TRUE(first == all || first == before) << "first shown: " << describe(first);
    Ratings agreed = waitForAgreement("after the restart");
    EXPECT_TRUE(agreed == all || agreed == before) << "a part of the command came back: " << describe(agreed);

    // The warning counts the pictures whose files did not hold the star yet: at least those found
    // so after the kill, at most every picture the key changed (a file written just before the
    // kill may not have been noted as written).
    auto changed = std::count_if(before.begin(), before.end(), [](const auto& file) { return file.second != 1; });
    auto unwritten = std::count_if(afterKill.begin(), afterKill.end(), [](const auto& file) { return file.second != 1; });
    std::vector<std::string> captions = MainWindow::captionTexts(views);
    auto toldCount = [&]() -> long {
        static const std::regex cameBack(
            "The rating of ([0-9]+) items?, not yet written to (its file|their files), came back and is being written\\.");
        for (const std::string& caption : captions) {
            std::smatch match;
            if (std::regex_match(caption, match, cameBack))
                return std::stol(match[1].str());
        }
        return -1;
    }();
    if (!writtenBeforeTheKill) {
        EXPECT_GE(toldCount, long(unwritten)) << json(captions).dump();
        EXPECT_LE(toldCount, long(changed)) << json(captions).dump();
    } else if (toldCount < 0) {
        EXPECT_TRUE(std::none_of(captions.begin(), captions.end(),
            [](const std::string& caption) { return caption.find("came back") != std::string::npos; }))
            << json(captions).dump();
    }
}

TEST_F(FilesAgreeAfterKill, ARatingChangedByAnotherProgramWhileClosedIsShownAfterTheRestart)
{
    start();
    importAndSelectAll();
    rateAll("2");
    saveAndQuit();

    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-xmp:Rating=5", (folder / "j04.jpg").string(),
        (folder / "t06.tif").string() });
    start();
    showFolder();
    Ratings agreed = waitForAgreement("after the restart");
    EXPECT_EQ(agreed["j04"], 5);
    EXPECT_EQ(agreed["t06"], 5);
    EXPECT_EQ(agreed["t01"], 2);
}

// Saved and then killed with nothing left to write; another program rates two files while the
// program is closed: the first grid after the restart shows the files' stars, not the ones the
// catalogue's copy kept.
TEST_F(FilesAgreeAfterKill, RatingsChangedByAnotherProgramAfterAKillShowFromTheFirstGrid)
{
    start();
    importAndSelectAll();
    rateAll("2");
    window->key("s", { "ctrl" });
    program->waitUntil([&] { return !panels->currentCatalogue()["dirty"].get<bool>(); }, "the catalogue saved");
    program->sendSignal(SIGKILL);
    EXPECT_EQ(program->waitForExit(), 128 + SIGKILL);

    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-xmp:Rating=5", (folder / "j04.jpg").string(),
        (folder / "t06.tif").string() });
    Ratings files = ratingsInFiles(folder);
    ASSERT_EQ(files["j04"], 5);
    ASSERT_EQ(files["t06"], 5);
    start();
    // The grid shows the catalogue's pictures behind the notice of the kill.
    Ratings first;
    program->waitUntil([&] { return !(first = shownRatings()).empty(); }, "the catalogue's pictures in the grid");
    EXPECT_EQ(first, files) << "first shown: " << describe(first) << "\nfiles: " << describe(files);
    answerNotices();
    EXPECT_EQ(waitForAgreement("after the restart"), files);
}

// Edits still unwritten at the kill, then another program rates one of those files while the
// program is closed: the later rating, in the file, stays and is shown.
TEST_F(FilesAgreeAfterKill, AnEditLeftUnwrittenDoesNotOverwriteALaterRatingInTheFile)
{
    start();
    importAndSelectAll();
    window->key("3");
    program->waitForTicks(1);
    program->sendSignal(SIGKILL);
    EXPECT_EQ(program->waitForExit(), 128 + SIGKILL);

    // The file's change comes after the edit was made.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-xmp:Rating=5", (folder / "t08.tif").string() });
    start();
    showFolder();
    Ratings agreed = waitForAgreement("after the restart");
    EXPECT_EQ(agreed["t08"], 5);
    EXPECT_EQ(temporaryFilesIn(folder), std::vector<std::string>());
}

// A kill while a worker read a picture leaves the crash journal naming it: the next start sets
// the picture aside and asks, and given back, it shows the stars its file holds.
TEST_F(FilesAgreeAfterKill, APictureBeingReadAtTheKillComesBackWithItsStarsOnRetry)
{
    start();
    importAndSelectAll();
    rateAll("2");
    program->sendSignal(SIGKILL);
    EXPECT_EQ(program->waitForExit(), 128 + SIGKILL);
    // What the kill leaves when it comes in the middle of the first worker's read of t04.
    std::ofstream(home.dataFolder() / "QuillframeIntrospectFreeImageImport_0.log") << (folder / "t04.tif").string();

    start();
    program->waitUntil([&] { return !MainWindow::findViews(window->views(), isImportErrorDialog).empty(); },
        "the import-error dialog");
    std::vector<std::string> others;
    for (const auto& [name, rating] : ratingsInFiles(folder))
        if (name != "t04")
            others.push_back(name);
    program->waitUntil([&] { return panels->gridNames() == others; }, "the grid without the picture set aside");
    showFolder();
    Ratings agreed = waitForAgreement("after the retry");
    EXPECT_EQ(agreed.size(), pictureCount);
    EXPECT_EQ(agreed["t04"], 2);
}

TEST_F(FilesAgreeAfterKill, ADamagedCatalogueOpenedFromItsPreviousVersionShowsTheFilesLaterRatings)
{
    start();
    importAndSelectAll();
    rateAll("2");
    window->key("s", { "ctrl" });
    program->waitUntil([&] { return !panels->currentCatalogue()["dirty"].get<bool>(); }, "the first save");
    rateAll("4");
    fs::path catalogue = panels->currentCatalogue()["path"].get<std::string>();
    saveAndQuit();
    fs::resize_file(catalogue, fs::file_size(catalogue) / 2);

    start();
    showFolder();
    Ratings agreed = waitForAgreement("after opening the previous version");
    EXPECT_EQ(agreed["j01"], 4);
    EXPECT_EQ(agreed["t09"], 4);
}
