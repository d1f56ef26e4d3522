/*
 * Moves real files with batch jobs and checks the result from three sides: the bytes on disk, the
 * link between item and media server, and the list of reported failures. The tests lay out files
 * first, take items for them and note the ids before the run, because a move has to keep the id
 * while the path changes. A move that fails must leave the original's bytes and the item's path as
 * they were, and be reported under the source path.
 */
#include "BatchTestSupport.h"

#include "batch/MBBatchMove.h"

using namespace orvel;

namespace {

class MBBatchMoveTest : public BatchTest {
protected:
    MBBatchMove* moveJob(std::vector<MediaBrowserFile*> items)
    {
        return new MBBatchMove(root, catalogue, listOf(std::move(items)));
    }
    // The catalogue and the media server agree on the item's path and id.
    void expectLinked(MediaBrowserFile* entry, int urlID, const std::string& path)
    {
        EXPECT_EQ(entry->url(), String(path.c_str()));
        EXPECT_EQ(entry->urlID(), urlID);
        // This looks the path up in the other direction, so a moved file that was registered again
        // under a new id fails here even if the item looks right.
        EXPECT_EQ(MediaServer::server()->urlToID(String(path.c_str()), false), urlID);
    }
};

} // namespace

TEST_F(MBBatchMoveTest, FilesMoveWithTheirSidecarsAndTheItemsFollowThem)
{
    RecordingListener listener;
    catalogue->registerChangeListener(&listener);
    std::string photo = file("a/photo.jpg", "photo");
    file("a/photo.xmp", "<xmp/>");
    std::string sequence = folder("a/seq");
    file("a/seq/frame1.png", "1");
    std::string out = folder("out");

    MediaBrowserFile* photoItem = item(photo);
    // No file has this last path component: it stands for the frames in a/seq as one item. The
    // whole folder moves, so the path afterwards is out/seq plus the same component.
    MediaBrowserFile* sequenceItem = item(sequence + "/(* IMAGE SEQUENCE)");
    int photoID = photoItem->urlID();
    int sequenceID = sequenceItem->urlID();
    // The photo is passed twice on purpose; by the second time its source is already gone.
    run(moveJob({ photoItem, sequenceItem, photoItem }), out);

    EXPECT_FALSE(std::filesystem::exists(photo));
    EXPECT_FALSE(std::filesystem::exists(files / "a/photo.xmp"));
    EXPECT_EQ(contentsOf(out + "/photo.jpg"), "photo");
    EXPECT_EQ(contentsOf(out + "/photo.xmp"), "<xmp/>");
    EXPECT_EQ(contentsOf(out + "/seq/frame1.png"), "1");
    expectLinked(photoItem, photoID, out + "/photo.jpg");
    expectLinked(sequenceItem, sequenceID, out + "/seq/(* IMAGE SEQUENCE)");
    std::vector<std::string> calls = listener.calls();
    // Counting, rather than searching, catches a second notice for the repeated photo.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "moved:" + out + "/photo.jpg#" + std::to_string(photoID)), 1);
    // The same item twice is one move, not a failure.
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(catalogue->workingThreads(), 0);
    // The listener lives on this test's stack while the catalogue belongs to the fixture, so it
    // has to be taken out before the test returns.
    catalogue->unregisterChangeListener(&listener);
}

TEST_F(MBBatchMoveTest, AMoveThatCannotHappenListsTheItemAndChangesNothing)
{
    std::string clash = file("clash.jpg", "mine");
    std::string gone = files / "gone.jpg";
    std::string goneSequence = files / "noseq/(* IMAGE SEQUENCE)";
    std::string out = folder("out");
    file("out/clash.jpg", "theirs");

    MediaBrowserFile* clashItem = item(clash);
    int clashID = clashItem->urlID();
    // Three causes of failure in one run: a name already taken in the destination, a missing file
    // and a missing sequence folder.
    run(moveJob({ clashItem, item(gone), item(goneSequence) }), out);

    // Comparing whole vectors also fixes the order: failures come in the order the items were
    // passed.
    EXPECT_EQ(reported(), (std::vector<std::string> { clash, gone, goneSequence }));
    EXPECT_EQ(contentsOf(clash), "mine");
    EXPECT_EQ(contentsOf(out + "/clash.jpg"), "theirs");
    expectLinked(clashItem, clashID, clash);
}

TEST_F(MBBatchMoveTest, AMoveIntoTheFolderThatHoldsTheFileKeepsIt)
{
    std::string photo = file("photo.jpg", "photo");
    // Source and destination are the same path here, so replacing the destination first would
    // destroy the only copy.
    run(moveJob({ item(photo) }), files.path());

    EXPECT_EQ(contentsOf(photo), "photo");
    EXPECT_EQ(reported(), (std::vector<std::string> { photo }));
}

TEST_F(MBBatchMoveTest, AcrossFileSystemsTheFileArrivesWholeBeforeTheOriginalGoes)
{
    std::string other = home.folderOnAnotherFileSystem("other");
    if (other.empty())
        GTEST_SKIP() << "no second file system: no tmpfs can be mounted and /dev/shm is not one";
    // A rename cannot cross file systems, so this move has to copy and then delete. The full
    // 100000 bytes are compared below, which shows up a copy cut short.
    std::string photo = file("photo.jpg", std::string(100000, 'p'));
    file("photo.xmp", "<xmp/>");
    MediaBrowserFile* photoItem = item(photo);
    int photoID = photoItem->urlID();

    run(moveJob({ photoItem }), other);

    EXPECT_FALSE(std::filesystem::exists(photo));
    EXPECT_EQ(contentsOf(other + "/photo.jpg"), std::string(100000, 'p'));
    EXPECT_EQ(contentsOf(other + "/photo.xmp"), "<xmp/>");
    expectLinked(photoItem, photoID, other + "/photo.jpg");
}

TEST_F(MBBatchMoveTest, AFullOrReadOnlyDestinationKeepsTheOriginals)
{
    struct Case {
        const char* name;
        bool readOnly;
        size_t bytes;
    };
    // Ten bytes are enough where nothing can be written; 2u << 20 is 2,097,152 bytes, meant to
    // overrun the small file system part way through the copy.
    for (const Case& c : { Case { "readonly", true, 10 }, Case { "full", false, 2u << 20 } }) {
        SCOPED_TRACE(c.name);
        if (!mountOwnFileSystem(c.name, c.readOnly))
            GTEST_SKIP() << "no second file system can be mounted here";
        std::string content(c.bytes, 'x');
        std::string photo = file(std::string(c.name) + ".jpg", content);
        MediaBrowserFile* photoItem = item(photo);

        run(moveJob({ photoItem }), home / c.name);

        EXPECT_EQ(contentsOf(photo), content);
        // A partial copy must not stay behind under the final name.
        EXPECT_FALSE(std::filesystem::exists(home / (std::string(c.name) + "/" + c.name + ".jpg")));
        EXPECT_EQ(photoItem->url(), String(photo.c_str()));
        EXPECT_EQ(reported(), (std::vector<std::string> { photo }));
        // Both rounds share the root, so the views of this one are removed before the next job
        // runs and again reports a single path.
        root->deleteAllSubViews();
    }
}
