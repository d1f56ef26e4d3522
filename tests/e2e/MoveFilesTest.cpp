// Files the program rated, then moved as a batch with Move File(s)...: within a file system
// each stays the same file (inode, birth and modification times), a rating given just before
// the move reaches the moved file and nothing comes back where it was, and onto another device
// the times come along. A file deleted while the program was closed keeps its kind and size.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// What tells one file from another, and the times a move must keep.
struct Identity {
    dev_t device {};
    ino_t inode {};
    long long birth {};
    long long birthNanoseconds {};
    long long modified {};
    long long modifiedNanoseconds {};
};

Identity identityOf(const fs::path& file)
{
    struct statx status {};
    if (statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_MTIME | STATX_BTIME, &status) != 0)
        throw ProgramFailure("cannot stat " + file.string());
    Identity identity;
    identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.inode = status.stx_ino;
    identity.birth = status.stx_btime.tv_sec;
    identity.birthNanoseconds = status.stx_btime.tv_nsec;
    identity.modified = status.stx_mtime.tv_sec;
    identity.modifiedNanoseconds = status.stx_mtime.tv_nsec;
    return identity;
}

// The XMP rating exiftool reads in each file of the folder, by file name.
std::map<std::string, std::string> ratingsIn(const fs::path& folder)
{
    std::istringstream lines(fixtureToolOutput({ "exiftool", "-q", "-T", "-FileName", "-XMP:Rating", folder.string() }));
    std::map<std::string, std::string> ratings;
    for (std::string line; std::getline(lines, line);) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            ratings[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return ratings;
}

std::vector<std::string> shotNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("shot" + std::to_string(i) + ".jpg");
    return names;
}

// A folder of its own on another device than the program's home: /dev/shm is a tmpfs.
struct FolderOnAnotherDevice {
    FolderOnAnotherDevice()
    {
        std::string pattern = "/dev/shm/quillframe-move-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~FolderOnAnotherDevice()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

class MoveFiles : public ::testing::Test, protected ProgramSession {
protected:
    // Imports the folder, selects all its items and rates them, as a user does with the keys.
    void importAndRate(const fs::path& folder, size_t count, const std::vector<std::string>& ratingKeys)
    {
        importAndSelectAll(folder, count);
        for (const std::string& key : ratingKeys)
            window->key(key);
    }

    void waitForRatingsIn(const fs::path& folder, const std::vector<std::string>& names, const std::string& rating)
    {
        program->waitUntil(
            [&] {
                std::map<std::string, std::string> ratings = ratingsIn(folder);
                return std::all_of(names.begin(), names.end(), [&](const std::string& name) { return ratings[name] == rating; });
            },
            "the rating " + rating + " in every file of " + folder.string(), 60s);
    }

    // The files once the program has written the rating into each of them.
    std::map<std::string, Identity> rateAndWaitUntilWritten(const fs::path& folder, const std::vector<std::string>& names,
        const std::string& rating)
    {
        importAndRate(folder, names.size(), { rating });
        waitForRatingsIn(folder, names, rating);
        waitUntilIdle();
        std::map<std::string, Identity> written;
        for (const std::string& name : names)
            written[name] = identityOf(folder / name);
        return written;
    }

    void waitUntilIdle()
    {
        program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the catalogue's jobs to end",
            60s);
    }

    // Moves the selected items with Move File(s)... into the folder, and waits until they are
    // there and every job of the catalogue has ended.
    void moveSelectionTo(const fs::path& target, const std::vector<std::string>& names)
    {
        program->ask({ { "command", "answerPanel" }, { "paths", { target.string() } } });
        window->chooseMenuItem("Clip", "Move File(s)...");
        program->waitUntil(
            [&] {
                return std::all_of(names.begin(), names.end(), [&](const std::string& name) { return fs::exists(target / name); });
            },
            "every file in " + target.string(), 60s);
        waitUntilIdle();
    }

    bool reportShown()
    {
        return !MainWindow::findViews(window->views(), [](const json& view) {
            return view["class"] == "FileListMessageController" && view["visible"];
        }).empty();
    }
};

} // namespace

TEST_F(MoveFiles, RatedFilesMovedWithinTheFileSystemStayTheSameFilesAndTheirItemsFollow)
{
    fs::path shots = home.path() / "Shots";
    std::vector<std::string> names = shotNames(30);
    makePictureFolder(shots, names);
    start();
    std::map<std::string, Identity> written = rateAndWaitUntilWritten(shots, names, "3");

    fs::path target = home.path() / "Moved";
    fs::create_directories(target);
    moveSelectionTo(target, names);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::exists(shots / name));
        Identity moved = identityOf(target / name);
        EXPECT_EQ(moved.inode, written[name].inode);
        EXPECT_EQ(moved.birth, written[name].birth);
        EXPECT_EQ(moved.birthNanoseconds, written[name].birthNanoseconds);
        EXPECT_EQ(moved.modified, written[name].modified);
        EXPECT_EQ(moved.modifiedNanoseconds, written[name].modifiedNanoseconds);
        EXPECT_EQ(itemNamed(fs::path(name).stem())["path"], (target / name).string());
    }
    EXPECT_FALSE(reportShown());
}

