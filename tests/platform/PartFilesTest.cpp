#include "platform/TemporaryFolder.h"

#include "core/FileSystemPath.h"
#include "platform/linux/File.h"
#include "platform/linux/PartFiles.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using orvel::File;
namespace PartFiles = orvel::PartFiles;
namespace fs = std::filesystem;

extern char** environ;

namespace {

orvel::String path(const std::string& bytes) { return orvel::decodeFileSystemName(bytes); }

// A process of this program that waits until it is ended, as a copy in another run would.
struct RunningCopy {
    RunningCopy()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(ends[1]);
            char byte;
            while (read(ends[0], &byte, 1) < 0 && errno == EINTR) { }
            _exit(0);
        }
        close(ends[0]);
        release = ends[1];
    }
    ~RunningCopy()
    {
        if (pid <= 0)
            return;
        close(release);
        waitpid(pid, nullptr, 0);
    }
    pid_t pid { -1 };
    int release { -1 };
};

// Another program running under a process id, as when one took the id of a killed run.
struct OtherProgram {
    OtherProgram()
    {
        char* argv[] = { const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr };
        if (posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) != 0)
            pid = -1;
    }
    ~OtherProgram()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid_t pid { -1 };
};

// The id of a process of this program that has ended.
pid_t endedProcess()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

