// The quick search and the Find pane as a user types in them: a word finds its files whatever
// the case of its letters and whether their names are composed or decomposed, and a search typed
// in one catalogue leaves the next one's grid whole. Files whose names are decomposed on disk,
// as files copied from other systems often are, import by a drop and by the command line.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using namespace e2e;

namespace {

// "Ångström" with its letters decomposed, as texts from some systems arrive, and composed.
const std::string decomposed = "A\xCC\x8Angstro\xCC\x88m";
const std::string composed = "\xC3\x85ngstr\xC3\xB6m";

std::string fileName(const std::string& name) { return name.find('.') == std::string::npos ? name + ".jpg" : name; }

void makePictures(const std::filesystem::path& folder, const std::vector<std::string>& names)
{
    std::filesystem::create_directories(folder);
    for (const std::string& name : names)
        runFixtureTool({ "convert", "-size", "40x30", "xc:teal", (folder / fileName(name)).string() });
}

class SearchFolding : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        start();
    }

    // Pictures of those names (".jpg" where a name has no extension); `captions` gives some of
    // them an IPTC caption.
    void importPictures(const std::string& folderName, const std::vector<std::string>& names,
        const std::map<std::string, std::string>& captions = {})
    {
        std::filesystem::path folder = home.path() / folderName;
        makePictures(folder, names);
        for (const auto& [name, caption] : captions)
            runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-charset", "iptc=UTF8", "-IPTC:CodedCharacterSet=UTF8",
                "-IPTC:Caption-Abstract=" + caption, (folder / fileName(name)).string() });
        panels->dropFolder(folder, 0);
        program->waitUntil([&] { return panels->gridNames().size() == names.size(); },
            "the pictures in the grid, showing " + json(panels->gridNames()).dump());
    }
    void makeCatalogue(const std::string& name)
    {
        window->chooseMenuItem("File", "New Catalog");
        waitForCurrent("Untitled");
        type(name);
        window->key("Return");
        waitForCurrent(name);
    }
    void switchTo(const std::string& name)
    {
        panels->clickNamed(name);
        waitForCurrent(name);
    }
    void waitForCurrent(const std::string& name)
    {
        program->waitUntil([&] { return panels->currentCatalogue()["name"] == name; }, "the catalogue " + name);
    }
    void type(const std::string& text)
    {
        program->ask({ { "command", "type" }, { "window", window->index() }, { "text", text } });
    }
    void typeQuickSearch(const std::string& text)
    {
        window->click(panels->quickSearchField()["frame"]);
        type(text);
    }
    void waitForGrid(const std::vector<std::string>& names, const std::string& what)
    {
        program->waitUntil([&] { return panels->gridNames() == names; },
            what + ", the grid showing " + json(panels->gridNames()).dump());
    }
    // The Find pane's Name row: its value field.
    json findNameField()
    {
        json captions = MainWindow::findViews(window->views(),
            [](const json& view) { return view["class"] == "Caption" && view["visible"] && view["caption"] == "Name"; });
        for (const json& caption : captions) {
            double y = MainWindow::centreY(caption["frame"]);
            auto fields = MainWindow::findViews(window->views(), [&](const json& view) {
                return view["class"] == "TextField" && view["visible"] && view["tag"] == 1004
                    && std::abs(MainWindow::centreY(view["frame"]) - y) < 8;
            });
            if (!fields.empty())
                return fields[0];
        }
        throw ProgramFailure("no Name row in the Find pane");
    }
    void showFindPane()
    {
        auto tabs = MainWindow::findViews(window->views(), [](const json& view) {
            return view["id"].get<std::string>().starts_with("__TabView_Button_") && view["caption"] == "Find";
        });
        ASSERT_FALSE(tabs.empty());
        window->click(tabs[0]["frame"]);
        program->waitUntil(
            [&] {
                try {
                    findNameField();
                    return true;
                } catch (const ProgramFailure&) {
                    return false;
                }
            },
            "the Find pane's Name row");
    }

};

