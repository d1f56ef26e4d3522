// A catalogue file damaged after a clean quit, with no recovery copy: the program opens the
// version the last save replaced and says so in a dialog that fits its text. With no version
// to open, it opens empty, and the work added then can always be kept: a save that would write
// over the damaged file offers to replace it.

#include "e2e/support/MainWindow.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <optional>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class DamagedCatalogue : public ::testing::Test {
protected:
    // A run of the program, its main window and its loaded catalogue.
    void start()
    {
        window.reset();
        program.emplace(home);
        program->start();
        window.emplace(*program);
        window->waitForCurrentCatalogue();
    }

    json current()
    {
        for (const json& catalogue : window->catalogues()) {
            if (catalogue["current"])
                return catalogue;
        }
        throw ProgramFailure("no current catalogue");
    }

    // The picture imported into the current catalogue, which then holds that many items and
    // is saved with Ctrl+S.
    void importAndSave(const char* picture, int items)
    {
        makeTestPicture(home.path() / picture);
        program->ask({ { "command", "importFiles" }, { "paths", { (home.path() / picture).string() } } });
        program->waitUntil(
            [&] {
                json catalogue = current();
                return catalogue["items"] == items && catalogue["dirty"] && catalogue["workingThreads"] == 0;
            },
            "the import of " + std::string(picture));
        // A preview that arrives after the save brings the item's facts and dirties the catalogue
        // again: the save waits for the previews of every item.
        program->waitUntil([&] { return program->ask("previews")["stored"].get<int>() >= items; }, "the previews stored");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        window->key("s", { "ctrl" });
        program->waitUntil([&] { return !current()["dirty"].get<bool>(); }, "the catalogue saved");
    }

    // The visible dialog holding a caption with that text, and the caption; null while none.
    std::pair<json, json> dialogSaying(const std::string& text)
    {
        for (const json& dialog : MainWindow::findViews(window->views(),
                 [](const json& view) { return view["class"] == "FloatingMessageView" && view["visible"]; })) {
            auto captions = MainWindow::findViews(dialog, [&](const json& view) {
                return view["class"] == "Caption" && view["caption"].get<std::string>().find(text) != std::string::npos;
            });
            if (!captions.empty())
                return { dialog, captions.front() };
        }
        return { json(), json() };
    }

    ProgramHome home;
    std::optional<ProgramUnderTest> program;
    std::optional<MainWindow> window;
};

double bottomOf(const json& frame) { return frame["y"].get<double>() + frame["height"].get<double>(); }

bool inside(const json& inner, const json& outer)
{
    return inner["x"] >= outer["x"] && inner["y"] >= outer["y"] && bottomOf(inner) <= bottomOf(outer)
        && inner["x"].get<double>() + inner["width"].get<double>() <= outer["x"].get<double>() + outer["width"].get<double>();
}

TEST_F(DamagedCatalogue, ACatalogueCutAfterACleanQuitOpensThePreviousVersionAndSaysSo)
{
    start();
    importAndSave("first.png", 1);
    importAndSave("second.png", 2);
    fs::path file = current()["path"].get<std::string>();
    window->key("q", { "ctrl" });
    ASSERT_EQ(program->waitForExit(), 0);
    ASSERT_FALSE(fs::exists(fs::path(file).replace_extension(".backup"))) << "a clean quit leaves no recovery copy";
    fs::resize_file(file, fs::file_size(file) / 2);

    start();
    std::pair<json, json> shown;
    program->waitUntil([&] { return !(shown = dialogSaying("previous version")).first.is_null(); },
        "the dialog about the damaged catalogue");
    auto [dialog, caption] = shown;
    std::string text = caption["caption"];
    EXPECT_NE(text.find("Main Catalog"), std::string::npos) << text;
    EXPECT_NE(text.find("saved on "), std::string::npos) << text;
    std::string damaged = file.string() + ".damaged";
    EXPECT_NE(text.find(damaged), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(damaged));
    EXPECT_EQ(fs::file_size(damaged), fs::file_size(file)) << "the damaged file kept as it was";

    // The dialog holds its text and puts its button below it.
    EXPECT_TRUE(inside(caption["frame"], dialog["frame"])) << dialog.dump();
    auto buttons = MainWindow::findViews(dialog, [](const json& view) { return view["class"] == "Button" && view["caption"] == "OK"; });
    ASSERT_EQ(buttons.size(), 1u) << dialog.dump();
    EXPECT_GE(buttons[0]["frame"]["y"].get<double>(), bottomOf(caption["frame"]));
    EXPECT_TRUE(inside(buttons[0]["frame"], dialog["frame"])) << dialog.dump();

    // What the first save held, to be saved again.
    json catalogue = current();
    EXPECT_EQ(catalogue["items"], 1);
    EXPECT_TRUE(catalogue["dirty"]);

    window->click(buttons[0]["frame"]);
    program->waitUntil([&] { return dialogSaying("previous version").first.is_null(); }, "the dialog to close");
}

