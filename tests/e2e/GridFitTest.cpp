// The preview grid's columns fit its pane, in both display modes, at the window's first size
// and once the window is made 800 x 600 with its grip: the pane's right edge cuts no column.
// Its names show every byte.

#include "e2e/support/ProgramSession.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/ScreenPixels.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class GridFit : public ::testing::Test, protected ProgramSession {
protected:
    json gridScrollView()
    {
        std::vector<json> found = MainWindow::findViews(window->views(), [](const json& view) {
            return view["class"] == "MBPreviewScrollView" && view["visible"];
        });
        if (found.empty())
            throw ProgramFailure("no grid on show");
        return found.front();
    }

    // The display mode buttons of the grid's top bar, left to right: list, thumbnails.
    std::vector<json> modeButtons()
    {
        json pane = gridScrollView()["frame"];
        std::vector<json> buttons = MainWindow::findViews(window->views(), [&](const json& view) {
            return view["class"] == "Button" && view["tag"] == 6 && view["visible"]
                && view["frame"]["x"].get<double>() >= pane["x"].get<double>();
        });
        std::sort(buttons.begin(), buttons.end(),
            [](const json& a, const json& b) { return a["frame"]["x"].get<double>() < b["frame"]["x"].get<double>(); });
        return buttons;
    }

    // Every cell that starts left of the pane's right edge ends at it or before.
    void expectNoColumnCut(const std::string& what)
    {
        SCOPED_TRACE(what);
        window->waitUntilDrawn();
        json scroll = gridScrollView();
        json pane = scroll["frame"];
        double right = pane["x"].get<double>() + pane["width"].get<double>();
        // A vertical scroll bar (cells taller than the pane) takes the pane's right edge.
        for (const json& bar : MainWindow::findViews(scroll, [](const json& view) {
                 return view["class"] == "Scrollbar" && view["visible"]
                     && view["frame"]["height"].get<double>() > view["frame"]["width"].get<double>();
             }))
            right = bar["frame"]["x"].get<double>();
        json grid = panels->grid();
        ASSERT_FALSE(grid["objects"].empty());
        int whole = 0;
        for (const json& object : grid["objects"]) {
            json cell = object["cell"];
            double left = cell["x"].get<double>();
            if (left >= right)
                continue;
            EXPECT_LE(left + cell["width"].get<double>(), right) << object["name"] << " " << cell.dump() << " in the pane " << pane.dump();
            ++whole;
        }
        EXPECT_GT(whole, 0);
    }
};

TEST_F(GridFit, TheGridsColumnsFitItsPaneInBothModesAndAtBothSizes)
{
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back("p" + std::to_string(i) + ".png");
    makePictureFolder(home.path() / "Shots", names);
    start();
    importAndSelectAll(home.path() / "Shots", names.size());
    RealPointer pointer(*program);

    for (const char* size : { "first", "800 x 600" }) {
        if (std::string(size) != "first") {
            json frame = window->description()["frame"];
            int right = frame["x"].get<int>() + frame["width"].get<int>() - 3;
            int bottom = frame["y"].get<int>() + frame["height"].get<int>() - 3;
            pointer.drag(right, bottom, right - (frame["width"].get<int>() - 800), bottom - (frame["height"].get<int>() - 600));
            program->waitUntil([&] { return window->description()["frame"]["width"] == 800; }, "the window 800 wide");
        }
        for (size_t mode = 0; mode < 2; ++mode) {
            std::vector<json> buttons = modeButtons();
            ASSERT_EQ(buttons.size(), 2u);
            window->click(buttons[mode]["frame"]);
            program->waitForTicks(5);
            expectNoColumnCut(std::string(size) + (mode == 0 ? ", list" : ", thumbnails"));
        }
    }
}

} // namespace

// A name that is not UTF-8 shows a replacement character for each byte that is not: the byte
// is never dropped, so that such a name never looks like another.
TEST_F(GridFit, ANameWithBytesThatAreNotUTF8NeverLooksLikeAnother)
{
    std::filesystem::path folder = home.path() / "Names";
    std::filesystem::create_directories(folder);
    for (const std::string& name : { std::string("nonutf8_t.png"), std::string("non\xffutf8_t.png") })
        runFixtureTool({ "convert", "-size", "64x48", "xc:teal", (folder / name).string() });
    start();
    panels->dropFolder(folder, 0);
    panels->clickNamed("Names");
    program->waitUntil([&] { return panels->gridNames().size() == 2; }, "both files in the grid");
    json windowFrame = window->description()["frame"];
    // The cell's top line, where its name is.
    auto nameLine = [&](bool plain) {
        window->waitUntilDrawn();
        json grid = panels->grid();
        for (const json& object : grid["objects"]) {
            if ((object["name"].get<std::string>() == "nonutf8_t") != plain)
                continue;
            json cell = object["cell"];
            json line { { "x", cell["x"].get<double>() + windowFrame["x"].get<double>() },
                { "y", cell["y"].get<double>() + windowFrame["y"].get<double>() }, { "width", cell["width"] },
                { "height", 22 } };
            return screenPixels(line);
        }
        throw ProgramFailure("no cell for the name");
    };
    auto lettered = [](const ScreenPixels& pixels) { return pixels.any([](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }); };
    program->waitUntil([&] { return lettered(nameLine(true)) && lettered(nameLine(false)); }, "both names drawn");
    EXPECT_NE(nameLine(true).rgb, nameLine(false).rgb);
}
