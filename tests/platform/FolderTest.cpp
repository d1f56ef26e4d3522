/*
 * Checks File's folder and file operations against real files in a temporary folder, mostly
 * judging the result through std::filesystem and plain system calls rather than File's own
 * answers. Paths are built as raw bytes and go in through path(), which turns them into the String
 * that File takes. Tree builds the small folder, with known sizes and a link leading out of it,
 * that the copying, moving, sizing and erasing tests share. Tests needing a second file system ask
 * the TemporaryFolder for one and handle its absence themselves: some skip, one runs fewer cases
 * and one fails.
 */
#include "platform/TemporaryFolder.h"

#include "core/Date.h"
#include "platform/linux/File.h"
#include "core/FileSystemPath.h"
#include "support/WithoutFileRightsOverride.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using orvel::File;
using orvel::String;

namespace fs = std::filesystem;

namespace {

// Goes through the decoder rather than a plain String constructor, so that names that are not
// valid UTF-8 can be handed to File too.
String path(const std::string& bytes) { return orvel::decodeFileSystemName(bytes); }

// Gives the names as File reports them, which may differ from the bytes on disk: a decomposed name
// comes out composed. Tests that care about the stored bytes use listingBytes instead. The sort is
// there because a folder's entries come in no fixed order.
std::vector<std::string> listing(const std::string& folder)
{
    std::vector<String> names;
    EXPECT_TRUE(File::folderItems(path(folder), names));
    std::vector<std::string> texts;
    for (const String& name : names)
        texts.push_back(name.asCString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A folder with a file of 3 bytes, one of 5 and an empty sub-folder, and beside it a folder
// outside the tree that a link inside the tree points to.
struct Tree {
    // The two files hold 3 + 5 = 8 bytes, and a symbolic link's own size is the length of its
    // target path, so the size of the whole tree is 8 + outside.size(). The sizing tests rest on
    // these numbers; a change here changes them.
    explicit Tree(const TemporaryFolder& folder)
        : root(folder / "tree")
        , outside(folder / "outside")
    {
        fs::create_directories(root + "/empty");
        fs::create_directories(root + "/sub");
        writeText(root + "/three", "abc");
        writeText(root + "/sub/five", "abcde");
        fs::create_directories(outside);
        // A size that followed the link would gain these 1000 bytes, and an erase that followed it
        // would lose them, so either slip shows.
        writeText(outside + "/precious", std::string(1000, 'p'));
        fs::create_directory_symlink(outside, root + "/link");
    }
    std::string root;
    std::string outside;
};

TEST(FolderTest, MakeDirCreatesOneFolderInAnExistingParent)
{
    TemporaryFolder folder;
    // The order matters: "a" does not exist yet, so this call has no parent to work in and must
    // not make one. The next call makes "a" despite the trailing slash, and asking again for a
    // folder that is already there counts as a failure.
    EXPECT_FALSE(File::makeDir(path(folder / "a/b")));
    EXPECT_TRUE(File::makeDir(path(folder / "a/")));
    EXPECT_TRUE(File::dirExists(path(folder / "a")));
    EXPECT_FALSE(File::makeDir(path(folder / "a")));
}

TEST(FolderTest, CopiesAndMovesNeverReplaceAnExistingObject)
{
    TemporaryFolder folder;
    writeText(folder / "photo.jpg", "photo");
    writeText(folder / "other.jpg", "other");

    EXPECT_TRUE(File::copyFile(path(folder / "photo.jpg"), path(folder / "copy.jpg")));
    // The failure is an errno value, and a success leaves 0.
    EXPECT_EQ(File::lastFailure(), 0);
    EXPECT_EQ(contentsOf(folder / "copy.jpg"), "photo");
    EXPECT_FALSE(File::copyFile(path(folder / "other.jpg"), path(folder / "copy.jpg")));
    EXPECT_EQ(File::lastFailure(), EEXIST);
    // A plain rename on Linux silently replaces an existing file, so a move built on that alone
    // would fail here.
    EXPECT_FALSE(File::moveFile(path(folder / "other.jpg"), path(folder / "copy.jpg")));
    EXPECT_EQ(File::lastFailure(), EEXIST);
    EXPECT_EQ(contentsOf(folder / "copy.jpg"), "photo");
    EXPECT_EQ(contentsOf(folder / "other.jpg"), "other");

    // From here on other.jpg is gone, which the last checks of this test use as their missing
    // source.
    EXPECT_TRUE(File::moveFile(path(folder / "other.jpg"), path(folder / "moved.jpg")));
    EXPECT_FALSE(fs::exists(folder / "other.jpg"));
    EXPECT_EQ(contentsOf(folder / "moved.jpg"), "other");
    // The source exists this time, so ENOENT comes from the missing destination folder.
    EXPECT_FALSE(File::moveFile(path(folder / "moved.jpg"), path(folder / "missing/moved.jpg")));
    EXPECT_EQ(File::lastFailure(), ENOENT);
    // A source that went away meanwhile.
    EXPECT_FALSE(File::copyFile(path(folder / "other.jpg"), path(folder / "again.jpg")));
    EXPECT_EQ(File::lastFailure(), ENOENT);
    EXPECT_FALSE(File::moveFile(path(folder / "other.jpg"), path(folder / "again.jpg")));
    EXPECT_EQ(File::lastFailure(), ENOENT);
}

TEST(FolderTest, CopyOfAFolderTakesItsContentAndCopiesLinksAsLinks)
{
    TemporaryFolder folder;
    Tree tree(folder);
    ASSERT_TRUE(File::copyFile(path(tree.root), path(folder / "copy")));
    EXPECT_EQ(contentsOf(folder / "copy/sub/five"), "abcde");
    EXPECT_TRUE(fs::is_directory(folder / "copy/empty"));
    // is_symlink looks at the entry itself. A copy that followed the link would have made a real
    // folder here, with the content of the outside folder in it.
    EXPECT_TRUE(fs::is_symlink(folder / "copy/link"));
    EXPECT_EQ(fs::read_symlink(folder / "copy/link"), tree.outside);
}

TEST(FolderTest, MoveToAnotherFileSystemCopiesThenErasesTheSource)
{
    TemporaryFolder folder;
    // An empty result means that no second file system could be had.
    std::string other = folder.folderOnAnotherFileSystem("other");
    if (other.empty())
        GTEST_SKIP() << "no second file system to move to: no tmpfs can be mounted and /dev/shm is not one";
    Tree tree(folder);
    writeText(other + "/taken", "keep");

    // A rename cannot cross file systems, so the refusal to replace has to hold on the copying
    // route as well. The successful move below needs the source that this refused one left in
    // place.
    EXPECT_FALSE(File::moveFile(path(tree.root), path(other + "/taken")));
    EXPECT_EQ(contentsOf(other + "/taken"), "keep");

    ASSERT_TRUE(File::moveFile(path(tree.root), path(other + "/tree")));
    EXPECT_FALSE(fs::exists(tree.root));
    EXPECT_EQ(contentsOf(other + "/tree/sub/five"), "abcde");
    EXPECT_TRUE(fs::is_symlink(other + "/tree/link"));
    // Erasing the source after the copy must remove the link and not reach through it.
    EXPECT_EQ(contentsOf(tree.outside + "/precious"), std::string(1000, 'p'));
}

TEST(FolderTest, AMovedFileKeepsItsTimesPermissionsAndAttributes)
{
    TemporaryFolder folder;
    struct Case {
        const char* name;
        std::string destination;
        // A rename keeps the inode and the device; a move onto another file system has to make a
        // new file.
        bool sameFile;
    };
    std::vector<Case> cases { { "within the file system", folder / "moved.jpg", true } };
    // Without the mount the test still runs, with the rename case alone.
    if (folder.mountSmallFileSystem("other", "1m"))
        cases.push_back({ "onto another file system", folder / "other/moved.jpg", false });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = folder / "photo.jpg";
        writeText(source, "photo");
        // Under the usual umask of 022 a newly made file gets 0644, so finding 0640 at the
        // destination shows that the mode was carried over.
        ASSERT_EQ(chmod(source.c_str(), 0640), 0);
        ASSERT_EQ(setxattr(source.c_str(), "user.tag", "red", 3, 0), 0);
        // Access time comes first, modification time second. They are set last because writing the
        // content would change them, and the nanoseconds are not zero so that a copy rounding to
        // whole seconds is caught.
        const timespec past[2] = { { 1000000000, 123456789 }, { 1100000000, 987654321 } };
        ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), past, 0), 0);
        struct stat before {};
        ASSERT_EQ(stat(source.c_str(), &before), 0);

