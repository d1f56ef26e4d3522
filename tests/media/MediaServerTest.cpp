/*
 * Checks how a media server turns paths into ids and requests into shared media, asking its
 * services in the order they were registered. The fixture drops any earlier server and registers
 * the given services with a new one. The services count the calls that reach them, so a test can
 * tell whether the server asked a service or answered by itself. Media come back with a count to
 * release; at zero they are parked for the next request. The last test calls a plain service with
 * no server at all.
 */
#include "MediaTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvel;

namespace {

struct Services {
    // Declared before the test's server, so this runs after the server deleted the services
    // it was given: the rest are deleted here.
    ~Services()
    {
        // Looks the pointers up by address alone, since the handed ones already point to deleted
        // objects.
        for (ExtensionService* service : { images, anything, sequences })
            if (!servicesHandedToServer().count(service))
                delete service;
        // The set outlives the test. An address left in it could be reused by a later test's
        // service, which would then be taken for a handed one and not deleted.
        servicesHandedToServer().clear();
    }

    ExtensionService* images = new ExtensionService("ImageService", ".jpg", MediaTypeImage);
    ExtensionService* anything = new ExtensionService("CatchAllService", "", MediaTypeMovie);
    ExtensionService* sequences = new ExtensionService("FolderSequenceService", "", MediaTypeMovie);
};

} // namespace

// Only the step between ids is compared, so the test does not depend on the id the server starts
// from.
TEST(MediaServerURLIDs, PathsAreNamedInOrderOfFirstSightAndExactly)
{
    MediaServerFixture server({});
    int first = server->urlToID("/photos/a.jpg", false);
    int second = server->urlToID("/photos/b.jpg", false);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(server->urlToID("/photos/a.jpg", false), first);
    // No folding, no trimming: each spelling is a path of its own.
    EXPECT_NE(server->urlToID("/photos/A.jpg", false), first);
    EXPECT_NE(server->urlToID("/photos/a.jpg/", false), first);
    EXPECT_EQ(server->IDtoUrl(second), String("/photos/b.jpg"));
    // The test names four spellings at most. If first is 1, the ids end near 4, and 1002 belongs
    // to no path: the answer is an empty string.
    EXPECT_TRUE(server->IDtoUrl(second + 1000).isEmpty());
}

TEST(MediaServerURLIDs, PreLockedCallersNameManyPathsUnderOneLock)
{
    MediaServerFixture server({});
    // Both calls that pass true must stay between this and the unlock. With nobody else naming
    // paths meanwhile, the two ids follow each other.
    server->urlToIDPreLock();
    String a("/catalogue/one.jpg"), b("/catalogue/two.jpg");
    int idA = server->urlToIDRef(a, true);
    int idB = server->urlToIDRef(b, true);
    server->urlToIDPreUnlock();
    EXPECT_EQ(idB, idA + 1);
    // Asked after the unlock and with false, as a caller that does not hold the lock.
    EXPECT_EQ(server->urlToID(a, false), idA);
}

TEST(MediaServerURLIDs, ConcurrentCallersAgreeOnEveryID)
{
    MediaServerFixture server({});
    constexpr int paths = 200;
    // One list for each thread, so the server is the only thing both of them change. The lists are
    // compared after the join.
    std::vector<int> seen[2];
    auto name = [](int i) { return String(("/many/" + std::to_string(i) + ".jpg").c_str()); };
    std::thread other([&] {
        for (int i = 0; i < paths; ++i)
            seen[1].push_back(server->urlToID(name(i), false));
    });
    for (int i = 0; i < paths; ++i)
        seen[0].push_back(server->urlToID(name(i), false));
    other.join();
    EXPECT_EQ(seen[0], seen[1]);
    std::set<int> distinct(seen[0].begin(), seen[0].end());
    // Equal lists are not enough: both threads could have been given the same id for every path.
    // 200 paths must give 200 different ids.
    EXPECT_EQ(int(distinct.size()), paths);
}

TEST(MediaServerRouting, TheFirstServiceThatKnowsThePathTakesIt)
{
    Services s;
    // The plain service takes no path, so being first it must let requests through to the next.
    // The server deletes it, as Services does not know it.
    MediaServerFixture server({ new MediaService("Nothing"), s.images, s.anything });
    EXPECT_EQ(server->urlToType("/a/photo.jpg"), MediaTypeImage);
    EXPECT_EQ(server->urlToType("/a/clip.mov"), MediaTypeMovie);

    Media* media = server->getMedia(String("/a/photo.jpg"), 0);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->service, s.images);
    EXPECT_EQ(media->urlID, server->urlToID("/a/photo.jpg", false));
    // The count goes up on every initMedia call, even a refused one, so 0 means the search ended
    // at the image service.
    EXPECT_EQ(s.anything->offered.load(), 0);
    media->release();
}

TEST(MediaServerRouting, APathNoServiceTakesGivesNullAndIsNeverStored)
{
    Services s;
    MediaServerFixture server({ s.images });
    // Asking for the type does not raise the offered count, so the 2 below comes from the two
    // getMedia calls alone.
    EXPECT_EQ(server->urlToType("/a/song.mp3"), MediaTypeUnknown);
    EXPECT_EQ(server->getMedia(String("/a/song.mp3"), 0), nullptr);
    EXPECT_EQ(server->getMedia(String("/a/song.mp3"), 0), nullptr);
    // Asked again each time, since nothing was stored.
    EXPECT_EQ(s.images->offered.load(), 2);
    // The path can have an id without having media: the id is asked for here only to look in the
    // parking place.
    EXPECT_EQ(server->parkedMedia(server->urlToID("/a/song.mp3", false)), nullptr);
}

