// Dialogs finished from the keyboard alone: the Erase Catalog confirmation, whose Return presses
// nothing until the focus is moved, and the Export Thesaurus form take the keys while they
// show, draw the focus, answer Tab, Space, Return and Escape, and give the keyboard back when
// they go; every dialog of the menus holds the keyboard while it shows and goes with Escape, as
// the thesaurus window does. A notice takes every key, press and command of its window but
// Quit, stacked notices answer one key at a time top first, and a right click in a dialog
// opens no menu of the views behind it.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/KeptScreenshot.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace e2e;

namespace {

// Items that leave the program (a browser, another program) rather than open a dialog.
const std::set<std::string> leavesTheProgram { "Open with Default Application...", "Documentation...",
    "Tessaly Forum...", "Online Video Tutorials..." };

bool holdsFocus(const json& view)
{
    if (view.value("firstResponder", false))
        return true;
    for (const json& child : view.value("children", json::array())) {
        if (holdsFocus(child))
            return true;
    }
    return false;
}

// The captions of the dialog's buttons drawn with the focus ring.
std::vector<std::string> ringed(const json& dialog)
{
    std::vector<std::string> captions;
    for (const json& button : MainWindow::findViews(dialog, [](const json& view) {
             return view.value("focusRing", false) && view["visible"];
         }))
        captions.push_back(button["caption"]);
    return captions;
}

class DialogKeys : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        start();
    }

    std::vector<json> dialogs() { return MainWindow::shownDialogs(window->views()); }
    std::vector<json> dialogsOf(const std::string& className)
    {
        std::vector<json> found;
        for (const json& dialog : dialogs()) {
            if (dialog["class"] == className)
                found.push_back(dialog);
        }
        return found;
    }
    json waitForDialog(const std::string& className)
    {
        json dialog;
        program->waitUntil(
            [&] {
                auto shown = dialogsOf(className);
                return !shown.empty() && !(dialog = shown.front()).is_null();
            },
            "the dialog " + className);
        return dialog;
    }
    void waitForNoDialog(const std::string& className)
    {
        program->waitUntil([&] { return dialogsOf(className).empty(); }, "the dialog " + className + " to go");
    }
    // The class of the view that has the keyboard, or "" when none has it.
    std::string keyboardOwner()
    {
        auto owners = MainWindow::findViews(window->views(), [](const json& view) { return view.value("firstResponder", false); });
        return owners.empty() ? "" : owners.front()["class"].get<std::string>();
    }
    void press(const std::string& key, const std::vector<std::string>& modifiers = {})
    {
        window->key(key, modifiers);
        program->waitForTicks(3);
    }
    std::string currentName() { return panels->currentCatalogue()["name"]; }

};

} // namespace

TEST_F(DialogKeys, TheEraseConfirmationIsAnsweredFromTheKeys)
{
    window->chooseMenuItem("File", "New Catalog");
    program->waitUntil([&] { return currentName() == "Untitled"; }, "the new catalogue");
    program->ask({ { "command", "type" }, { "window", window->index() }, { "text", "Trips" } });
    press("Return");
    program->waitUntil([&] { return currentName() == "Trips"; }, "the catalogue named");
    std::string list = keyboardOwner();
    ASSERT_FALSE(list.empty());

    // Shown, it holds the keys with no button focused, and Return presses none of its buttons:
    // Delete and Cancel weigh the same. The command does not stack a second one.
    press("Delete");
    json dialog = waitForDialog("ConfirmDeleteCatalogue");
    EXPECT_TRUE(holdsFocus(dialog)) << dialog.dump();
    EXPECT_TRUE(ringed(dialog).empty()) << dialog.dump();
    press("Delete");
    press("Return");
    EXPECT_EQ(dialogsOf("ConfirmDeleteCatalogue").size(), 1u);
    EXPECT_FALSE(panels->catalogueNamed("Trips").is_null());
    keepScreenshot("erase-confirmation-unfocused");

    // Escape cancels, and Return then goes to the list again, not to a rename behind the dialog.
    press("Escape");
    waitForNoDialog("ConfirmDeleteCatalogue");
    EXPECT_EQ(keyboardOwner(), list);
    EXPECT_FALSE(panels->catalogueNamed("Trips").is_null());

    // Tab to Cancel, and Return presses it.
    press("Delete");
    dialog = waitForDialog("ConfirmDeleteCatalogue");
    press("Tab");
    EXPECT_EQ(ringed(dialogsOf("ConfirmDeleteCatalogue").front()), std::vector<std::string> { "Cancel" });
    press("Return");
    waitForNoDialog("ConfirmDeleteCatalogue");
    EXPECT_FALSE(panels->catalogueNamed("Trips").is_null());
    EXPECT_EQ(currentName(), "Trips");

    // Tab on to Delete, and Return deletes; nothing of the dialog stays, and the list has the keys.
    press("Delete");
    waitForDialog("ConfirmDeleteCatalogue");
    press("Tab");
    press("Tab");
    EXPECT_EQ(ringed(dialogsOf("ConfirmDeleteCatalogue").front()), std::vector<std::string> { "Delete" });
    keepScreenshot("erase-confirmation-delete-focused");
    press("Return");
    program->waitUntil([&] { return panels->catalogueNamed("Trips").is_null(); }, "the catalogue to go");
    EXPECT_TRUE(dialogsOf("ConfirmDeleteCatalogue").empty());
    EXPECT_EQ(currentName(), "Main Catalog");
    EXPECT_EQ(keyboardOwner(), list);
}