        ASSERT_TRUE(File::moveFile(path(source), path(c.destination)));

        struct stat after {};
        // Taken before contentsOf reads the file, since a read may move the access time on.
        ASSERT_EQ(stat(c.destination.c_str(), &after), 0);
        EXPECT_FALSE(fs::exists(source));
        EXPECT_EQ(contentsOf(c.destination), "photo");
        EXPECT_EQ(after.st_mtim.tv_sec, past[1].tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, past[1].tv_nsec);
        EXPECT_EQ(after.st_atim.tv_sec, past[0].tv_sec);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        // The attribute was stored as 3 bytes without a terminating null; the zeroed buffer
        // supplies the one that the string comparison needs.
        char tag[8] = {};
        EXPECT_EQ(getxattr(c.destination.c_str(), "user.tag", tag, sizeof tag), 3);
        EXPECT_STREQ(tag, "red");
        // An inode number is unique only within its device, so both have to match for it to be the
        // same file.
        EXPECT_EQ(after.st_ino == before.st_ino && after.st_dev == before.st_dev, c.sameFile);
    }
}

// A copy, and a move to another file system, go through a hidden name of their own and leave
// nothing but the file under its name, the longest name a folder takes included.
TEST(FolderTest, CopiesAndMovesAcrossFileSystemsLeaveOnlyTheFileUnderItsName)
{
    TemporaryFolder folder;
    std::string other = folder.folderOnAnotherFileSystem("other");
    ASSERT_FALSE(other.empty()) << "no second file system: no tmpfs can be mounted and /dev/shm is not one";
    std::string copies = folder / "copies";
    fs::create_directories(copies);
    // The second name is 251 + 4 = 255 bytes, the usual limit on Linux. A hidden name made by
    // adding anything to it would be too long to create.
    for (const std::string& name : { std::string("photo.jpg"), std::string(251, 'n') + ".jpg" }) {
        SCOPED_TRACE(name.size());
        writeText(folder / name, "photo");
        // The copy comes first because the move takes the source away.
        EXPECT_TRUE(File::copyFile(path(folder / name), path(copies + "/" + name)));
        EXPECT_TRUE(File::moveFile(path(folder / name), path(other + "/" + name)));
        EXPECT_EQ(listingBytes(copies), std::vector<std::string> { name });
        EXPECT_EQ(listingBytes(other), std::vector<std::string> { name });
        EXPECT_EQ(contentsOf(copies + "/" + name), "photo");
        EXPECT_EQ(contentsOf(other + "/" + name), "photo");
        // Both folders are emptied so that the next name is again the only entry expected in the
        // listings.
        fs::remove(copies + "/" + name);
        fs::remove(other + "/" + name);
    }
}

