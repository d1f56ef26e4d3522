// The preferences panel as a user meets it: an application dropped from the file manager onto
// the Other Applications list joins the list, not the catalogue; every tab shows its whole
// title, in each of the program's languages; the Appearance pane shows whole in an 800 x 600
// window.

#include "e2e/support/KeptScreenshot.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <array>
#include <regex>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

json firstShown(const json& tree, const std::function<bool(const json&)>& accepts)
{
    auto found = MainWindow::findViews(tree, [&](const json& view) { return view["visible"] && accepts(view); });
    return found.empty() ? json() : found.front();
}

// Each language's code and the title of its preferences command.
const std::vector<std::pair<std::string, std::string>> preferencesItems { { "en", "Preferences..." },
    { "fr", "Préférences..." }, { "de", "Einstellungen..." } };

// The stored preferences with the language set to that code, as the Appearance pane leaves them.
void chooseLanguage(const ProgramHome& home, const std::string& code)
{
    std::string kept = ProgramHome::readFile(home.preferencesFile());
    std::ofstream(home.preferencesFile()) << std::regex_replace(kept,
        std::regex("<key>LANGUAGE</key>\\s*<string>[a-z]*</string>"), "<key>LANGUAGE</key><string>" + code + "</string>");
}

class PreferencesPanel : public ::testing::Test, protected ProgramSession {
protected:
    json preferencesPanel()
    {
        return firstShown(window->views(), [](const json& view) {
            return view["class"] == "FloatingView"
                && !MainWindow::findViews(view, [](const json& sub) { return sub["class"] == "TabView"; }).empty();
        });
    }

    // The Other Applications list's rows, each the name it shows and its path.
    std::vector<std::pair<std::string, std::string>> listedApplications()
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const json& shown : panels->lists())
            for (const json& object : shown["objects"])
                if (object.contains("shownName"))
                    rows.emplace_back(object["shownName"], object["path"]);
        return rows;
    }

    // The scroll view that holds the list, as wide and high as the pane below its caption.
    json paneOfList(const json& list)
    {
        json scroll = firstShown(preferencesPanel(), [&](const json& view) {
            return view["class"] == "ScrollView" && view["frame"]["x"] == list["frame"]["x"]
                && view["frame"]["y"] == list["frame"]["y"];
        });
        if (scroll.is_null())
            throw ProgramFailure("no scroll view holds the list");
        return scroll["frame"];
    }

    // The preferences' tab buttons, left to right, once the panel shows them.
    std::vector<json> openPreferences(const std::string& item = "Preferences...")
    {
        window->chooseMenuItem("Quillframe", item);
        std::vector<json> tabs;
        program->waitUntil(
            [&] {
                tabs = MainWindow::findViews(preferencesPanel(), [](const json& view) {
                    return view["class"] == "Button" && view["visible"]
                        && view["id"].get<std::string>().starts_with("__TabView_Button_");
                });
                return tabs.size() == 6;
            },
            "the preferences' six tabs");
        std::sort(tabs.begin(), tabs.end(),
            [](const json& a, const json& b) { return a["frame"]["x"].get<double>() < b["frame"]["x"].get<double>(); });
        window->waitUntilDrawn();
        return tabs;
    }

    // The list of the Other Applications pane, once its tab is chosen.
    json openOtherApplications(const std::vector<json>& tabs)
    {
        window->click(tabs.at(2)["frame"]);
        json list;
        program->waitUntil(
            [&] {
                json caption = firstShown(window->views(), [](const json& view) {
                    return view.value("caption", "").starts_with("Drag and drop the applications");
                });
                if (caption.is_null())
                    return false;
                for (const json& shown : panels->lists())
                    if (shown["frame"]["y"].get<double>() > caption["frame"]["y"].get<double>()
                        && shown["frame"]["y"].get<double>() < caption["frame"]["y"].get<double>() + 40)
                        list = shown;
                return !list.is_null();
            },
            "the Other Applications list");
        window->waitUntilDrawn();
        return list;
    }
};

} // namespace

