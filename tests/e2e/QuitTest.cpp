// Quitting with modified catalogues: the save dialog and what each answer keeps.

#include "e2e/support/MainWindow.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

using namespace e2e;

namespace {

bool isSaveDialog(const json& view) { return view["class"] == "SaveDocumentsMessageView" && view["visible"]; }

// The catalogue of that name as the program reports it.
json catalogueNamed(ProgramUnderTest& program, const std::string& name)
{
    for (const json& catalogue : program.ask("catalogues")) {
        if (catalogue["name"] == name)
            return catalogue;
    }
    throw ProgramFailure("no catalogue \"" + name + "\"");
}

class Quit : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "first.png", "second.png" })
            makeTestPicture(home.path() / name);
    }

    // Starts the program and waits for its main window and its loaded catalogue.
    void start()
    {
        program.emplace(home);
        program->start();
        window.emplace(*program);
        window->waitForCurrentCatalogue();
    }

    // A picture imported into the current catalogue, which is then modified and holds that
    // many items.
    void changeCurrentCatalogue(const char* picture, int items)
    {
        std::string name;
        for (const json& catalogue : program->ask("catalogues")) {
            if (catalogue["current"])
                name = catalogue["name"];
        }
        program->ask({ { "command", "importFiles" }, { "paths", { (home.path() / picture).string() } } });
        program->waitUntil(
            [&] {
                json catalogue = catalogueNamed(*program, name);
                return catalogue["items"] == items && catalogue["dirty"] && catalogue["workingThreads"] == 0;
            },
            "the import into \"" + name + "\"");
    }

    // Makes the catalogue current, as a click in the catalogue list does, once it is loaded.
    json selectCatalogue(const std::string& name)
    {
        program->ask({ { "command", "selectCatalogue" }, { "name", name } });
        json selected;
        program->waitUntil(
            [&] {
                selected = catalogueNamed(*program, name);
                return selected["current"] && selected["state"] == "loaded";
            },
            "the catalogue \"" + name + "\" to load");
        return selected;
    }

    json waitForSaveDialog()
    {
        json tree = program->waitForQuery({ { "command", "views" }, { "window", window->index() } },
            [](const json& tree) { return !MainWindow::findViews(tree, isSaveDialog).empty(); }, "the save dialog");
        return MainWindow::findViews(tree, isSaveDialog).at(0);
    }

    void waitForSaveDialogToClose()
    {
        program->waitForQuery({ { "command", "views" }, { "window", window->index() } },
            [](const json& tree) { return MainWindow::findViews(tree, isSaveDialog).empty(); },
            "the save dialog to close");
    }

    void clickButton(const json& dialog, const std::string& caption)
    {
        auto buttons = MainWindow::findViews(dialog, [&](const json& view) {
            return view["class"] == "Button" && view.value("caption", "") == caption && view["visible"];
        });
        ASSERT_EQ(buttons.size(), 1u) << "the button \"" << caption << "\" in " << dialog.dump();
        window->click(buttons[0]["frame"]);
    }

    // With a modified catalogue, the request shows the save dialog: Cancel keeps the program
    // running, and Don't Save, the second time, ends it.
    void quitAskedBy(const std::function<void()>& request)
    {
        changeCurrentCatalogue("first.png", 1);
        request();
        clickButton(waitForSaveDialog(), "Cancel");
        waitForSaveDialogToClose();
        program->waitForTicks(5);
        EXPECT_TRUE(program->running());
        EXPECT_TRUE(catalogueNamed(*program, "Main Catalog")["dirty"]);

        request();
        clickButton(waitForSaveDialog(), "Don't Save");
        EXPECT_EQ(program->waitForExit(), 0);
    }

    // Ends the run and starts the next one.
    void restart()
    {
        window.reset();
        program.reset();
        start();
    }

    ProgramHome home;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
};

} // namespace

TEST_F(Quit, EscapeAndCancelKeepTheProgramRunningAndTheCatalogueModified)
{
    start();
    changeCurrentCatalogue("first.png", 1);

    window->key("q", { "ctrl" });
    waitForSaveDialog();
    // Escape presses Cancel.
    window->key("Escape");
    waitForSaveDialogToClose();
    program->waitForTicks(5);
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(catalogueNamed(*program, "Main Catalog")["dirty"]);

    window->key("q", { "ctrl" });
    clickButton(waitForSaveDialog(), "Cancel");
    waitForSaveDialogToClose();
    program->waitForTicks(5);
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(catalogueNamed(*program, "Main Catalog")["dirty"]);

    // The next quit asks again.
    window->key("q", { "ctrl" });
    clickButton(waitForSaveDialog(), "Save");
    EXPECT_EQ(program->waitForExit(), 0);
}

