#pragma once

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramUnderTest.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The program run again and again on one home, each run with its main window and panels: the
// frame of the scenarios that quit and start again.
class ProgramSession {
public:
    // A run, its main window drawn and its current catalogue shown; `arguments` are given to
    // the program as on a command line.
    void start(std::vector<std::string> arguments = {});
    // Quits, saving the catalogue when it was changed, and waits for the program's end.
    void quitSaving();
    // Quits answering Don't Save to the save dialog of a changed catalogue: the catalogue file
    // stays as it was, the preview and metadata stores keep what they hold.
    void quitWithoutSaving();
    // The same past the quit's warning of edits the files did not take, which must name `file`:
    // Quit Anyway, then the save dialog.
    void quitSavingPastUnwrittenEdits(const std::filesystem::path& file);
    // Quits and starts again with the desktop entry listed in the Other Applications pane, as
    // an earlier run leaves it.
    void restartListingApplication(const std::filesystem::path& desktopEntry);

    // The grid's object of that name; null when the grid does not show it.
    json itemNamed(const std::string& name);
    // Drops the folder onto the Groups panel, waits until the grid shows its `count` items and
    // selects them all (selectAllShown).
    void importAndSelectAll(const std::filesystem::path& folder, size_t count);
    // Selects every item the grid shows as a user does: a click on the first, then Ctrl+A.
    void selectAllShown();
    // The grid showing the group's items, the Groups panel going into the group when it shows
    // the group's row rather than its content.
    void showGroup(const std::string& group, const std::string& item);

    ProgramHome home;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;

private:
    // Answers the save dialog with the button when the catalogue was changed, and waits for
    // the program's end.
    void answerAtQuit(bool dirty, const std::string& button);
    void saveAtQuit(bool dirty) { answerAtQuit(dirty, "Save"); }
};

} // namespace e2e
