/*
 * Runs the media server's preview cache against real files in temporary folders and checks what it
 * finds, announces, writes to disk, moves and drops. The server is shared by the whole process, so
 * the fixture cleans it up on both sides of a test. Within a test, open() comes first, because
 * store() reaches the cache through the server. A further open() uses the same database folder,
 * which is how the tests act out a later run. What the cache tells others is caught by two
 * recorders, one for its announcements and one for the metadata store.
 */
#include "Eventually.h"
#include "MediaTestSupport.h"

#include "core/Data.h"
#include "core/Listener.h"
#include "core/Thread.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/PreviewChangeMessage.h"
#include "media/MediaServer.h"
#include "media/PreviewDB.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/PreviewMetadata.h"
#include "platform/TemporaryFolder.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>
#include <tuple>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace orvel;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Copies the bytes unformatted, so whitespace and zeros survive for exact comparison. A file
    // that can't be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, so the bytes are written out and
// the file closed before the caller goes on. Existing content is replaced.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The caller owns the reference taken here and must release it. The stated 640 by 480 is the
// media's size and differs from the 128 by 128 picture, so a test can tell the two apart.
MediaPreview* pictureRecord(uint32_t pixel)
{
    auto* record = new MediaPreview;
    record->retain();
    record->mediaType = MediaTypeImage;
    record->width = 640;
    record->height = 480;
    auto* canvas = new Canvas;
    canvas->setSize(128, 128);
    // Fills the picture as one run of 16384 pixels, so the size has to be set before the lock. One
    // colour throughout lets a single pixel identify the record later.
    std::fill_n(canvas->lockPixels(false), 128 * 128, pixel);
    canvas->unlockPixels();
    record->setCanvas(canvas);
    return record;
}

uint32_t firstPixel(MediaPreview* record)
{
    // The value is copied out while the pixels are locked; the pointer isn't used after the
    // unlock.
    uint32_t pixel = record->canvas->lockPixels(true)[0];
    record->canvas->unlockPixels();
    return pixel;
}

// The main metadata store, as far as a move asks it.
class MoveRecordingStore : public MBMetadataDatabase {
public:
    // Creating one is enough to make it the main database. The test takes it down with
    // MBMetadataDatabase::cleanup(), not with a delete of its own.
    MoveRecordingStore() { setMainDatabase(this); }
    using Move = std::tuple<int, std::string, std::string>;
    // A move from id to id is logged with the new id as text and an empty last part, so it can
    // never equal the entry expected for a move by paths.
    void moveMetadata(int fromID, int toID) override { moves.emplace_back(fromID, std::to_string(toID), ""); }
    void moveMetadata(int urlID, const String& oldPath, const String& newPath) override
    {
        moves.emplace_back(urlID, oldPath.asCString(), newPath.asCString());
    }
    // Only a null record counts as a removal; setting a real one leaves no trace here.
    void setMetadataForURL(int urlID, MBMetadata* record) override
    {
        if (!record)
            removals.push_back(urlID);
    }
    std::vector<Move> moves;
    // The ids whose record was removed by anything but the move.
    std::vector<int> removals;
};

// Hears the cache's announcements on its thread.
class Announcements : public Listener {
public:
    // A failed ASSERT returns from the test before its unregisterListener call, so the destructor
    // also detaches the listener before its members are destroyed.
    ~Announcements() override { removeFromAllBroadcasters(); }
    void handle(Message* message) override
    {
        // The cast is unchecked: register this listener only where every message is a
        // PreviewChangeMessage.
        auto* change = static_cast<PreviewChangeMessage*>(message);
        std::lock_guard guard(mutex);
        MediaPreview* record = change->preview;
        // Everything a test looks at is copied now, on the delivering thread. A message without a
        // record gives -1 for width and media type.
        heard.push_back({ change->kind, change->url.asCString(), change->hasMetadata, int(change->metadata.size()),
            Thread::currentOSThread(), record ? record->width : -1, record ? record->mediaType : -1,
            record && record->canvas, record });
    }
    struct Heard {
        int kind;
        std::string url;
        bool hasMetadata;
        int entries;
        OSThreadID thread;
        int width;
        int mediaType;
        bool picture;
        // Kept only to compare identities. No reference is taken, so it must not be dereferenced
        // later.
        const MediaPreview* record;
    };
    // Returns a snapshot, so the test can go through it without the lock while the cache's thread
    // may still be appending.
    std::vector<Heard> copy()
    {
        std::lock_guard guard(mutex);
        return heard;
    }
    std::mutex mutex;
    std::vector<Heard> heard;
};

