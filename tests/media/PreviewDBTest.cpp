/*
 * Exercises the preview shard through PreviewDB: records are stored for files in a temporary
 * folder, then looked up, replaced, moved, removed, cut short or reopened from disk. The fixture
 * supplies the shard path, one media file and a cache that notes what the database announces.
 * Lookups are checked against the real file, so many tests rewrite or delete that file between the
 * store and the lookup. Records and canvases handed back by a lookup are released by the test that
 * asked for them.
 */
#include "MediaTestSupport.h"

#include "core/FormattedStream.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/PreviewChunk.h"
#include "media/PreviewDB.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/PreviewMetadata.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/File.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace orvel;

namespace {

// Hears the announcements on the calling thread.
class RecordingCache : public MediaPreviewCache {
public:
    void previewArrived(String url, MediaPreview*) override { arrived.push_back(url.asCString()); }
    void newPreviewCached(String url, MediaPreview*, std::vector<PreviewMetadata>* metadata) override
    {
        cached.push_back(url.asCString());
        // -1 stands for an announcement without metadata, which the initial -2 keeps apart from no
        // announcement at all.
        entries = metadata ? int(metadata->size()) : -1;
    }
    // Runs both handlers directly, so one stored record adds its path to both lists.
    void previewStored(String url, MediaPreview* record, std::vector<PreviewMetadata>* metadata) override
    {
        newPreviewCached(url, record, metadata);
        previewArrived(url, record);
    }
    std::vector<std::string> arrived, cached;
    int entries { -2 };
};

class RecordingMetadataStore : public MBMetadataDatabase {
public:
    // Makes itself the main metadata database on construction, so it has to exist before the
    // removal it is to witness.
    RecordingMetadataStore() { setMainDatabase(this); }
    void setMetadataForURL(int urlID, MBMetadata* record) override
    {
        // A removal shows as a null record for the ID; real records are ignored.
        if (!record)
            removed.push_back(urlID);
    }
    std::vector<int> removed;
};

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a record with one reference held for the caller, who must release it. The canvas is
// filled with a single value, so firstPixel is enough to tell which record's picture came back.
MediaPreview* imageRecord(uint32_t pixel)
{
    auto* record = new MediaPreview;
    record->retain();
    record->mediaType = MediaTypeImage;
    record->videoCodec = "JPEG";
    record->width = 4000;
    record->height = 3000;
    // The picture covers 128 by 96 of the 128 by 128 canvas, the 4:3 shape of 4000 by 3000.
    record->pictureWidth = 128;
    record->pictureHeight = 96;
    record->flags = MediaPreview::loadOnMainThreadFlag;
    auto* canvas = new Canvas;
    canvas->setSize(128, 128);
    uint32_t* pixels = canvas->lockPixels(false);
    std::fill_n(pixels, 128 * 128, pixel);
    canvas->unlockPixels();
    record->setCanvas(canvas);
    return record;
}

uint32_t firstPixel(Canvas* canvas)
{
    uint32_t pixel = canvas->lockPixels(true)[0];
    canvas->unlockPixels();
    return pixel;
}

class PreviewDBTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shared server is torn down on both sides of a test, so one test does not meet the
        // state of another.
        MediaServer::cleanup();
        shardPath = folder / "PreviewDatabase3.tyc";
        media = folder / "photo.jpg";
        writeFile(media, "pretend jpeg bytes");
    }
    void TearDown() override
    {
        if (cache)
            deleteObject(cache);
        MediaServer::cleanup();
    }

    // Made on first use, so a test that never asks for the cache has nothing to delete in
    // TearDown.
    RecordingCache& theCache()
    {
        if (!cache)
            cache = new RecordingCache;
        return *cache;
    }

    // Stores without metadata entries; the high resolution picture is left out unless the test
    // passes one.
    void store(PreviewDB& db, const std::string& url, MediaPreview* record, Canvas* highRes = nullptr)
    {
        db.addPreview(String(url.c_str()), record, nullptr, highRes, &theCache());
    }

    TemporaryFolder folder;
    std::string shardPath;
    std::string media;
    RecordingCache* cache { nullptr };
};

} // namespace

