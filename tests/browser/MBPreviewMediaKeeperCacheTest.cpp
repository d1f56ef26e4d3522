/*
 * Runs the cache that fetches large thumbnails against a preview database made in a temporary
 * folder. The tests queue ids with needsPreview, wait with eventually where a background result is
 * expected, and hand results over with exportToPreviewKeepers, which also empties the cache's list
 * of them. Canvases are reference counted, so the checks cover who owns a picture after the
 * hand-over as well as who gets one. The media server is global state, and the fixture resets it
 * before and after a test.
 */
#include "browser/MBPreviewMediaKeeperCache.h"
#include "media/Eventually.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "platform/TemporaryFolder.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace orvel;

namespace {

// Takes a reference for the caller, who has to give it back with release.
Canvas* newCanvas(int width, int height)
{
    auto* canvas = new Canvas;
    canvas->retain();
    canvas->setSize(width, height);
    return canvas;
}

// A preview database holding a high-resolution thumbnail for "with.jpg" and none for
// "without.jpg".
class KeeperCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The server is shared by the whole program, so whatever an earlier test left goes before
        // the cache is opened in this test's folder.
        MediaServer::cleanup();
        MediaServer::server()->initPreviewCache(String((root / "Previews").c_str()), "PreviewDatabase.tyc");
        withID = store("with.jpg", true);
        withoutID = store("without.jpg", false);
    }
    void TearDown() override { MediaServer::cleanup(); }

    // Writes a file, adds a preview record for its path and returns the id the server has for that
    // path. The 128 x 128 canvas goes into the record; the 400 x 300 one is passed beside it, or
    // null when highRes is false.
    int store(const std::string& name, bool highRes)
    {
        std::string path = root / name;
        std::ofstream(path) << "pixels";
        auto* record = new MediaPreview;
        record->retain();
        record->mediaType = MediaTypeImage;
        Canvas* picture = newCanvas(128, 128);
        record->setCanvas(picture);
        // The record has been given the picture, so the reference from newCanvas ends here; those
        // of big and record end after addPreview.
        picture->release();
        Canvas* big = highRes ? newCanvas(400, 300) : nullptr;
        MediaServer::server()->previewCache()->addPreview(String(path.c_str()), record, nullptr, big);
        if (big)
            big->release();
        record->release();
        return MediaServer::server()->urlToID(String(path.c_str()), false);
    }

    // A keeper as a drawing pass leaves it for an item without a large picture: no canvas, and the
    // in-use flag, the fourth value, set.
    static MBPreviewMediaKeeper drawnKeeper() { return MBPreviewMediaKeeper { nullptr, nullptr, nullptr, true, false }; }

    TemporaryFolder root;
    int withID { 0 };
    int withoutID { 0 };
};

TEST_F(KeeperCacheTest, ResultsGoOnlyToKeepersDrawnInThePassThatLackAPicture)
{
    auto* cache = new MBPreviewMediaKeeperCache(nullptr);
    // An id that store did not hand out, for an item the database has nothing on.
    int unknownID = 9999;
    // Four requests name three different ids, so three results are awaited: the repeated id adds
    // none, while an id without a large picture still counts as answered.
    for (int id : { withID, withoutID, unknownID, withID })
        cache->needsPreview(id);
    // Waiting for pendingCount too means that no request is still queued when the export runs.
    ASSERT_TRUE(eventually([&] { return cache->resultCount() == 3 && cache->pendingCount() == 0; }));

    MBPreviewMediaKeeperMap keepers;
    keepers[withID] = drawnKeeper();
    keepers[withoutID] = drawnKeeper();
    keepers[unknownID] = drawnKeeper();
    cache->exportToPreviewKeepers(keepers);

    ASSERT_NE(keepers[withID].highResCanvas, nullptr);
    EXPECT_EQ(keepers[withID].highResCanvas->width(), 400);
    // The keeper holds the only reference: the result gave its own back.
    EXPECT_EQ(keepers[withID].highResCanvas->retainCount(), 1);
    EXPECT_FALSE(keepers[withID].noHighRes);
    EXPECT_TRUE(keepers[withoutID].noHighRes);
    EXPECT_EQ(keepers[withoutID].highResCanvas, nullptr);
    EXPECT_TRUE(keepers[unknownID].noHighRes);
    EXPECT_EQ(cache->resultCount(), 0u);

    for (auto& [id, keeper] : keepers)
        keeper.discard();
    deleteObject(cache);
}

