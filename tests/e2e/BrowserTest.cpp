// The browser window on a small folder: dropped on the Groups panel, its group shown in the grid.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ScreenPixels.h"
#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <fstream>
#include <sstream>

using namespace e2e;

namespace {

class Browser : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        fixture = home.path() / "Trip";
        fs::create_directories(fixture / "Day Two");
        runFixtureTool({ "convert", "-size", "64x48", "gradient:red-blue", (fixture / "small.png").string() });
        runFixtureTool({ "convert", "-size", "160x90", "gradient:lime-yellow", (fixture / "wide.png").string() });
        // Stored 120 wide and 80 high, shown turned a quarter clockwise: 80 wide, 120 high.
        runFixtureTool({ "convert", "-size", "120x80", "gradient:cyan-magenta", (fixture / "turned.jpg").string() });
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-Orientation#=6", (fixture / "turned.jpg").string() });
        runFixtureTool({ "convert", "-size", "40x40", "xc:orange", (fixture / "Day Two" / "later.png").string() });
        std::ofstream(fixture / "notes.txt") << "not a picture\n";
        std::ofstream(fixture / "data.qqz") << "\x01\x02 no known type";
    }

    void start(std::vector<std::string> arguments = {})
    {
        program.emplace(home, std::move(arguments));
        program->start();
        window.emplace(*program);
        window->waitForCurrentCatalogue();
        window->waitUntilDrawn();
    }

    // Drops the fixture folder on the Groups panel, as the file manager does, and answers its
    // group once the import is done.
    json dropFixture();
    // Waits until the import of the fixture, however it came, is done; answers its group.
    json waitForFixtureGroup();
    // Double-clicks the group's row, once the Groups panel shows it.
    void enterGroup(const std::string& name) { clickRow(name, 2); }
    // Clicks the row of that name, once a list of the window shows it.
    void clickRow(const std::string& name, int count = 1);

    ProgramHome home;
    std::filesystem::path fixture;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
};

// The view of the folders panel's level list, where a folder is dropped.
json groupsList(MainWindow& window)
{
    auto tabs = MainWindow::findViews(window.views(), [](const json& view) {
        return view["class"] == "MBFolderPathSelectorView" && view["visible"];
    });
    if (tabs.empty())
        throw ProgramFailure("no folders panel in the window");
    return tabs[0];
}

json subgroupNamed(const json& group, const std::string& name) { return BrowserPanels::subgroupNamed(group, name); }

// The item of the menu as the bar validates it now.
json menuItem(MainWindow& window, const std::string& menu, int id)
{
    json shown = MainWindow::menuNamed(window.menus(true), menu);
    for (const json& item : shown["items"]) {
        if (item.value("id", 0) == id)
            return item;
    }
    throw ProgramFailure("no item " + std::to_string(id) + " in " + shown.dump());
}

json currentCatalogue(MainWindow& window)
{
    for (const json& catalogue : window.catalogues()) {
        if (catalogue["current"])
            return catalogue;
    }
    throw ProgramFailure("no current catalogue");
}

json gridList(ProgramUnderTest& program, MainWindow& window) { return BrowserPanels(program, window).grid(); }

// The ratings of the grid's items, in the grid's order.
std::vector<int> gridRates(ProgramUnderTest& program, MainWindow& window)
{
    std::vector<int> all;
    json shown = gridList(program, window);
    if (!shown.is_null()) {
        for (const json& object : shown["objects"])
            all.push_back(object["rate"]);
    }
    return all;
}

std::vector<std::string> namesIn(const json& list) { return BrowserPanels::sortedNames(list); }

json cellNamed(ProgramUnderTest& program, MainWindow& window, const std::string& name)
{
    return BrowserPanels(program, window).cellNamed(name);
}

json Browser::dropFixture()
{
    json selector = groupsList(*window);
    // Below the path bar, in the panel's list.
    double x = MainWindow::centreX(selector["frame"]);
    double y = selector["frame"]["y"].get<double>() + 80;
    program->ask({ { "command", "drop" }, { "window", window->index() }, { "paths", { fixture.string() } },
        { "x", int(x) }, { "y", int(y) } });
    return waitForFixtureGroup();
}

