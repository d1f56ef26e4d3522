/*
 * Runs copy jobs over small trees of real files and checks what arrived, what stayed untouched and
 * which paths were reported. Each test writes its sources, wraps them in catalogue items and
 * passes the job and a destination to run(), then reads the disk and the reported list. The list
 * is compared in order, so it must follow the order of the items.
 */
#include "BatchTestSupport.h"

#include "batch/MBBatchCopy.h"
#include "support/WithoutFileRightsOverride.h"

#include <unistd.h>

using namespace orvel;

namespace {

class MBBatchCopyTest : public BatchTest {
protected:
    MBBatchCopy* copyJob(std::vector<MediaBrowserFile*> items)
    {
        return new MBBatchCopy(root, catalogue, listOf(std::move(items)));
    }
};

} // namespace

TEST_F(MBBatchCopyTest, CopiesEachFileOnceWithItsSidecarAndNeverReplacesAFile)
{
    std::string photo = file("a/photo.jpg", "photo");
    std::string sidecar = file("a/photo.xmp", "<xmp/>");
    std::string twin = file("b/photo.jpg", "another photo");
    std::string taken = file("a/taken.jpg", "new");
    std::string gone = files / "a/gone.jpg";
    std::string sequence = folder("a/seq");
    file("a/seq/frame1.png", "1");
    file("a/seq/frame2.png", "2");
    std::string out = folder("out");
    file("out/taken.jpg", "kept");

    MediaBrowserFile* photoItem = item(photo);
    // photoItem is passed twice, and its repeat is neither copied again nor listed. twin is a
    // different file of the same name, so photo.jpg is already used when its turn comes and it is
    // listed. The sequence is named by a marker inside its folder, and its frames arrive under
    // out/seq.
    run(copyJob({ photoItem, item(twin), photoItem, item(taken), item(gone),
            item(sequence + "/(* IMAGE SEQUENCE)") }),
        out);

    EXPECT_EQ(contentsOf(out + "/photo.jpg"), "photo");
    EXPECT_EQ(contentsOf(out + "/photo.xmp"), "<xmp/>");
    EXPECT_EQ(contentsOf(out + "/taken.jpg"), "kept");
    EXPECT_EQ(contentsOf(out + "/seq/frame2.png"), "2");
    // Only read: the originals stay, and the catalogue keeps naming them.
    EXPECT_EQ(contentsOf(photo), "photo");
    EXPECT_EQ(photoItem->url(), String(photo.c_str()));
    EXPECT_EQ(reported(), (std::vector<std::string> { twin, taken, gone }));
    EXPECT_EQ(catalogue->workingThreads(), 0);
}

TEST_F(MBBatchCopyTest, ASidecarThatCannotBeCopiedIsListedByItsOwnPath)
{
    std::string photo = file("photo.jpg");
    std::string sidecar = file("photo.xmp", "mine");
    std::string out = folder("out");
    std::filesystem::permissions(sidecar, std::filesystem::perms::none);
    {
        // Root reads any file: the job's thread starts without that right.
        test_support::WithoutFileRightsOverride asAnOrdinaryUser;
        // If the process is root and the right could not be dropped, the sidecar would be readable
        // and the copy would succeed, so the test stops here.
        ASSERT_TRUE(geteuid() != 0 || asAnOrdinaryUser.dropped());
        run(copyJob({ item(photo) }), out);
    }
    // The permissions come back before the checks, because contentsOf(sidecar) has to read the
    // file.
    std::filesystem::permissions(sidecar, std::filesystem::perms::owner_all);

    EXPECT_TRUE(std::filesystem::exists(out + "/photo.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out + "/photo.xmp"));
    EXPECT_EQ(contentsOf(sidecar), "mine");
    EXPECT_EQ(reported(), (std::vector<std::string> { sidecar }));
}

TEST_F(MBBatchCopyTest, AReadOnlyDestinationListsEveryFileAndLosesNothing)
{
    if (!mountOwnFileSystem("readonly", true))
        GTEST_SKIP() << "no read-only file system can be mounted here";
    std::string first = file("first.jpg", "1");
    std::string second = file("second.jpg", "2");

    run(copyJob({ item(first), item(second) }), home / "readonly");

    EXPECT_EQ(reported(), (std::vector<std::string> { first, second }));
    EXPECT_EQ(contentsOf(first), "1");
    EXPECT_TRUE(std::filesystem::is_empty(home / "readonly"));
}
