// A copy's or a move's report says why each file stayed: its name taken at the destination, or
// the program still using it, which only the standard output used to hear of.

#include "BatchTestSupport.h"
#include "media/BusyService.h"

#include "batch/FileFailureReasons.h"
#include "batch/MBBatchCopy.h"
#include "batch/MBBatchMove.h"
#include "platform/linux/File.h"
#include "support/WithoutFileRightsOverride.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace orvel;

namespace {

class FileFailureReasonsTest : public BatchTest {
protected:
    MBBatchMove* moveJob(std::vector<MediaBrowserFile*> items)
    {
        return new MBBatchMove(root, catalogue, listOf(std::move(items)));
    }
    static std::string row(const std::string& path, const String& reason)
    {
        std::string name = std::filesystem::path(path).filename().string();
        return name + ": " + reason.asCString() + "      (" + path + " )";
    }
};

} // namespace

// A file whose name the destination holds already, a file whose sidecar's name it holds, and
// a file that is gone: a copy and a move list each with its reason. The second stays whole
// where it was: beside the other sidecar it would read that one's metadata, its own left behind.
TEST_F(FileFailureReasonsTest, EachFileThatStaysSaysWhy)
{
    using Job = std::function<MBBatchJob*(List&)>;
    const std::pair<const char*, Job> jobs[] = {
        { "copy", [&](List& items) { return new MBBatchCopy(root, catalogue, items); } },
        { "move", [&](List& items) { return new MBBatchMove(root, catalogue, items); } },
    };
    for (const auto& [name, job] : jobs) {
        SCOPED_TRACE(name);
        std::string out = folder(std::string(name) + "/out");
        std::string clash = file(std::string(name) + "/clash.jpg", "mine");
        file(std::string(name) + "/out/clash.jpg", "theirs");
        // Its sidecar's name is taken too: the file's own name is what the report gives.
        file(std::string(name) + "/clash.xmp", "<mine/>");
        file(std::string(name) + "/out/clash.xmp", "<theirs/>");
        std::string photo = file(std::string(name) + "/photo.jpg", "photo");
        std::string sidecar = file(std::string(name) + "/photo.xmp", "<mine/>");
        file(std::string(name) + "/out/photo.xmp", "<theirs/>");
        std::string gone = files / "gone.jpg";

        run(job(listOf({ item(clash), item(photo), item(gone) })), out);

        EXPECT_EQ(reportRows(), (std::vector<std::string> { row(clash, FileFailureReasons::nameTaken()),
                                    row(photo, FileFailureReasons::sidecarNameTaken()), row(gone, FileFailureReasons::vanished()) }));
        EXPECT_EQ(contentsOf(out + "/clash.jpg"), "theirs");
        EXPECT_FALSE(std::filesystem::exists(out + "/photo.jpg"));
        EXPECT_EQ(contentsOf(photo), "photo");
        EXPECT_EQ(contentsOf(out + "/photo.xmp"), "<theirs/>");
        EXPECT_EQ(contentsOf(sidecar), "<mine/>");
        root->deleteAllSubViews();
    }
}

TEST_F(FileFailureReasonsTest, AFileTheProgramStillUsesStaysAndTheReportSaysSo)
{
    auto* busy = new BusyService("Busy", ".jpg", MediaTypeImage);
    MediaServer::server()->launchService(busy);
    MediaServer::server()->mediaReleaseSeconds = 0.2;
    std::string photo = file("busy.jpg", "pixels");
    MediaBrowserFile* entry = item(photo);
    Media* media = MediaServer::server()->getMedia(String(photo.c_str()), 0);
    ASSERT_NE(media, nullptr);
    media->loadState = MediaLoaded;
    media->release();

    std::string out = folder("out");
    run(moveJob({ entry }), out);
    EXPECT_EQ(reportRows(), std::vector<std::string> { row(photo, FileFailureReasons::stillInUse()) });
    EXPECT_EQ(contentsOf(photo), "pixels");
    EXPECT_FALSE(std::filesystem::exists(out + "/busy.jpg"));
    busy->letGo();
}