TEST(FolderTest, MoveThatDoesNotFitLeavesTheSourceWhole)
{
    TemporaryFolder folder;
    if (!folder.mountSmallFileSystem("small", "16k"))
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // 100000 bytes against a volume of 16k, which is 16384: the data cannot fit, so the failure is
    // one of space.
    writeText(folder / "big", std::string(100000, 'b'));

    EXPECT_FALSE(File::moveFile(path(folder / "big"), path(folder / "small/big")));
    EXPECT_EQ(File::lastFailure(), ENOSPC);
    EXPECT_EQ(contentsOf(folder / "big").size(), 100000u);
    // The part that did fit must not stay behind looking like a finished file.
    EXPECT_FALSE(fs::exists(folder / "small/big"));
    EXPECT_FALSE(File::copyFile(path(folder / "big"), path(folder / "small/big")));
    EXPECT_EQ(File::lastFailure(), ENOSPC);
    EXPECT_FALSE(fs::exists(folder / "small/big"));
}

// A folder's size is for image sequences and packages: a path naming "/" must not walk the
// whole tree, nor the volumes mounted under it.
TEST(FolderTest, AFolderIsSizedOnItsOwnVolumeAndNotPastTheBound)
{
    TemporaryFolder folder;
    Tree tree(folder);
    long long linkSize = (long long)tree.outside.size();
    // tree: empty, sub, sub/five, three, link: five entries.
    EXPECT_EQ(File::fileSize(path(tree.root), 5), 8 + linkSize);
    // One entry too many gives -1 rather than the sum reached so far.
    EXPECT_EQ(File::fileSize(path(tree.root), 4), -1);
    // A plain file has no entries to visit, so even a bound of 0 gives its size.
    EXPECT_EQ(File::fileSize(path(tree.root + "/three"), 0), 3);
    if (!folder.mountSmallFileSystem("tree/disk", "1m"))
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): no second volume inside the folder";
    writeText(tree.root + "/disk/big", std::string(5000, 'b'));
    // The 5000 bytes on the mounted volume stay out of the sum, which is the same as before the
    // mount.
    EXPECT_EQ(File::fileSize(path(tree.root)), 8 + linkSize);
    // Asked for directly, the mounted folder is the starting volume and its content counts.
    EXPECT_EQ(File::fileSize(path(tree.root + "/disk")), 5000);
}

