/*
 * Checks the thumbnail a catalogue offers (URL id, orientation, item count and preview) before
 * loading, after loading, and while a writer waits for it. Unloaded catalogues take it from bytes
 * built here, written to a temporary folder and read by loadPreviewInfo; loaded ones work it out
 * from their items. In both states the tests then ask thumbnailPreview, which fills two output
 * arguments and returns a preview that the caller must release.
 */
#include "CatalogTestSupport.h"
#include "CatalogueBytes.h"

#include "media/MediaPreview.h"
#include "media/MediaTestSupport.h"
#include "platform/TemporaryFolder.h"

#include <fstream>
#include <future>
#include <thread>

using namespace orvel;

namespace {

struct PreviewInfoCase {
    const char* what;
    CatalogueBytes file;
    // When false, the expected id is -1 and url is not looked at.
    bool found;
    const char* url;
    int orientation;
    int count;
};

// Headers 8 and 5 are accepted and 3 is refused, and chunk 9 is found whether it comes first or
// behind chunk 2. A bad length in chunk 2 also loses the good chunk 9 after it: given -9, the
// reader has to give up instead of stepping back. The refused files all expect the same answer,
// orientation 0 and count -1.
std::vector<PreviewInfoCase> previewInfoCases()
{
    using B = CatalogueBytes;
    // An empty payload for the 0xFF chunk that ends some of the files. The second case has no such
    // chunk and is still read.
    const B end;
    return {
        { "written first", B().header(8).chunk(9, B::previewInfo("/p/a.jpg", 6, 12)).chunk(2, B::sorterCounter()).chunk(0xFF, end), true,
            "/p/a.jpg", 6, 12 },
        { "after another chunk", B().header(5).chunk(2, B::sorterCounter()).chunk(9, B::previewInfo("", 0, 3)), true, "", 0, 3 },
        { "version 3", B().header(3).chunk(9, B::previewInfo("/p/a.jpg", 1, 2)), false, "", 0, -1 },
        { "no magic", B().raw("TYLB").i32(8).chunk(9, B::previewInfo("/p/a.jpg", 1, 2)), false, "", 0, -1 },
        { "no such chunk", B().header(8).chunk(2, B::sorterCounter()).chunk(0xFF, end), false, "", 0, -1 },
        { "empty file", B(), false, "", 0, -1 },
        { "length pointing back", B().header(8).chunk(2, -9, B::sorterCounter()).chunk(9, B::previewInfo("/p/a.jpg", 1, 2)), false,
            "", 0, -1 },
        { "length beyond the end", B().header(8).chunk(2, 1 << 30, B::sorterCounter()), false, "", 0, -1 },
        { "truncated payload", B().header(8).chunk(9, B::previewInfo("/p/a.jpg", 1, 2)).cutLast(3), false, "", 0, -1 },
    };
}

class PreviewInfoTest : public CatalogueListTest {
protected:
    void TearDown() override
    {
        // The vector holds plain pointers, so each catalogue's reference has to be given back
        // here. Terminating comes first, while the object is certain to exist, and the base class
        // is torn down last.
        for (MediaBrowserLibrary* catalogue : made) {
            catalogue->terminate();
            catalogue->release();
        }
        CatalogueListTest::TearDown();
    }
    // The fixture keeps the reference to the result; a test that released it as well would release
    // it twice.
    MediaBrowserLibrary* catalogue(const char* name)
    {
        made.push_back(newCatalogue(name));
        return made.back();
    }
    String fileOf(const CatalogueBytes& bytes, const char* name)
    {
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before its path is handed out. Binary mode stops platforms that translate line ends from
        // altering them.
        std::ofstream(folder / name, std::ios::binary) << bytes.bytes;
        return String((folder / name).c_str());
    }

    MediaServerFixture server { { new ExtensionService("ImageService", ".jpg", MediaTypeImage) } };
    TemporaryFolder folder;
    std::vector<MediaBrowserLibrary*> made;
};

} // namespace

TEST_F(PreviewInfoTest, OnlyTheChunkOfAChunkedFileGivesTheInformation)
{
    int index = 0;
    for (const PreviewInfoCase& test : previewInfoCases()) {
        MediaBrowserLibrary* shown = catalogue(test.what);
        std::string name = std::to_string(index++);
        name += ".tyd";
        shown->loadPreviewInfo(fileOf(test.file, name.c_str()));
        SimpleRenderTransform orientation = TransformRotate180;
        // No case expects 99, so a call that leaves the count untouched fails, also for files
        // without information, which must yield -1.
        int count = 99;
        MediaPreview* preview = shown->thumbnailPreview(orientation, count);
        EXPECT_EQ(preview, nullptr) << test.what;
        EXPECT_EQ(count, test.count) << test.what;
        EXPECT_EQ(orientation, test.orientation) << test.what;
        int expectedID = test.found ? MediaServer::server()->urlToID(String(test.url), false) : -1;
        EXPECT_EQ(shown->thumbnailURLID(), expectedID) << test.what;
    }
}

TEST_F(PreviewInfoTest, AMissingFileChangesNothing)
{
    MediaBrowserLibrary* shown = catalogue("Missing");
    shown->loadPreviewInfo(String((folder / "none.tyd").c_str()));
    EXPECT_EQ(shown->thumbnailURLID(), -1);
}