// The visible button of that caption in the tree.
json buttonOf(const json& tree, const std::string& caption)
{
    auto buttons = MainWindow::findViews(tree, [&](const json& view) {
        return view["class"] == "Button" && view["caption"] == caption && view["visible"];
    });
    return buttons.empty() ? json() : buttons.front();
}

TEST_F(DamagedCatalogue, WorkAddedToACatalogueOpenedEmptyInPlaceOfItsDamagedFileIsSavedOnceTheUserChoosesToReplaceIt)
{
    start();
    importAndSave("first.png", 1);
    fs::path file = current()["path"].get<std::string>();
    window->key("q", { "ctrl" });
    ASSERT_EQ(program->waitForExit(), 0);
    // Nothing to open in its place.
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path() != file && entry.path().stem() == file.stem())
            fs::remove(entry.path());
    fs::resize_file(file, fs::file_size(file) / 2);
    const auto damagedSize = fs::file_size(file);

    start();
    std::pair<json, json> shown;
    program->waitUntil([&] { return !(shown = dialogSaying("opens empty")).first.is_null(); }, "the dialog saying it opens empty");
    // Kept as it is, for now.
    window->click(buttonOf(shown.first, "OK")["frame"]);
    program->waitUntil([&] { return dialogSaying("opens empty").first.is_null(); }, "the dialog to close");

    makeTestPicture(home.path() / "new.png");
    program->ask({ { "command", "importFiles" }, { "paths", { (home.path() / "new.png").string() } } });
    program->waitUntil([&] { return current()["items"] == 1 && current()["workingThreads"] == 0; }, "the new picture imported");

    // The quit's save cannot write over the damaged file: the quit stops, and the dialog that
    // says so offers to replace it.
    window->key("q", { "ctrl" });
    json tree = program->waitForQuery({ { "command", "views" }, { "window", window->index() } },
        [&](const json& views) { return !buttonOf(views, "Save").is_null(); }, "the save dialog");
    window->click(buttonOf(tree, "Save")["frame"]);
    program->waitUntil([&] { return !(shown = dialogSaying("could not be saved")).first.is_null(); },
        "the dialog saying the save failed");
    EXPECT_EQ(fs::file_size(file), damagedSize) << "the damaged file written over before the user chose";
    json replace = buttonOf(shown.first, "Replace the Damaged File");
    ASSERT_FALSE(replace.is_null()) << shown.first.dump();
    window->click(replace["frame"]);
    program->waitUntil([&] { return !current()["dirty"].get<bool>(); }, "the catalogue saved in place of its damaged file");

    window->key("q", { "ctrl" });
    ASSERT_EQ(program->waitForExit(), 0);
    start();
    program->waitUntil([&] { return current()["items"] == 1; }, "the new picture at the next start");
    EXPECT_TRUE(dialogSaying("could not be read").first.is_null());
}

} // namespace
