// Small faults of panels and dialogs, met as a user meets them: Scale checked from the keys in
// the Convert dialog shows the whole size and converts at it; an application of the Open With
// menu is shown by its desktop entry's name, in the program's language, and opens the file; the
// thesaurus window hides the grid behind it.

#include "e2e/support/ProgramSession.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/ScreenPixels.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

json firstView(const json& tree, const std::function<bool(const json&)>& accepts)
{
    auto found = MainWindow::findViews(tree, accepts);
    return found.empty() ? json() : found.front();
}

json shownWithID(MainWindow& window, const std::string& id)
{
    return firstView(window.views(), [&](const json& view) { return view["id"] == id && view["visible"]; });
}

// A desktop entry of the user's own, in the private data folder, whose program writes the
// paths it is given to `record`.
fs::path writeViewerEntry(const ProgramHome& home, const fs::path& record)
{
    fs::path program = home.path() / "viewer";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    fs::path entry = home.dataHome() / "applications" / "org.example.Viewer.desktop";
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Picture Viewer\n"
                            "Name[fr]=Visionneuse d'images\nExec="
                         << program.string() << " %F\nMimeType=image/jpeg;\n";
    return entry;
}

// The stored preferences with the language set to French, as the Appearance pane leaves them.
void chooseFrench(const ProgramHome& home)
{
    std::string kept = ProgramHome::readFile(home.preferencesFile());
    std::ofstream(home.preferencesFile()) << std::regex_replace(kept,
        std::regex("<key>LANGUAGE</key>\\s*<string>[a-z]*</string>"), "<key>LANGUAGE</key><string>fr</string>");
}

class PanelFaults : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        fs::create_directories(home.path() / "Shots");
        runFixtureTool({ "convert", "-size", "200x100", "xc:white", (home.path() / "Shots" / "beach.png").string() });
        runFixtureTool({ "convert", "-size", "120x80", "xc:white", (home.path() / "Shots" / "hill.jpg").string() });
        start();
        panels->dropFolder(home.path() / "Shots", 0);
        program->waitUntil([&] { return panels->gridNames().size() == 2; }, "the pictures in the grid");
    }

    // The titles of the contextual menu that a real right click on the item opens; the item
    // titled `choose` is chosen, else the menu is closed with Escape.
    std::vector<std::string> menuOfItem(const std::string& name, const std::string& choose = "")
    {
        json cell = panels->waitForCell(name);
        json frame = window->description()["frame"];
        RealPointer(*program).click(int(MainWindow::centreX(cell) + frame["x"].get<double>()),
            int(MainWindow::centreY(cell) + frame["y"].get<double>()), 3);
        json menu;
        program->waitUntil([&] { return !(menu = window->openContextualMenu()).is_null(); }, "a contextual menu");
        std::vector<std::string> titles;
        json chosen;
        for (const json& item : menu["items"]) {
            titles.push_back(item.value("title", std::string()));
            if (!choose.empty() && titles.back() == choose)
                chosen = item;
        }
        if (!chosen.is_null())
            window->click(chosen["frame"]);
        else
            window->key("Escape");
        program->waitUntil([&] { return window->openContextualMenu().is_null(); }, "the contextual menu to close");
        return titles;
    }

    // The visible view of that class, once it shows.
    json waitForShown(const std::string& className, const std::function<bool(const json&)>& accepts = nullptr)
    {
        json found;
        program->waitUntil(
            [&] {
                found = firstView(window->views(), [&](const json& view) {
                    return view["class"] == className && view["visible"] && (!accepts || accepts(view));
                });
                return !found.is_null();
            },
            "a shown " + className);
        return found;
    }

};

} // namespace

