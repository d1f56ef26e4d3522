// The desktop's own file chooser, driven with the display's keyboard: it takes the keyboard
// when it shows, and when it closes the window that opened it has the keyboard again, so that
// the next keys reach the dialog that asked, then the view that had them before.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/RealPointer.h"

#include <gtest/gtest.h>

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
