// Notices and panels as the user reads them: each lies inside the window and shows its whole
// text. The About window credits the libraries with their licences; a gallery names what it
// could not publish, and the files that are gone once; the batch move's progress and the quit-time warning of unsaved metadata
// fit their texts.

#include "e2e/support/MainWindow.h"
#include "e2e/support/PanelFit.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

bool classIs(const json& view, const char* name) { return view["class"] == name; }

// Looks for the part inside each text, so a caption that goes on after the phrase still counts. An
// empty list gives false.
bool holds(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

// Sixteen pictures, a movie and a sound: eighteen items.
void makeTripFolder(const fs::path& folder)
{
    fs::create_directories(folder);
    // Numbers run from 10 to 25, so that no name is the beginning of another: "shot1" would also
    // be found inside "shot10". The test of missing files searches texts and pages for these names
    // as plain substrings and relies on this.
    for (int i = 0; i < 16; ++i)
        makeTestPicture(folder / ("shot" + std::to_string(10 + i) + ".png"));
    // ffmpeg draws the movie and the sound from its own lavfi sources, so neither needs a sample
    // file.
    runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-c:v",
        "mpeg4", (folder / "walk.avi").string() });
    runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
        (folder / "voice.wav").string() });
}

// The counts of elements the gallery's pages give ("17 elements"), each once.
std::set<std::string> elementCountsIn(const fs::path& gallery)
{
    // A set, so that pages that agree fall into one entry. Comparing it with { "17 elements" }
    // then checks two things at once: some page gives that count, and no page gives another.
    std::set<std::string> counts;
    std::regex count("[0-9]+ elements?");
    for (const auto& entry : fs::recursive_directory_iterator(gallery)) {
        if (entry.path().extension() != ".html")
            continue;
        // Needs a name of its own, as the regex iterators below point into this string while they
        // run.
        std::string page = ProgramHome::readFile(entry.path());
        for (auto it = std::sregex_iterator(page.begin(), page.end(), count); it != std::sregex_iterator(); ++it)
            counts.insert(it->str());
    }
    return counts;
}

class PanelsFit : public ::testing::Test, protected ProgramSession {
protected:
    // The shown dialog whose class or title is the one asked for, once the window shows it.
    json waitForPanel(const std::function<bool(const json&)>& accepts, const std::string& what)
    {
        json found;
        // The tree is asked for again on each try, and if several dialogs are accepted the last
        // one wins. What comes back is a reading of that moment: a caller that needs frames after
        // a scroll or a move must call again.
        program->waitUntil(
            [&] {
                for (const json& dialog : MainWindow::shownDialogs(window->views())) {
                    if (accepts(dialog))
                        found = dialog;
                }
                return !found.is_null();
            },
            what);
        return found;
    }

    // Comes from the same tree as the panels' frames, so that the two can be compared. The picture
    // in expectFits uses the frame of the window's description instead.
    json rootFrame() { return window->views()["frame"]; }

    // Starts the program, drops the folder into the Groups panel and selects its group, whose
    // items the grid then shows.
    void startShowing(const fs::path& folder, size_t items)
    {
        // The number of items must be exact, as the wait accepts equality only: the trip folder
        // needs 18, its movie and its sound included. Once this returns, the items are catalogued,
        // and a test may then delete or rename the files.
        start();
        panels->dropFolder(folder, 0);
        panels->clickNamed(folder.filename().string());
        program->waitUntil([&] { return panels->gridNames().size() == items; }, "the folder's items in the grid");
        window->waitUntilDrawn();
    }

    json waitForVolumePrompt()
    {
        return waitForPanel(
            [](const json& view) { return holds(PanelFit::captions(view), "Please connect the volume"); }, "the volume prompt");
    }

    void closeVolumePrompt()
    {
        // Waits for the prompt first, so it can be called before the prompt has come up.
        json prompt = waitForVolumePrompt();
        auto cancel = MainWindow::findViews(prompt, [](const json& view) { return view.value("caption", "") == "Cancel"; });
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_EQ(cancel.size(), 1u);
        window->click(cancel[0]["frame"]);
        // The prompt must be gone before this returns. The move test meets a second prompt with
        // the same words, and would otherwise take the first one, still closing, for it.
        program->waitUntil(
            [&] {
                auto shown = MainWindow::shownDialogs(window->views());
                return std::none_of(shown.begin(), shown.end(),
                    [](const json& view) { return holds(PanelFit::captions(view), "Please connect the volume"); });
            },
            "the volume prompt to close");
    }

