// What the user is told and shown: the status line of an empty catalogue, an imported
// catalogue listed at once with what came in, a quit after a save asking nothing, the user
// guide's place when the desktop has no program for web pages, and a cut settings file.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <csignal>
#include <optional>
#include <thread>

using namespace e2e;

namespace {

bool holds(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

json shownView(const json& tree, const std::string& className)
{
    auto shown = MainWindow::findViews(
        tree, [&](const json& view) { return view["class"] == className && view["visible"] == true; });
    return shown.empty() ? json() : shown.front();
}

json buttonIn(const json& dialog, const std::string& caption)
{
    auto buttons = MainWindow::findViews(dialog, [&](const json& view) {
        return view["class"] == "Button" && view.value("caption", "") == caption && view["visible"] == true;
    });
    if (buttons.size() != 1)
        throw ProgramFailure("no single button \"" + caption + "\" in " + dialog.dump());
    return buttons.front();
}

class TellingTheUser : public ::testing::Test {
protected:
    void start()
    {
        panels.reset();
        window.reset();
        program.emplace(home);
        program->environment = environment;
        program->start();
        window.emplace(*program);
        window->waitForCurrentCatalogue();
        window->waitUntilDrawn();
        panels.emplace(*program, *window);
    }

    void importPictures(const std::vector<std::string>& names)
    {
        json paths = json::array();
        for (const std::string& name : names) {
            makeTestPicture(home.path() / name);
            paths.push_back((home.path() / name).string());
        }
        size_t before = panels->currentCatalogue()["items"];
        program->ask({ { "command", "importFiles" }, { "paths", paths } });
        program->waitUntil(
            [&] {
                json current = panels->currentCatalogue();
                return current["items"] == before + names.size() && current["workingThreads"] == 0;
            },
            "the import");
    }

    json waitForShown(const std::string& className)
    {
        json shown;
        program->waitUntil([&] { return !(shown = shownView(window->views(), className)).is_null(); },
            "a shown " + className);
        return shown;
    }

    // Ctrl+Q with nothing left unsaved: the program ends without asking. (A question would
    // keep it running; the channel is not read while it ends.)
    void quitWithoutQuestion()
    {
        std::string catalogues = program->ask("catalogues").dump();
        window->key("q", { "ctrl" });
        try {
            EXPECT_EQ(program->waitForExit(15s), 0);
        } catch (const ProgramFailure& failure) {
            ADD_FAILURE() << "the quit did not end the program, catalogues " << catalogues << ": " << failure.what();
        }
        panels.reset();
        window.reset();
        program.reset();
    }

    ProgramHome home;
    std::vector<std::string> environment;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
};

} // namespace

TEST_F(TellingTheUser, AnEmptyCatalogueCountsNoClipsWithoutEmptyParentheses)
{
    start();
    program->waitUntil([&] { return holds(MainWindow::captionTexts(window->views()), "0 Clips"); }, "the status line \"0 Clips\"");
    EXPECT_FALSE(holds(MainWindow::captionTexts(window->views()), "0 Clips  ()"));
}

TEST_F(TellingTheUser, AnImportedCatalogueIsListedAtOnceAndTheUserToldWhatCameIn)
{
    start();
    importPictures({ "first.png", "second.png" });
    panels->exportAndImportCatalogue(home.path() / "Trips 2024.xml");
    json message = waitForShown("FloatingQuickMessageView");
    EXPECT_TRUE(holds(MainWindow::captionTexts(message), "The catalog \"Trips 2024\" was imported with 2 Clips and 0 Groups."))
        << message.dump();

    // Listed and selected while the message shows, before anything else changed.
    json list = panels->listShowing("Trips 2024");
    ASSERT_FALSE(list.is_null()) << panels->lists().dump();
    std::vector<std::string> names;
    for (const json& row : list["objects"])
        names.push_back(row["name"]);
    auto row = std::find(names.begin(), names.end(), "Trips 2024") - names.begin();
    EXPECT_EQ(list["selected"], json::array({ row })) << list.dump();
    EXPECT_EQ(panels->currentCatalogue()["name"], "Trips 2024");
    EXPECT_EQ(panels->currentCatalogue()["items"], 2);

    window->click(buttonIn(message, "Ok")["frame"]);
    program->waitUntil([&] { return shownView(window->views(), "FloatingQuickMessageView").is_null(); },
        "the message to close");
    window->chooseMenuItem("File", "Save All Catalogs");
    program->waitUntil([&] { return !panels->currentCatalogue()["dirty"] && !panels->catalogueNamed("Main Catalog")["dirty"]; },
        "both catalogues saved");
    quitWithoutQuestion();
}

TEST_F(TellingTheUser, AQuitAfterASaveWithNoChangeAsksNothing)
{
    start();
    importPictures({ "first.png" });
    ASSERT_TRUE(panels->currentCatalogue()["dirty"]);
    window->key("s", { "ctrl" });
    program->waitUntil([&] { return !panels->currentCatalogue()["dirty"]; }, "the catalogue saved");
    program->waitForTicks(20);
    quitWithoutQuestion();

    // Started again and left untouched: nothing to save either.
    start();
    EXPECT_EQ(panels->currentCatalogue()["items"], 1);
    program->waitForTicks(20);
    quitWithoutQuestion();
}

TEST_F(TellingTheUser, AKillAfterASaveReopensTheCatalogueAsSaved)
{
    start();
    importPictures({ "first.png" });
    window->key("s", { "ctrl" });
    program->waitUntil([&] { return !panels->currentCatalogue()["dirty"]; }, "the catalogue saved");
    // The recovery beat, a minute after the start, comes after the save: the copy it would
    // write holds nothing the saved file lacks.
    std::this_thread::sleep_for(70s);
    program->sendSignal(SIGKILL);
    program->waitForExit();

    start();
    EXPECT_EQ(panels->currentCatalogue()["items"], 1);
    EXPECT_FALSE(panels->currentCatalogue()["dirty"]) << "the catalogue as saved was opened as modified";
    quitWithoutQuestion();
}

TEST_F(TellingTheUser, WithoutAProgramForWebPagesTheGuideIsNamedAndItsFolderOffered)
{
    // A desktop that knows no program: no handler for web pages nor for folders, and no
    // session bus to reach a file manager through.
    std::filesystem::path emptyDesktop = home.path() / "empty-desktop";
    std::filesystem::create_directories(emptyDesktop);
    environment = { "XDG_DATA_DIRS=" + emptyDesktop.string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home.path() / "no-bus").string() };
    start();

