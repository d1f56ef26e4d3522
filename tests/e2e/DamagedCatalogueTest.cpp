// A catalogue file damaged after a clean quit, with no recovery copy: the program opens the
// version the last save replaced and says so in a dialog that fits its text.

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

} // namespace
