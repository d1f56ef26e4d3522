// The preview grid's columns fit its pane, in both display modes, at the window's first size
// and once the window is made 800 x 600 with its grip: the pane's right edge cuts no column.

#include "e2e/support/ProgramSession.h"
#include "e2e/support/RealPointer.h"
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