json Browser::waitForFixtureGroup()
{
    BrowserPanels panels(*program, *window);
    json trip = panels.importedGroup(
        "Trip", [](const json& trip) { return !subgroupNamed(trip, "Day Two").is_null(); }, "the dropped folder's group");
    // The two files that are no media are named in the import's report, which the user closes.
    BrowserPanels::ImportReport report = panels.closeImportReport();
    EXPECT_EQ(report.message, "2 files were not imported:");
    EXPECT_EQ(report.reasons.size(), 2u);
    EXPECT_EQ(report.reasons["notes.txt"], "not a kind of file that can be catalogued");
    EXPECT_EQ(report.reasons["data.qqz"], "not a kind of file that can be catalogued");
    return trip;
}

void Browser::clickRow(const std::string& name, int count)
{
    BrowserPanels(*program, *window).clickNamed(name, {}, count);
}

// The fixture's group as an import leaves it, with its catalogue and the step to undo.
void expectImportedFixture(MainWindow& window, const json& trip)
{
    // The folder's own pictures sit in a content group beside its sub-folder's group.
    EXPECT_EQ(trip["subgroups"].size(), 2u) << trip.dump();
    EXPECT_EQ(subgroupNamed(trip, "Day Two")["items"], 1) << trip.dump();
    EXPECT_EQ(subgroupNamed(trip, "Content of Trip")["items"], 3) << trip.dump();
    json catalogue = currentCatalogue(window);
    EXPECT_TRUE(catalogue["dirty"]);
    // The three pictures of the folder and the one of its sub-folder.
    EXPECT_EQ(catalogue["items"], 4) << catalogue.dump();
    EXPECT_EQ(menuItem(window, "Edit", -108)["title"], "Undo Import or Drop Files");
}

TEST_F(Browser, AFolderDroppedOnTheGroupsPanelBecomesAGroupWithItsSubFolder)
{
    start();
    expectImportedFixture(*window, dropFixture());
}

TEST_F(Browser, AFolderNamedOnTheCommandLineIsImportedAsADrop)
{
    start({ fixture.string() });
    expectImportedFixture(*window, waitForFixtureGroup());
}

TEST_F(Browser, AGroupEnteredAndSelectedShowsItsItemsInTheGrid)
{
    start();
    dropFixture();
    // The catalogue's level: the grid shows every item.
    std::vector<std::string> all { "later", "small", "turned", "wide" };
    program->waitUntil([&] { return namesIn(gridList(*program, *window)) == all; }, "the catalogue's items in the grid");

    enterGroup("Trip");
    clickRow("Day Two");
    std::vector<std::string> dayTwo { "later" };
    program->waitUntil(
        [&] { return namesIn(gridList(*program, *window)) == dayTwo; }, "the sub-folder's item alone in the grid");
}

// Each fixture picture by a colour only its thumbnail has.
struct ThumbnailColour {
    const char* name;
    std::function<bool(int, int, int)> accepts;
};

const ThumbnailColour thumbnailColours[] = {
    { "small", [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; } }, // red into blue
    { "wide", [](int r, int g, int b) { return g > 200 && r < 60 && b < 60; } }, // lime into yellow
    { "later", [](int r, int g, int b) { return r > 230 && g > 140 && g < 190 && b < 40; } }, // orange
};

// The cyan and the magenta halves of a cyan-to-magenta gradient.
bool isCyan(int r, int g, int b) { return b > 180 && g > r + 100; }
bool isMagenta(int r, int g, int b) { return b > 180 && r > g + 100; }

