// The program killed in the middle of an import: the crash journal it leaves in its data
// folder names the pictures that were being read, and the next start offers them in the
// import-error dialog, which the keys alone answer with the notice stacked under it.

#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <thread>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The paths the journal's entries of loads hold, read as the next start reads them.
std::set<std::string> journalledLoads(const fs::path& dataFolder)
{
    std::set<std::string> paths;
    for (const auto& entry : fs::directory_iterator(dataFolder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("QuillframeIntrospect") && name.find("Import_") != std::string::npos) {
            std::ifstream file(entry.path());
            paths.insert(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        }
    }
    return paths;
}

bool isImportErrorDialog(const json& view) { return view["class"] == "QFImportErrorController"; }

} // namespace

TEST(CrashJournal, PicturesBeingReadWhenTheProgramWasKilledAreOfferedAtTheNextStart)
{
    ProgramSession session;
    fs::path folder = session.home.path() / "Large";
    // Each takes its worker a while.
    makeLargeJPEGs(folder, 60);

    session.start();
    session.panels->dropFolder(folder, 0);
    // The kill comes while a load is under way. One of these pictures takes a few tens of
    // milliseconds: the journal alone is looked at, with no question to the program (each waits
    // for a main tick, which an import may hold up) between two looks.
    session.program->waitUntil(
        [&] { return !journalledLoads(session.home.dataFolder()).empty(); }, "a load under way", 60s);
    session.program->sendSignal(SIGKILL);
    ASSERT_EQ(session.program->waitForExit(), 128 + SIGKILL);

    std::set<std::string> reading = journalledLoads(session.home.dataFolder());
    ASSERT_FALSE(reading.empty()) << "no load under way in the journal";
    for (const std::string& path : reading)
        EXPECT_EQ(fs::path(path).parent_path(), folder) << path;
    EXPECT_TRUE(fs::exists(session.home.runningMarker()));

    session.start();
    json tree = session.program->waitForQuery({ { "command", "views" }, { "window", session.window->index() } },
        [](const json& views) { return !MainWindow::findViews(views, isImportErrorDialog).empty(); },
        "the import-error dialog");
    std::vector<std::string> texts = MainWindow::captionTexts(tree);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Quillframe failed whilst importing one of the following files :"),
        texts.end());
    // Told once: the journal's entries were taken up by this start. Its own loads of the other
    // pictures have entries of their own meanwhile, but none names a picture set aside.
    std::set<std::string> now = journalledLoads(session.home.dataFolder());
    for (const std::string& path : reading)
        EXPECT_EQ(now.count(path), 0u) << path << " is journalled again";

    // Answered from the keys alone, with whatever notice stands under it: Tab rings its buttons
    // one after another (none is the default: the three answers weigh the same), Space answers
    // the ringed one; then each notice left answers Return.
    auto ringedCaption = [&] {
        auto dialogs = MainWindow::findViews(session.window->views(), isImportErrorDialog);
        if (dialogs.empty())
            return std::string();
        auto ringed = MainWindow::findViews(dialogs[0], [](const json& view) { return view.value("focusRing", false) && view["visible"]; });
        return ringed.empty() ? std::string() : ringed[0]["caption"].get<std::string>();
    };
    for (int tabs = 0; tabs < 6 && ringedCaption() != "Ignore Selected Files"; ++tabs) {
        session.window->key("Tab");
        session.program->waitForTicks(3);
    }
    ASSERT_EQ(ringedCaption(), "Ignore Selected Files");
    session.window->key("Space");
    session.program->waitUntil(
        [&] { return MainWindow::findViews(session.window->views(), isImportErrorDialog).empty(); },
        "the import-error dialog answered by the keys");
    for (int left = 5; left > 0 && !MainWindow::shownDialogs(session.window->views()).empty(); --left) {
        session.window->key("Return");
        session.program->waitForTicks(5);
    }
    EXPECT_TRUE(MainWindow::shownDialogs(session.window->views()).empty()) << session.window->views().dump();
}