class MediaPreviewCacheTest : public testing::Test {
protected:
    void SetUp() override { MediaServer::cleanup(); }
    void TearDown() override { MediaServer::cleanup(); }

    // A file on disk, so that a stored record matches it.
    std::string mediaFile(const std::string& name, const std::string& bytes = "pixels")
    {
        std::string path = media / name;
        writeFile(path, bytes);
        return path;
    }
    MediaPreviewCache* open()
    {
        server()->initPreviewCache(String(database.c_str()), "PreviewDatabase.tyc");
        return server()->previewCache();
    }
    MediaServer* server() { return MediaServer::server(); }
    // Needs an earlier open(). The local reference is released once the cache has been given the
    // record, so a later find relies on what the cache itself holds.
    void store(const std::string& path, uint32_t pixel, std::vector<PreviewMetadata>* entries = nullptr)
    {
        MediaPreview* record = pictureRecord(pixel);
        server()->previewCache()->addPreview(String(path.c_str()), record, entries, nullptr);
        record->release();
    }

    TemporaryFolder media;
    // Has to be declared before the database path, whose initializer reads it. Both folders
    // outlive TearDown, so the server is shut down before they are destroyed.
    TemporaryFolder root;
    // Made by the cache: it does not exist before.
    std::string database = root / "Previews";
};

} // namespace

