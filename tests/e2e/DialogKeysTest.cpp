// Dialogs finished from the keyboard alone: the Erase Catalog confirmation and the Export
// Thesaurus form take the keys while they show, draw the focus, answer Tab, Space, Return and
// Escape, and give the keyboard back when they go; every dialog of the menus holds the
// keyboard while it shows and goes with Escape.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/ProgramSession.h"

#include <gtest/gtest.h>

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

    // Shown, it holds the keys with its default button focused; the command does not stack a
    // second one.
    press("Delete");
    json dialog = waitForDialog("ConfirmDeleteCatalogue");
    EXPECT_TRUE(holdsFocus(dialog)) << dialog.dump();
    EXPECT_EQ(ringed(dialog), std::vector<std::string> { "Delete" });
    press("Delete");
    EXPECT_EQ(dialogsOf("ConfirmDeleteCatalogue").size(), 1u);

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

    // Return on the default button deletes; nothing of the dialog stays, and the list has the keys.
    press("Delete");
    waitForDialog("ConfirmDeleteCatalogue");
    press("Return");
    program->waitUntil([&] { return panels->catalogueNamed("Trips").is_null(); }, "the catalogue to go");
    EXPECT_TRUE(dialogsOf("ConfirmDeleteCatalogue").empty());
    EXPECT_EQ(currentName(), "Main Catalog");
    EXPECT_EQ(keyboardOwner(), list);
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
            // The thesaurus window stays beside the browser as a tool, waiting for no answer.
            if (dialog["class"] == "MBThesaurusFloatingView") {
                window->click(MainWindow::findViews(dialog, [](const json& view) {
                    return view["id"] == "__FloatingView_CloseButton";
                }).front()["frame"]);
                program->waitForTicks(5);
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