TEST_F(Quit, SaveWritesTheCatalogueAndDontSaveLeavesItAsSaved)
{
    start();
    changeCurrentCatalogue("first.png", 1);
    window->key("q", { "ctrl" });
    clickButton(waitForSaveDialog(), "Save");
    EXPECT_EQ(program->waitForExit(), 0);

    restart();
    json catalogue = catalogueNamed(*program, "Main Catalog");
    EXPECT_EQ(catalogue["items"], 1);
    EXPECT_FALSE(catalogue["dirty"]);
    changeCurrentCatalogue("second.png", 2);
    window->key("q", { "ctrl" });
    clickButton(waitForSaveDialog(), "Don't Save");
    EXPECT_EQ(program->waitForExit(), 0);

    restart();
    catalogue = catalogueNamed(*program, "Main Catalog");
    EXPECT_EQ(catalogue["items"], 1) << "the change not saved came back";
    EXPECT_FALSE(catalogue["dirty"]);
}

TEST_F(Quit, DontSaveOnACatalogueNeverSavedLeavesNothingOfTheChange)
{
    start();
    changeCurrentCatalogue("first.png", 1);
    window->key("q", { "ctrl" });
    clickButton(waitForSaveDialog(), "Don't Save");
    EXPECT_EQ(program->waitForExit(), 0);

    restart();
    json catalogue = catalogueNamed(*program, "Main Catalog");
    EXPECT_EQ(catalogue["items"], 0) << "the recovery copy brought the change back";
    EXPECT_FALSE(catalogue["dirty"]);
}

TEST_F(Quit, SaveSelectedSavesOnlyTheCataloguesSelectedInTheList)
{
    // A second catalogue: a copy of the first's file, made while the program is not running.
    start();
    changeCurrentCatalogue("first.png", 1);
    window->key("q", { "ctrl" });
    clickButton(waitForSaveDialog(), "Save");
    ASSERT_EQ(program->waitForExit(), 0);
    std::filesystem::path folder = home.dataFolder() / "Catalogs";
    std::filesystem::copy_file(folder / "Main Catalog.tyd", folder / "Second Catalog.tyd");

    restart();
    changeCurrentCatalogue("second.png", 2);
    selectCatalogue("Second Catalog");
    changeCurrentCatalogue("second.png", 2);

    window->key("q", { "ctrl" });
    json dialog = waitForSaveDialog();
    // The list names both in list order, rows of 20, all selected: a Ctrl-click on the
    // first takes it out of the selection.
    auto lists = MainWindow::findViews(dialog, [](const json& view) { return view["class"] == "ListView"; });
    ASSERT_EQ(lists.size(), 1u) << dialog.dump();
    const json& list = lists[0]["frame"];
    program->ask({ { "command", "click" }, { "window", window->index() }, { "x", list["x"].get<int>() + 40 },
        { "y", list["y"].get<int>() + 10 }, { "modifiers", { "ctrl" } } });
    clickButton(dialog, "Save Selected");
    EXPECT_EQ(program->waitForExit(), 0);

    restart();
    EXPECT_EQ(selectCatalogue("Main Catalog")["items"], 1) << "the catalogue not selected was saved";
    EXPECT_EQ(selectCatalogue("Second Catalog")["items"], 2) << "the selected catalogue was not saved";
}

TEST_F(Quit, ClosingTheWindowAsksAsTheQuitCommandDoes)
{
    start();
    quitAskedBy([this] { program->ask({ { "command", "closeWindow" }, { "window", window->index() } }); });
}

// A logout or shutdown sends SIGTERM and waits for no answer: the program ends at once, asking
// nothing and not waiting for a question already open, and the next start opens the change
// from the recovery copy, as after a kill.
TEST_F(Quit, SIGTERMWithAModifiedCatalogueEndsAtOnceAndTheNextStartRecoversTheChange)
{
    struct Case {
        const char* what;
        const char* picture;
        int items;
        bool dialogOpen;
    };
    const Case cases[] { { "nothing asked yet", "first.png", 1, false }, { "the quit dialog open", "second.png", 2, true } };
    start();
    for (const Case& test : cases) {
        changeCurrentCatalogue(test.picture, test.items);
        if (test.dialogOpen) {
            window->key("q", { "ctrl" });
            waitForSaveDialog();
        }
        auto sent = std::chrono::steady_clock::now();
        program->sendSignal(SIGTERM);
        EXPECT_EQ(program->waitForExit(5s), 128 + SIGTERM) << test.what;
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s) << test.what;

        restart();
        EXPECT_EQ(catalogueNamed(*program, "Main Catalog")["items"], test.items) << "the change was lost: " << test.what;
        // The metadata store's files were closed whole: none is set aside as unreadable.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.dataFolder()))
            EXPECT_EQ(entry.path().string().find(".unindexed"), std::string::npos) << entry.path() << ", " << test.what;
    }
}