    // Expects the panel to fit, and keeps a picture of it for whoever looks.
    void expectFits(const json& panel, const std::string& shot)
    {
        window->waitUntilDrawn();
        // Each problem is a failure of its own and none of them stops the test, so the picture is
        // taken even of a panel that does not fit.
        for (const std::string& problem : PanelFit::problems(panel, rootFrame()))
            ADD_FAILURE() << problem;
        PanelFit::shoot(window->description()["frame"], panel["frame"], shot);
    }
};

} // namespace

TEST_F(PanelsFit, TheAboutWindowCreditsTheLibrariesAndFits)
{
    // A main window of 800 x 600 kept from an earlier run.
    fs::create_directories(home.dataFolder());
    // Has to be written before the program starts. The four numbers are left, top, right and
    // bottom: 840 - 40 gives the width of 800, and 640 - 40 the height of 600.
    std::ofstream(home.preferencesFile()) << R"(<?xml version="1.0" encoding="UTF-8"?>
<OrvelStruct version="1.0">
<dictionary>
	<key>UpdateServerAddress</key><string></string>
	<key>CrashServerAddress</key><string></string>
	<key>windowRect</key><list><double>40</double><double>40</double><double>840</double><double>640</double></list>
</dictionary>
</OrvelStruct>
)";
    start();
    json before = window->description()["frame"];
    window->chooseMenuItem("Quillframe", "About Quillframe");
    json about = waitForPanel([](const json& view) { return classIs(view, "AboutBox"); }, "the about window");
    // There is no event to wait for when nothing should happen; the ticks give a resize time to
    // show before the frames are compared.
    program->waitForTicks(3);
    EXPECT_EQ(window->description()["frame"], before) << "the main window was resized";
    expectFits(about, "about");
    std::vector<std::string> texts = PanelFit::captions(about);
    for (const char* credit : { "SDL 2", "FreeImage", "LibRaw" })
        EXPECT_NE(std::find_if(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(credit) != std::string::npos; }), texts.end()) << credit;

    // The wheel over the credits brings the last one into sight.
    auto scrollers = MainWindow::findViews(about, [](const json& view) { return classIs(view, "ScrollView"); });
    ASSERT_EQ(scrollers.size(), 1u);
    json shown = scrollers[0]["frame"];
    // Reads the tree again on each call, because the caption's frame moves as the credits scroll
    // while the frame of the scroll view, kept in `shown`, is read once. It throws if no caption
    // starts with those words.
    auto librariesBottom = [&] {
        json tree = waitForPanel([](const json& view) { return classIs(view, "AboutBox"); }, "the about window");
        auto found = MainWindow::findViews(tree, [](const json& view) { return view.value("caption", "").starts_with("Libraries used"); });
        return found.at(0)["frame"]["y"].get<double>() + found.at(0)["frame"]["height"].get<double>();
    };
    double bottomOfShown = shown["y"].get<double>() + shown["height"].get<double>();
    // The end of the credits must lie below the visible part at first, or the wait after the
    // scrolling would pass without any scrolling.
    ASSERT_GT(librariesBottom(), bottomOfShown);
    for (int step = 0; step < 20; ++step)
        program->ask({ { "command", "scroll" }, { "window", window->index() }, { "dy", -3 },
            { "x", int(MainWindow::centreX(shown)) }, { "y", int(MainWindow::centreY(shown)) } });
    // Frames are fractional, so half a unit is allowed: with the visible part ending at 400, a
    // caption ending at 400.5 is in sight and one ending at 401 is not.
    program->waitUntil([&] { return librariesBottom() <= bottomOfShown + 0.5; }, "the last credit scrolled into sight");
    // The panel is fetched anew, as `about` still holds the frames from before the scrolling.
    expectFits(waitForPanel([](const json& view) { return classIs(view, "AboutBox"); }, "the about window"), "about-scrolled");
}