TEST_F(SearchFolding, AWordFindsItsFilesInEachCaseAndFormOfItsLetters)
{
    // The picture's name is decomposed on disk, the caption's text decomposed too; the
    // catalogue shows the name composed.
    importPictures("Physics", { decomposed, "lens", "harbour" }, { { "lens", decomposed } });
    // As the grid's names sort: by their bytes.
    const std::vector<std::string> both { "lens", composed };
    struct Case {
        const char* typed;
        std::vector<std::string> shown;
    } cases[] = {
        { "\xC3\xA5ngstr\xC3\xB6m", both }, // ångström
        { "\xC3\x85NGSTR\xC3\x96M", both }, // ÅNGSTRÖM
        { "a\xCC\x8Angstro\xCC\x88m", both }, // decomposed ångström
        { "angstrom", both },
        { "harb", { "harbour" } },
    };
    for (const Case& c : cases) {
        window->click(panels->quickSearchField()["frame"]);
        window->key("a", { "ctrl" });
        window->key("BackSpace");
        waitForGrid({ "harbour", "lens", composed }, "the whole catalogue");
        type(c.typed);
        waitForGrid(c.shown, std::string("the quick search ") + c.typed);
    }

    // The Find pane folds its values the same way; its Name row reads names only.
    window->key("a", { "ctrl" });
    window->key("BackSpace");
    showFindPane();
    window->click(findNameField()["frame"]);
    type("\xC3\x85NGSTR\xC3\x96M");
    waitForGrid({ composed }, "the Find pane's Name row");
}

TEST_F(SearchFolding, ASearchTypedInOneCatalogueLeavesTheNextWhole)
{
    importPictures("Physics", { composed, "harbour" });
    makeCatalogue("Trips");
    importPictures("Trips", { "beach", "dune", "pier" });
    const std::vector<std::string> trips { "beach", "dune", "pier" };

    switchTo("Main Catalog");
    typeQuickSearch("ngstr");
    waitForGrid({ composed }, "the quick search in the main catalogue");
    switchTo("Trips");
    waitForGrid(trips, "the other catalogue after the quick search");
    EXPECT_EQ(panels->quickSearchField().value("text", std::string("?")), "");

    switchTo("Main Catalog");
    waitForGrid({ "harbour", composed }, "the main catalogue again");
    showFindPane();
    window->click(findNameField()["frame"]);
    type("harb");
    waitForGrid({ "harbour" }, "the Find pane in the main catalogue");
    switchTo("Trips");
    waitForGrid(trips, "the other catalogue after the Find pane's search");
    EXPECT_EQ(findNameField().value("text", std::string("?")), "");
}

// Given on the command line, as a file manager opens them, two pictures whose names are
// decomposed on disk become items, none refused as damaged; rated, each file takes the rating
// under its own name, and no look-alike twin appears beside it.
TEST(SearchFoldingImport, PicturesNamedDecomposedOnDiskImportFromTheCommandLine)
{
    ProgramHome home;
    std::filesystem::path folder = home.path() / "From elsewhere";
    makePictures(folder, { decomposed + ".jpg", decomposed + " 2.png" });
    ProgramUnderTest program(home, { (folder / (decomposed + ".jpg")).string(), (folder / (decomposed + " 2.png")).string() });
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    BrowserPanels panels(program, window);
    program.waitUntil([&] { return panels.gridNames().size() == 2; },
        "the two pictures in the grid, showing " + json(panels.gridNames()).dump());
    EXPECT_EQ(panels.gridNames(), (std::vector<std::string> { composed, composed + " 2" }));

    window.click(panels.grid()["objects"][0]["cell"]);
    window.key("a", { "ctrl" });
    window.key("3");
    for (const std::string& name : { decomposed + ".jpg", decomposed + " 2.png" })
        program.waitUntil(
            [&] { return fixtureToolOutput({ "exiftool", "-s3", "-XMP:Rating", (folder / name).string() }) == "3\n"; },
            "the rating in " + name);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string> { decomposed + ".jpg", decomposed + " 2.png" }));
}

} // namespace