TEST(MediaPreviewCacheShards, ThePathsNameChoosesTheShard)
{
    struct Case {
        const char* url;
        int shard;
    };
    // The expected numbers agree with adding the character codes of the name's first and last
    // letters, without folder and extension, modulo 16. IMG_0001 gives 73 + 49 = 122, hence 10;
    // photo gives 112 + 111 = 223, hence 15. A single x counts twice: 240, hence 0. A name with
    // nothing before its dot is expected in 0.
    const Case cases[] = {
        { "/photos/IMG_0001.JPG", 10 },
        { "/photos/photo.jpeg", 15 },
        { "/other/folder/photo.tif", 15 },
        { "x", 0 },
        { "/seq/shots/(* IMAGE SEQUENCE)", 1 },
        { "/a/.hidden", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaPreviewCache::shardNumberOf(c.url), c.shard) << c.url;
}

// A fresh database has no shard until one is used, so that a run storing the previews of a
// few names neither makes nor closes the containers of the others; the shards on the disk open
// with the database.
TEST_F(MediaPreviewCacheTest, OpeningMakesTheFolderAndOpensOnlyTheShardsOnTheDisk)
{
    auto container = [&](int shard) { return database + "/PreviewDatabase" + std::to_string(shard) + ".tyc"; };
    MediaPreviewCache* cache = open();
    EXPECT_TRUE(std::filesystem::is_directory(database));
    for (int n = 0; n < MediaPreviewCache::shardCount; ++n)
        EXPECT_FALSE(std::filesystem::exists(container(n))) << n;
    // The index is a position among the shards that exist, not a shard number, and null marks the
    // end. With no shard made yet, position 0 is already past it.
    EXPECT_EQ(cache->dbByIndex(0), nullptr);
    // Shards 10 and 9, made by their first use.
    ASSERT_NE(cache->urlToDB("/p/IMG_0001.JPG"), nullptr);
    ASSERT_NE(cache->urlToDB("/p/ah.jpg"), nullptr);
    for (int n = 0; n < MediaPreviewCache::shardCount; ++n)
        EXPECT_EQ(std::filesystem::exists(container(n)), n == 9 || n == 10) << n;
    // Closes the database, so the shards seen after the next open can only come from the disk.
    MediaServer::cleanup();

    cache = open();
    // Keys sort as text: shard 10 comes before shard 9.
    PreviewDB* first = cache->dbByIndex(0);
    PreviewDB* second = cache->dbByIndex(1);
    EXPECT_EQ(cache->dbByIndex(2), nullptr);
    EXPECT_EQ(first, cache->urlToDB("/p/IMG_0001.JPG"));
    EXPECT_EQ(second, cache->urlToDB("/p/ah.jpg"));
}

TEST_F(MediaPreviewCacheTest, AStoredPreviewIsFoundAndAnnouncedOnTheCachesThread)
{
    std::string path = mediaFile("photo.jpg");
    MediaPreviewCache* cache = open();
    Announcements listener;
    cache->registerListener(&listener);

    // Neither of these misses may announce anything: the three messages awaited below belong to
    // the store and the successful find.
    EXPECT_EQ(cache->findPreview(path.c_str()), nullptr);
    EXPECT_FALSE(cache->previewExists(path.c_str()));
    std::vector<PreviewMetadata> entries { { PreviewMetadata_EXIF, 271, "Make", "Maker" } };
    store(path, 0xff112233, &entries);
    EXPECT_TRUE(cache->previewExists(path.c_str()));
    MediaPreview* found = cache->findPreview(path.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width, 640);
    EXPECT_EQ(firstPixel(found), 0xff112233u);
    found->release();

    // Stored: kind 1 with the entries, then kind 0; found: kind 0.
    ASSERT_TRUE(eventually([&] { return listener.copy().size() == 3; }));
    auto heard = listener.copy();
    EXPECT_EQ(heard[0].kind, 1);
    EXPECT_TRUE(heard[0].hasMetadata);
    EXPECT_EQ(heard[0].entries, 1);
    EXPECT_EQ(heard[1].kind, 0);
    EXPECT_FALSE(heard[1].hasMetadata);
    EXPECT_EQ(heard[2].kind, 0);
    EXPECT_EQ(heard[0].url, path);
    EXPECT_NE(heard[0].thread, Thread::currentOSThread());
    // A store's two messages share one copy of the properties.
    EXPECT_EQ(heard[0].record, heard[1].record);
    // The properties without the picture: a queue of announcements keeps no picture alive.
    for (const auto& one : heard) {
        EXPECT_EQ(one.width, 640);
        EXPECT_EQ(one.mediaType, MediaTypeImage);
        EXPECT_FALSE(one.picture);
    }
    cache->unregisterListener(&listener, true);
}

TEST_F(MediaPreviewCacheTest, PreviewsSurviveReopeningTheDatabase)
{
    std::string first = mediaFile("first.jpg");
    std::string second = mediaFile("sea.png");
    open();
    store(first, 0xff0000ff);
    store(second, 0xff00ff00);

    // Opens the same folder again with no cleanup between, so the pictures must have reached the
    // disk by then. Pointers from the first open are not used past this point.
    MediaPreviewCache* reopened = open();
    for (auto [path, pixel] : { std::pair { first, 0xff0000ffu }, std::pair { second, 0xff00ff00u } }) {
        MediaPreview* found = reopened->findPreview(path.c_str());
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(firstPixel(found), pixel);
        found->release();
    }
}

// A shard that got no preview has nothing to sync at the close: no header is written for it,
// and it opens empty again, ready for a preview of a later run.
TEST_F(MediaPreviewCacheTest, TheCloseWritesHeadersOnlyWherePreviewsWereStored)
{
    std::string first = mediaFile("first.jpg");
    std::string later = mediaFile("sea.png");
    int firstShard = MediaPreviewCache::shardNumberOf(first.c_str());
    int laterShard = MediaPreviewCache::shardNumberOf(later.c_str());
    // If both names shared a shard, the header check below could not tell a used shard from an
    // unused one.
    ASSERT_NE(firstShard, laterShard);
    open();
    store(first, 0xff0000ff);
    MediaServer::cleanup();
    auto header = [&](int shard, const char* kind) {
        return database + "/PreviewDatabase" + std::to_string(shard) + kind + ".zhd";
    };
    for (int shard = 0; shard < MediaPreviewCache::shardCount; ++shard) {
        EXPECT_EQ(std::filesystem::exists(header(shard, "")), shard == firstShard) << shard;
        // No high-resolution picture was stored in any.
        EXPECT_FALSE(std::filesystem::exists(header(shard, "HRes"))) << shard;
    }

    // This run stores only into the second shard; the first is opened and closed without a store
    // and must still have its picture afterwards.
    open();
    store(later, 0xff00ff00);
    MediaServer::cleanup();
    MediaPreviewCache* reopened = open();
    for (auto [path, pixel] : { std::pair { first, 0xff0000ffu }, std::pair { later, 0xff00ff00u } }) {
        MediaPreview* found = reopened->findPreview(path.c_str());
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(firstPixel(found), pixel);
        found->release();
    }
}

TEST_F(MediaPreviewCacheTest, ADamagedShardIsLeftAloneAndTheOthersWork)
{
    std::string damagedPath = mediaFile("IMG_0001.JPG");
    std::string soundPath = mediaFile("photo.jpeg");
    open();
    store(damagedPath, 0xff0000ff);
    store(soundPath, 0xff00ff00);
    MediaServer::cleanup();

    std::string header = database + "/PreviewDatabase10.zhd";
    std::string intact = readFile(header);
    // Only the header is cut short, to 20 bytes. The container stays whole, so putting the header
    // back is enough to recover the preview.
    writeFile(header, intact.substr(0, 20));
    std::string containerBefore = readFile(database + "/PreviewDatabase10.tyc");

    MediaPreviewCache* cache = open();
    EXPECT_NE(cache->urlToDB(damagedPath.c_str())->problem().find("PreviewDatabase10.tyc"), std::string::npos);
    EXPECT_EQ(cache->findPreview(damagedPath.c_str()), nullptr);
    // A store into the damaged shard must have no effect. Its white pixel would show in the
    // recovered picture if it had been taken.
    store(damagedPath, 0xffffffff);
    MediaPreview* other = cache->findPreview(soundPath.c_str());
    ASSERT_NE(other, nullptr);
    other->release();
    // The comparison comes after the close, so that anything written late to the container would
    // be caught too.
    MediaServer::cleanup();
    EXPECT_EQ(readFile(database + "/PreviewDatabase10.tyc"), containerBefore);

    // Nothing was lost: with its header mended the shard has its preview again.
    writeFile(header, intact);
    MediaPreview* recovered = open()->findPreview(damagedPath.c_str());
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(firstPixel(recovered), 0xff0000ffu);
    recovered->release();
}

TEST_F(MediaPreviewCacheTest, AMovedFilesPreviewAndMetadataRecordFollowItWithinAndAcrossShards)
{
    struct Case {
        const char* from;
        const char* to;
        bool sameShard;
    };
    // "photo" and "pinto" share shard 15; "IMG_0001" is in shard 10.
    for (Case c : { Case { "photo.jpg", "pinto.jpg", true }, Case { "photo.jpg", "IMG_0001.JPG", false } }) {
        SCOPED_TRACE(c.to);
        std::string from = mediaFile(c.from);
        MediaPreviewCache* cache = open();
        store(from, 0xff445566);
        Data mainBefore, highResBefore;
        // Taken before the move as the reference for the bytes expected under the new path.
        cache->urlToDB(from.c_str())->exportChunk(from.c_str(), mainBefore, highResBefore);

        std::string to = media / c.to;
        std::filesystem::rename(from, to);
        EXPECT_EQ(cache->urlToDB(from.c_str()) == cache->urlToDB(to.c_str()), c.sameShard);
        // Must be installed after the preview is stored and before the move, so that it records
        // what the move does.
        auto* records = new MoveRecordingStore;
        cache->mediaMoved(from.c_str(), to.c_str());
        // The file keeps its id, which names the new path once the server has moved it.
        String toPath(to.c_str());
        int id = MediaServer::server()->urlToIDRef(toPath, false);
        EXPECT_EQ(records->moves, (std::vector<MoveRecordingStore::Move> { { id, from, to } }));
        // A record the move could not read in time stays under the old path: the old previews
        // go without it.
        EXPECT_TRUE(records->removals.empty());
        MBMetadataDatabase::cleanup();

        Data mainAfter, highResAfter;
        cache->urlToDB(to.c_str())->exportChunk(to.c_str(), mainAfter, highResAfter);
        // Two missing chunks would compare equal, so the moved one must first be shown to have
        // content.
        ASSERT_GT(mainAfter.size(), 0);
        // Equal bytes mean the stored preview was carried over as it was, not made anew from the
        // file.
        EXPECT_EQ(std::string(mainAfter.bytes(), mainAfter.bytes() + mainAfter.size()),
            std::string(mainBefore.bytes(), mainBefore.bytes() + mainBefore.size()));
        EXPECT_FALSE(cache->previewExists(from.c_str()));
        MediaPreview* found = cache->findPreview(to.c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(firstPixel(found), 0xff445566u);
        found->release();
        std::filesystem::remove(to);
    }
}

TEST_F(MediaPreviewCacheTest, PreviewsOfFilesNoCatalogueHoldsAreDropped)
{
    std::string kept = mediaFile("kept.jpg");
    std::string dropped = mediaFile("dropped.jpg");
    MediaPreviewCache* cache = open();
    store(kept, 1);
    store(dropped, 2);
    // The entry has a null file: the id alone marks a file as held. Both files stay on disk, so
    // the second preview goes because it isn't listed, not because its file is missing.
    FilesByURLID files { { server()->urlToID(kept.c_str(), false), nullptr } };
    cache->removePreviewsNotInFiles(files);
    EXPECT_TRUE(cache->previewExists(kept.c_str()));
    EXPECT_FALSE(cache->previewExists(dropped.c_str()));
}