TEST_F(PanelsFit, AGalleryNamesTheSoundItLeftOutInANoticeThatFits)
{
    fs::path trip = home.path() / "Trip";
    makeTripFolder(trip);
    fs::path destination = home.path() / "Web";
    fs::create_directories(destination);
    startShowing(trip, 18);

    window->chooseMenuItem("File", "HTML Export...");
    json exportDialog = waitForPanel(
        [](const json& view) { return holds(PanelFit::captions(view), "Gallery Name:"); }, "the export dialog");
    auto buttons = MainWindow::findViews(exportDialog, [](const json& view) { return view.value("caption", "") == "Export..."; });
    ASSERT_EQ(buttons.size(), 1u);
    // The dialog can show before its list of models is filled, so the row is awaited before it is
    // clicked.
    program->waitUntil([&] { return !panels->listShowing("Black (Outlined)").is_null(); }, "the gallery models");
    panels->clickNamed("Black (Outlined)");
    // The folder is handed over before the click, so that the answer is ready when the export asks
    // for its destination.
    program->ask({ { "command", "answerPanel" }, { "paths", { destination.string() } } });
    window->click(buttons[0]["frame"]);

    // The notice comes at the end of the export, so the pages and files read below it are those of
    // a finished gallery.
    json notice = waitForPanel([](const json& view) { return view.value("caption", "") == "HTML Export"; }, "the end notice");
    std::vector<std::string> texts = PanelFit::captions(notice);
    // The full stop after the name is part of the check: were another file listed after the sound,
    // or the movie before it, the sentence would not match.
    EXPECT_TRUE(holds(texts, "Not published, as a gallery shows only pictures and movies: voice.wav.")) << notice.dump();
    expectFits(notice, "gallery-notice");

    // The movie is published with the pictures: seventeen elements, and the sound is not among them.
    std::set<std::string> counts = elementCountsIn(destination);
    EXPECT_EQ(counts, (std::set<std::string> { "17 elements" }));
    // Only the stem is searched for, in the name of each file and folder, so a copy or a thumbnail
    // under another extension would be found too.
    bool soundCopied = false;
    for (const auto& entry : fs::recursive_directory_iterator(destination))
        soundCopied = soundCopied || entry.path().filename().string().find("voice") != std::string::npos;
    EXPECT_FALSE(soundCopied);
}

TEST_F(PanelsFit, AGalleryNamesTheFilesNoLongerThereOnceAndShowsNoTileForThem)
{
    fs::path trip = home.path() / "Trip";
    makeTripFolder(trip);
    fs::path destination = home.path() / "Web";
    fs::create_directories(destination);
    startShowing(trip, 18);
    // Deleted and renamed by another program once catalogued.
    fs::remove(trip / "shot10.png");
    // The picture still exists, but under another name and outside the folder, so the gallery has
    // to treat a moved file like a deleted one.
    fs::rename(trip / "shot11.png", home.path() / "elsewhere.png");

    window->chooseMenuItem("File", "HTML Export...");
    json exportDialog = waitForPanel(
        [](const json& view) { return holds(PanelFit::captions(view), "Gallery Name:"); }, "the export dialog");
    auto buttons = MainWindow::findViews(exportDialog, [](const json& view) { return view.value("caption", "") == "Export..."; });
    ASSERT_EQ(buttons.size(), 1u);
    program->waitUntil([&] { return !panels->listShowing("Black (Outlined)").is_null(); }, "the gallery models");
    panels->clickNamed("Black (Outlined)");
    program->ask({ { "command", "answerPanel" }, { "paths", { destination.string() } } });
    window->click(buttons[0]["frame"]);

    json notice = waitForPanel([](const json& view) { return view.value("caption", "") == "HTML Export"; }, "the end notice");
    // Each caption ends in a line break here, and so do the sentences looked for: a third name
    // after the two would make the match fail.
    std::string text;
    for (const std::string& line : PanelFit::captions(notice))
        text += line + "\n";
    // In the order the gallery meets them.
    EXPECT_TRUE(text.find("Not published, as their files are no longer where they were: shot10.png, shot11.png.\n")
            != std::string::npos
        || text.find("Not published, as their files are no longer where they were: shot11.png, shot10.png.\n")
            != std::string::npos)
        << text;
    for (const char* name : { "shot10", "shot11" }) {
        // If the name is missing, `first` is npos and `first + 1` wraps to 0, so the second search
        // finds nothing either and this check passes. The sentence check above is the one that
        // reports a missing name.
        size_t first = text.find(name);
        EXPECT_EQ(text.find(name, first + 1), std::string::npos) << name << " told more than once: " << text;
    }
    EXPECT_EQ(text.find("damaged"), std::string::npos) << text;
    expectFits(notice, "gallery-missing-notice");

    // Fourteen pictures and the movie; no page names the files that are gone.
    EXPECT_EQ(elementCountsIn(destination), (std::set<std::string> { "15 elements" }));
    // Both the names of the files and the text of the pages are searched, as a page could name a
    // picture that was never copied.
    for (const auto& entry : fs::recursive_directory_iterator(destination)) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("shot10"), std::string::npos) << entry.path();
        EXPECT_EQ(name.find("shot11"), std::string::npos) << entry.path();
        if (entry.path().extension() == ".html") {
            std::string page = ProgramHome::readFile(entry.path());
            EXPECT_EQ(page.find("shot10"), std::string::npos) << entry.path();
            EXPECT_EQ(page.find("shot11"), std::string::npos) << entry.path();
        }
    }
}