TEST_F(DialogKeys, StackedNoticesTakeTheKeysOneAtATimeTopFirst)
{
    // A settings file cut short and a run that did not end: two notices at the next start.
    quitSaving();
    std::string whole = ProgramHome::readFile(home.preferencesFile());
    std::ofstream(home.preferencesFile(), std::ios::trunc) << whole.substr(0, whole.size() * 2 / 3);
    std::ofstream(home.runningMarker()) << "Running";
    start();
    program->waitUntil([&] { return dialogs().size() == 2; }, "two notices");
    std::vector<json> shown = dialogs();
    std::vector<std::string> names;
    for (const json& dialog : shown)
        names.push_back(dialog.value("caption", std::string()));
    keepScreenshot("stacked-notices");

    // Each key goes to the top notice alone, even after a click on the Catalogs list behind,
    // which neither renames nor erases.
    for (size_t left = 2; left > 0; --left) {
        window->click(panels->waitForCell("Main Catalog"));
        press(left == 2 ? "Return" : "Escape");
        program->waitUntil([&] { return dialogs().size() == left - 1; }, "the top notice to go");
        if (left == 2) {
            ASSERT_EQ(dialogs().size(), 1u);
            EXPECT_EQ(dialogs().front().value("caption", std::string()), names.front()) << "the lower notice stays";
            EXPECT_TRUE(holdsFocus(dialogs().front())) << keyboardOwner();
        }
        EXPECT_EQ(panels->currentCatalogue()["name"], "Main Catalog");
        EXPECT_TRUE(MainWindow::findViews(window->views(), [](const json& view) {
            return view["class"] == "TextField" && view.value("firstResponder", false);
        }).empty()) << "a rename started behind the notice";
    }
    program->waitForTicks(10);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(DialogKeys, ANoticeTakesEveryKeyPressAndCommandOfItsWindowButQuit)
{
    makePictureFolder(home.path() / "Pictures", { "a.png", "b.png" });
    panels->dropFolder(home.path() / "Pictures", 0);
    panels->exportAndImportCatalogue(home.path() / "Trips 2024.xml");
    json notice = waitForDialog("FloatingQuickMessageView");
    EXPECT_TRUE(holdsFocus(notice)) << keyboardOwner();

    // Delete would erase the catalogue listed behind; a right click would open the menu of what
    // lies under the pointer; the menus' commands are off, but Quit.
    size_t catalogues = window->catalogues().size();
    press("Delete");
    RealPointer pointer { *program };
    json frame = window->description()["frame"];
    for (const json& under : { notice["frame"], panels->grid()["frame"] }) {
        pointer.click(int(MainWindow::centreX(under) + frame["x"].get<double>()),
            int(under["y"].get<double>() + 12 + frame["y"].get<double>()), 3);
        program->waitForTicks(5);
        EXPECT_TRUE(window->openContextualMenu().is_null()) << "a menu opened under the notice";
    }
    for (const json& menu : window->menus(true)) {
        for (const json& item : menu["items"]) {
            std::string title = item.value("title", std::string());
            if (!title.empty() && item.value("enabled", false)) {
                EXPECT_TRUE(title.starts_with("Quit")) << menu["title"] << " > " << title << " is on under the notice";
            }
        }
    }
    EXPECT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(window->catalogues().size(), catalogues);

    // Return closes the notice and goes nowhere else.
    press("Return");
    waitForNoDialog("FloatingQuickMessageView");
    program->waitForTicks(10);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(window->catalogues().size(), catalogues);
}

TEST_F(DialogKeys, ARightClickInADialogOpensNoMenuOfTheViewsBehind)
{
    makePictureFolder(home.path() / "Pictures", { "a.png", "b.png" });
    panels->dropFolder(home.path() / "Pictures", 0);
    panels->clickNamed("a");
    RealPointer pointer { *program };
    json frame = window->description()["frame"];
    auto rightClick = [&](const json& at, double down) {
        pointer.click(int(MainWindow::centreX(at) + frame["x"].get<double>()),
            int(at["y"].get<double>() + down + frame["y"].get<double>()), 3);
        program->waitForTicks(5);
    };
    window->chooseMenuItem("Clip", "Rename File(s)...");
    program->waitUntil([&] { return !dialogs().empty(); }, "the rename dialog");
    json dialog = dialogs().back();
    // Its title strip and the space between its fields and buttons lie over the grid.
    for (double down : { 12.0, dialog["frame"]["height"].get<double>() - 45 }) {
        rightClick(dialog["frame"], down);
        EXPECT_TRUE(window->openContextualMenu().is_null()) << "a menu opened over the dialog at " << down;
    }
    keepScreenshot("rename-dialog-right-clicked");
    press("Escape");
    program->waitUntil([&] { return dialogs().empty(); }, "the rename dialog to go");

    // Without the dialog the same click opens the grid's menu.
    rightClick(panels->waitForCell("b"), 10);
    program->waitUntil([&] { return !window->openContextualMenu().is_null(); }, "the grid's menu");
    press("Escape");
}

TEST_F(DialogKeys, TheExportThesaurusFormIsFilledFromTheKeys)
{
    std::string menuTitle;
    for (const json& menu : window->menus()) {
        for (const json& item : menu["items"]) {
            if (item.value("title", std::string()) == "Export Thesaurus...")
                menuTitle = menu["title"];
        }
    }
    ASSERT_FALSE(menuTitle.empty());
    std::string before = keyboardOwner();
    window->chooseMenuItem(menuTitle, "Export Thesaurus...");
    json dialog = waitForDialog("MBImportExportThesaurus");
    EXPECT_TRUE(holdsFocus(dialog));
    EXPECT_EQ(ringed(dialog), std::vector<std::string> { "Export" });

    // From the default button, Tab wraps to the first form, then the second, which Space picks.
    press("Tab");
    press("Tab");
    dialog = dialogsOf("MBImportExportThesaurus").front();
    ASSERT_EQ(ringed(dialog).size(), 1u);
    std::string second = ringed(dialog).front();
    EXPECT_NE(second.find("root at the beginning"), std::string::npos) << second;
    press("Space");
    dialog = dialogsOf("MBImportExportThesaurus").front();
    auto picked = MainWindow::findViews(dialog, [](const json& view) { return view.value("down", false); });
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked.front()["caption"], second);

    // Return exports: the save panel's answer is written in the chosen form, the dialog goes
    // and the keyboard is where it was.
    std::filesystem::path file = home.path() / "keywords.txt";
    program->ask({ { "command", "answerPanel" }, { "paths", { file.string() } } });
    press("Return");
    program->waitUntil([&] { return std::filesystem::exists(file); }, "the export to be written");
    waitForNoDialog("MBImportExportThesaurus");
    json shown = program->ask("panels")["shown"];
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()["kind"], "save");
    EXPECT_EQ(keyboardOwner(), before);

    // Shown again, Escape presses Cancel.
    window->chooseMenuItem(menuTitle, "Export Thesaurus...");
    waitForDialog("MBImportExportThesaurus");
    press("Escape");
    waitForNoDialog("MBImportExportThesaurus");
}