TEST_F(MoveFiles, RatingsGivenJustBeforeTheMoveReachTheMovedFilesAndNothingComesBack)
{
    fs::path shots = home.path() / "Shots";
    std::vector<std::string> names = shotNames(300);
    makePictureFolder(shots, names);
    start();
    // Two writes of every file are queued, the second behind the first, when the move starts.
    importAndRate(shots, names.size(), { "1", "3" });
    fs::path target = home.path() / "Moved";
    fs::create_directories(target);
    moveSelectionTo(target, names);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(shots))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string> {}) << "files made again where they were";
    std::map<std::string, std::string> ratings = ratingsIn(target);
    for (const std::string& name : names)
        EXPECT_EQ(ratings[name], "3") << name;
    EXPECT_FALSE(reportShown());
}

// A batch of photographs moved within the file system: each file is a rename, and the move
// takes about mv's time for as many files plus the catalogue's own work, not a rebuild of
// the grid for each file. MOVE_FILES=N photographs (500 by default); the figures are printed.
TEST_F(MoveFiles, ABatchMovedWithinTheFileSystemTakesAboutMvsTime)
{
    const char* asked = getenv("MOVE_FILES");
    size_t count = asked && atoi(asked) > 0 ? size_t(atoi(asked)) : 500;
    fs::path shots = home.path() / "Shots";
    std::vector<std::string> names = shotNames(int(count));
    makePictureFolder(shots, { names[0] });
    fs::path plain = home.path() / "Plain";
    fs::create_directories(plain);
    std::vector<std::string> mv { "mv", "-t", (home.path() / "PlainMoved").string() };
    for (const std::string& name : names) {
        if (name != names[0])
            fs::copy_file(shots / names[0], shots / name);
        fs::copy_file(shots / names[0], plain / name);
        mv.push_back((plain / name).string());
    }
    fs::create_directories(home.path() / "PlainMoved");
    start();
    importAndSelectAll(shots, count);
    fs::path target = home.path() / "Moved";
    fs::create_directories(target);

    auto started = std::chrono::steady_clock::now();
    moveSelectionTo(target, names);
    double programSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    started = std::chrono::steady_clock::now();
    fixtureToolOutput(mv);
    double mvSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printf("%zu files: the program's move %.3f s, mv %.3f s\n", count, programSeconds, mvSeconds);

    EXPECT_TRUE(fs::is_empty(shots));
    for (const std::string& name : { names.front(), names.back() })
        EXPECT_EQ(itemNamed(fs::path(name).stem())["path"], (target / name).string());
    EXPECT_FALSE(reportShown());
    // Rebuilding the grid for each file took 10 s for 500 here.
    EXPECT_LT(programSeconds, 2 * mvSeconds + 0.01 * double(count));
}

TEST_F(MoveFiles, AFileMovedOntoAnotherDeviceKeepsItsModificationTime)
{
    FolderOnAnotherDevice elsewhere;
    fs::path shots = home.path() / "Shots";
    std::vector<std::string> names = shotNames(2);
    makePictureFolder(shots, names);
    if (elsewhere.path.empty() || identityOf(elsewhere.path).device == identityOf(shots).device)
        GTEST_SKIP() << "no folder on another device";
    start();
    std::map<std::string, Identity> written = rateAndWaitUntilWritten(shots, names, "4");

    moveSelectionTo(elsewhere.path, names);

    // A birth time cannot be set on Linux: the copy is born now.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::exists(shots / name));
        Identity moved = identityOf(elsewhere.path / name);
        EXPECT_EQ(moved.modified, written[name].modified);
        EXPECT_EQ(moved.modifiedNanoseconds, written[name].modifiedNanoseconds);
        EXPECT_EQ(itemNamed(fs::path(name).stem())["path"], (elsewhere.path / name).string());
    }
    EXPECT_EQ(ratingsIn(elsewhere.path)[names[0]], "4");
    EXPECT_FALSE(reportShown());
}