TEST_F(Browser, EveryCellOfTheGridDrawsItsThumbnail)
{
    start();
    dropFixture();
    program->waitUntil([&] { return namesIn(gridList(*program, *window)).size() == 4; }, "the items in the grid");
    json windowFrame = window->description()["frame"];
    auto cellPixels = [&](const char* name) {
        window->waitUntilDrawn();
        json cell = cellNamed(*program, *window, name);
        cell["x"] = cell["x"].get<double>() + windowFrame["x"].get<double>();
        cell["y"] = cell["y"].get<double>() + windowFrame["y"].get<double>();
        return screenPixels(cell);
    };
    for (const ThumbnailColour& picture : thumbnailColours) {
        program->waitUntil(
            [&] { return cellPixels(picture.name).any(picture.accepts); }, std::string("the thumbnail of ") + picture.name);
    }
    // Stored with cyan on top and magenta below, shown turned a quarter clockwise: cyan on the
    // right of magenta, level with it. The orientation comes with the file's metadata, which
    // may arrive just after the picture: the thumbnail is turned once both are in.
    auto isTurned = [](const ScreenPixels& pixels) {
        auto cyan = pixels.centre(isCyan);
        auto magenta = pixels.centre(isMagenta);
        return cyan && magenta && cyan->first > magenta->first + 5 && std::abs(cyan->second - magenta->second) < 3;
    };
    program->waitUntil([&] { return isTurned(cellPixels("turned")); }, "the turned picture's thumbnail, turned");
}

// A file deleted behind the program's back: its cell shows its picture faint, under the unknown
// mark, and full again once the file is back.
TEST_F(Browser, AnItemWhoseFileIsGoneIsMarkedInTheGrid)
{
    start();
    dropFixture();
    program->waitUntil([&] { return namesIn(gridList(*program, *window)).size() == 4; }, "the items in the grid");
    json windowFrame = window->description()["frame"];
    auto cellPixels = [&](const char* name) {
        window->waitUntilDrawn();
        json cell = cellNamed(*program, *window, name);
        cell["x"] = cell["x"].get<double>() + windowFrame["x"].get<double>();
        cell["y"] = cell["y"].get<double>() + windowFrame["y"].get<double>();
        return screenPixels(cell);
    };
    const ThumbnailColour& small = thumbnailColours[0];
    const ThumbnailColour& wide = thumbnailColours[1];
    program->waitUntil([&] { return cellPixels(small.name).any(small.accepts); }, "the thumbnail of small");
    std::filesystem::path kept = home.path() / "small.png";
    std::filesystem::rename(fixture / "small.png", kept);
    program->waitUntil([&] { return !cellPixels(small.name).any(small.accepts); }, "the thumbnail of small faint");
    EXPECT_TRUE(cellPixels(wide.name).any(wide.accepts)) << "a present file keeps its full picture";
    std::filesystem::rename(kept, fixture / "small.png");
    program->waitUntil([&] { return cellPixels(small.name).any(small.accepts); }, "the thumbnail of small back");
}

// The lime top and the yellow bottom of a lime-to-yellow gradient.
bool isLime(int r, int g, int b) { return g > 200 && r < 60 && b < 60; }
bool isYellow(int r, int g, int b) { return r > 200 && g > 200 && b < 60; }

TEST_F(Browser, ControlRTurnsTheSelectedThumbnailAndControlZTurnsItBack)
{
    start();
    dropFixture();
    program->waitUntil([&] { return namesIn(gridList(*program, *window)).size() == 4; }, "the items in the grid");
    json windowFrame = window->description()["frame"];
    // Where the lime half lies against the yellow one in the thumbnail of "wide".
    auto limeAgainstYellow = [&] {
        window->waitUntilDrawn();
        json cell = cellNamed(*program, *window, "wide");
        cell["x"] = cell["x"].get<double>() + windowFrame["x"].get<double>();
        cell["y"] = cell["y"].get<double>() + windowFrame["y"].get<double>();
        ScreenPixels pixels = screenPixels(cell);
        auto lime = pixels.centre(isLime);
        auto yellow = pixels.centre(isYellow);
        if (!lime || !yellow)
            return std::string("none");
        if (lime->second + 5 < yellow->second)
            return std::string("above");
        return lime->first > yellow->first + 5 ? std::string("right") : std::string("elsewhere");
    };
    program->waitUntil([&] { return limeAgainstYellow() == "above"; }, "the upright thumbnail of wide");
    window->click(cellNamed(*program, *window, "wide"));
    window->key("r", { "ctrl" });
    program->waitUntil([&] { return limeAgainstYellow() == "right"; }, "the thumbnail turned a quarter clockwise");
    EXPECT_TRUE(currentCatalogue(*window)["dirty"]);
    window->key("z", { "ctrl" });
    program->waitUntil([&] { return limeAgainstYellow() == "above"; }, "the turn undone");
    // The turn is a step without a name: the bare title, no trailing space.
    EXPECT_EQ(menuItem(*window, "Edit", -109)["title"], "Redo");
    window->key("z", { "ctrl", "shift" });
    program->waitUntil([&] { return limeAgainstYellow() == "right"; }, "the turn redone");
}

