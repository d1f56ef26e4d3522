/*
 * Puts different kinds of file system entry at one path in turn, calls removeStaleSocket on it and
 * compares the path before and after. Success means that nothing is left at the path; a refusal
 * must give a reason and leave the same entry there. A file and a socket elsewhere serve as link
 * targets and must survive each case.
 */
#include "platform/TemporaryFolder.h"

#include "platform/linux/StaleSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

// A socket bound at `path` and closed again, as a run that ended leaves it.
void leaveSocket(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The strict bound leaves room for the terminating null that strcpy also writes into the
    // fixed-size sun_path.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    strcpy(address.sun_path, path.c_str());
    int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFile, 0);
    ASSERT_EQ(bind(socketFile, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << strerror(errno);
    // Closing the descriptor does not unlink the name that bind created, so a socket file with no
    // listener stays behind.
    close(socketFile);
}

} // namespace

// The control channel's path comes from the environment: only a socket left by an earlier run
// may be removed there, never a file, a link (nor what it names) or a folder of the user's.
TEST(StaleSocketTest, OnlyASocketIsRemovedAndEverythingElseIsLeftAsItWas)
{
    TemporaryFolder folder;
    std::string path = folder / "control";
    std::string socketElsewhere = folder / "elsewhere.socket";
    std::string fileElsewhere = folder / "notes.txt";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool cleared;
    };
    const Case cases[] = {
        { "nothing", [] {}, true },
        { "a socket", [&] { leaveSocket(path); }, true },
        { "a regular file", [&] { writeText(path, "the user's notes"); }, false },
        { "a link to a file", [&] { fs::create_symlink(fileElsewhere, path); }, false },
        { "a link to a socket", [&] { fs::create_symlink(socketElsewhere, path); }, false },
        { "a dangling link", [&] { fs::create_symlink(folder / "missing", path); }, false },
        { "a folder", [&] { fs::create_directory(path); }, false },
        { "a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false },
    };
    for (const Case& c : cases) {
        // remove_all deletes a link itself, not its target, and accepts an absent path. Both names
        // must be free before the setup, because bind fails on one that exists.
        fs::remove_all(path);
        fs::remove_all(socketElsewhere);
        writeText(fileElsewhere, "kept");
        leaveSocket(socketElsewhere);
        c.make();
        // lstat describes a link itself, where stat would follow it and report a dangling link as
        // absent.
        struct stat before {};
        bool existed = lstat(path.c_str(), &before) == 0;

        std::string reason;
        EXPECT_EQ(removeStaleSocket(path, reason), c.cleared) << c.what;
        struct stat after {};
        bool exists = lstat(path.c_str(), &after) == 0;
        if (c.cleared) {
            EXPECT_FALSE(exists) << c.what;
        } else {
            EXPECT_FALSE(reason.empty()) << c.what;
            ASSERT_TRUE(exists) << c.what;
            // The same inode and mode show that the entry was left alone, not deleted and made
            // again under its name.
            EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
            EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
        }
        EXPECT_TRUE(existed || !exists) << c.what;
        EXPECT_EQ(contentsOf(fileElsewhere), "kept") << c.what;
        EXPECT_TRUE(fs::is_socket(socketElsewhere)) << c.what;
    }
}