TEST_F(PreviewDBTest, ShardFilesFollowTheContainerName)
{
    // The extension gives way to .zhd, and HRes goes in front of it. The last case has no
    // extension: the dot in the folder name db.x must not be taken for one, so .zhd is simply
    // appended.
    EXPECT_EQ(PreviewDB::headerPathFor("/db.x/PreviewDatabase3.tyc"), String("/db.x/PreviewDatabase3.zhd"));
    EXPECT_EQ(PreviewDB::highResPathFor("/db.x/PreviewDatabase3.tyc"), String("/db.x/PreviewDatabase3HRes.tyc"));
    EXPECT_EQ(PreviewDB::headerPathFor("/db.x/Previews"), String("/db.x/Previews.zhd"));
}

TEST_F(PreviewDBTest, AStoredRecordComesBackWithItsPictureAndTheFileOnDisk)
{
    PreviewDB db(shardPath.c_str());
    MediaPreview* record = imageRecord(0xFF336699);
    // Two equal entries are counted as 2 below, so duplicates must not be merged on the way to the
    // cache.
    std::vector<PreviewMetadata> entries(2, PreviewMetadata { PreviewMetadata_IPTC, 537, "Keywords", "tree" });
    db.addPreview(media.c_str(), record, &entries, nullptr, &theCache());
    // addPreview fills in the size and date from the file itself: imageRecord sets neither, and
    // the text written in SetUp is 18 bytes long.
    EXPECT_EQ(record->fileSize, 18);
    EXPECT_GT(record->modifDate.year, 2000);
    // Announced as new, then as arrived; the entries go with the announcement only.
    EXPECT_EQ(theCache().cached, std::vector<std::string> { media });
    EXPECT_EQ(theCache().entries, 2);
    EXPECT_EQ(theCache().arrived, std::vector<std::string> { media });

    MediaPreview* found = db.findPreview(media.c_str(), &theCache());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mediaType, MediaTypeImage);
    EXPECT_EQ(found->videoCodec, String("JPEG"));
    EXPECT_EQ(found->width, 4000);
    EXPECT_EQ(found->pictureHeight, 96);
    EXPECT_EQ(found->flags, MediaPreview::loadOnMainThreadFlag);
    EXPECT_EQ(found->cachingTime, record->cachingTime);
    EXPECT_EQ(found->modifDate, record->modifDate);
    ASSERT_NE(found->canvas, nullptr);
    EXPECT_EQ(found->canvas->width(), 128);
    EXPECT_EQ(firstPixel(found->canvas), 0xFF336699u);
    // The file has not been touched since the store, so the record must count as current.
    EXPECT_FALSE(db.isPreviewDirty(found, media.c_str(), &theCache()));
    found->release();
    record->release();
}

TEST_F(PreviewDBTest, SoundsAndErrorPreviewsAreStoredWithoutTheirPicture)
{
    PreviewDB db(shardPath.c_str());
    // The canvas is offered both as the record's own picture and as the high resolution one, and
    // neither may come back. The second type is stored over the first under the same path.
    for (MediaType type : { MediaTypeSound, MediaTypeUnknown }) {
        MediaPreview* record = imageRecord(0xFFFFFFFF);
        record->mediaType = type;
        store(db, media, record, record->canvas);
        MediaPreview* found = db.findPreview(media.c_str(), &theCache());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->mediaType, type);
        EXPECT_EQ(found->canvas, nullptr);
        EXPECT_EQ(db.findHighResThumbail(media.c_str()), nullptr);
        found->release();
        record->release();
    }
}

TEST_F(PreviewDBTest, AChangedFileDropsItsRecordWhileAnUnreachableOneKeepsIt)
{
    PreviewDB db(shardPath.c_str());
    std::string gone = folder / "offline.jpg";
    writeFile(gone, "x");
    MediaPreview* record = imageRecord(1);
    store(db, media, record);
    store(db, gone, record);
    record->release();

    // The file grows from 18 to 25 bytes, so the change does not rest on the modification date
    // alone, which could be equal when both writes fall close together.
    writeFile(media, "a longer file than before");
    EXPECT_TRUE(db.isPreviewDirty(nullptr, media.c_str(), &theCache()));
    // A lookup after the change gives nothing, and the record is gone from the shard as well.
    EXPECT_EQ(db.findPreview(media.c_str(), &theCache()), nullptr);
    EXPECT_FALSE(db.previewExists(media.c_str()));

    std::filesystem::remove(gone);
    // With the file missing there is nothing to compare against, so the lookup still returns the
    // record, although isPreviewDirty reports it as dirty.
    MediaPreview* kept = db.findPreview(gone.c_str(), &theCache());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(db.isPreviewDirty(kept, gone.c_str(), &theCache()));
    kept->release();
}