TEST(FileFailureReasonTextsTest, AreFilled)
{
    for (const String& reason :
        { FileFailureReasons::nameTaken(), FileFailureReasons::stillInUse(), FileFailureReasons::sidecarStayed(),
            FileFailureReasons::sidecarNameTaken() })
        EXPECT_FALSE(reason.isEmpty());
}

// The system's reasons for a copy or a move that failed, as the report words them.
TEST(FileFailureReasonTextsTest, SystemErrorsHaveTheirOwnReasons)
{
    TemporaryFolder here;
    std::string present = here / "present.jpg";
    writeText(present, "pixels");
    std::string absent = here / "absent.jpg";
    const String notAllowed("The system did not allow it (permission denied)");
    const String noSpace("There is no space left on the disk");
    const struct {
        int error;
        std::string source;
        String reason;
    } cases[] = {
        { 0, present, String() },
        { EEXIST, present, FileFailureReasons::nameTaken() },
        { EACCES, present, notAllowed },
        { EPERM, present, notAllowed },
        { ENOSPC, present, noSpace },
        { EDQUOT, present, noSpace },
        { EROFS, present, String("The disk is read-only") },
        { ENOENT, absent, FileFailureReasons::vanished() },
        // The source is there: it is the destination's folder that went, in the system's words.
        { ENOENT, present, String(std::strerror(ENOENT)) },
        { EIO, present, String(std::strerror(EIO)) },
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(std::strerror(example.error));
        EXPECT_EQ(FileFailureReasons::forSystemError(example.error, String(example.source.c_str())), example.reason);
    }
}

// A copy and a move onto a full disk, a read-only disk and, for a user without special rights,
// into a folder they may not write, list the file with the system's reason and leave nothing
// half-made at the destination.
TEST_F(FileFailureReasonsTest, CopiesAndMovesTheSystemRefusesSayWhy)
{
    if (!files.mountSmallFileSystem("full", "16k"))
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root): the full and read-only disks are not tried";
    ASSERT_TRUE(files.mountSmallFileSystem("readonly", "16k"));
    std::string readOnly = files / "readonly";
    ASSERT_EQ(mount("tmpfs", readOnly.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k"), 0) << std::strerror(errno);
    std::string big(64 * 1024, 'x');

    using Job = std::function<MBBatchJob*(List&)>;
    const std::pair<const char*, Job> jobs[] = {
        { "copy", [&](List& items) { return new MBBatchCopy(root, catalogue, items); } },
        { "move", [&](List& items) { return new MBBatchMove(root, catalogue, items); } },
    };
    const struct {
        std::string destination;
        std::string reason;
    } disks[] = {
        { files / "full", "There is no space left on the disk" },
        { readOnly, "The disk is read-only" },
    };
    for (const auto& [name, job] : jobs) {
        for (const auto& disk : disks) {
            SCOPED_TRACE(std::string(name) + " to " + disk.destination);
            std::string photo = file(std::string(name) + "/big.jpg", big);
            run(job(listOf({ item(photo) })), disk.destination);
            EXPECT_EQ(reportRows(), std::vector<std::string> { row(photo, String(disk.reason.c_str())) });
            EXPECT_EQ(contentsOf(photo), big);
            EXPECT_FALSE(std::filesystem::exists(disk.destination + "/big.jpg"));
            root->deleteAllSubViews();
        }
    }
}

TEST_F(FileFailureReasonsTest, AFolderTheUserMayNotWriteIsReportedSo)
{
    std::string out = folder("locked");
    std::string photo = file("photo.jpg", "photo");
    std::filesystem::permissions(out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        // Root writes into any folder: the job's thread starts without that right.
        test_support::WithoutFileRightsOverride asAnOrdinaryUser;
        ASSERT_TRUE(geteuid() != 0 || asAnOrdinaryUser.dropped());
        run(new MBBatchCopy(root, catalogue, listOf({ item(photo) })), out);
    }
    std::filesystem::permissions(out, std::filesystem::perms::owner_all);
    EXPECT_EQ(reportRows(),
        std::vector<std::string> { row(photo, String("The system did not allow it (permission denied)")) });
}