TEST(MediaServerRouting, ImageSequencesGoOnlyToTheirOwnService)
{
    for (const char* path : { "/shots/take1/(* IMAGE SEQUENCE)", "/shots/take2/(* IMAGE SEQUENCE)/" }) {
        // New services and a new server for each path, so the counts start again from 0.
        Services s;
        // The catch-all stands first and would be asked first in the usual order. Its count of 0
        // shows that it was passed over, not that it refused.
        MediaServerFixture server({ s.anything, s.sequences });
        Media* media = server->getMedia(String(path), 0);
        ASSERT_NE(media, nullptr) << path;
        EXPECT_EQ(media->service, s.sequences) << path;
        EXPECT_EQ(s.anything->offered.load(), 0) << path;
        media->release();
    }
}

TEST(MediaServerMedia, RequestsForOneIDShareOneMediaAndItsCount)
{
    Services s;
    MediaServerFixture server({ s.images });
    Media* first = server->getMedia(String("/p/x.jpg"), 0);
    Media* second = server->getMedia(String("/p/x.jpg"), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->retainCount(), 2);
    first->release();
    second->release();
    // Parked, not destroyed: the next request gets it back.
    EXPECT_EQ(first->retainCount(), 0);
    EXPECT_GT(first->releaseTime.load(), 0.0);
    // A lookup-only request cannot create media, so getting the same pointer back proves that the
    // parked one was found.
    Media* again = server->getMedia(String("/p/x.jpg"), MediaRequestLookupOnly);
    EXPECT_EQ(again, first);
    again->release();
}

// The image service would take this path, so the null comes from the flag and not from a refusal.
TEST(MediaServerMedia, LookupOnlyNeverCreates)
{
    Services s;
    MediaServerFixture server({ s.images });
    EXPECT_EQ(server->getMedia(String("/p/none.jpg"), MediaRequestLookupOnly), nullptr);
    EXPECT_EQ(s.images->offered.load(), 0);
}

// The preview request leaves the request time at 0 and its bit set. The full request finds the
// same media, clears the bit, sets the time and has the service recheck once.
TEST(MediaServerMedia, AFullRequestAfterAPreviewOnlyOneAsksForARecheck)
{
    Services s;
    MediaServerFixture server({ s.images });
    Media* media = server->getMedia(String("/p/y.jpg"), MediaRequestPreviewOnly);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->requestTime.load(), 0.0);
    EXPECT_EQ(media->requestFlags.load() & MediaRequestPreviewOnly, MediaRequestPreviewOnly);

    Media* full = server->getMedia(String("/p/y.jpg"), 0);
    EXPECT_EQ(full->requestFlags.load() & MediaRequestPreviewOnly, 0);
    EXPECT_EQ(s.images->rechecks.load(), 1);
    EXPECT_GT(full->requestTime.load(), 0.0);

    // Bit 4 asks again, whatever the media remembers.
    server->getMedia(String("/p/y.jpg"), MediaRequestRecheck)->release();
    EXPECT_EQ(s.images->rechecks.load(), 2);
    full->release();
    media->release();
}

TEST(MediaServerMedia, ReleasingOnceTooOftenIsReportedOnce)
{
    Services s;
    MediaServerFixture server({ s.images });
    Media* media = server->getMedia(String("/p/z.jpg"), 0);
    media->release();
    // Capture starts after the first, rightful release, so the exact comparison covers the extra
    // one alone and would fail if the message came twice.
    testing::internal::CaptureStdout();
    media->release();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "ORVEL INTERNAL ERROR: Media released count error!\n");
    // The count is not held at 0: it goes from 1 to 0 and then to -1.
    EXPECT_EQ(media->retainCount(), -1);
}

TEST(MediaServerRegistry, ForwardsToTheServicesInOrder)
{
    Services s;
    s.images->savesCanvases = true;
    s.anything->savesCanvases = true;
    MediaServerFixture server({ s.images, s.anything, s.sequences });
    // Both services would save, so the counts of 1 and 0 show that the first success ends the
    // search.
    EXPECT_TRUE(server->saveCanvas(nullptr, "/out.jpg", "jpg", 0.8f));
    EXPECT_EQ(s.images->saves, 1);
    EXPECT_EQ(s.anything->saves, 0);

    // The services only insert, so the server itself must empty the set first. No service here has
    // sound formats, and the stale entry must still go.
    std::set<String, StringLess> formats { String("stale") };
    server->mediaOutputListForType(MediaTypeSound, formats);
    EXPECT_TRUE(formats.empty());
    server->mediaOutputListForType(MediaTypeImage, formats);
    EXPECT_EQ(formats, (std::set<String, StringLess> { String(".jpg") }));

    EXPECT_EQ(server->findServiceByName("FolderSequenceService"), s.sequences);
    EXPECT_EQ(server->findServiceByName("folderSequenceService"), nullptr);
    EXPECT_EQ(server->findServiceForMovieExport("mov"), nullptr);
    EXPECT_EQ(server->createCanvasFromURL("/out.jpg"), nullptr);
}

// The service lives on the stack and is never handed to a server, which would delete it.
TEST(MediaServiceDefaults, ABaseServiceTakesNothingAndDoesNothing)
{
    MediaService service("Plain");
    EXPECT_EQ(service.urlToType("/a.jpg"), MediaTypeUnknown);
    EXPECT_EQ(service.initMedia("/a.jpg", 0), nullptr);
    bool changed = false;
    service.prepareMedia(nullptr, changed);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(service.mediaFileExtentionForFormat("jpg").isEmpty());
}
