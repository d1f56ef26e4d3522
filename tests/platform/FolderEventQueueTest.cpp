/*
 * Makes real changes in temporary folders and checks what FolderEventQueue tells about them. watch
 * gives a token for a folder, and waitForChange returns a change with that token, or with -1 when
 * there is none to tell. The changes are made on the same thread before the wait begins, so a wait
 * picks up what has already happened.
 */
#include "platform/linux/FolderEventQueue.h"

#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

struct FolderChangeCase {
    const char* name;
    // Run on a watched folder "watched" that holds "old.jpg" and a sibling folder "other"
    // that holds "outside.jpg".
    std::function<void(const TemporaryFolder&)> change;
    // Decides both the token expected and how long the test waits for it.
    bool reported;
};

// A rename inside the folder takes one entry away and adds another, yet it must give a single
// report.
const FolderChangeCase folderChangeCases[] = {
    { "file created", [](const TemporaryFolder& t) { writeText(t / "watched/new.jpg", "x"); }, true },
    { "file removed", [](const TemporaryFolder& t) { fs::remove(t / "watched/old.jpg"); }, true },
    { "file renamed inside",
        [](const TemporaryFolder& t) { fs::rename(t / "watched/old.jpg", t / "watched/renamed.jpg"); }, true },
    { "file moved in", [](const TemporaryFolder& t) { fs::rename(t / "other/outside.jpg", t / "watched/in.jpg"); },
        true },
    { "file moved out", [](const TemporaryFolder& t) { fs::rename(t / "watched/old.jpg", t / "other/out.jpg"); },
        true },
    { "subfolder made", [](const TemporaryFolder& t) { fs::create_directory(t / "watched/sub"); }, true },
    { "folder's own mode changed", [](const TemporaryFolder& t) { chmod((t / "watched").c_str(), 0700); }, true },
    // Changes of files inside are not changes of the folder's entries.
    { "file written", [](const TemporaryFolder& t) { writeText(t / "watched/old.jpg", "longer"); }, false },
    { "file's mode changed", [](const TemporaryFolder& t) { chmod((t / "watched/old.jpg").c_str(), 0600); }, false },
    { "other folder changed", [](const TemporaryFolder& t) { writeText(t / "other/new.jpg", "x"); }, false },
};

} // namespace

TEST(FolderEventQueue, ChangesOfAWatchedFolderAreReportedOnceEach)
{
    for (const FolderChangeCase& test : folderChangeCases) {
        SCOPED_TRACE(test.name);
        TemporaryFolder folder;
        fs::create_directory(folder / "watched");
        fs::create_directory(folder / "other");
        writeText(folder / "watched/old.jpg", "x");
        writeText(folder / "other/outside.jpg", "x");
        // The watch starts only after the folders are filled, so that the preparation is not
        // reported as a change.
        FolderEventQueue queue;
        ASSERT_TRUE(queue.isOpen());
        int token = queue.watch(folder / "watched");
        ASSERT_GE(token, 0);

        test.change(folder);

        // A wait for silence runs its full time, so it is kept short. Two seconds is only the
        // limit for a report that should come.
        FolderEventQueue::Change change = queue.waitForChange(test.reported ? 2.0 : 0.05);
        EXPECT_EQ(change.token, test.reported ? token : -1);
        EXPECT_FALSE(change.ended);
        // A wait of zero seconds only looks at what is there already.
        EXPECT_EQ(queue.waitForChange(0.0).token, -1) << "reported twice";
    }
}

TEST(FolderEventQueue, ABurstOfChangesGivesOneReportPerFolderInTheOrderTheyChanged)
{
    TemporaryFolder folder;
    fs::create_directory(folder / "a");
    fs::create_directory(folder / "b");
    FolderEventQueue queue;
    int a = queue.watch(folder / "a");
    int b = queue.watch(folder / "b");
    // Folder b changes first and last, with the 20 files of a in between. Its place comes from its
    // first change, so b is reported before a, and 22 new files give two reports.
    writeText(folder / "b/first.jpg", "x");
    for (int index = 0; index < 20; ++index)
        writeText(folder / ("a/" + std::to_string(index) + ".jpg"), "x");
    writeText(folder / "b/last.jpg", "x");

    EXPECT_EQ(queue.waitForChange(2.0).token, b);
    EXPECT_EQ(queue.waitForChange(2.0).token, a);
    EXPECT_EQ(queue.waitForChange(0.0).token, -1);
}

TEST(FolderEventQueue, ADeletedFolderIsReportedOnceAsEnded)
{
    TemporaryFolder folder;
    fs::create_directory(folder / "gone");
    writeText(folder / "gone/file.jpg", "x");
    FolderEventQueue queue;
    int token = queue.watch(folder / "gone");
    // Removing the file changes the folder before the folder itself goes. Both belong to one token
    // and are told together, with ended set.
    fs::remove_all(folder / "gone");

    // The kernel queued every event before the removal returned: one report.
    FolderEventQueue::Change change = queue.waitForChange(2.0);
    EXPECT_EQ(change.token, token);
    EXPECT_TRUE(change.ended);
    EXPECT_EQ(queue.waitForChange(0.05).token, -1);

    // Made again under the same path, it is a new watch.
    fs::create_directory(folder / "gone");
    // The new token is not compared with the old one. What matters is that reports carry it and
    // that the end of the first watch does not cling to it.
    int again = queue.watch(folder / "gone");
    ASSERT_GE(again, 0);
    writeText(folder / "gone/new.jpg", "x");
    FolderEventQueue::Change renewed = queue.waitForChange(2.0);
    EXPECT_EQ(renewed.token, again);
    EXPECT_FALSE(renewed.ended);
}

TEST(FolderEventQueue, WatchesAreKnownByObjectAndEndWhenAsked)
{
    TemporaryFolder folder;
    fs::create_directory(folder / "one");
    FolderEventQueue queue;
    // A folder that cannot be watched gives -1, the same value that stands for no change, so a
    // real token is never negative.
    EXPECT_EQ(queue.watch(folder / "missing"), -1);
    EXPECT_EQ(queue.watch(""), -1);
    int token = queue.watch(folder / "one");
    // The closing slash is another spelling of the same folder, which keeps its one token.
    EXPECT_EQ(queue.watch(folder / "one/"), token);

    queue.unwatch(token);
    // Ending a watch that has already ended must do no harm.
    queue.unwatch(token);
    writeText(folder / "one/file.jpg", "x");
    EXPECT_EQ(queue.waitForChange(0.05).token, -1);
}

TEST(FolderEventQueue, AWakeEndsTheWaitEarly)
{
    FolderEventQueue queue;
    // The wake comes before the wait and must be remembered, or the wait would last its full 30
    // seconds. It returns -1, as a wait that ran out does.
    queue.wake();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.waitForChange(30.0).token, -1);
    // Ten seconds leaves room for a slow machine and is still well short of 30.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
