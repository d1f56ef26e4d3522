/*
 * Checks which paths the raw service claims and what its constructor does with the crash journal.
 * The set of extensions and the list of failed media are shared by the whole process, so tests
 * construct a further service to refill the set or to replay the journal, and then look at the
 * shared state. The home folder must be in place before any service is constructed.
 */
#include "MediaTestSupport.h"

#include "media/AppIntrospect.h"
#include "media/MediaServer.h"
#include "media/ThreadedMedia.h"
#include "media/formats/RawImageService.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvel;

namespace {

// The data folder is the test's own before the service reads its crash journal there.
bool useHome(const TemporaryFolder& home)
{
    // The service's constructor looks for its journal under these paths, so setting them later
    // would let it read the user's own data folder.
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setApplicationNames("Quillframe", "Tessaly");
    return true;
}

// The list is copied under its lock and converted after the unlock, which keeps the time the lock
// is held short.
std::vector<std::string> listedFailures()
{
    MediaServer::introspectFailledMediaLock.lock();
    std::vector<String> files = MediaServer::introspectFailledMedia;
    MediaServer::introspectFailledMediaLock.unlock();
    std::vector<std::string> listed;
    for (const String& file : files)
        listed.push_back(file.asCString());
    return listed;
}

class RawImageServiceTest : public testing::Test {
protected:
    TemporaryFolder home;
    // Members are initialised in the order they are declared, so this call runs after the folder
    // exists and before the service below is constructed. Moving the service up would break that;
    // the bool exists only to give the call a place.
    bool homeSet = useHome(home);
    // The set is the process's: every test starts from the full set.
    RawImageService service;
};

TEST_F(RawImageServiceTest, CameraRawExtensionsWithoutRegardToCase)
{
    struct Case {
        const char* path;
        MediaType type;
    } cases[] = {
        { "/p/a.orf", MediaTypeImage },
        { "/p/b.ARW", MediaTypeImage },
        { "/p/c.Raf", MediaTypeImage },
        { "/p/d.3fr", MediaTypeImage },
        { "/p/e.sr2", MediaTypeImage },
        { "/p/f.mos", MediaTypeImage },
        { "/p/g.Srw", MediaTypeImage },
        { "/p/h.oly", MediaTypeImage },
        { "/p/i.erf", MediaTypeImage },
        { "/p/j.mrw", MediaTypeImage },
        { "/p/k.raw", MediaTypeImage },
        { "/p/\xC3\xA9t\xC3\xA9.\xC3\xB2rf", MediaTypeImage }, // accented "òrf" folds to ORF
        { "/p/e.nef", MediaTypeUnknown },
        { "/p/f.cr2", MediaTypeUnknown },
        { "/p/g.dng", MediaTypeUnknown },
        { "/p/h.jpg", MediaTypeUnknown },
        { "/p/README", MediaTypeUnknown },
        { "/p/file.", MediaTypeUnknown },
        { "/p/raw.folder/file", MediaTypeUnknown },
    };
    for (const Case& c : cases) {
        // Only what follows the last dot of the file name counts: "file." has an empty extension,
        // and the dot in "raw.folder" belongs to a directory.
        EXPECT_EQ(service.urlToType(String(c.path)), c.type) << c.path;
        ThreadedMedia* media = service.allocMediaForURL(String(c.path));
        EXPECT_EQ(media != nullptr, c.type == MediaTypeImage) << c.path;
        if (media) {
            EXPECT_EQ(media->mediaType(), MediaTypeImage);
            // An allocated media belongs to the caller and is deleted directly, while one from
            // initMedia() goes back through releaseMedia().
            delete media;
        }
    }
    EXPECT_FALSE(service.supportExt(String()));

    Media* media = service.initMedia(String("/p/a.orf"), MediaRequestPreviewOnly);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->url.asCString(), "/p/a.orf");
    EXPECT_EQ(media->loadState, MediaNotLoaded);
    EXPECT_EQ(media->requestFlags, MediaRequestPreviewOnly);
    service.releaseMedia(media);
}

TEST_F(RawImageServiceTest, DisablingAnExtensionLeavesItToTheServicesAfter)
{
    // This extension is not in the set to begin with, so disabling it must change nothing. The one
    // disabled next is given in lower case and must also stop ".ARW".
    service.disableExt(String("dng"));
    EXPECT_TRUE(service.supportExt(String("ORF")));
    service.disableExt(String("arw"));
    EXPECT_EQ(service.urlToType(String("/p/x.ARW")), MediaTypeUnknown);
    EXPECT_EQ(service.allocMediaForURL(String("/p/x.ARW")), nullptr);
    EXPECT_EQ(service.urlToType(String("/p/x.orf")), MediaTypeImage);
    // A new service fills the set again.
    delete new RawImageService;
    EXPECT_EQ(service.urlToType(String("/p/x.ARW")), MediaTypeImage);
}

TEST_F(RawImageServiceTest, DecodesLeftOpenByThePreviousRunAreListedAndClosed)
{
    MediaServer::introspectFailledMediaLock.lock();
    // Earlier tests in the process may have left names in the list, and the comparison below is
    // exact.
    MediaServer::introspectFailledMedia.clear();
    MediaServer::introspectFailledMediaLock.unlock();
    // With 4 processors the pooled workers use indexes 0 to 3, the main-thread worker 4, and index
    // 5 is outside the range the service looks at.
    String last = RawImageService::journalAction(sysNProcessors() - 1);
    // The main-thread worker's index follows the pooled workers'.
    String mainWorker = RawImageService::journalAction(sysNProcessors());
    String beyond = RawImageService::journalAction(sysNProcessors() + 1);
    // A quick thumbnail's parse has its own action beside the worker's decode.
    String thumbnail = RawImageService::thumbnailJournalAction(0);
    AppIntrospect::beginAction(last, String("/p/x.orf"));
    AppIntrospect::beginAction(mainWorker, String("/p/w.orf"));
    AppIntrospect::beginAction(thumbnail, String("/p/t.orf"));
    AppIntrospect::beginAction(beyond, String("/p/y.orf"));
    AppIntrospect::beginAction(String("FreeImageImport_0"), String("/p/z.jpg"));

    // Constructing a service is what reads the journal; the fixture's own was made before these
    // actions were begun and so has not seen them.
    delete new RawImageService;
    // The order is part of the check: worker actions by rising index, then the thumbnail's.
    EXPECT_EQ(listedFailures(), (std::vector<std::string> { "/p/x.orf", "/p/w.orf", "/p/t.orf" }));
    String info;
    EXPECT_TRUE(AppIntrospect::actionDidFinish(last, info));
    EXPECT_TRUE(AppIntrospect::actionDidFinish(mainWorker, info));
    EXPECT_TRUE(AppIntrospect::actionDidFinish(thumbnail, info));
    EXPECT_FALSE(AppIntrospect::actionDidFinish(beyond, info)) << "beyond the processor count";
    EXPECT_FALSE(AppIntrospect::actionDidFinish(String("FreeImageImport_0"), info)) << "another service's";

    delete new RawImageService;
    // The list is not cleared between the two constructions, so an action listed twice would make
    // it longer than 3.
    EXPECT_EQ(listedFailures().size(), 3u) << "a closed action is not listed again";
    // The two actions the service left alone are closed by hand, so that this test leaves none of
    // its own open.
    AppIntrospect::finishAction(beyond);
    AppIntrospect::finishAction(String("FreeImageImport_0"));
}

} // namespace
