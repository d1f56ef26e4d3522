// A program of the Open With menu that cannot be started: the user is told which one and why,
// in a notice over the grid, where the reason used to go to the terminal alone.

#include "e2e/support/JobReport.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class OpenWithFailure : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        fs::create_directories(home.path() / "Shots");
        runFixtureTool({ "convert", "-size", "120x80", "xc:white", (home.path() / "Shots" / "hill.jpg").string() });
        start();
        panels->dropFolder(home.path() / "Shots", 0);
        program->waitUntil([&] { return panels->gridNames().size() == 1; }, "the picture in the grid");
    }

    // The user's own desktop entry, listed in the Other Applications pane in an earlier run.
    void listEntry(const std::string& exec)
    {
        fs::path entry = home.dataHome() / "applications" / "org.example.Gone.desktop";
        fs::create_directories(entry.parent_path());
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Gone Viewer\nExec=" << exec
                             << " %F\nMimeType=image/jpeg;\n";
        restartListingApplication(entry);
        showGroup("Shots", "hill");
    }

    // Chooses the item of the contextual menu that a real right click on the picture opens.
    void chooseFromMenu(const std::string& title)
    {
        json cell = panels->waitForCell("hill");
        json frame = window->description()["frame"];
        RealPointer(*program).click(int(MainWindow::centreX(cell) + frame["x"].get<double>()),
            int(MainWindow::centreY(cell) + frame["y"].get<double>()), 3);
        json menu;
        program->waitUntil([&] { return !(menu = window->openContextualMenu()).is_null(); }, "a contextual menu");
        json chosen;
        for (const json& item : menu["items"]) {
            if (item.value("title", std::string()) == title)
                chosen = item;
        }
        ASSERT_FALSE(chosen.is_null()) << menu.dump();
        window->click(chosen["frame"]);
        program->waitUntil([&] { return window->openContextualMenu().is_null(); }, "the contextual menu to close");
    }

    json waitForNotice()
    {
        json notice;
        program->waitUntil(
            [&] {
                auto shown = MainWindow::findViews(window->views(), [](const json& view) {
                    return view["class"] == "FloatingQuickMessageView" && view["visible"] == true;
                });
                notice = shown.empty() ? json() : shown.front();
                return !notice.is_null();
            },
            "a notice");
        return notice;
    }
};

} // namespace

TEST_F(OpenWithFailure, AProgramThatIsNotInstalledIsNamedWithTheReason)
{
    fs::path missing = home.path() / "no-such-viewer";
    listEntry(missing.string());
    chooseFromMenu("Open With Gone Viewer");
    json notice = waitForNotice();
    std::vector<std::string> texts = MainWindow::captionTexts(notice);
    std::string expected = "Gone Viewer could not be started: the program " + missing.string() + " is not installed.";
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << notice.dump();
    JobReport(*program, *window, *panels).photograph("open-with-failure.png");
}