TEST_F(Browser, FlattenAndNewGroupAreEachOneUndoStep)
{
    start();
    json dropped = dropFixture();
    auto trip = [&] { return subgroupNamed(program->ask("groups"), "Trip"); };

    window->click(cellNamed(*program, *window, "Trip"));
    window->chooseMenuItem("Group", "Flatten Sub-Groups");
    program->waitUntil([&] { return trip()["subgroups"].empty() && trip()["items"] == 4; }, "Trip flattened");
    window->key("z", { "ctrl" });
    program->waitUntil([&] { return trip() == dropped; }, "the flattening undone");

    // New Group in a level that holds items moves them into a content group beside the new one.
    enterGroup("Trip");
    enterGroup("Day Two");
    program->waitUntil([&] { return namesIn(gridList(*program, *window)) == std::vector<std::string> { "later" }; },
        "the level of Day Two");
    window->key("n", { "ctrl" });
    program->waitUntil(
        [&] {
            json dayTwo = subgroupNamed(trip(), "Day Two");
            return !subgroupNamed(dayTwo, "Content of Day Two").is_null() && !subgroupNamed(dayTwo, "Untitled").is_null()
                && subgroupNamed(dayTwo, "Content of Day Two")["items"] == 1;
        },
        "a new group and a content group in Day Two");
    window->key("z", { "ctrl" });
    program->waitUntil([&] { return trip() == dropped; }, "the new group undone");
}

TEST_F(Browser, RatingEveryItemWithAKeyIsOneUndoStep)
{
    start();
    dropFixture();
    json grid;
    program->waitUntil(
        [&] {
            grid = gridList(*program, *window);
            return namesIn(grid).size() == 4;
        },
        "the catalogue's items in the grid");
    window->click(grid["objects"][0]["cell"]);
    window->key("a", { "ctrl" });
    window->key("3");
    program->waitUntil([&] { return gridRates(*program, *window) == std::vector<int>(4, 3); }, "every rating 3");
    window->key("z", { "ctrl" });
    program->waitUntil([&] { return gridRates(*program, *window) == std::vector<int>(4, 0); }, "the ratings undone");
    window->key("z", { "ctrl", "shift" });
    program->waitUntil([&] { return gridRates(*program, *window) == std::vector<int>(4, 3); }, "the ratings redone");
    // The metadata writer puts the rating into the files themselves.
    for (const char* picture : { "small.png", "turned.jpg", "Day Two/later.png" }) {
        program->waitUntil(
            [&] {
                return fixtureToolOutput({ "exiftool", "-s3", "-XMP:Rating", (fixture / picture).string() }) == "3\n";
            },
            std::string("the rating in ") + picture);
    }
}

TEST_F(Browser, ARejectedItemLeavesTheGridUntilShowRejected)
{
    start();
    dropFixture();
    std::vector<std::string> all { "later", "small", "turned", "wide" };
    program->waitUntil([&] { return namesIn(gridList(*program, *window)) == all; }, "the catalogue's items in the grid");
    window->click(cellNamed(*program, *window, "turned"));
    window->key("j", { "ctrl" });
    std::vector<std::string> kept { "later", "small", "wide" };
    program->waitUntil([&] { return namesIn(gridList(*program, *window)) == kept; }, "the rejected item hidden");
    window->chooseMenuItem("Clip", "Show Rejected");
    program->waitUntil([&] { return namesIn(gridList(*program, *window)) == all; }, "the rejected item shown");
    EXPECT_EQ(menuItem(*window, "Clip", -234)["title"], "Hide Rejected");
}

