/*
 * Checks on real files that SafeFileWriter either replaces a file whole or leaves the old one as
 * it was. A writer is opened, written to and committed: the text goes to a temporary file in the
 * same folder, and a rename puts it in place. FileFaults makes a chosen step fail, or lets another
 * write in just before the rename; what it arms outlasts the call that armed it, so tests clear
 * whatever may not have fired. Counting folder entries shows whether a temporary was left. The
 * last test watches which folders are synced, and when, under a FolderSyncBatch.
 */
#include "core/FileFaults.h"
#include "core/FolderSyncBatch.h"
#include "core/SafeFileWriter.h"
#include "platform/TemporaryFolder.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <vector>

using orvel::FileFaults;
using orvel::FileStep;
using orvel::SafeFileWriter;

namespace {

// Names with a leading dot are counted, and the writer's temporaries begin with one, so a leftover
// raises the number. A subfolder counts as one entry and is not searched.
int entryCount(const std::string& folder)
{
    auto entries = std::filesystem::directory_iterator(folder);
    return int(std::distance(begin(entries), end(entries)));
}

TEST(SafeFileWriterTest, ReplacesWholeFileKeepingItsPermissionsAndLeavesNoTemporary)
{
    TemporaryFolder folder;
    std::string path = folder / "settings.xml";
    // The old text is longer than the new, so writing over it without cutting it short would leave
    // a tail behind.
    writeText(path, "an old and much longer text");
    // A umask of 022 would give a new file 0644, so 0640 shows that the mode was taken from the
    // old file.
    chmod(path.c_str(), 0640);

    std::string error;
    ASSERT_TRUE(SafeFileWriter::writeFile(path, "new", &error)) << error;

    EXPECT_EQ(contentsOf(path), "new");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(entryCount(folder.path()), 1);
}

TEST(SafeFileWriterTest, TheNewFileKeepsTheAttributesOtherProgramsSetOnTheOld)
{
    TemporaryFolder folder;
    std::string path = folder / "photo.jpg";
    writeText(path, "old");
    const std::string tag = "Favourite";
    // Setting the attribute is also the probe for support: where it fails there is nothing to
    // keep, and the test is skipped.
    if (setxattr(path.c_str(), "user.xdg.tags", tag.data(), tag.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";

    ASSERT_TRUE(SafeFileWriter::writeFile(path, "new", nullptr));
    char value[64] = {};
    ssize_t length = getxattr(path.c_str(), "user.xdg.tags", value, sizeof value);
    ASSERT_EQ(length, ssize_t(tag.size()));
    // getxattr() returns the length and adds no closing zero, so the string is built from that
    // length.
    EXPECT_EQ(std::string(value, size_t(length)), tag);
}

TEST(SafeFileWriterTest, WritingThroughALinkReplacesTheFileAndKeepsTheLink)
{
    TemporaryFolder folder;
    std::string target = folder / "real.txt";
    std::string link = folder / "link.txt";
    writeText(target, "old");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    // A rename onto the link's own name would put a plain file where the link was and leave the
    // target old. The writer has to follow the link and replace what it points to.
    ASSERT_TRUE(SafeFileWriter::writeFile(link, "new"));

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contentsOf(target), "new");
}

TEST(SafeFileWriterTest, MissingFolderIsReportedByName)
{
    TemporaryFolder folder;
    std::string error;
    EXPECT_FALSE(SafeFileWriter::writeFile(folder / "missing/file.txt", "x", &error));
    EXPECT_NE(error.find(folder / "missing"), std::string::npos) << error;
}

TEST(SafeFileWriterTest, ItsTemporaryNamesAreKnownForItsOwnAndNoOtherNames)
{
    TemporaryFolder folder;
    // A name of 250 characters is legal by itself, but the temporary form adds a dot, another dot,
    // 16 hex digits and ".tmp": 250 + 22 = 272, above the usual NAME_MAX of 255. The writer must
    // shorten the name and still recognise the result as belonging to the full one.
    std::string path = folder / std::string(300, 'n').substr(0, 250);
    SafeFileWriter writer(path);
    ASSERT_TRUE(writer.open());
    std::string temporary = writer.temporaryPath().substr(writer.temporaryPath().rfind('/') + 1);
    EXPECT_LE(temporary.size(), size_t(NAME_MAX));
    std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_TRUE(SafeFileWriter::isTemporaryNameFor(temporary, name)) << temporary;
    EXPECT_TRUE(SafeFileWriter::isTemporaryNameFor(SafeFileWriter::temporaryNameFor("photo.jpg"), "photo.jpg"));
    EXPECT_FALSE(SafeFileWriter::isTemporaryNameFor(SafeFileWriter::temporaryNameFor("photo.jpg"), "other.jpg"));
    // Near misses, wrong in one way each: the plain name, no hex part, a g among the digits, no
    // leading dot, capital digits, something after .tmp, and no file name.
    for (const char* other : { "photo.jpg", ".photo.jpg.tmp", ".photo.jpg.0123456789abcdeg.tmp", "photo.jpg.0123456789abcdef.tmp",
             ".photo.jpg.0123456789ABCDEF.tmp", ".photo.jpg.0123456789abcdef.tmpx", ".0123456789abcdef.tmp" })
        EXPECT_FALSE(SafeFileWriter::isTemporaryNameFor(other, "photo.jpg")) << other;
}

TEST(SafeFileWriterTest, UncommittedWriterLeavesTheOldFile)
{
    TemporaryFolder folder;
    std::string path = folder / "file.txt";
    writeText(path, "old");
    {
        SafeFileWriter writer(path);
        ASSERT_TRUE(writer.open());
        // The block ends without commit(), so the writer's destructor has to remove the temporary
        // file.
        ASSERT_TRUE(writer.write("half", 4));
    }
    EXPECT_EQ(contentsOf(path), "old");
    EXPECT_EQ(entryCount(folder.path()), 1);
}

TEST(SafeFileWriterTest, AWriteOfAFileAnotherProgramReplacesInsideItLeavesThatProgramsFile)
{
    // The other program writes between the writer's read and its rename, by a rename of its own
    // or in place; the writer asks whether the file is still the one it read.
    for (bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace ? "in place" : "renamed");
        TemporaryFolder folder;
        std::string path = folder / "notes.txt";
        writeText(path, "as read");
        struct stat read {};
        ASSERT_EQ(stat(path.c_str(), &read), 0);
        // Runs inside commit(), after the text is written and before the condition is asked, so
        // the other program's change falls in the narrowest gap.
        FileFaults::changeBeforeReplace([&](const std::string& target) {
            if (inPlace)
                writeText(target, "theirs, longer");
            else
                ASSERT_TRUE(SafeFileWriter::writeFileUnsynced(target + ".theirs", "theirs, longer")
                    && std::rename((target + ".theirs").c_str(), target.c_str()) == 0);
        });
        SafeFileWriter writer(path);
        writer.replaceOnlyIf([&] {
            struct stat now {};
            // Both comparisons are needed. A rename brings another inode, while a write in place
            // keeps the inode and only changes the size, here from 7 bytes to 14. A file that has
            // vanished fails stat() and counts as changed.
            return stat(path.c_str(), &now) == 0 && now.st_ino == read.st_ino && now.st_size == read.st_size;
        });
        ASSERT_TRUE(writer.open() && writer.write("ours", 4));
        EXPECT_FALSE(writer.commit());
        // The hook refers to variables of this turn of the loop, so it must not stay set after
        // they are gone.
        FileFaults::clear();
        // Tells this refusal apart from a failed write, sync or rename, for which commit() returns
        // false as well.
        EXPECT_TRUE(writer.targetChanged());
        EXPECT_NE(writer.error().find("another program"), std::string::npos) << writer.error();
        EXPECT_EQ(contentsOf(path), "theirs, longer");
        EXPECT_EQ(entryCount(folder.path()), 1);
    }
}

// A header that describes another file is put in place only once that file is on the disk:
// the commit asks after the new file's sync, while the old one is still in place.
TEST(SafeFileWriterTest, AFileThatDescribesAnotherIsPutInPlaceOnlyOnceThatOneIsOnTheDisk)
{
    for (bool describedOnDisk : { true, false }) {
        SCOPED_TRACE(describedOnDisk ? "on the disk" : "not on the disk");
        TemporaryFolder folder;
        std::string path = folder / "previews.zhd";
        writeText(path, "old header");
        std::string seenWhenAsked;
        SafeFileWriter writer(path);
        writer.replaceOnceOnDisk([&] {
            seenWhenAsked = contentsOf(path);
            return describedOnDisk;
        });
        ASSERT_TRUE(writer.open() && writer.write("new header", 10));
        // The callback's answer decides the outcome: on false the commit fails with an error, the
        // old header stays and the temporary is removed.
        EXPECT_EQ(writer.commit(), describedOnDisk);
        EXPECT_EQ(seenWhenAsked, "old header");
        EXPECT_EQ(contentsOf(path), describedOnDisk ? "new header" : "old header");
        EXPECT_EQ(writer.error().empty(), describedOnDisk) << writer.error();
        EXPECT_EQ(entryCount(folder.path()), 1);
    }
}

TEST(SafeFileWriterTest, AFileRenamedOverTheCommittedOneIsSeen)
{
    TemporaryFolder folder;
    std::string path = folder / "notes.txt";
    SafeFileWriter writer(path);
    // Nothing exists at the path yet, so this also shows that a commit can create a file as well
    // as replace one.
    ASSERT_TRUE(writer.open() && writer.write("ours", 4) && writer.commit());
    EXPECT_TRUE(writer.holdsCommittedFile());
    // This renames a different file onto the same path, so the path alone cannot tell the writer
    // whether its own file is still there.
    ASSERT_TRUE(SafeFileWriter::writeFileUnsynced(path, "theirs"));
    EXPECT_FALSE(writer.holdsCommittedFile());
}

TEST(SafeFileWriterTest, FullDiskIsReportedAndTheOldFileSurvives)
{
    TemporaryFolder folder;
    if (!folder.mountSmallFileSystem("small", "64k"))
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    std::string path = folder / "small/catalogue";
    writeText(path, "the old catalogue");

    SafeFileWriter writer(path);
    ASSERT_TRUE(writer.open());
    std::string block(4096, 'x');
    // 64 blocks of 4096 bytes make 256 KiB, four times what the file system holds, so some write
    // must fail on the way. The results are ignored on purpose: the writer has to remember the
    // failure and report it from commit().
    for (int i = 0; i < 64; ++i)
        writer.write(block.data(), block.size());
    EXPECT_FALSE(writer.commit());
    EXPECT_NE(writer.error().find("No space left"), std::string::npos) << writer.error();

    EXPECT_EQ(contentsOf(path), "the old catalogue");
    EXPECT_EQ(entryCount(folder / "small"), 1);
}

TEST(SafeFileWriterTest, AFailureAtAnyStepKeepsTheOldFileAndSaysWhy)
{
    struct Case {
        FileStep step;
        int error;
        const char* said;
    };
    // Each step fails with an error number that can really occur there. The expected words come
    // either from the system's text for that number or from the writer's own account of what it
    // was doing.
    const Case cases[] {
        { FileStep::create, EACCES, "cannot create a temporary file" },
        { FileStep::write, ENOSPC, "No space left" },
        { FileStep::sync, EIO, "to disk" },
        { FileStep::rename, EXDEV, "into place" },
    };
    TemporaryFolder folder;
    std::string path = folder / "models.xml";
    for (const Case& test : cases) {
        writeText(path, "the old models");
        // Makes the first call of this step from now on fail with the given error number; later
        // calls go through.
        FileFaults::failNext(test.step, 1, test.error);
        std::string error;
        EXPECT_FALSE(SafeFileWriter::writeFile(path, "the new models", &error));
        EXPECT_NE(error.find(test.said), std::string::npos) << error;
        EXPECT_EQ(contentsOf(path), "the old models") << test.said;
        EXPECT_EQ(entryCount(folder.path()), 1) << "no temporary file is left: " << test.said;
        // Fired once: the next write goes through.
        EXPECT_TRUE(SafeFileWriter::writeFile(path, "the new models", &error)) << error;
        EXPECT_EQ(contentsOf(path), "the new models");
    }

    // The n-th call fails, the ones before it do not.
    FileFaults::failNext(FileStep::rename, 2);
    // This write makes the first rename and succeeds; the next makes the second, which fails and
    // leaves "first" in place.
    EXPECT_TRUE(SafeFileWriter::writeFile(path, "first"));
    EXPECT_FALSE(SafeFileWriter::writeFile(path, "second"));
    EXPECT_EQ(contentsOf(path), "first");
    FileFaults::failNext(FileStep::sync, 1);
    // Drops the armed sync fault before anything fires it; otherwise the write of "third" would
    // fail.
    FileFaults::clear();
    EXPECT_TRUE(SafeFileWriter::writeFile(path, "third"));
}

TEST(SafeFileWriterTest, AnUnsyncedWriteStillReplacesTheWholeFileWithoutWaitingForTheDisk)
{
    TemporaryFolder folder;
    std::string path = folder / "journal.log";
    writeText(path, "an older and longer entry");
    // A sync that would fail is never asked for.
    FileFaults::failNext(FileStep::sync, 1, EIO);
    EXPECT_TRUE(SafeFileWriter::writeFileUnsynced(path, "/photos/one.jpg"));
    EXPECT_EQ(contentsOf(path), "/photos/one.jpg");
    EXPECT_EQ(entryCount(folder.path()), 1);
    // The fault armed above is still waiting, because the unsynced write never reached a sync.
    // This write runs into it, which proves that the one before did not merely get lucky.
    EXPECT_FALSE(SafeFileWriter::writeFile(path, "a synced write fails"));
    FileFaults::clear();
    // The other steps are as safe as ever: a failed rename leaves the old file whole.
    FileFaults::failNext(FileStep::rename, 1, EXDEV);
    EXPECT_FALSE(SafeFileWriter::writeFileUnsynced(path, "/photos/two.jpg"));
    EXPECT_EQ(contentsOf(path), "/photos/one.jpg");
    EXPECT_EQ(entryCount(folder.path()), 1);
    FileFaults::clear();
}

bool writeKeeping(const std::string& path, const std::string& kept, const std::string& text)
{
    // The writer lives only for this call. If a step fails, the later ones are skipped and its
    // destructor removes the temporary on return. The name to keep is set before commit(), which
    // is when the old file is replaced.
    SafeFileWriter writer(path);
    writer.keepReplacedFileAs(kept);
    return writer.open() && writer.write(text.data(), text.size()) && writer.commit();
}

TEST(SafeFileWriterTest, TheReplacedFileIsKeptOneGenerationOnlyOnceTheNewOneIsInPlace)
{
    TemporaryFolder folder;
    std::string path = folder / "Main.tyd";
    std::string kept = folder / "Main.previous";
    // Nothing to replace: nothing kept.
    ASSERT_TRUE(writeKeeping(path, kept, "first"));
    EXPECT_FALSE(std::filesystem::exists(kept));
    // Now there is something to replace: "first" moves to the kept name. The next save puts
    // "second" there and "first" is gone, so the folder never holds more than two files.
    ASSERT_TRUE(writeKeeping(path, kept, "second"));
    EXPECT_EQ(contentsOf(path), "second");
    EXPECT_EQ(contentsOf(kept), "first");
    ASSERT_TRUE(writeKeeping(path, kept, "third"));
    EXPECT_EQ(contentsOf(kept), "second") << "one generation";
    EXPECT_EQ(entryCount(folder.path()), 2) << "no second name is left behind";

    // A write that fails on the way keeps both files as they were.
    for (FileStep step : { FileStep::write, FileStep::sync, FileStep::rename }) {
        // The rename is the telling case. If the kept name were updated before the new file was in
        // place, a failed rename would leave "third" under both names and "second" would be lost.
        FileFaults::failNext(step, 1, EIO);
        EXPECT_FALSE(writeKeeping(path, kept, "lost"));
        EXPECT_EQ(contentsOf(path), "third");
        EXPECT_EQ(contentsOf(kept), "second");
        EXPECT_EQ(entryCount(folder.path()), 2);
    }
    // A write without the request leaves the kept file alone.
    ASSERT_TRUE(SafeFileWriter::writeFile(path, "fourth"));
    EXPECT_EQ(contentsOf(kept), "second");
}

// FAT, exFAT and some network and FUSE file systems have no hard links: the generation is
// kept all the same, as a copy, save after save, and never stays behind as an older one.
TEST(SafeFileWriterTest, WithoutHardLinksTheReplacedFileIsKeptAsACopyEveryTime)
{
    TemporaryFolder folder;
    std::string path = folder / "Main.tyd";
    std::string kept = folder / "Main.previous";
    writeText(path, "generation 0");
    chmod(path.c_str(), 0640);
    int generation = 0;
    // With these answers to the link call the writer falls back to a copy. The repeats at the end
    // check that it still does so save after save, when a kept file from the previous turn is
    // already there.
    for (int refusal : { EPERM, EOPNOTSUPP, ENOSYS, EMLINK, EPERM, EPERM }) {
        std::string before = contentsOf(path);
        ++generation;
        // The text grows by 40,000 characters a turn, to over 240,000 in the sixth, so a copy that
        // stops after one small buffer would be noticed.
        std::string next = "generation " + std::to_string(generation) + std::string(size_t(generation) * 40000, 'x');
        FileFaults::failNext(FileStep::link, 1, refusal);
        ASSERT_TRUE(writeKeeping(path, kept, next)) << refusal;
        // Compared inside EXPECT_TRUE, so that a failure does not print two very long strings.
        EXPECT_TRUE(contentsOf(path) == next) << refusal;
        EXPECT_TRUE(contentsOf(kept) == before) << refusal;
        // A copy, unlike a link, is a new file with a mode of its own, so the permissions must be
        // carried over explicitly.
        EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::status(path).permissions());
        EXPECT_EQ(entryCount(folder.path()), 2) << "no copy is left behind: " << refusal;
    }
    // Refused for another reason (a full disk, say), nothing new is kept and the save goes on.
    std::string before = contentsOf(kept);
    FileFaults::failNext(FileStep::link, 1, ENOSPC);
    ASSERT_TRUE(writeKeeping(path, kept, "last"));
    EXPECT_EQ(contentsOf(path), "last");
    // After six turns the kept file holds generation 5 and the path generation 6. This save
    // replaces generation 6 without keeping it, so the kept file still reads as before.
    EXPECT_TRUE(contentsOf(kept) == before);
    EXPECT_EQ(entryCount(folder.path()), 2);
}

} // namespace

