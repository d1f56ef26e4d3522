#include "Eventually.h"

#include "core/Timer.h"
#include "media/CataloguedFiles.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaPreviewCacheCleanerThread.h"
#include "media/MediaPreviewCacheOptimizer.h"
#include "media/MediaPreviewCacheOptimizerProgressHandler.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "platform/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/mount.h>
#include <thread>

using namespace orvel;

namespace {

class MediaPreviewCacheCleanerTest : public testing::Test {
protected:
    void SetUp() override
    {
        MediaServer::cleanup();
        MediaServer::server()->initPreviewCache(String((root / "previews").c_str()), "PreviewDatabase.tyc");
        // The cache's own cleaner waits; the tests walk themselves.
        MediaPreviewCacheCleanerThread::disabled = true;
    }
    void TearDown() override
    {
        CataloguedFiles::install(nullptr);
        MediaPreviewCacheCleanerThread::disabled = false;
        MediaServer::cleanup();
    }
    MediaPreviewCache* cache() { return MediaServer::server()->previewCache(); }

    // A stored preview for the path, whose file is made first when `onDisk`.
    std::string stored(const std::string& path, bool onDisk = true)
    {
        if (onDisk)
            writeText(path, "pixels");
        auto* record = new MediaPreview;
        record->retain();
        record->mediaType = MediaTypeImage;
        cache()->addPreview(String(path.c_str()), record, nullptr, nullptr);
        record->release();
        return path;
    }
    bool kept(const std::string& path) { return cache()->previewExists(String(path.c_str())); }
    static int urlID(const std::string& path)
    {
        String url(path.c_str());
        return MediaServer::server()->urlToIDRef(url, false);
    }
    // A file without a record gets an empty one.
    static void giveRecord(const std::string& path)
    {
        auto* record = new MBMetadata;
        record->fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey(String("Graz"));
        MBMetadataDatabase::mainDatabase()->setMetadataForURL(urlID(path), record);
    }
    static bool hasRecord(const std::string& path)
    {
        MBMetadata* record = nullptr;
        MBMetadataDatabase::mainDatabase()->requireMetadataNow(&record, urlID(path));
        bool found = record && !record->isEmpty();
        if (record)
            record->release();
        return found;
    }

    TemporaryFolder root;
    TemporaryFolder media;
};

// Records what the optimizer reports; stops it at the question numbered `stopAt`.
class Progress : public MediaPreviewCacheOptimizerProgressHandler {
public:
    explicit Progress(int stop = -1)
        : stopAt(stop)
    {
    }
    bool cacheOptimizerProgessHandler(double done) override
    {
        std::lock_guard guard(mutex);
        fractions.push_back(done);
        return stopAt < 0 || int(fractions.size()) <= stopAt;
    }
    void cacheOptimizerProgessDone() override
    {
        std::lock_guard guard(mutex);
        ++doneCalls;
    }
    int dones()
    {
        std::lock_guard guard(mutex);
        return doneCalls;
    }

    const int stopAt;
    std::mutex mutex;
    std::vector<double> fractions;
    int doneCalls { 0 };
};

} // namespace

// The cleaner pauses 50 ms between steps; the quit that deletes it does not wait for a pause to
// end. Ten cleaners deleted in their first pause took 0.4 s.
TEST_F(MediaPreviewCacheCleanerTest, AStopDoesNotWaitForThePauseToEnd)
{
    double stopping = 0;
    for (int cleaner = 0; cleaner < 10; ++cleaner) {
        auto* paused = new MediaPreviewCacheCleanerThread(cache());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        double started = Timer::timeStamp();
        deleteObject(paused);
        stopping += Timer::timeStamp() - started;
    }
    EXPECT_LT(stopping, 0.1);
}

TEST_F(MediaPreviewCacheCleanerTest, GoneFilesLoseTheirPreviewsFilesOffVolumeKeepThem)
{
    std::string here = stored(media / "here.jpg");
    std::string deleted = stored(media / "deleted.jpg");
    std::string offline = stored("/Volumes/NoSuchVolume/away.jpg", false);
    std::filesystem::create_directory(media / "shots");
    std::string sequence = stored(media / "shots" + "/(* IMAGE SEQUENCE)", false);
    std::string goneSequence = stored(media / "removed" + "/(* IMAGE SEQUENCE)", false);
    std::filesystem::remove(deleted);

    MediaPreviewCacheCleanerThread::Walk walk(cache(), 5);
    // Every shard is visited, each stored path once, within three cycles.
    for (int step = 0; step < 3 * (MediaPreviewCache::shardCount + 5); ++step)
        walk.checkNext();
    walk.compactChanged();
    EXPECT_TRUE(kept(here));
    EXPECT_FALSE(kept(deleted));
    EXPECT_TRUE(kept(offline));
    EXPECT_TRUE(kept(sequence));
    EXPECT_FALSE(kept(goneSequence));
}