TEST_F(PanelsFit, TheQuitWarningOfUnsavedMetadataFitsItsText)
{
    // Every file of the metadata store is damaged: what an import reads stays in memory only.
    fs::path store = home.dataFolder() / "Catalogs" / "Metadata";
    fs::create_directories(store);
    // All sixteen pairs are spoilt before the start, so it does not matter which one the picture's
    // record belongs to. One sound pair could take the record, and there would be nothing to warn
    // about.
    for (int shard = 0; shard < 16; ++shard) {
        std::ofstream(store / ("metadata" + std::to_string(shard) + ".hmt")) << "not a header";
        std::ofstream(store / ("metadata" + std::to_string(shard) + ".mtd")) << "this is not a chunk container at all";
    }
    fs::path folder = home.path() / "Pictures";
    fs::create_directories(folder);
    makeTestPicture(folder / "portrait.png");
    start();
    panels->dropFolder(folder, 0);
    // The program is told to quit only once the record is counted as unsaved. The count of exactly
    // one also decides the wording "of one file" expected below.
    program->waitUntil([&] { return program->ask("metadataStore")["unsavedRecords"] == 1; },
        "the record the store cannot save");
    window->key("q", { "ctrl" });
    json warning = waitForPanel(
        [](const json& view) { return holds(PanelFit::captions(view), "could not be saved and would be lost"); },
        "the warning of unsaved metadata");
    std::vector<std::string> texts = PanelFit::captions(warning);
    EXPECT_TRUE(holds(texts, "The metadata changes of one file could not be saved and would be lost if Quillframe quits now."))
        << warning.dump();
    EXPECT_TRUE(holds(texts, "is damaged and not used; it is kept as it is.")) << warning.dump();
    auto buttons = MainWindow::findViews(warning, [](const json& view) { return view["class"] == "Button"; });
    std::vector<std::string> answers;
    for (const json& button : buttons)
        answers.push_back(button.value("caption", ""));
    EXPECT_TRUE(holds(answers, "Cancel"));
    EXPECT_TRUE(holds(answers, "Quit Anyway"));
    expectFits(warning, "quit-warning");
}

// A folder under /mnt that is no mount: the program takes it for a volume that is away.
struct FolderOnAnAbsentVolume {
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. On failure
    // it returns null and `path` stays empty, which the test takes as its cue to skip. A copy of
    // this struct would remove the folder under the original, so keep one object.
    FolderOnAnAbsentVolume()
    {
        std::string pattern = "/mnt/quillframe-e2e-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~FolderOnAnAbsentVolume()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

TEST_F(PanelsFit, TheMoveProgressPanelLiesInsideTheWindowAndFitsItsTexts)
{
    FolderOnAnAbsentVolume volume;
    if (volume.path.empty())
        GTEST_SKIP() << "no folder can be made under /mnt";
    fs::path folder = volume.path / "Shots";
    fs::create_directories(folder);
    for (const char* name : { "one.png", "two.png" })
        makeTestPicture(folder / name);
    fs::path target = home.path() / "Moved";
    fs::create_directories(target);
    startShowing(folder, 2);
    window->click(panels->grid()["objects"][0]["cell"]);
    program->waitUntil([&] { return panels->grid()["selected"].size() == 1; }, "a picture selected");
    // The player asks for the volume of the picture it would show; the user cancels.
    closeVolumePrompt();
    program->ask({ { "command", "answerPanel" }, { "paths", { target.string() } } });
    window->chooseMenuItem("Clip", "Move File(s)...");

    // The job waits for the volume: its progress panel shows, and the prompt over it.
    json progress = waitForPanel([](const json& view) { return classIs(view, "MBBatchMove"); }, "the move's progress");
    // Both panels are measured while the job is held up by the prompt; once it is cancelled, the
    // progress panel goes away.
    json prompt = waitForVolumePrompt();
    expectFits(progress, "move-progress");
    expectFits(prompt, "volume-prompt");
    // Nothing moved while the volume is away.
    EXPECT_TRUE(fs::exists(folder / "one.png"));
    // Checked with the prompt still open, so this tells that the job really waits, and not only
    // that cancelling leaves the files alone.
    EXPECT_TRUE(fs::is_empty(target));
    closeVolumePrompt();
    // Searches the whole tree by class, without asking for visibility, so the panel has to be gone
    // from it and not merely hidden.
    program->waitUntil(
        [&] { return MainWindow::findViews(window->views(), [](const json& view) { return classIs(view, "MBBatchMove"); }).empty(); },
        "the move to end");
    EXPECT_TRUE(fs::exists(folder / "one.png"));
}