// A damaged shard may name anything: a folder under a file's name would be measured whole
// (for "/" the whole tree), a relative name against the working folder. Such a record is
// refused and dropped; a sequence's folder, a file and a named pipe are what they were.
TEST_F(PreviewDBTest, ARecordWhoseNameCannotBeWhatWasStoredIsRefused)
{
    std::filesystem::create_directories(folder / "album/inner");
    writeFile(folder / "album/inner/a.jpg", "picture");
    std::string pipe = folder / "pipe.jpg";
    // Nothing ever writes to this pipe, so opening it for reading in the usual blocking way would
    // hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string url;
        bool kept;
    };
    // The folder is tried with and without its trailing slash, since both spellings name a folder
    // and not a file.
    const Case cases[] = {
        { media, true },
        { folder / "album/(* IMAGE SEQUENCE)", true },
        { pipe, true },
        { folder / "album", false },
        { folder / "album/", false },
        { "photo.jpg", false },
    };
    PreviewDB db(shardPath.c_str());
    for (const Case& c : cases) {
        MediaPreview* record = imageRecord(3);
        store(db, c.url, record);
        record->release();
    }
    for (const Case& c : cases) {
        MediaPreview* found = db.findPreview(c.url.c_str(), &theCache());
        EXPECT_EQ(found != nullptr, c.kept) << c.url;
        // Asked after the lookup, so a refused record must be gone from the shard by then and not
        // merely withheld.
        EXPECT_EQ(db.previewExists(c.url.c_str()), c.kept) << c.url;
        if (found) {
            EXPECT_FALSE(db.isPreviewDirty(found, c.url.c_str(), &theCache())) << c.url;
            found->release();
        }
    }
}

TEST_F(PreviewDBTest, StoringAgainReplacesTheRecordInItsChunk)
{
    PreviewDB db(shardPath.c_str());
    MediaPreview* first = imageRecord(1);
    MediaPreview* second = imageRecord(2);
    store(db, media, first);
    store(db, media, second);
    String url;
    // Index 0 answers and index 1 does not, so the shard holds exactly one record after two
    // stores.
    EXPECT_TRUE(db.getURLByIndex(0, url));
    EXPECT_EQ(url, String(media.c_str()));
    EXPECT_FALSE(db.getURLByIndex(1, url));
    MediaPreview* found = db.findPreview(media.c_str(), &theCache());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(firstPixel(found->canvas), 2u);
    found->release();
    first->release();
    second->release();
}

TEST_F(PreviewDBTest, RecordsAndHighResolutionPicturesSurviveReopening)
{
    std::filesystem::create_directory(folder / "frames");
    writeFile(folder / "frames/0001.png", "frame");
    // No file has this name; the sequence stands for the folder in front of it, which is why the
    // folder and a frame are created first.
    std::string sequence = folder / "frames/(* IMAGE SEQUENCE)";
    {
        PreviewDB db(shardPath.c_str());
        MediaPreview* record = imageRecord(7);
        Canvas big;
        // The size differs from the 128 by 128 thumbnail, so the width read back shows which of
        // the two pictures was returned.
        big.setSize(512, 300);
        store(db, media, record, &big);
        // What the quit does while workers may still store.
        db.startWriteback();
        // The same record is stored again under another type, so the sequence's entry can be told
        // from the photo's after reopening. This store comes after startWriteback and must still
        // reach the disk.
        record->mediaType = MediaTypeMovie;
        store(db, sequence, record);
        record->release();
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "PreviewDatabase3.zhd"));
    EXPECT_TRUE(std::filesystem::exists(folder / "PreviewDatabase3HRes.tyc"));
    EXPECT_TRUE(std::filesystem::exists(folder / "PreviewDatabase3HRes.zhd"));

    // The first database has left its scope, so everything found from here on was read back from
    // the files.
    PreviewDB db(shardPath.c_str());
    EXPECT_TRUE(db.problem().empty());
    MediaPreview* found = db.findPreview(media.c_str(), &theCache());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(firstPixel(found->canvas), 7u);
    found->release();
    Canvas* big = db.findHighResThumbail(media.c_str());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->width(), 512);
    big->release();
    // The sequence's record is checked against its folder.
    MediaPreview* folderRecord = db.findPreview(sequence.c_str(), &theCache());
    ASSERT_NE(folderRecord, nullptr);
    EXPECT_EQ(folderRecord->mediaType, MediaTypeMovie);
    folderRecord->release();
}

