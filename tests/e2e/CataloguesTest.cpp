// The Catalogs panel: a new catalogue named in place, switching by clicking a row, and
// deleting one after its confirmation, which puts its file in the trash.

#include "e2e/support/BrowserPanels.h"

#include <gtest/gtest.h>

#include <optional>

using namespace e2e;

namespace {

// Drives the running program through its window to check a catalogue's life from naming to trash.
// SetUp starts the program and builds the window and panel helpers on it. The test then alternates
// input with waits on the state the program reports, since a click or key may take effect later.
// The catalogue's file is saved and its path noted before the deletion, so that the trash can be
// checked afterwards.
class Catalogues : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.start();
        window.emplace(program);
        window->waitForCurrentCatalogue();
        panels.emplace(program, *window);
    }

    std::string currentName() { return panels->currentCatalogue()["name"]; }
    void waitForCurrent(const std::string& name)
    {
        program.waitUntil([&] { return currentName() == name; }, "the catalogue " + name + " to be current");
    }

    // The deletion's confirmation, or null while none shows.
    json confirmation()
    {
        auto shown = MainWindow::findViews(window->views(),
            [](const json& view) { return view["class"] == "ConfirmDeleteCatalogue" && view["visible"]; });
        return shown.empty() ? json() : shown.front();
    }
    json waitForConfirmation()
    {
        json dialog;
        // The assignment inside the condition keeps the very view that ended the wait, so the
        // caller gets its button frames without a second query.
        program.waitUntil([&] { return !(dialog = confirmation()).is_null(); }, "the confirmation of the deletion");
        return dialog;
    }
    void clickButton(const json& dialog, const std::string& caption)
    {
        auto buttons = MainWindow::findViews(
            dialog, [&](const json& view) { return view["class"] == "Button" && view["caption"] == caption; });
        // A failed ASSERT leaves only this helper, not the test that called it; the caption is
        // printed to tell which button was missing or doubled.
        ASSERT_EQ(buttons.size(), 1u) << caption;
        window->click(buttons[0]["frame"]);
        program.waitUntil([&] { return confirmation().is_null(); }, "the confirmation to close");
    }

    // Members are destroyed in reverse order: the helpers go before the program they refer to, and
    // the program before its home.
    ProgramHome home;
    ProgramUnderTest program { home };
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
};

TEST_F(Catalogues, NewSwitchAndDeleteIntoTheTrash)
{
    // New Catalog opens the new row's name for editing.
    window->chooseMenuItem("File", "New Catalog");
    waitForCurrent("Untitled");
    program.ask({ { "command", "type" }, { "window", window->index() }, { "text", "Trips" } });
    window->key("Return");
    waitForCurrent("Trips");
    EXPECT_EQ(BrowserPanels::sortedNames(panels->listShowing("Trips")),
        (std::vector<std::string> { "Main Catalog", "Trips" }));

    // Trips is already current after its naming, so leaving it first makes the second click a real
    // switch; otherwise the wait for Trips would pass at once.
    panels->clickNamed("Main Catalog");
    waitForCurrent("Main Catalog");
    panels->clickNamed("Trips");
    waitForCurrent("Trips");
    window->key("s", { "ctrl" });
    // Read while the catalogue is still listed: after the deletion the current one is Main
    // Catalog, with another path.
    std::filesystem::path file = panels->currentCatalogue()["path"].get<std::string>();
    program.waitUntil([&] { return std::filesystem::exists(file); }, "the catalogue saved");

    // Cancelled, nothing goes; confirmed, the file goes to the trash of the desktop.
    window->key("Delete");
    json dialog = waitForConfirmation();
    auto question = MainWindow::findViews(dialog, [](const json& view) {
        return view.value("caption", std::string()).find("Trips") != std::string::npos;
    });
    EXPECT_EQ(question.size(), 1u) << dialog.dump();
    clickButton(dialog, "Cancel");
    EXPECT_FALSE(panels->catalogueNamed("Trips").is_null());
    EXPECT_EQ(currentName(), "Trips");

    window->key("Delete");
    clickButton(waitForConfirmation(), "Delete");
    // The confirmation closing does not prove the row has gone, so this waits separately before
    // the list and files are checked.
    program.waitUntil([&] { return panels->catalogueNamed("Trips").is_null(); }, "the catalogue to go");
    EXPECT_EQ(currentName(), "Main Catalog");
    EXPECT_EQ(BrowserPanels::sortedNames(panels->listShowing("Main Catalog")),
        (std::vector<std::string> { "Main Catalog" }));
    std::filesystem::path trash = home.dataHome() / "Trash";
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(trash / "files" / file.filename()));
    std::string info = ProgramHome::readFile(trash / "info" / (file.filename().string() + ".trashinfo"));
    EXPECT_NE(info.find("Path=" + file.string()), std::string::npos) << info;
}

} // namespace