// A logout's SIGTERM while a move onto another device copies file after file: the program
// ends within seconds, each file lies whole in one place, and the next start finds every item
// where its file is, those moved before the end as those not.
TEST_F(MoveFiles, ASignalDuringAMoveEndsItAndEveryItemIsWhereItsFileIsAtTheNextStart)
{
    FolderOnAnotherDevice elsewhere;
    fs::path shots = home.path() / "Shots";
    std::vector<std::string> names = shotNames(400);
    fs::create_directories(shots);
    // Noise does not compress: a few megabytes a file make the copies take their time.
    runFixtureTool({ "convert", "-size", "1600x1200", "xc:gray", "+noise", "Random", "-quality", "95",
        (shots / names[0]).string() });
    for (const std::string& name : names)
        if (name != names[0])
            fs::copy_file(shots / names[0], shots / name);
    if (elsewhere.path.empty() || identityOf(elsewhere.path).device == identityOf(shots).device)
        GTEST_SKIP() << "no folder on another device";
    long long size = (long long)fs::file_size(shots / names[0]);
    start();
    importAndSelectAll(shots, names.size());
    // The catalogue holds the import before the move begins: what the move changes is all the
    // next start has to recover.
    program->waitUntil([&] { return panels->currentCatalogue()["workingThreads"] == 0; }, "the import's end", 60s);

    program->ask({ { "command", "answerPanel" }, { "paths", { elsewhere.path.string() } } });
    window->chooseMenuItem("Clip", "Move File(s)...");
    auto movedCount = [&] {
        size_t moved = 0;
        for (const auto& entry : fs::directory_iterator(elsewhere.path))
            moved += entry.path().extension() == ".jpg";
        return moved;
    };
    program->waitUntil([&] { return movedCount() >= 5; }, "the first files moved", 60s);
    auto sent = std::chrono::steady_clock::now();
    program->sendSignal(SIGTERM);
    int ended = program->waitForExit(10s);
    EXPECT_TRUE(ended == 0 || ended == 128 + SIGTERM) << ended;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
    size_t moved = movedCount();
    ASSERT_LT(moved, names.size()) << "the move ended before the signal: the scenario shows nothing";

    // Each file whole in one place, and nothing else beside them.
    std::map<std::string, fs::path> placeOf;
    for (const std::string& name : names) {
        bool there = fs::exists(elsewhere.path / name);
        bool here = fs::exists(shots / name);
        EXPECT_NE(there, here) << name;
        placeOf[name] = (there ? elsewhere.path : shots) / name;
        EXPECT_EQ((long long)fs::file_size(placeOf[name]), size) << name;
    }
    for (const fs::path& folder : { shots, elsewhere.path })
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().extension(), ".jpg") << "left beside the files: " << entry.path();

    start();
    showGroup("Shots", fs::path(names.front()).stem());
    // No item is lost: the loads cut by the signal are not taken for loads that crashed the program.
    program->waitUntil([&] { return panels->gridNames().size() == names.size(); }, "every item in the grid", 60s);
    json grid = panels->grid();
    ASSERT_FALSE(grid.is_null());
    std::map<std::string, std::string> pathOf;
    for (const json& object : grid["objects"])
        pathOf[object["name"]] = object["path"];
    for (const std::string& name : names)
        EXPECT_EQ(pathOf[fs::path(name).stem()], placeOf[name].string()) << name;
    printf("%zu of %zu files moved before the end\n", moved, names.size());
}

TEST_F(MoveFiles, AFileDeletedWhileTheProgramWasClosedKeepsItsKindAndSize)
{
    fs::path shots = home.path() / "Shots";
    makePictureFolder(shots, { "kept.jpg", "gone.jpg" });
    fs::path gone = shots / "gone.jpg";
    long long goneSize = (long long)fs::file_size(gone);
    auto cacheHoldsGone = [&] {
        return program->ask({ { "command", "previews" }, { "path", gone.string() } })["holds"].get<bool>();
    };
    start();
    panels->dropFolder(shots, 0);
    program->waitUntil([&] { json item = itemNamed("gone"); return !item.is_null() && item["size"] == goneSize; },
        "the imported file's kind and size");
    quitSaving();
    fs::remove(gone);

    // The program forgets the stored preview of a file that is gone; its next start has only
    // the catalogue's facts of it.
    start();
    showGroup("Shots", "gone");
    program->waitUntil([&] { return !cacheHoldsGone(); }, "the stored preview of the deleted file to go", 90s);
    quitSaving();

    start();
    showGroup("Shots", "gone");
    // Asked for again, the file fails to load: its error preview is stored and announced.
    program->waitUntil(cacheHoldsGone, "the failed load of the deleted file");
    program->waitForTicks(20);
    json item = itemNamed("gone");
    EXPECT_EQ(item["kind"], 2) << item.dump();
    EXPECT_EQ(item["size"], goneSize) << item.dump();
    EXPECT_EQ(item["path"], gone.string());
}