// A result that no keeper can take is thrown away by the export and not saved for a later pass.
// The cases are no keeper for the id, a keeper not in use, and a keeper that already has a canvas.
TEST_F(KeeperCacheTest, AThumbnailNobodyDrewIsDroppedAtTheNextCollection)
{
    auto* cache = new MBPreviewMediaKeeperCache(nullptr);
    cache->needsPreview(withID);
    ASSERT_TRUE(eventually([&] { return cache->resultCount() == 1; }));

    Canvas* kept = newCanvas(10, 10);
    MBPreviewMediaKeeperMap keepers;
    keepers[withID] = MBPreviewMediaKeeper { nullptr, nullptr, kept, true, false };

    struct Case {
        const char* what;
        bool present;
        bool inUse;
        bool hasCanvas;
    };
    for (Case c : { Case { "scrolled away", false, false, false }, Case { "not drawn", true, false, false },
             Case { "already has one", true, true, true } }) {
        SCOPED_TRACE(c.what);
        // In the first round a result for this id is already waiting, and the count must still be
        // 1. Later rounds need the request because the export before them emptied the results.
        cache->needsPreview(withID);
        ASSERT_TRUE(eventually([&] { return cache->resultCount() == 1 && cache->pendingCount() == 0; }));
        MBPreviewMediaKeeperMap passKeepers;
        if (c.present)
            passKeepers[withID] = MBPreviewMediaKeeper { nullptr, nullptr, c.hasCanvas ? kept : nullptr, c.inUse, false };
        cache->exportToPreviewKeepers(passKeepers);
        EXPECT_EQ(cache->resultCount(), 0u);
        if (c.present) {
            EXPECT_EQ(passKeepers[withID].highResCanvas, c.hasCanvas ? kept : nullptr);
        }
    }
    // Nothing is waiting now, so this export has to leave the keeper's canvas as it is.
    cache->exportToPreviewKeepers(keepers);
    EXPECT_EQ(keepers[withID].highResCanvas, kept);
    // The keepers were filled with the bare pointer, without a retain, so this gives back the one
    // reference from newCanvas.
    kept->release();
    deleteObject(cache);
}

TEST_F(KeeperCacheTest, WithoutAPreviewCacheIdsQueueAndAreNeverServed)
{
    MediaServer::cleanup();
    ASSERT_EQ(MediaServer::server()->previewCache(), nullptr);
    auto* cache = new MBPreviewMediaKeeperCache(nullptr);
    // Without a preview cache the thread ends by itself. Waiting for that first means nothing can
    // take id 7 off the queue before it is counted, and asking twice must still queue it once.
    ASSERT_TRUE(eventually([&] { return cache->hasExited(); }));
    cache->needsPreview(7);
    cache->needsPreview(7);
    EXPECT_EQ(cache->pendingCount(), 1u);
    EXPECT_EQ(cache->resultCount(), 0u);
    deleteObject(cache);
}

TEST_F(KeeperCacheTest, DestroyingWhileTheThreadReadsReturnsOnceItHasStopped)
{
    auto* cache = new MBPreviewMediaKeeperCache(nullptr);
    // Makes 100 requests and destroys the cache without waiting for any. There is nothing to
    // compare: the test passes when deleteObject returns.
    for (int round = 0; round < 50; ++round) {
        cache->needsPreview(withID + round);
        cache->needsPreview(withoutID);
    }
    deleteObject(cache);
}

} // namespace