// A sum that leaves out a folder it cannot list is no size of the whole: the unreadable folder,
// at the top or inside, makes it unknown.
TEST(FolderTest, AFolderThatCannotBeListedHasNoSize)
{
    TemporaryFolder folder;
    Tree tree(folder);
    const std::pair<const char*, std::string> cases[] { { "top folder", tree.root }, { "folder inside", tree.root + "/sub" } };
    for (auto& [what, unlisted] : cases) {
        fs::permissions(unlisted, fs::perms::none);
        long long size = 0;
        {
            // Root can list a folder whatever its permission bits say, so as root the case means
            // something only once the guard has dropped that right. The block limits the guard to
            // the one call being tested.
            test_support::WithoutFileRightsOverride asAnOrdinaryUser;
            ASSERT_TRUE(geteuid() != 0 || asAnOrdinaryUser.dropped());
            size = File::fileSize(path(tree.root));
        }
        // The rights come back before the result is checked, so that the next case and the last
        // sizing can list the whole tree again.
        fs::permissions(unlisted, fs::perms::owner_all);
        EXPECT_EQ(size, -1) << what;
    }
    // The control: the same tree has a size once everything in it can be listed.
    EXPECT_EQ(File::fileSize(path(tree.root)), 8 + (long long)tree.outside.size());
}

TEST(FolderTest, SizesAndErasingNeverFollowLinks)
{
    TemporaryFolder folder;
    Tree tree(folder);
    long long linkSize = (long long)tree.outside.size();
    EXPECT_EQ(File::fileSize(path(tree.root)), 8 + linkSize);
    EXPECT_EQ(File::fileSize(path(tree.root + "/sub/five")), 5);
    EXPECT_EQ(File::fileSize(path(folder / "missing")), -1);

    // A link given itself is deleted as a link.
    fs::create_directory_symlink(tree.outside, folder / "top-link");
    EXPECT_TRUE(File::eraseDeep(path(folder / "top-link")));
    // symlink_status looks at the link itself. A plain exists would also answer false for a link
    // left dangling because its target had been erased.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "top-link")));

    EXPECT_TRUE(File::eraseDeep(path(tree.root)));
    EXPECT_FALSE(fs::exists(tree.root));
    EXPECT_EQ(contentsOf(tree.outside + "/precious"), std::string(1000, 'p'));
}

TEST(FolderTest, EraseTakesFilesAndEmptyFoldersOnly)
{
    TemporaryFolder folder;
    Tree tree(folder);
    // The tree is not empty, so it is refused and stays there for the next two calls.
    EXPECT_FALSE(File::erase(path(tree.root)));
    EXPECT_TRUE(File::erase(path(tree.root + "/empty")));
    // Followed, the link would lead to a folder that is not empty and be refused; it goes because
    // the link itself is what is erased.
    EXPECT_TRUE(File::erase(path(tree.root + "/link")));
    EXPECT_TRUE(fs::exists(tree.outside + "/precious"));
}