// Dropped from the file manager, where the pane lies over the grid behind the panel too: the
// entry shows by its Name and is stored, and the catalogue stays as it was.
TEST_F(PreferencesPanel, AnApplicationDroppedOnTheOtherApplicationsListJoinsTheList)
{
    start();
    fs::path entry = home.dataHome() / "applications" / "org.example.Viewer.desktop";
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=/bin/true %F\n";
    json groupsBefore = panels->groups();
    json catalogueBefore = panels->currentCatalogue();

    json list = openOtherApplications(openPreferences());
    json pane = paneOfList(list);
    // Below the rows, and in the pane's lower right part, over the grid.
    std::vector<std::array<int, 2>> points { { int(MainWindow::centreX(list["frame"])), list["frame"]["y"].get<int>() + 40 },
        { int(pane["x"].get<double>() + pane["width"].get<double>() - 30),
            int(pane["y"].get<double>() + pane["height"].get<double>() - 30) } };
    size_t dropped = 0;
    for (auto [x, y] : points) {
        program->ask({ { "command", "drop" }, { "window", window->index() }, { "paths", { entry.string() } },
            { "x", x }, { "y", y } });
        ++dropped;
        program->waitUntil([&] { return listedApplications().size() == dropped; }, "the dropped entry in the list");
    }
    window->waitUntilDrawn();
    keepScreenshot("other-applications-dropped");
    const std::vector<std::pair<std::string, std::string>> listedTwice(2, { "Picture Viewer", entry.string() });
    EXPECT_EQ(listedApplications(), listedTwice);
    program->waitForTicks(30);
    EXPECT_EQ(panels->groups(), groupsBefore);
    EXPECT_EQ(panels->currentCatalogue()["items"], catalogueBefore["items"]);

    // Stored: the next run lists it again.
    quitSaving();
    start();
    openOtherApplications(openPreferences());
    EXPECT_EQ(listedApplications(), listedTwice);
}

// Each language's titles whole, in tabs that lie inside the panel.
TEST_F(PreferencesPanel, EveryTabTitleShowsWholeInEachLanguage)
{
    start();
    for (const auto& [code, item] : preferencesItems) {
        SCOPED_TRACE(code);
        if (code != "en") {
            quitSaving();
            chooseLanguage(home, code);
            start();
        }
        std::vector<json> tabs = openPreferences(item);
        json panel = preferencesPanel();
        double panelRight = panel["frame"]["x"].get<double>() + panel["frame"]["width"].get<double>();
        for (size_t i = 0; i < tabs.size(); ++i) {
            const json& tab = tabs[i];
            EXPECT_GT(tab["textWidth"].get<int>(), 0) << tab["caption"];
            EXPECT_LE(tab["textWidth"].get<int>(), tab["textRoom"].get<int>()) << tab["caption"] << " is cut";
            // Each tab lies over the next one's left end.
            if (i > 0) {
                EXPECT_GE(MainWindow::centreX(tab["frame"]) - tab["textWidth"].get<double>() / 2,
                    tabs[i - 1]["frame"]["x"].get<double>() + tabs[i - 1]["frame"]["width"].get<double>())
                    << tab["caption"] << " starts under " << tabs[i - 1]["caption"];
            }
            EXPECT_LE(tab["frame"]["x"].get<double>() + tab["frame"]["width"].get<double>(), panelRight)
                << tab["caption"] << " lies past the panel";
        }
        keepScreenshot("preferences-tabs-" + code);
    }
}

// In a window of 800 x 600 kept from an earlier run, in each language (the panel as wide as its
// tabs' titles need), the Appearance pane shows whole: its language row and the note under it
// lie inside the panel, and the panel inside the window.
TEST_F(PreferencesPanel, TheAppearancePaneShowsWholeInAWindowOf800By600)
{
    start();
    for (const auto& [code, item] : preferencesItems) {
        SCOPED_TRACE(code);
        quitSaving();
        chooseLanguage(home, code);
        std::string kept = std::regex_replace(ProgramHome::readFile(home.preferencesFile()),
            std::regex("<key>windowRect</key>\\s*<list>[\\s\\S]*?</list>"), "");
        const std::string opening = "<dictionary>";
        kept.insert(kept.find(opening) + opening.size(),
            "\n\t<key>windowRect</key><list><double>40</double><double>40</double><double>840</double>"
            "<double>640</double></list>");
        std::ofstream(home.preferencesFile()) << kept;
        start();
        json rootFrame = window->views()["frame"];
        ASSERT_EQ(rootFrame["width"], 800);
        ASSERT_EQ(rootFrame["height"], 600);

        openPreferences(item);
        json panel = preferencesPanel();
        json frame = panel["frame"];
        double bottom = frame["y"].get<double>() + frame["height"].get<double>();
        EXPECT_LE(bottom, window->views()["frame"]["height"].get<double>()) << "the panel leaves the window";
        // Inside the shadow the panel draws at its bottom.
        double contentBottom = bottom - 27;
        for (const char* marked : { "(*) ", " (*)" }) {
            json shown = firstShown(panel, [&](const json& view) {
                std::string caption = view.value("caption", "");
                return caption.starts_with(marked) || caption.ends_with(marked);
            });
            ASSERT_FALSE(shown.is_null()) << marked;
            EXPECT_LE(shown["frame"]["y"].get<double>() + shown["frame"]["height"].get<double>(), contentBottom)
                << shown["caption"] << " is cut at the panel's bottom " << frame.dump();
        }
        keepScreenshot("preferences-800x600-" + code);
    }
}
