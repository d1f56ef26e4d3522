// Every dialog the menus open, and every pane of the preferences, in each of the program's
// languages: each caption, check box, radio and button shows its whole text, and none lies
// over another.

#include "e2e/support/PanelFit.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <set>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Items that leave the program (a browser, another program) rather than open a dialog, by
// their English titles.
const std::set<std::string> leavesTheProgram { "Open with Default Application...", "Documentation...",
    "Tessaly Forum...", "Online Video Tutorials..." };

// A menu item by the menu's place in the bar and the item's command: the same in every language.
struct MenuCommand {
    size_t menu;
    int id;
    std::string englishTitle;
};

class LabelsFit : public ::testing::TestWithParam<std::string>, protected ProgramSession {
protected:
    std::vector<json> dialogs() { return MainWindow::shownDialogs(window->views()); }

    // The enabled items that open a dialog, as the English menus show them with two pictures
    // selected.
    std::vector<MenuCommand> dialogCommands()
    {
        std::vector<MenuCommand> commands;
        json menus = window->menus(true);
        for (size_t m = 0; m < menus.size(); ++m) {
            for (const json& item : menus[m]["items"]) {
                std::string title = item.value("title", std::string());
                if (item.value("enabled", false) && title.ends_with("...") && !leavesTheProgram.count(title))
                    commands.push_back({ m, item["id"].get<int>(), title });
            }
        }
        return commands;
    }

    // Opens the menu at that place and clicks the item of that command; false when it is
    // disabled or missing.
    bool choose(const MenuCommand& command)
    {
        std::string title = window->menus()[command.menu]["title"];
        json menu = window->openMenu(title);
        for (const json& item : menu["items"]) {
            if (item.value("id", -1) == command.id && item.value("enabled", false)) {
                window->click(item["frame"]);
                program->waitUntil([&] { return !MainWindow::menuNamed(window->menus(), title)["open"].get<bool>(); },
                    "the menu to close");
                return true;
            }
        }
        window->closeMenu(title);
        return false;
    }

    void importTwoPictures()
    {
        fs::path folder = home.path() / "Pictures";
        fs::create_directories(folder);
        for (const char* name : { "a.png", "b.png" })
            makeTestPicture(folder / name);
        panels->dropFolder(folder, 0);
        selectBothPictures();
    }

    void selectBothPictures()
    {
        panels->clickNamed("Pictures");
        program->waitUntil([&] { return panels->gridNames().size() == 2; }, "the pictures in the grid");
        window->click(panels->grid()["objects"][0]["cell"]);
        window->key("a", { "ctrl" });
        program->waitUntil([&] { return panels->grid()["selected"].size() == 2; }, "both pictures selected");
    }

    void expectWhole(const json& dialog, const std::string& what, bool overlapsChecked = true)
    {
        window->waitUntilDrawn();
        json shown = dialog;
        // Read again once drawn: a pane may lay itself out as it shows.
        for (const json& now : dialogs()) {
            if (now["id"] == dialog["id"] && now["class"] == dialog["class"])
                shown = now;
        }
        for (const std::string& problem : PanelFit::problems(shown, window->views()["frame"]))
            ADD_FAILURE() << what << ": " << problem;
        for (const std::string& problem : PanelFit::controlProblems(shown, overlapsChecked))
            ADD_FAILURE() << what << ": " << problem;
        PanelFit::shoot(window->description()["frame"], shown["frame"], what);
    }

    // Each tab of the preferences in turn.
    void expectPreferencesWhole(const json& panel, const std::string& language)
    {
        auto tabs = MainWindow::findViews(panel, [](const json& view) {
            return view["class"] == "Button" && view["visible"] && view["id"].get<std::string>().starts_with("__TabView_Button_");
        });
        ASSERT_EQ(tabs.size(), 6u);
        std::sort(tabs.begin(), tabs.end(),
            [](const json& a, const json& b) { return a["frame"]["x"].get<double>() < b["frame"]["x"].get<double>(); });
        for (size_t i = 0; i < tabs.size(); ++i) {
            window->click(tabs[i]["frame"]);
            program->waitForTicks(5);
            expectWhole(panel, "preferences-" + std::to_string(i + 1) + "-" + language);
        }
    }

    void closeDialogsAbove(size_t count)
    {
        for (int tries = 0; tries < 5 && dialogs().size() > count; ++tries) {
            std::vector<json> shown = dialogs();
            auto close = MainWindow::findViews(shown.back(), [](const json& view) {
                return view["id"] == "__FloatingView_CloseButton" && view["visible"];
            });
            if (shown.back()["class"] == "MBThesaurusFloatingView" && !close.empty())
                window->click(close.front()["frame"]);
            else
                window->key("Escape");
            program->waitForTicks(5);
        }
    }
};

} // namespace

TEST_P(LabelsFit, EveryDialogShowsItsTextsWhole)
{
    const std::string language = GetParam();
    start();
    importTwoPictures();
    std::vector<MenuCommand> commands = dialogCommands();
    if (language != "en") {
        quitSaving();
        home.chooseLanguage(language);
        start();
        selectBothPictures();
    }
    // The browser's own panes, the file info and metadata among them: their texts. Some of their
    // controls lie over each other by design (the sort order's button joined under its pop-up,
    // a clip's name caption with room for a second line over its info line).
    expectWhole(window->views(), "browser-" + language, false);

    std::set<std::string> opened;
    for (const MenuCommand& command : commands) {
        size_t before = dialogs().size();
        if (!choose(command))
            continue;
        program->waitForTicks(10);
        std::vector<json> shown = dialogs();
        if (shown.size() <= before)
            continue;
        opened.insert(command.englishTitle);
        std::string what = command.englishTitle.substr(0, command.englishTitle.size() - 3) + "-" + language;
        std::replace_if(what.begin(), what.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-'; }, '_');
        SCOPED_TRACE(command.englishTitle);
        if (command.englishTitle == "Preferences...")
            expectPreferencesWhole(shown.back(), language);
        else
            expectWhole(shown.back(), what);
        closeDialogsAbove(before);
    }
    for (const char* expected : { "Preferences...", "Convert/Transform File(s)...", "Rename File(s)...", "Slideshow...",
             "HTML Export...", "Export Thesaurus...", "Import Thesaurus..." })
        EXPECT_TRUE(opened.count(expected)) << expected << " opened no dialog";
}

INSTANTIATE_TEST_SUITE_P(Languages, LabelsFit, ::testing::Values("en", "fr", "de"));
