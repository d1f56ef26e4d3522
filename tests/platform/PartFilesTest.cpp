#include "platform/TemporaryFolder.h"

#include "core/FileSystemPath.h"
#include "platform/linux/File.h"
#include "platform/linux/PartFiles.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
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

// A copy or a move into a folder takes away the part files that writers no longer running left
// there, files, folders and links alike, and nothing else: not the part file of a copy still
// running, not this run's own, not a user's file named alike.
TEST(PartFilesTest, ACopyOrMoveIntoAFolderTakesAwayOnlyLeftoversOfWritersGone)
{
    RunningCopy running;
    OtherProgram other;
    ASSERT_GT(running.pid, 0);
    ASSERT_GT(other.pid, 0);
    const std::string ended = std::to_string(endedProcess());
    const std::string live = std::to_string(running.pid);
    const std::string own = std::to_string(getpid());
    const std::vector<std::string> leftovers = {
        ".a.jpg.copying-" + ended,
        ".b.jpg.moving-" + ended,
        ".folder.copying-" + ended,
        ".link.copying-" + ended,
        ".c.jpg.copying-" + std::to_string(other.pid),
    };
    const std::vector<std::string> kept = {
        ".d.jpg.copying-" + live,
        ".e.jpg.moving-" + own,
        "f.jpg.copying-" + ended,
        ".f.jpg.copying-" + ended + ".bak",
        ".f.jpg.copying-0" + ended,
        ".copying-" + ended,
        "other.jpg",
    };
    enum class Way { Copy, Move };
    for (Way way : { Way::Copy, Way::Move }) {
        SCOPED_TRACE(way == Way::Copy ? "copy" : "move");
        TemporaryFolder folder;
        std::string into = folder / "into";
        fs::create_directories(into);
        fs::create_directories(folder / "outside");
        writeText(folder / "outside/precious", "precious");
        for (const std::string& name : leftovers) {
            if (name.starts_with(".folder.")) {
                fs::create_directories(into + "/" + name + "/inside");
                writeText(into + "/" + name + "/inside/part", "part");
            } else if (name.starts_with(".link."))
                fs::create_directory_symlink(folder / "outside", into + "/" + name);
            else
                writeText(into + "/" + name, "part");
        }
        for (const std::string& name : kept)
            writeText(into + "/" + name, "keep");
        writeText(folder / "photo.jpg", "photo");

        bool done = way == Way::Copy ? File::copyFile(path(folder / "photo.jpg"), path(into + "/photo.jpg"))
                                     : File::moveFile(path(folder / "photo.jpg"), path(into + "/photo.jpg"));
        ASSERT_TRUE(done);
        std::vector<std::string> expected = kept;
        expected.push_back("photo.jpg");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listingBytes(into), expected);
        for (const std::string& name : kept)
            EXPECT_EQ(contentsOf(into + "/" + name), "keep") << name;
        EXPECT_EQ(contentsOf(folder / "outside/precious"), "precious") << "a link was followed";
    }
}