// Ctrl+S saves the current catalogue: its file written anew, Save Catalog disabled until the
// next change. Answers the file's time. Saved once the ratings are written into the files,
// whose new sizes and dates change the catalogue again.
std::filesystem::file_time_type saveWithCtrlS(ProgramUnderTest& program, MainWindow& window)
{
    program.waitUntil([&] { return currentCatalogue(window)["workingThreads"] == 0; }, "the metadata writes done");
    window.key("s", { "ctrl" });
    program.waitUntil([&] { return !currentCatalogue(window)["dirty"].get<bool>(); }, "the catalogue saved");
    EXPECT_FALSE(menuItem(window, "File", -4)["enabled"]) << "Save Catalog";
    return std::filesystem::last_write_time(currentCatalogue(window)["path"].get<std::string>());
}

TEST_F(Browser, SavedGroupsAndRatingsComeBackAtTheNextStart)
{
    start();
    dropFixture();
    program->waitUntil([&] { return gridRates(*program, *window).size() == 4; }, "the catalogue's items in the grid");
    window->click(gridList(*program, *window)["objects"][0]["cell"]);
    window->key("a", { "ctrl" });
    window->key("3");
    program->waitUntil([&] { return gridRates(*program, *window) == std::vector<int>(4, 3); }, "every rating 3");
    // Every thumbnail made from its file and kept in the preview database.
    program->waitUntil([&] { return program->ask("previews")["stored"] >= 4; }, "the four previews stored");

    auto saved = saveWithCtrlS(*program, *window);
    json groups = program->ask("groups");
    // The Groups panel left inside Trip.
    auto pathNames = [&] { return groupsList(*window)["path"]["names"]; };
    enterGroup("Trip");
    program->waitUntil([&] { return pathNames().size() == 2; }, "the level of Trip");
    json level = pathNames();
    window->key("q", { "ctrl" });
    ASSERT_EQ(program->waitForExit(), 0);

    start();
    EXPECT_EQ(program->ask("groups"), groups);
    EXPECT_FALSE(currentCatalogue(*window)["dirty"]);
    program->waitUntil([&] { return pathNames() == level; }, "the Groups panel back inside Trip");
    program->waitUntil(
        [&] { return gridRates(*program, *window) == std::vector<int>(4, 3); }, "the saved ratings in the grid");
    // The grid's thumbnails come from the database: no file is decoded again.
    program->waitUntil([&] { return program->ask("previews")["found"] >= 4; }, "the previews found stored");
    EXPECT_EQ(program->ask("previews")["stored"], 0);

    // A change and a second Ctrl+S write the file again.
    window->click(gridList(*program, *window)["objects"][0]["cell"]);
    window->key("2");
    program->waitUntil([&] { return currentCatalogue(*window)["dirty"].get<bool>(); }, "the catalogue changed");
    EXPECT_TRUE(menuItem(*window, "File", -4)["enabled"]) << "Save Catalog";
    EXPECT_GT(saveWithCtrlS(*program, *window), saved);
}

} // namespace