TEST(FolderTest, PackagesAndLinksAreNotFolders)
{
    TemporaryFolder folder;
    // The folder has both the .app ending and a Contents/PkgInfo, so this test does not tell which
    // of them makes it a package.
    fs::create_directories(folder / "Some.app/Contents");
    writeText(folder / "Some.app/Contents/PkgInfo", "APPL????");
    fs::create_directory(folder / "plain");
    writeText(folder / "file", "x");
    fs::create_symlink(folder / "file", folder / "alias");

    EXPECT_FALSE(File::isFolder(path(folder / "Some.app")));
    EXPECT_TRUE(File::isFolder(path(folder / "plain")));
    EXPECT_FALSE(File::isFolder(path(folder / "file")));
    EXPECT_TRUE(File::isAlias(path(folder / "alias")));
    EXPECT_FALSE(File::isAlias(path(folder / "file")));
}

TEST(FolderTest, DecomposedNameOnDiskIsFoundThroughItsComposedPath)
{
    TemporaryFolder folder;
    // The bytes CC 81 are a combining acute accent after a plain e, while C3 A9 is the same letter
    // as one character. They look alike but differ as bytes, and bytes are what Linux file systems
    // normally compare.
    fs::create_directory(folder / "Re\xCC\x81sume\xCC\x81");
    writeText(folder / "Re\xCC\x81sume\xCC\x81/Cafe\xCC\x81.txt", "decomposed");
    // Both the folder and the file are named in the other form, so each part of the path has to be
    // matched, not just the last.
    String composed = path(folder / "R\xC3\xA9sum\xC3\xA9/Caf\xC3\xA9.txt");

    EXPECT_TRUE(File::exists(composed));
    EXPECT_EQ(File::fileSize(composed), 10);
    EXPECT_EQ(listing(folder / "Re\xCC\x81sume\xCC\x81"), std::vector<std::string> { "Caf\xC3\xA9.txt" });
    EXPECT_TRUE(File::copyFile(composed, path(folder / "copy.txt")));
    EXPECT_EQ(contentsOf(folder / "copy.txt"), "decomposed");
    // The same name in the other form is taken: no look-alike twin is made beside it.
    EXPECT_FALSE(File::copyFile(path(folder / "copy.txt"), composed));

    // Moved elsewhere under its composed name, the file keeps its own bytes: its name is not
    // rewritten; moved under another name, it takes that one.
    fs::create_directory(folder / "elsewhere");
    EXPECT_TRUE(File::moveFile(composed, path(folder / "elsewhere/Caf\xC3\xA9.txt")));
    EXPECT_EQ(listingBytes(folder / "elsewhere"), std::vector<std::string> { "Cafe\xCC\x81.txt" });
    EXPECT_TRUE(File::moveFile(path(folder / "elsewhere/Caf\xC3\xA9.txt"), path(folder / "elsewhere/Th\xC3\xA9.txt")));
    EXPECT_EQ(listingBytes(folder / "elsewhere"), std::vector<std::string> { "Th\xC3\xA9.txt" });
}

TEST(FolderTest, NameThatIsNotUTF8IsListedAndFoundByteForByte)
{
    TemporaryFolder folder;
    // E9 is an accented e in Latin-1 but no valid UTF-8 before a t, and FF never occurs in UTF-8.
    const std::string latin1Name = "photo-\xE9t\xE9\xFF.jpg";
    writeText(folder / latin1Name, "latin-1");
    writeText(folder / "photo-\xC3\xA9t\xC3\xA9.jpg", "utf-8");

    std::vector<String> names;
    ASSERT_TRUE(File::folderItems(path(folder.path()), names));
    ASSERT_EQ(names.size(), 2u);
    // Each invalid byte takes one unit of the String, so this name has 6 + 4 + 4 = 14. The UTF-8
    // one has 6 + 3 + 4 = 13, its accented letters being one unit each.
    auto escaped = std::find_if(names.begin(), names.end(), [](const String& name) { return name.length() == 14; });
    ASSERT_NE(escaped, names.end());
    EXPECT_EQ(orvel::encodeFileSystemPath(*escaped), latin1Name);

    String child(path(folder.path() + "/"), *escaped);
    EXPECT_TRUE(File::exists(child));
    EXPECT_TRUE(File::moveFile(child, path(folder / "renamed.jpg")));
    EXPECT_EQ(contentsOf(folder / "renamed.jpg"), "latin-1");
    // Moving back creates the name from its escaped form, which must give the original bytes
    // again.
    EXPECT_TRUE(File::moveFile(path(folder / "renamed.jpg"), child));
    EXPECT_EQ(contentsOf(folder / latin1Name), "latin-1");
}