TEST_F(PanelFaults, ScaleCheckedFromTheKeysShowsTheWholeSizeAndConvertsAtIt)
{
    panels->clickNamed("beach");
    window->chooseMenuItem("Clip", "Convert/Transform File(s)...");
    program->waitUntil([&] { return !shownWithID(*window, "scaleOn").is_null(); }, "the Convert dialog");
    EXPECT_EQ(shownWithID(*window, "scaleWidth")["text"], "");

    // Tab walks the focus ring to the Scale box; Space checks it.
    auto scaleHasTheKeys = [&] { return shownWithID(*window, "scaleOn").value("focusRing", false); };
    for (int step = 0; step < 40 && !scaleHasTheKeys(); ++step) {
        window->key("Tab");
        program->waitForTicks(2);
    }
    ASSERT_TRUE(scaleHasTheKeys()) << "Tab never reached the Scale box";
    window->key("Space");
    program->waitUntil([&] { return shownWithID(*window, "scaleOn").value("down", false); }, "Scale checked");
    EXPECT_EQ(shownWithID(*window, "scaleWidth")["text"], "100");
    EXPECT_EQ(shownWithID(*window, "scaleHeight")["text"], "100");

    fs::path results = home.path() / "Results";
    fs::create_directories(results);
    program->ask({ { "command", "answerPanel" }, { "paths", { results.string() } } });
    window->click(shownWithID(*window, "convert")["frame"]);
    fs::path converted;
    program->waitUntil(
        [&] {
            // A result is written under a hidden name first, then renamed into place.
            for (const auto& entry : fs::directory_iterator(results)) {
                std::error_code gone;
                if (!entry.path().filename().string().starts_with(".") && entry.file_size(gone) > 0 && !gone)
                    converted = entry.path();
            }
            return !converted.empty();
        },
        "the converted picture", 120s);
    EXPECT_EQ(fixtureToolOutput({ "identify", "-format", "%wx%h", converted.string() }), "200x100");
}

TEST_F(PanelFaults, OpenWithShowsTheDesktopEntrysNameInTheProgramsLanguageAndOpensTheFile)
{
    fs::path record = home.path() / "opened.txt";
    fs::path entry = writeViewerEntry(home, record);
    restartListingApplication(entry);
    showGroup("Shots", "hill");

    std::vector<std::string> titles = menuOfItem("hill");
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Open With Default Application");
    EXPECT_EQ(titles[1], "Open With Picture Viewer");

    menuOfItem("hill", "Open With Picture Viewer");
    program->waitUntil([&] { return fs::exists(record) && fs::file_size(record) > 0; }, "the viewer to be started");
    std::string opened = ProgramHome::readFile(record);
    EXPECT_NE(opened.find("hill.jpg"), std::string::npos) << opened;

    // Started again in French, the menu names it in French.
    quitSaving();
    ASSERT_NE(ProgramHome::readFile(home.preferencesFile()).find("org.example.Viewer.desktop"), std::string::npos);
    chooseFrench(home);
    start();
    showGroup("Shots", "hill");
    titles = menuOfItem("hill");
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[1], "Ouvrir avec Visionneuse d'images");
}

// The window is dragged over the grid's white pictures, then beside them over the empty grid:
// its body reads the same in both places.
TEST_F(PanelFaults, TheThesaurusWindowHidesTheGridBehindIt)
{
    window->chooseMenuItem("Window", "Thesaurus...");
    json panel = waitForShown("MBThesaurusFloatingView");
    json content = firstView(panel, [](const json& view) { return view["class"] == "ScrollView" && view["visible"]; });
    ASSERT_FALSE(content.is_null()) << panel.dump();
    json cell = panels->waitForCell("beach");
    double grabX = panel["frame"]["x"].get<double>() + 100;
    double grabY = panel["frame"]["y"].get<double>() + 12;
    // The tree's lower left part over the pictures' left edge.
    double dx = cell["x"].get<double>() + 4 - content["frame"]["x"].get<double>();
    double dy = cell["y"].get<double>() - 40 - content["frame"]["y"].get<double>();
    auto moveBy = [&](double x, double y) {
        program->ask({ { "command", "drag" }, { "window", window->index() }, { "from", { int(grabX), int(grabY) } },
            { "to", { int(grabX + x), int(grabY + y) } } });
        grabX += x;
        grabY += y;
        program->waitForTicks(10);
        window->waitUntilDrawn();
    };
    // A block of the tree below its first row, where the pictures lie behind.
    auto treeBlock = [&] {
        json shown = firstView(waitForShown("MBThesaurusFloatingView"),
            [](const json& view) { return view["class"] == "ScrollView" && view["visible"]; });
        json frame = shown["frame"];
        return screenPixels({ { "x", frame["x"].get<int>() + 4 }, { "y", frame["y"].get<int>() + 30 }, { "width", 36 },
            { "height", frame["height"].get<int>() - 34 } });
    };
    moveBy(dx, dy);
    ScreenPixels overPictures = treeBlock();
    ASSERT_LT(cell["x"].get<double>(), grabX) << "the window did not move";
    moveBy(300, 0);
    ScreenPixels beside = treeBlock();
    ASSERT_EQ(overPictures.rgb.size(), beside.rgb.size());
    int largest = 0;
    for (size_t i = 0; i < beside.rgb.size(); ++i)
        largest = std::max(largest, std::abs(int(uint8_t(overPictures.rgb[i])) - int(uint8_t(beside.rgb[i]))));
    EXPECT_LE(largest, 1) << "the grid shows through the window";
}