TEST_F(DialogKeys, EveryDialogOfTheMenusHoldsTheKeysAndGoesWithEscape)
{
    makePictureFolder(home.path() / "Pictures", { "a.png", "b.png" });
    panels->dropFolder(home.path() / "Pictures", 0);
    panels->clickNamed("a");
    window->key("a", { "ctrl" });

    std::set<std::string> checked;
    for (const json& menu : window->menus(true)) {
        for (const json& item : menu["items"]) {
            std::string name = item.value("title", std::string());
            if (!item.value("enabled", false) || !name.ends_with("...") || leavesTheProgram.count(name))
                continue;
            size_t shownBefore = dialogs().size();
            window->chooseMenuItem(menu["title"], name);
            program->waitForTicks(10);
            std::vector<json> shown = dialogs();
            if (shown.size() <= shownBefore)
                continue;
            const json& dialog = shown.back();
            // The thesaurus window stays beside the browser as a tool, waiting for no answer; its
            // list has the keys, and Escape closes it as it closes a dialog.
            if (dialog["class"] == "MBThesaurusFloatingView") {
                EXPECT_TRUE(holdsFocus(dialog)) << keyboardOwner();
                press("Escape");
                program->waitUntil([&] { return dialogsOf("MBThesaurusFloatingView").empty(); }, "the thesaurus to close");
                continue;
            }
            checked.insert(name);
            EXPECT_TRUE(holdsFocus(dialog)) << name << ": the keyboard is elsewhere (" << keyboardOwner() << ")";
            press("Escape");
            program->waitForTicks(5);
            EXPECT_LT(dialogs().size(), shown.size()) << name << ": Escape left " << dialog["class"];
            while (dialogs().size() > shownBefore) {
                size_t left = dialogs().size();
                press("Escape");
                if (dialogs().size() == left)
                    break;
            }
        }
    }
    for (const char* expected : { "Convert/Transform File(s)...", "Rename File(s)...", "Slideshow...",
             "Export Thesaurus...", "Import Thesaurus..." })
        EXPECT_TRUE(checked.count(expected)) << expected << " opened no dialog";
}