namespace {

// The folders synced while it is alive, in order.
struct SyncedFolders {
    SyncedFolders()
    {
        orvel::FolderSyncBatch::watchSyncs([this](const std::string& folder) { folders.push_back(folder); });
    }
    // The callback holds a pointer to this object, so it is taken away before the vector goes.
    ~SyncedFolders() { orvel::FolderSyncBatch::watchSyncs(nullptr); }
    std::vector<std::string> folders;
};

} // namespace

TEST(FolderSyncBatchTest, ABatchSyncsEachFolderBelowItsOwnOnceAtItsEndAndLeavesOthersAtOnce)
{
    TemporaryFolder folder;
    std::string tree = folder / "gallery";
    std::string other = folder / "catalogue";
    for (const std::string& path : { tree, tree + "/pages", tree + "-other", other })
        std::filesystem::create_directories(path);

    // Declared before the block, so that it is still listening when the batch inside ends and does
    // its syncs.
    SyncedFolders synced;
    {
        // The closing slash must make no difference: files directly in the folder, such as
        // index.html, have to wait as well as those in pages.
        orvel::FolderSyncBatch gallery(tree + "/");
        for (int page = 0; page < 5; ++page) {
            ASSERT_TRUE(SafeFileWriter::writeFile(tree + "/pages/" + std::to_string(page) + ".html", "page"));
            ASSERT_TRUE(SafeFileWriter::writeFile(tree + "/index.html", "index"));
        }
        // Outside the tree, a name that merely begins like it among them.
        ASSERT_TRUE(SafeFileWriter::writeFile(other + "/library.dat", "items"));
        ASSERT_TRUE(SafeFileWriter::writeFile(tree + "-other/a.txt", "a"));
        EXPECT_EQ(synced.folders, (std::vector<std::string> { other, tree + "-other" }));
        {
            // A batch made without a folder takes in every one. It ends inside the outer batch,
            // and its end must not sync the folders the outer one is still holding.
            orvel::FolderSyncBatch everything;
            ASSERT_TRUE(SafeFileWriter::writeFile(other + "/library.dat", "more"));
        }
        // The batch of every folder synced what only it held; the tree's folders wait.
        EXPECT_EQ(synced.folders, (std::vector<std::string> { other, tree + "-other", other }));
        // Written on another thread, a file of the tree waits too.
        std::thread([&] { EXPECT_TRUE(SafeFileWriter::writeFile(tree + "/pages/late.html", "late")); }).join();
        // join() has already returned, so a sync done at once by the other thread would have been
        // counted here as a fourth.
        EXPECT_EQ(synced.folders.size(), 3u);
    }
    std::vector<std::string> atTheEnd(synced.folders.begin() + 3, synced.folders.end());
    // Sorted because the order of the syncs at the end is not part of what is tested. Eleven files
    // were written in the tree, yet its two folders appear once each.
    std::sort(atTheEnd.begin(), atTheEnd.end());
    EXPECT_EQ(atTheEnd, (std::vector<std::string> { tree, tree + "/pages" }));
    EXPECT_EQ(contentsOf(tree + "/pages/late.html"), "late");
}
