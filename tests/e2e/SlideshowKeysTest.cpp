// Keys pressed during a slideshow: the full-screen browser, whose navigator had the keys before
// the show, is hidden behind it and must not take them. A digit there rated the navigator's
// item, a file the user did not see, and nothing showed it.

#include "e2e/support/FileRatings.h"
#include "e2e/support/PictureShow.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

using namespace e2e;
namespace fs = std::filesystem;

TEST(SlideshowKeys, ADigitDuringAShowRatesNoFileBehindIt)
{
    ProgramSession session;
    fs::path folder = session.home.path() / "Show";
    fs::create_directories(folder);
    const std::vector<std::string> colours = { "red", "green", "blue", "orange", "purple", "teal" };
    for (size_t i = 0; i < colours.size(); ++i)
        runFixtureTool({ "convert", "-size", "160x120", "xc:" + colours[i], (folder / ("p" + std::to_string(i) + ".jpg")).string() });
    session.start();
    session.importAndSelectAll(folder, colours.size());
    ProgramUnderTest& program = *session.program;
    MainWindow& window = *session.window;

    // The full-screen browser on one picture, rated there with a digit as its keys do.
    session.panels->clickNamed("p2");
    program.waitUntil([&] { return session.panels->grid()["selected"].size() == 1; }, "one picture selected");
    window.key("e", { "ctrl" });
    program.waitUntil([&] { return program.ask("slideshow")["mode"] == 1; }, "the full-screen browser");
    program.ask({ { "command", "key" }, { "window", frontWindow(session) }, { "key", "2" } });
    const Ratings rated = { { "p0", 0 }, { "p1", 0 }, { "p2", 2 }, { "p3", 0 }, { "p4", 0 }, { "p5", 0 } };
    program.waitUntil([&] { return ratingsInFiles(folder, { "jpg" }) == rated; },
        "the picture rated in the full-screen browser, with " + describe(ratingsInFiles(folder, { "jpg" })));
    program.ask({ { "command", "key" }, { "window", frontWindow(session) }, { "key", "Escape" } });
    program.waitUntil([&] { return program.ask("slideshow")["mode"] == 0; }, "the browser window again");

    // A show of all of them, slow enough that the keys come while it runs.
    session.selectAllShown();
    startSlideshow(session, "2.0");
    for (const char* digit : { "1", "3", "5" }) {
        program.ask({ { "command", "key" }, { "window", frontWindow(session) }, { "key", digit } });
        program.waitForTicks(10);
    }
    ASSERT_EQ(program.ask("slideshow")["mode"], 3) << "the show ended before its keys";
    program.ask({ { "command", "key" }, { "window", frontWindow(session) }, { "key", "Escape" } });
    program.waitUntil([&] { return program.ask("slideshow")["mode"] == 0; }, "the show to end");
    program.waitUntil([&] { return session.panels->currentCatalogue()["workingThreads"] == 0; }, "the writes done");

    EXPECT_EQ(describe(ratingsInFiles(folder, { "jpg" })), describe(rated));
    EXPECT_EQ(describe(gridRatings(*session.panels)), describe(rated));
}