    window->chooseMenuItem("Help", "Documentation...");
    json notice = waitForShown("DocumentationNotice");
    std::vector<std::string> texts = MainWindow::captionTexts(notice);
    auto told = std::find_if(texts.begin(), texts.end(),
        [](const std::string& text) { return text.find("No program of this system opens web pages") == 0; });
    ASSERT_NE(told, texts.end()) << notice.dump();
    EXPECT_NE(told->find("/guide/index.html"), std::string::npos) << *told;

    window->click(buttonIn(notice, "Open Folder")["frame"]);
    program->waitUntil(
        [&] {
            notice = shownView(window->views(), "DocumentationNotice");
            return !notice.is_null() && !buttonIn(notice, "Open Folder")["enabled"];
        },
        "the notice to say that no program opens the folder");
    texts = MainWindow::captionTexts(notice);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find("No program of this system opens the folder of ") != std::string::npos
            && text.find("/guide/index.html") != std::string::npos;
    })) << notice.dump();

    window->click(buttonIn(notice, "Ok")["frame"]);
    program->waitUntil([&] { return shownView(window->views(), "DocumentationNotice").is_null(); },
        "the notice to close");
    EXPECT_TRUE(program->running());
}

// A settings file cut short (a disk that filled, a copy stopped half-way) is told at the start
// and kept aside as it was, not read in part and written over by the next save.
TEST_F(TellingTheUser, ACutSettingsFileIsToldAndKeptAsideWhole)
{
    start();
    quitWithoutQuestion();
    std::string whole = ProgramHome::readFile(home.preferencesFile());
    ASSERT_GT(whole.size(), 200u);
    std::string cut = whole.substr(0, whole.size() * 2 / 3);
    std::ofstream(home.preferencesFile(), std::ios::trunc) << cut;

    start();
    json notice = waitForShown("FileListMessageController");
    std::vector<std::string> texts = MainWindow::captionTexts(notice);
    EXPECT_TRUE(holds(texts, "Could not be read: kept below, default settings used.")) << notice.dump();
    quitWithoutQuestion();
    std::filesystem::path aside = home.preferencesFile().string() + ".unreadable";
    EXPECT_EQ(ProgramHome::readFile(aside), cut);
    EXPECT_NE(ProgramHome::readFile(home.preferencesFile()), cut);
}