TEST_F(PreviewInfoTest, ALoadedCatalogueShowsItsFirstItemAndKeepsItsPreview)
{
    // Asked for before a.jpg and b.jpg are added, so that low.jpg has the lower id that the last
    // part of this test relies on.
    int lowID = MediaServer::server()->urlToID(String("/thumbs/low.jpg"), false);
    MediaBrowserLibrary* shown = catalogue("Thumbs");
    shown->setLoadState(LibraryLoaded);
    addGroup(shown, shown->rootGroup(), "G", { "/thumbs/a.jpg", "/thumbs/b.jpg" });
    itemOf(shown, "/thumbs/a.jpg")->orientation = TransformRotate90;

    SimpleRenderTransform orientation = TransformNone;
    int count = 0;
    // The media is made now; its preview comes later.
    EXPECT_EQ(shown->thumbnailPreview(orientation, count), nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(orientation, TransformRotate90);
    Media* media = MediaServer::server()->getMedia(itemOf(shown, "/thumbs/a.jpg")->urlID(), MediaRequestLookupOnly);
    ASSERT_NE(media, nullptr);
    auto* preview = new MediaPreview;
    media->setPreview(preview);
    media->release();

    MediaPreview* first = shown->thumbnailPreview(orientation, count);
    // Counted after the first call, when the catalogue may already hold a reference of its own, so
    // the second call may add just the caller's. If held is 3 here, the next call makes it 4, the
    // two releases leave 2, and the change of thumbnail below leaves 1.
    int held = preview->retainCount();
    MediaPreview* second = shown->thumbnailPreview(orientation, count);
    EXPECT_EQ(first, preview);
    EXPECT_EQ(second, preview);
    EXPECT_EQ(preview->retainCount(), held + 1);
    first->release();
    second->release();

    // An item with a lower URL id becomes the thumbnail; the old preview is let go.
    held = preview->retainCount();
    addGroup(shown, shown->rootGroup(), "Low", { "/thumbs/low.jpg" });
    // The new thumbnail has no preview yet, and the old one must not be returned in its place.
    EXPECT_EQ(shown->thumbnailPreview(orientation, count), nullptr);
    EXPECT_EQ(shown->thumbnailURLID(), lowID);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(orientation, TransformNone);
    EXPECT_EQ(preview->retainCount(), held - 1);
}

TEST_F(PreviewInfoTest, AnEmptyLoadedCatalogueForgetsItsThumbnail)
{
    MediaBrowserLibrary* shown = catalogue("Empty");
    CatalogueBytes file;
    file.header(8).chunk(9, CatalogueBytes::previewInfo("/thumbs/gone.jpg", 3, 5));
    shown->loadPreviewInfo(fileOf(file, "empty.tyd"));
    // Shows that the file was accepted; otherwise the -1 at the end would prove nothing.
    EXPECT_GE(shown->thumbnailURLID(), 0);
    shown->setLoadState(LibraryLoaded);
    SimpleRenderTransform orientation = TransformRotate180;
    int count = 9;
    EXPECT_EQ(shown->thumbnailPreview(orientation, count), nullptr);
    EXPECT_EQ(orientation, TransformNone);
    // An empty loaded catalogue reports -1, the same as one without information, and not 0.
    EXPECT_EQ(count, -1);
    EXPECT_EQ(shown->thumbnailURLID(), -1);
}

// The catalogues panel draws the thumbnail on the render thread, inside view locks that the
// main thread may wait for while it reads the catalogue: a catalogue that a writer waits for
// answers its last thumbnail at once.
TEST_F(PreviewInfoTest, ABusyCatalogueAnswersItsLastThumbnailWithoutWaiting)
{
    MediaBrowserLibrary* shown = catalogue("Busy");
    shown->setLoadState(LibraryLoaded);
    addGroup(shown, shown->rootGroup(), "G", { "/thumbs/a.jpg", "/thumbs/b.jpg" });
    SimpleRenderTransform orientation = TransformNone;
    int count = 0;
    // This call gives the catalogue the last answer, a count of 2, that the busy call further down
    // has to repeat.
    EXPECT_EQ(shown->thumbnailPreview(orientation, count), nullptr);
    ASSERT_EQ(count, 2);

    shown->lock(false);
    std::thread writer([&] {
        shown->lock(true);
        shown->unlock(true);
    });
    // Until the writer is queued, another reader could simply share the lock, and the test would
    // pass without reaching the busy case.
    while (!shown->dataLockHasWriters())
        std::this_thread::yield();
    // The async policy forces a thread of its own; a deferred call would not start until get and
    // would never become ready in the wait below.
    auto drawn = std::async(std::launch::async, [&] {
        SimpleRenderTransform shownOrientation = TransformRotate180;
        int shownCount = 0;
        MediaPreview* preview = shown->thumbnailPreview(shownOrientation, shownCount);
        if (preview)
            preview->release();
        return shownCount;
    });
    // A call that did wait would stand behind the writer, which itself waits for the read lock
    // held here. The time limit turns that deadlock into a failed expectation.
    bool answered = drawn.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The lock has to go before the join, as the writer cannot finish while it is held. The result
    // is checked after that, so a failure leaves no thread stuck.
    shown->unlock(false);
    writer.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(drawn.get(), 2);
}