namespace {

// The texts of the window's visible captions: the grid's summary is one of them.
std::vector<std::string> captionTexts(MainWindow& window)
{
    std::vector<std::string> texts;
    for (const json& view : MainWindow::findViews(window.views(),
             [](const json& view) { return view["class"] == "Caption" && view["visible"]; }))
        texts.push_back(view["caption"]);
    return texts;
}

bool showsCaption(MainWindow& window, const std::string& text)
{
    auto texts = captionTexts(window);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(Browser, TheSummaryCountsTheSelectedGroupsItemsAndThePathBarFollowsTheLevel)
{
    start();
    dropFixture();
    auto path = [&] { return groupsList(*window)["path"]; };
    // The catalogue's level with nothing selected: every item, the level itself highlighted.
    program->waitUntil([&] { return showsCaption(*window, "4 Clips  (4 Images)"); }, "the catalogue's summary");
    EXPECT_EQ(path()["names"].size(), 1u) << path().dump();
    EXPECT_TRUE(path()["highlightLast"]);

    enterGroup("Trip");
    program->waitUntil([&] { return path()["names"] == json { path()["names"][0], "Trip" }; }, "Trip in the path bar");
    struct Row {
        const char* name;
        const char* summary;
    };
    for (const Row& row : { Row { "Day Two", "1 Clip  (1 Image)" }, Row { "Content of Trip", "3 Clips  (3 Images)" } }) {
        clickRow(row.name);
        program->waitUntil([&] { return showsCaption(*window, row.summary); },
            std::string("the summary of ") + row.name + " among " + json(captionTexts(*window)).dump());
        // A selected row: the level is no longer the highlighted end of the path.
        EXPECT_FALSE(path()["highlightLast"]) << row.name;
    }
    // A rejected item is counted apart.
    window->click(gridList(*program, *window)["objects"][0]["cell"]);
    window->key("j", { "ctrl" });
    program->waitUntil(
        [&] { return showsCaption(*window, "2 Clips / 1 Rejected  (2 Images)"); }, "the summary with a rejected item");

    enterGroup("Day Two");
    program->waitUntil([&] { return path()["names"].size() == 3 && path()["names"][2] == "Day Two"; },
        "Day Two in the path bar");
    program->waitUntil([&] { return showsCaption(*window, "1 Clip  (1 Image)"); }, "the summary of Day Two's level");
}

// Each edit of the groups, made as a user makes it, is one step that a single Ctrl+Z takes back
// whole.
TEST_F(Browser, RenameDeleteGroupAndRemoveFromGroupAreEachOneUndoStep)
{
    start();
    json dropped = dropFixture();
    auto groups = [&] { return program->ask("groups"); };
    auto trip = [&] { return subgroupNamed(groups(), "Trip"); };
    struct Edit {
        const char* what;
        std::function<void()> make;
        std::function<bool()> done;
    };
    const Edit edits[] = {
        { "Rename",
            [&] {
                clickRow("Trip");
                window->chooseMenuItem("Edit", "Rename");
                program->ask({ { "command", "type" }, { "window", window->index() }, { "text", "Journey" } });
                window->key("Return");
            },
            [&] {
                json journey = subgroupNamed(groups(), "Journey");
                return trip().is_null() && !journey.is_null() && journey["subgroups"] == dropped["subgroups"];
            } },
        { "Delete Group",
            [&] {
                enterGroup("Trip");
                clickRow("Day Two");
                window->chooseMenuItem("Edit", "Delete");
            },
            // The group goes, its item stays in the catalogue.
            [&] {
                return trip()["subgroups"].size() == 1 && subgroupNamed(trip(), "Day Two").is_null()
                    && currentCatalogue(*window)["items"] == 4;
            } },
        { "Remove From Group(s)",
            [&] {
                enterGroup("Day Two");
                program->waitUntil(
                    [&] { return namesIn(gridList(*program, *window)) == std::vector<std::string> { "later" }; },
                    "the level of Day Two");
                window->click(cellNamed(*program, *window, "later"));
                window->chooseMenuItem("Edit", "Delete");
            },
            [&] {
                return subgroupNamed(trip(), "Day Two")["items"] == 0 && currentCatalogue(*window)["items"] == 4;
            } },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.make();
        program->waitUntil(edit.done, std::string(edit.what) + " done");
        window->key("z", { "ctrl" });
        program->waitUntil([&] { return trip() == dropped; }, std::string(edit.what) + " undone in one step");
    }
}

// Undo takes back every file the import added, from its groups and from the catalogue.
TEST_F(Browser, AnImportIsUndoneInOneStep)
{
    start();
    dropFixture();
    window->chooseMenuItem("Edit", "Undo Import or Drop Files");
    program->waitUntil(
        [&] { return subgroupNamed(program->ask("groups"), "Trip").is_null() && currentCatalogue(*window)["items"] == 0; },
        "the import undone");
}

} // namespace