TEST_F(PreviewDBTest, RemovingDropsBothChunksAndTheMetadataRecord)
{
    auto* metadata = new RecordingMetadataStore;
    PreviewDB db(shardPath.c_str());
    MediaPreview* record = imageRecord(1);
    // Passing the canvas a second time creates the high resolution chunk, without which the check
    // on its removal would prove nothing.
    store(db, media, record, record->canvas);
    record->release();
    db.removePreview(media.c_str());
    EXPECT_FALSE(db.previewExists(media.c_str()));
    EXPECT_EQ(db.findHighResThumbail(media.c_str()), nullptr);
    // Removing a path that was never stored still passes a removal on to the metadata store, which
    // is why two IDs are expected, in the order of the calls.
    db.removePreview("/never/stored.jpg");
    int mediaID = MediaServer::server()->urlToID(media.c_str(), false);
    int neverID = MediaServer::server()->urlToID("/never/stored.jpg", false);
    EXPECT_EQ(metadata->removed, (std::vector<int> { mediaID, neverID }));
    MBMetadataDatabase::cleanup();
}

TEST_F(PreviewDBTest, MovingWithinTheShardRenamesBothChunks)
{
    PreviewDB db(shardPath.c_str());
    std::string moved = folder / "renamed.jpg";
    MediaPreview* record = imageRecord(5);
    store(db, media, record, record->canvas);
    // The target path gets a record too, but without a high resolution picture, so the move has to
    // replace an existing entry.
    store(db, moved, record);
    record->release();
    Data before, beforeHigh;
    // Taken before the move as the reference for the comparison below.
    db.exportChunk(media.c_str(), before, beforeHigh);

    // Only the database is told of the move. No file is renamed on disk, and the target does not
    // exist there.
    db.mediaMoved(media.c_str(), moved.c_str());
    EXPECT_FALSE(db.previewExists(media.c_str()));
    Data after, afterHigh;
    db.exportChunk(moved.c_str(), after, afterHigh);
    // The sizes must agree before the bytes are compared, because std::equal reads before.size()
    // bytes from both buffers.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.bytes(), before.bytes() + before.size(), after.bytes()));
    EXPECT_EQ(afterHigh.size(), beforeHigh.size());
    // The file that had the new path is replaced, not left beside it under the same name.
    String url;
    EXPECT_TRUE(db.getURLByIndex(0, url));
    EXPECT_FALSE(db.getURLByIndex(1, url));
}

TEST_F(PreviewDBTest, ARecordCutShortIsSkippedKeptAndRewrittenByTheNextStore)
{
    PreviewDB db(shardPath.c_str());
    MediaPreview* record = imageRecord(3);
    store(db, media, record);
    Data whole, none;
    db.exportChunk(media.c_str(), whole, none);
    Data cut;
    // Drops the last three bytes, so the chunk ends before the record does.
    cut.assign(whole.bytes(), whole.size() - 3);
    db.importChunk(media.c_str(), cut, none);

    EXPECT_EQ(db.findPreview(media.c_str(), &theCache()), nullptr);
    // Unlike a record whose file has changed, an unreadable one stays listed, and storing under
    // the same path makes it readable again.
    EXPECT_TRUE(db.previewExists(media.c_str()));
    store(db, media, record);
    MediaPreview* found = db.findPreview(media.c_str(), &theCache());
    EXPECT_NE(found, nullptr);
    // The expectation above does not stop the test, so a null result can reach this point.
    if (found)
        found->release();
    record->release();
}