TEST(PartFilesTest, OnlyTheProgramsOwnPatternNamesAWriter)
{
    const std::string own = std::to_string(getpid());
    struct Case {
        std::string name;
        int writer;
    };
    const Case cases[] = {
        { PartFiles::nameBeside("photo.jpg", "copying"), getpid() },
        { PartFiles::nameBeside("photo.jpg", "moving"), getpid() },
        // The longest names are cut to leave room for the tail.
        { PartFiles::nameBeside(std::string(255, 'n'), "copying"), getpid() },
        { PartFiles::nameBeside(".hidden", "copying"), getpid() },
        { ".photo.jpg.copying-4194304", 4194304 },
        { "photo.jpg.copying-" + own, 0 },
        { ".photo.jpg.copying-" + own + ".bak", 0 },
        { ".photo.jpg.copying-", 0 },
        { ".photo.jpg.copying-0" + own, 0 },
        { ".photo.jpg.copying-12a", 0 },
        { ".photo.jpg.copying--12", 0 },
        { ".photo.jpg.Copying-" + own, 0 },
        { ".photo.jpg.copied-" + own, 0 },
        { ".photo.jpgcopying-" + own, 0 },
        { ".copying-" + own, 0 },
        { "..copying-" + own, 0 },
        // Past the highest process id the system hands out.
        { ".photo.jpg.copying-4194305", 0 },
        { ".photo.jpg.copying-99999999", 0 },
        // Longer than a folder takes.
        { "." + std::string(250, 'n') + ".copying-12", 0 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(PartFiles::writerOf(each.name), each.writer);
    }
    EXPECT_EQ(PartFiles::nameBeside(std::string(255, 'n'), "copying").size(), 255u);
}

TEST(PartFilesTest, AProcessOfThisProgramIsToldFromAnotherProgramAndFromNone)
{
    RunningCopy running;
    OtherProgram other;
    ASSERT_GT(running.pid, 0);
    ASSERT_GT(other.pid, 0);
    EXPECT_TRUE(PartFiles::isRunningProcessOfThisProgram(getpid()));
    EXPECT_TRUE(PartFiles::isRunningProcessOfThisProgram(running.pid));
    EXPECT_FALSE(PartFiles::isRunningProcessOfThisProgram(other.pid)) << "another program took the id";
    EXPECT_FALSE(PartFiles::isRunningProcessOfThisProgram(endedProcess()));
}

// A part file as a copy of `writer` leaves it while its bytes go in.
void writeMarkedPart(const std::string& path, const std::string& writer)
{
    writeText(path, "part");
    ASSERT_EQ(setxattr(path.c_str(), PartFiles::markName, writer.data(), writer.size(), 0), 0) << path;
}

// A copy or a move into a folder takes away the part files that copies no longer running marked
// there, and nothing else: not a folder, a link or another program's file named alike, not the
// part file of a copy still running, not this run's own, not a user's file named alike.
TEST(PartFilesTest, ACopyOrMoveIntoAFolderTakesAwayOnlyMarkedLeftoversOfWritersGone)
{
    RunningCopy running;
    OtherProgram other;
    ASSERT_GT(running.pid, 0);
    ASSERT_GT(other.pid, 0);
    const std::string ended = std::to_string(endedProcess());
    const std::string live = std::to_string(running.pid);
    const std::string own = std::to_string(getpid());
    const std::string taken = std::to_string(other.pid);
    // Marked by the writer their names hold.
    const std::vector<std::string> leftovers = {
        ".a.jpg.copying-" + ended,
        ".b.jpg.moving-" + ended,
        ".c.jpg.copying-" + taken,
    };
    const std::vector<std::string> markedKept = {
        ".d.jpg.copying-" + live,
        ".e.jpg.moving-" + own,
    };
    const std::vector<std::string> kept = {
        ".unmarked.jpg.copying-" + ended,
        "f.jpg.copying-" + ended,
        ".f.jpg.copying-" + ended + ".bak",
        ".f.jpg.copying-0" + ended,
        ".copying-" + ended,
        "other.jpg",
    };
    const std::string folderNamedAlike = ".folder.copying-" + ended;
    const std::string linkNamedAlike = ".link.copying-" + ended;
    const std::string markedByAnother = ".g.jpg.copying-" + ended;
    const std::string linkedElsewhere = ".h.jpg.copying-" + ended;
    // Made by a copy that ended before it marked it: empty, with a part file's first mode.
    const std::string madeUnmarked = ".i.jpg.copying-" + ended;
    // Empty too, but made by another hand.
    const std::string emptyOfAnother = ".j.jpg.copying-" + ended;
    enum class Way { Copy, Move };
    for (Way way : { Way::Copy, Way::Move }) {
        SCOPED_TRACE(way == Way::Copy ? "copy" : "move");
        TemporaryFolder folder;
        std::string into = folder / "into";
        fs::create_directories(into);
        fs::create_directories(folder / "outside");
        writeText(folder / "outside/precious", "precious");
        for (const std::string& name : leftovers)
            writeMarkedPart(into + "/" + name, name.substr(name.rfind('-') + 1));
        for (const std::string& name : markedKept)
            writeMarkedPart(into + "/" + name, name.substr(name.rfind('-') + 1));
        for (const std::string& name : kept)
            writeText(into + "/" + name, "keep");
        fs::create_directories(into + "/" + folderNamedAlike + "/inside");
        writeMarkedPart(into + "/" + folderNamedAlike + "/inside/" + markedByAnother, ended);
        fs::create_directory_symlink(folder / "outside", into + "/" + linkNamedAlike);
        writeMarkedPart(into + "/" + markedByAnother, live);
        // A marked file that has another name too is someone's.
        writeMarkedPart(folder / "outside/hard", ended);
        fs::create_hard_link(folder / "outside/hard", into + "/" + linkedElsewhere);
        writeText(into + "/" + madeUnmarked, "");
        fs::permissions(into + "/" + madeUnmarked, fs::perms::owner_read | fs::perms::owner_write);
        writeText(into + "/" + emptyOfAnother, "");
        fs::permissions(into + "/" + emptyOfAnother, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        writeText(folder / "photo.jpg", "photo");

        bool done = way == Way::Copy ? File::copyFile(path(folder / "photo.jpg"), path(into + "/photo.jpg"))
                                     : File::moveFile(path(folder / "photo.jpg"), path(into + "/photo.jpg"));
        ASSERT_TRUE(done);
        std::vector<std::string> expected = kept;
        expected.insert(expected.end(), markedKept.begin(), markedKept.end());
        expected.insert(expected.end(), { folderNamedAlike, linkNamedAlike, markedByAnother, linkedElsewhere, emptyOfAnother, "photo.jpg" });
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listingBytes(into), expected);
        for (const std::string& name : kept)
            EXPECT_EQ(contentsOf(into + "/" + name), "keep") << name;
        EXPECT_EQ(listingBytes(into + "/" + folderNamedAlike + "/inside"), std::vector<std::string> { markedByAnother });
        EXPECT_EQ(contentsOf(folder / "outside/precious"), "precious") << "a link was followed";
        EXPECT_TRUE(fs::exists(folder / "outside/hard"));
    }
}

// A copy's part file is marked only while it is written: the file in place carries no mark, and
// keeps the original's mode (a read-only one too) and the attributes it had.
TEST(PartFilesTest, AFileCopiedOrMovedInPlaceCarriesNoMarkAndKeepsItsModeAndAttributes)
{
    enum class Way { Copy, Move };
    for (Way way : { Way::Copy, Way::Move }) {
        SCOPED_TRACE(way == Way::Copy ? "copy" : "move");
        TemporaryFolder folder;
        fs::create_directories(folder / "into");
        const std::string original = folder / "photo.jpg";
        writeText(original, "photo");
        ASSERT_EQ(setxattr(original.c_str(), "user.xdg.tags", "red", 3, 0), 0);
        chmod(original.c_str(), 0444);
        const std::string placed = folder / "into/photo.jpg";
        bool done = way == Way::Copy ? File::copyFile(path(original), path(placed)) : File::moveFile(path(original), path(placed));
        ASSERT_TRUE(done);
        EXPECT_EQ(contentsOf(placed), "photo");
        char value[16];
        EXPECT_LT(getxattr(placed.c_str(), PartFiles::markName, value, sizeof value), 0);
        ssize_t length = getxattr(placed.c_str(), "user.xdg.tags", value, sizeof value);
        EXPECT_EQ(std::string(value, size_t(std::max<ssize_t>(length, 0))), "red");
        struct stat status;
        ASSERT_EQ(stat(placed.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u);
        EXPECT_EQ(listingBytes(folder / "into"), std::vector<std::string> { "photo.jpg" });
    }
}