TEST(FolderTest, NamesRoundTripThroughTheirEscapedForm)
{
    // Beside valid names there are bytes that strict UTF-8 decoding rejects: a sequence cut after
    // its first byte, C0 AF as an overlong slash, and encoded surrogates such as ED A0 BD for
    // U+D83D. A listed file can be opened again only if encoding gives back exactly the bytes
    // decoded.
    const std::string names[] = {
        "plain", "caf\xC3\xA9", "emoji-\xF0\x9F\x98\x80", "bad-\xFF\xFE", "cut-\xC3", "overlong-\xC0\xAF",
        "surrogate-\xED\xA0\xBD", "escape-lookalike-\xED\xB2\x80", "colon:name",
    };
    for (const std::string& name : names)
        EXPECT_EQ(orvel::encodeFileSystemPath(orvel::decodeFileSystemName(name)), name) << name;
    // Length counts decoded units: five bytes, four units.
    EXPECT_EQ(orvel::decodeFileSystemName("caf\xC3\xA9").length(), 4);
}

TEST(FolderTest, TrashTakesTheFileAway)
{
    TemporaryFolder folder;
    // Set before GLib first reads them; the trash then lies in this test's folder.
    setenv("HOME", folder.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    writeText(folder / "unwanted.jpg", "x");

    if (!File::moveToTrash(path(folder / "unwanted.jpg")))
        GTEST_SKIP() << "no usable trash on this system";
    EXPECT_FALSE(fs::exists(folder / "unwanted.jpg"));
    // A trash folder keeps the files themselves under Trash/files in the data folder, as the
    // freedesktop.org layout has it.
    EXPECT_EQ(contentsOf(folder / "data/Trash/files/unwanted.jpg"), "x");
}

TEST(FolderTest, VolumeNamesComeFromTheVolumeFolders)
{
    String name;
    // The test makes none of these folders: the name has to come from the path, as the part after
    // /mnt or /Volumes, or after the user's folder under /media.
    File::extractVolumeName(path("/media/anna/Card/DCIM/1.jpg"), name);
    EXPECT_EQ(name, "Card");
    File::extractVolumeName(path("/mnt/Card"), name);
    EXPECT_EQ(name, "Card");
    File::extractVolumeName(path("/Volumes/Card/x"), name);
    EXPECT_EQ(name, "Card");

    String system;
    // A path outside those folders belongs to the system volume. Its name depends on the machine,
    // so it is only required to be non-empty and to count as mounted.
    File::extractVolumeName(path("/home/anna/1.jpg"), system);
    EXPECT_FALSE(system.isEmpty());
    EXPECT_TRUE(File::volumeMounted(system));
    EXPECT_FALSE(File::volumeMounted(path("No Such Volume")));
}

TEST(FolderTest, DatesAreTheFileTimesInLocalTime)
{
    TemporaryFolder folder;
    writeText(folder / "dated", "x");
    tm local {};
    // tm counts years from 1900 and months from 0, so month 2 is March and is expected back as 3.
    local.tm_year = 2008 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 15;
    local.tm_min = 9;
    local.tm_sec = 26;
    // Lets mktime work out whether summer time applied on that day; a wrong fixed value could
    // shift the hour in some time zones.
    local.tm_isdst = -1;
    timespec times[2] = { { mktime(&local), 0 }, { mktime(&local), 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "dated").c_str(), times, 0), 0);

    orvel::Date created;
    orvel::Date modified;
    File::dates(path(folder / "dated"), &created, &modified);
    EXPECT_EQ(modified.year, 2008);
    EXPECT_EQ(modified.month, 3);
    EXPECT_EQ(modified.day, 14);
    EXPECT_EQ(modified.hour, 15);
    EXPECT_EQ(modified.minute, 9);
    EXPECT_EQ(modified.second, 26);
    // utimensat sets no creation time, so only a lower bound can be checked.
    EXPECT_GE(created.year, 2008);

    orvel::Date untouched;
    untouched.year = 1999;
    // A missing file leaves the caller's date as it was, and a date that is not wanted may be
    // passed as null.
    File::dates(path(folder / "missing"), &untouched, nullptr);
    EXPECT_EQ(untouched.year, 1999);
}

} // namespace