TEST_F(PreviewDBTest, OlderRecordVersionsReadWithTheDefaultsOfLaterFields)
{
    // A version 0 record, as the first writers made it: no caching time, keyword flag or flags.
    {
        // The inner scope closes the container and its file before PreviewDB opens the same shard.
        File file;
        ASSERT_TRUE(file.open(shardPath.c_str(), FileReadWrite, true, false));
        FormattedStream container(&file, PreviewDB::headerPathFor(shardPath.c_str()));
        container.openChunk(PreviewChunk::chunkType, String(media.c_str()), nullptr);
        container.write("CLIP", 4);
        Date modified;
        File::dates(media.c_str(), nullptr, &modified);
        // The stream picks the width of each value from its type, so the casts are part of the
        // format, and the fields must be written in exactly this order.
        container << uint32_t(0) << int32_t(MediaTypeImage) << String("GIF") << String();
        // The 18 has to match the length of photo.jpg, and the date written next has to be the
        // file's real one; otherwise the lookup would take the file as changed and drop the
        // record.
        container << 0.0 << 0.0 << (long long)18 << int32_t(10) << int32_t(10) << int32_t(10) << int32_t(10);
        container << Date() << modified << false;
        container.write("CEOF", 4);
        container.closeChunk();
    }
    PreviewDB db(shardPath.c_str());
    MediaPreview* found = db.findPreview(media.c_str(), &theCache());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->videoCodec, String("GIF"));
    EXPECT_EQ(found->cachingTime, 0.0);
    EXPECT_FALSE(found->keywordsFromMetadata);
    EXPECT_EQ(found->flags, 0);
    EXPECT_EQ(found->canvas, nullptr);
    found->release();
}

TEST_F(PreviewDBTest, ADamagedHeaderLeavesTheShardClosedAndItsFilesUntouched)
{
    {
        PreviewDB db(shardPath.c_str());
        MediaPreview* record = imageRecord(9);
        store(db, media, record);
        record->release();
    }
    std::string header = folder / "PreviewDatabase3.zhd";
    // Keeps only the first 20 bytes of the header, while the container itself stays whole.
    std::string damaged = readFile(header).substr(0, 20);
    writeFile(header, damaged);
    // Read before the database is opened, so the comparison at the end covers opening as well as
    // storing.
    std::string before = readFile(shardPath);

    // Forgets the announcement of the first store, so that one made by the refused store would
    // show.
    theCache().cached.clear();
    PreviewDB db(shardPath.c_str());
    // The message names the container, although the damage is in the header.
    EXPECT_NE(db.problem().find("PreviewDatabase3.tyc"), std::string::npos);
    EXPECT_EQ(db.findPreview(media.c_str(), &theCache()), nullptr);
    MediaPreview* record = imageRecord(1);
    store(db, media, record);
    record->release();
    // Nothing announced, nothing written: a repaired header still finds the old records.
    EXPECT_TRUE(theCache().cached.empty());
    // Even an explicit request to write the header must leave the damaged one as it is.
    db.writeHeaderDB();
    EXPECT_EQ(readFile(shardPath), before);
    EXPECT_EQ(readFile(header), damaged);
}

TEST_F(PreviewDBTest, RewritesInPlaceKeepTheStoredPictureValid)
{
    PreviewDB db(shardPath.c_str());
    MediaPreview* record = imageRecord(4);
    store(db, media, record);
    record->release();
    // The file is rewritten between lock and unlock. Without the pair, a change of size like this
    // one makes the next lookup drop the record.
    db.urlRelaxModifyLock(media.c_str());
    writeFile(media, "metadata rewritten into the file");
    db.urlRelaxModifyUnlock(media.c_str(), 1234.5);
    MediaPreview* found = db.findPreview(media.c_str(), &theCache());
    ASSERT_NE(found, nullptr);
    // The unlock has taken over the new length of 32 bytes and the given caching time, while the
    // picture is still the one stored before the rewrite.
    EXPECT_EQ(found->fileSize, 32);
    EXPECT_EQ(found->cachingTime, 1234.5);
    EXPECT_EQ(firstPixel(found->canvas), 4u);
    found->release();
}