// A disk mounted anywhere (here a tmpfs in the test's folder) that is unmounted while the
// cleaner walks: its files are away, not deleted.
TEST_F(MediaPreviewCacheCleanerTest, FilesOfAVolumeUnmountedWhileTheCleanerWalksKeepTheirPreviews)
{
    // Left in the mount point's folder: once unmounted it is not empty.
    std::filesystem::create_directory(media / "disk");
    writeText(media / "disk/underneath.txt", "x");
    if (!media.mountSmallFileSystem("disk", "1m"))
        GTEST_SKIP() << "the process may not mount";
    std::filesystem::create_directories(media / "disk/shots");
    std::string atRoot = stored(media / "disk/root.jpg");
    std::string inFolder = stored(media / "disk/shots/a.jpg");
    std::string sequence = stored(media / "disk/shots" + "/(* IMAGE SEQUENCE)", false);
    std::string deleted = stored(media / "disk/deleted.jpg");
    std::filesystem::remove(deleted);
    std::string deletedHere = stored(media / "deleted.jpg");
    std::filesystem::remove(deletedHere);
    // The metadata records go only with a deleted file's preview, here held by no catalogue.
    CataloguedFiles::install([](const String&) { return false; });
    TemporaryFolder records;
    MBMetadataDatabase::initWithPath(String(records.path().c_str()));
    for (const std::string& path : { atRoot, deletedHere }) {
        auto* record = new MBMetadata;
        record->fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey(String("Graz"));
        MBMetadataDatabase::mainDatabase()->setMetadataForURL(urlID(path), record);
    }

    MediaPreviewCacheCleanerThread::Walk walk(cache(), 0);
    const int cycle = MediaPreviewCache::shardCount + 6;
    for (int step = 0; step < cycle; ++step)
        walk.checkNext();
    // While it is mounted, a file deleted from it is gone.
    EXPECT_FALSE(kept(deleted));
    ASSERT_EQ(umount((media / "disk").c_str()), 0);
    for (int step = 0; step < 3 * cycle; ++step)
        walk.checkNext();
    walk.compactChanged();
    for (const std::string& path : { atRoot, inFolder, sequence })
        EXPECT_TRUE(kept(path)) << path;
    EXPECT_FALSE(kept(deletedHere));
    EXPECT_TRUE(hasRecord(atRoot));
    EXPECT_FALSE(hasRecord(deletedHere));
    MBMetadataDatabase::cleanup();
}

TEST_F(MediaPreviewCacheCleanerTest, AWalkAdvancesThroughAShardThenToTheNext)
{
    // Same first and last letter of the name: one shard for all three.
    std::string first = stored(media / "xa1x.jpg");
    stored(media / "xb2x.jpg");
    stored(media / "xc3x.jpg");
    int position = -1;
    for (int p = 0; p < MediaPreviewCache::shardCount; ++p)
        if (cache()->dbByIndex(p) == cache()->urlToDB(String(first.c_str())))
            position = p;
    ASSERT_GE(position, 0);

    MediaPreviewCacheCleanerThread::Walk walk(cache(), position);
    for (int step = 1; step <= 3; ++step) {
        walk.checkNext();
        EXPECT_EQ(walk.position(), position);
        EXPECT_EQ(walk.index(), step);
    }
    walk.checkNext(); // the shard's end
    EXPECT_EQ(walk.position(), (position + 1) % MediaPreviewCache::shardCount);
    EXPECT_EQ(walk.index(), 0);
}

// The shard that lost a preview is the one compacted, even when a shard made by its first use
// since then came before it in the walk's order.
TEST_F(MediaPreviewCacheCleanerTest, TheShardThatLostAPreviewIsCompactedAfterAnotherIsMade)
{
    // Shard 9, the only one so far.
    std::string gone = stored(media / "a1h.jpg");
    stored(media / "a2h.jpg");
    std::filesystem::remove(gone);
    MediaPreviewCacheCleanerThread::Walk walk(cache(), 0);
    ASSERT_EQ(cache()->dbByIndex(0), cache()->urlToDB(String(gone.c_str())));
    walk.checkNext();
    ASSERT_FALSE(kept(gone));

    // Shard 10 sorts before shard 9.
    ASSERT_NE(cache()->urlToDB("/p/IMG_0001.JPG"), nullptr);
    walk.compactChanged();
    // A compaction ends with the shard's header written.
    EXPECT_TRUE(std::filesystem::exists(root / "previews/PreviewDatabase9.zhd"));
}

