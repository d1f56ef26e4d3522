// The desktop's own file chooser, driven with the display's keyboard: it takes the keyboard
// when it shows, and when it closes the window that opened it has the keyboard again, so that
// the next keys reach the dialog that asked, then the view that had them before. A logout's
// signal ends the program whatever chooser is open, and the chooser so closed does nothing.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/TestPicture.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace e2e;

namespace {

bool shows(MainWindow& window, const std::string& className)
{
    return !MainWindow::findViews(window.views(), [&](const json& view) {
        return view["class"] == className && view["visible"];
    }).empty();
}

} // namespace

TEST(DesktopChooser, TheWindowHasTheKeyboardAgainWhenTheChooserCloses)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    window.waitUntilDrawn();
    BrowserPanels panels(program, window);
    panels.clickNamed("Main Catalog");
    program.ask("desktopPanels");

    window.chooseMenuItem("File", "Export Thesaurus...");
    program.waitUntil([&] { return shows(window, "MBImportExportThesaurus"); }, "the Export Thesaurus dialog");
    // Return asks for the file; the program waits in the chooser, which has the display's keyboard.
    window.key("Return");
    runXdotool({ "search", "--sync", "--onlyvisible", "--name", "^Export Thesaurus$" });
    program.waitUntil([] { return RealKeyboard::focusedWindowName() == "Export Thesaurus"; },
        "the chooser to take the keyboard");
    // Cancelled, it leaves the dialog open, and the window has the keyboard again: the next
    // key of the display's keyboard closes the dialog.
    RealKeyboard::key("Escape");
    program.waitUntil([] { return RealKeyboard::focusedWindowName() == "Quillframe"; },
        "the window to take the keyboard back");
    EXPECT_TRUE(shows(window, "MBImportExportThesaurus"));
    RealKeyboard::key("Escape");
    program.waitUntil([&] { return !shows(window, "MBImportExportThesaurus"); }, "the dialog to go");

    // A key of the display's keyboard reaches the Catalogs list again: Delete asks to erase.
    RealKeyboard::key("Delete");
    program.waitUntil([&] { return shows(window, "ConfirmDeleteCatalogue"); }, "the Delete key to reach the list");
    window.key("Escape");
    program.waitUntil([&] { return !shows(window, "ConfirmDeleteCatalogue"); }, "the confirmation to go");
}

TEST(DesktopChooser, ASignalEndsTheProgramWithTheChooserOpenAndTheChooserMovesNothing)
{
    ProgramSession session;
    std::filesystem::path folder = session.home.path() / "Shots";
    std::filesystem::create_directories(folder);
    std::filesystem::path picture = folder / "pier.jpg";
    runFixtureTool({ "convert", "-size", "80x60", "xc:orange", picture.string() });
    struct stat before {};
    ASSERT_EQ(stat(picture.c_str(), &before), 0);
    session.start();
    session.importAndSelectAll(folder, 1);
    session.program->ask("desktopPanels");

    json item = MainWindow::itemNamed(session.window->openMenu("Clip"), "Move File(s)...");
    ASSERT_TRUE(item["enabled"].get<bool>());
    session.window->click(item["frame"]);
    runXdotool({ "search", "--sync", "--onlyvisible", "--name", "^Select Destination$" });
    session.program->waitUntil([] { return RealKeyboard::focusedWindowName() == "Select Destination"; },
        "the chooser to take the keyboard");

    session.program->sendSignal(SIGTERM);
    int ended = session.program->waitForExit(5s);
    EXPECT_TRUE(ended == 0 || ended == 128 + SIGTERM) << ended;
    // Nothing answered the chooser: the picture lies where it was, the same file.
    struct stat after {};
    ASSERT_EQ(stat(picture.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}