TEST_F(MediaPreviewCacheCleanerTest, TheOptimizerRemovesEveryGonePathAndReportsEachShard)
{
    std::vector<std::string> gone;
    for (const char* name : { "xa1x.jpg", "xb2x.jpg", "xc3x.jpg" })
        gone.push_back(stored(media / name));
    std::string here = stored(media / "xd4x.jpg");
    std::string elsewhere = stored(media / "other.png");
    for (const std::string& path : gone)
        std::filesystem::remove(path);

    Progress progress;
    new MediaPreviewCacheOptimizer(cache(), &progress);
    ASSERT_TRUE(eventually([&] { return progress.dones() == 1 && !MediaPreviewCacheCleanerThread::disabled; }));
    for (const std::string& path : gone)
        EXPECT_FALSE(kept(path)) << path;
    EXPECT_TRUE(kept(here));
    EXPECT_TRUE(kept(elsewhere));

    // Each position is announced at its start, in order; a shard may repeat its fraction.
    std::vector<double> starts;
    for (double fraction : progress.fractions)
        if (starts.empty() || fraction != starts.back())
            starts.push_back(fraction);
    ASSERT_EQ(starts.size(), 16u);
    for (int position = 0; position < 16; ++position)
        EXPECT_DOUBLE_EQ(starts[position], position * 0.0625);
}

TEST_F(MediaPreviewCacheCleanerTest, StoppingAtTheFirstQuestionChangesNothing)
{
    std::string deleted = stored(media / "deleted.jpg");
    std::filesystem::remove(deleted);
    Progress progress(0);
    new MediaPreviewCacheOptimizer(cache(), &progress);
    ASSERT_TRUE(eventually([&] { return progress.dones() == 1 && !MediaPreviewCacheCleanerThread::disabled; }));
    EXPECT_EQ(progress.fractions, std::vector<double> { 0.0 });
    EXPECT_TRUE(kept(deleted));
}

// A missing file that a catalogue still lists keeps its record (user fields, ratings, edits not
// yet written) for the day it is found again; one that none lists loses it with its previews.
// Until the catalogues are listed every file counts as held.
TEST_F(MediaPreviewCacheCleanerTest, AGoneFileKeepsItsRecordWhileACatalogueMayHoldIt)
{
    TemporaryFolder records;
    MBMetadataDatabase::initWithPath(String(records.path().c_str()));
    // An emptied folder could be a mount point whose disk is away.
    writeText(media / "here.jpg", "pixels");
    auto walkAll = [this] {
        MediaPreviewCacheCleanerThread::Walk walk(cache(), 0);
        for (int step = 0; step < 3 * (MediaPreviewCache::shardCount + 4); ++step)
            walk.checkNext();
    };
    auto optimize = [this] {
        Progress progress;
        new MediaPreviewCacheOptimizer(cache(), &progress);
        ASSERT_TRUE(eventually([&] { return progress.dones() == 1 && !MediaPreviewCacheCleanerThread::disabled; }));
    };
    struct Case {
        const char* name;
        std::function<void()> clean;
        bool catalogued;
    };
    const Case cases[] = {
        { "walk", walkAll, true },
        { "optimizer", optimize, true },
        { "walk-before-listing", walkAll, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string held = stored(media / (std::string("held-") + c.name + ".jpg"));
        std::string loose = stored(media / (std::string("loose-") + c.name + ".jpg"));
        for (const std::string& path : { held, loose }) {
            giveRecord(path);
            std::filesystem::remove(path);
        }
        static std::string heldPath;
        heldPath = held;
        CataloguedFiles::install(c.catalogued ? [](const String& url) { return heldPath == url.asCString(); }
                                              : CataloguedFiles::Test(nullptr));
        c.clean();
        EXPECT_FALSE(kept(held));
        EXPECT_FALSE(kept(loose));
        EXPECT_TRUE(hasRecord(held));
        EXPECT_EQ(hasRecord(loose), !c.catalogued);
    }
    MBMetadataDatabase::cleanup();
}
