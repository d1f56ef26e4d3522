#include "core/Broadcaster.h"
#include "core/Data.h"
#include "core/FolderSyncBatch.h"
#include "core/FormattedStream.h"
#include "media/Eventually.h"
#include "metadata/HeldBackStore.h"
#include "metadata/KeywordKeys.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFixtures.h"
#include "metadata/MetadataStoreSupport.h"
#include "metadata/ReplacedValues.h"
#include "platform/linux/File.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace orvel;

namespace {

MBMetadata* newRecord(std::map<int, std::string> values, std::vector<std::string> words = {}, int orientation = 0)
{
    auto* record = new MBMetadata;
    for (auto& [id, text] : values)
        record->fields[id] = MBMetadata::stringToKey(String(text.c_str()));
    for (auto& word : words)
        record->keywords.insert(KeywordKeys::stringToKey(String(word.c_str())));
    record->orientation = orientation;
    return record;
}

std::map<int, std::string> textsOf(const MBMetadata& record)
{
    std::map<int, std::string> texts;
    for (auto& [id, key] : record.fields)
        texts[id] = MBMetadata::keyToString(key).asCString();
    return texts;
}

std::set<std::string> wordsOf(const MBMetadata& record)
{
    std::set<std::string> words;
    for (int key : record.keywords)
        words.insert(KeywordKeys::keyToString(key).asCString());
    return words;
}

void store(MBMetadataDatabase* database, int urlID, MBMetadata* record)
{
    database->setMetadataForURL(urlID, record);
}

// The bytes of one chunk of a closed shard file.
std::string chunkBytes(const std::string& container, const std::string& header, uint32_t type, const std::string& name)
{
    File file;
    if (!file.open(String(container.c_str()), FileReadOnly, false, false))
        return {};
    FormattedStream stream(&file, String(header.c_str()));
    FSChunkTypeNode* node = stream.getChunkTypeNode(type);
    FSChunk* chunk = node ? stream.getChunk(node, String(name.c_str())) : nullptr;
    if (!chunk)
        return {};
    stream.openChunk(type, chunk->id);
    std::string bytes(size_t(stream.size()), '\0');
    stream.read(bytes.data(), stream.size());
    stream.closeChunk();
    return bytes;
}

// Writes chunks straight into a shard file that no store has open.
void writeChunks(const std::string& container, const std::string& header, const std::map<std::string, std::string>& chunks)
{
    File file;
    ASSERT_TRUE(file.open(String(container.c_str()), FileReadWrite, true, false));
    FormattedStream stream(&file, String(header.c_str()));
    for (auto& [name, bytes] : chunks) {
        int32_t id = -1;
        stream.openChunk(MBMetadataDatabaseStream::metadataChunkType, String(name.c_str()), &id);
        ASSERT_GE(id, 0);
        stream.setSize(0);
        stream.write(bytes.data(), (long long)bytes.size());
        stream.closeChunk();
    }
}

std::string be32(uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

std::string text(const std::string& utf8) { return be32(uint32_t(utf8.size())) + utf8; }

std::string be64(uint64_t value) { return be32(uint32_t(value >> 32)) + be32(uint32_t(value)); }

} // namespace

struct ShardCase {
    const char* path;
    int shard;
};

class ShardChoiceTest : public testing::TestWithParam<ShardCase> { };

TEST_P(ShardChoiceTest, FileNameGivesTheShard)
{
    EXPECT_EQ(MBMetadataDatabase::shardNumberOf(String(GetParam().path)), GetParam().shard) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, ShardChoiceTest,
    testing::Values(ShardCase { "/Users/me/Pictures/IMG_0042.JPG", 11 }, ShardCase { "/Volumes/Disk/a.b.c.tif", 4 },
        ShardCase { "/x/y/", 8 }, ShardCase { "/x/.hidden", 0 }, ShardCase { "", 0 }, ShardCase { "/", 14 },
        ShardCase { "/shots/take (* IMAGE SEQUENCE)", 1 }, ShardCase { "noslash", ('n' + 'h') & 15 }));

TEST(MBMetadataDatabaseTest, StoreMakesTheShardsItsKeysReachAndTheOthersOnDemand)
{
    MetadataStoreFixture fixture;
    EXPECT_EQ(fixture.store()->shardNumbers(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14 }));
    EXPECT_FALSE(std::filesystem::exists(fixture.shardFile(7, ".mtd")));

    // "g" + "g" = 206, shard 14; "a" + "f" = 199, shard 7.
    int urlID = fixture.idOf("/photos/af.jpg");
    store(fixture.store(), urlID, newRecord({ { StaticMetadata_IPTCCity, "Oslo" } }));
    EXPECT_EQ(fixture.store()->shardNumbers().size(), 12u);
    EXPECT_TRUE(std::filesystem::exists(fixture.shardFile(7, ".mtd")));
    fixture.close();
    EXPECT_TRUE(std::filesystem::exists(fixture.shardFile(7, ".hmt")));
    EXPECT_EQ(MBMetadataDatabase::mainDatabase(), nullptr);
    fixture.open();
}

TEST(MBMetadataDatabaseTest, RecordsSurviveCloseAndReopen)
{
    MetadataStoreFixture fixture;
    int full = fixture.idOf("/photos/full.jpg");
    int orientationOnly = fixture.idOf("/photos/turned.jpg");
    int removed = fixture.idOf("/photos/removed.jpg");
    int emptied = fixture.idOf("/photos/emptied.jpg");
    std::map<int, std::string> values { { StaticMetadata_IPTCObjectName, "Fjord" },
        { StaticMetadata_IPTCCity, "Tromsø – Nord" }, { StaticMetadata_DCTITLE, "" } };
    store(fixture.store(), full, newRecord(values, { "sea", "Sea", "été" }, 3));
    store(fixture.store(), orientationOnly, newRecord({}, {}, 2));
    store(fixture.store(), removed, newRecord({ { StaticMetadata_IPTCCity, "Bergen" } }));
    store(fixture.store(), emptied, newRecord({ { StaticMetadata_IPTCCity, "Bodø" } }));
    fixture.reopen();

    MBMetadata back = fixture.recordOf(full);
    EXPECT_EQ(textsOf(back), values);
    EXPECT_EQ(wordsOf(back), (std::set<std::string> { "sea", "Sea", "été" }));
    EXPECT_EQ(back.orientation, 3);
    // An orientation alone is no content: nothing was kept.
    EXPECT_TRUE(fixture.recordOf(orientationOnly).isEmpty());
    EXPECT_EQ(fixture.recordOf(orientationOnly).orientation, 0);

    store(fixture.store(), removed, nullptr);
    store(fixture.store(), emptied, newRecord({}));
    fixture.reopen();
    EXPECT_TRUE(fixture.recordOf(removed).isEmpty());
    EXPECT_TRUE(fixture.recordOf(emptied).isEmpty());
    EXPECT_EQ(textsOf(fixture.recordOf(full)), values);
}

TEST(MBMetadataDatabaseTest, ChangesStillPendingWhenTheMediaServerEndsAreSaved)
{
    MetadataStoreFixture fixture;
    for (int index = 0; index < 20; ++index)
        store(fixture.store(), fixture.idOf("/end/" + std::to_string(index) + ".jpg"),
            newRecord({ { StaticMetadata_IPTCCity, std::to_string(index) } }));
    // The media server deletes the store at its end.
    MediaServer::cleanup();
    EXPECT_EQ(MBMetadataDatabase::mainDatabase(), nullptr);
    fixture.open();
    for (int index = 0; index < 20; ++index) {
        MBMetadata back = fixture.recordOf(fixture.idOf("/end/" + std::to_string(index) + ".jpg"));
        EXPECT_EQ(textsOf(back)[StaticMetadata_IPTCCity], std::to_string(index));
    }
}

TEST(MBMetadataDatabaseTest, ChunkHoldsTheRecordByteForByte)
{
    MetadataStoreFixture fixture;
    // "a" + "a" = 194: shard 2.
    const std::string path = "/photos/a.jpg";
    store(fixture.store(), fixture.idOf(path), newRecord({ { StaticMetadata_IPTCObjectName, "Hello" } }));
    int second = fixture.idOf("/photos/aa.jpg");
    store(fixture.store(), second, newRecord({ { 7, "é" }, { 3, "x" } }, { "b", "a" }, 1));
    fixture.store()->registerMetadataField(0x06000110, "Model");
    fixture.close();

    std::string expected = "HDCK" + be32(1) + be32(0x02000205) + text("Hello") + be32(0) + be32(0) + "CEND";
    EXPECT_EQ(expected.size(), 33u);
    std::string container = fixture.shardFile(2, ".mtd"), header = fixture.shardFile(2, ".hmt");
    EXPECT_EQ(chunkBytes(container, header, MBMetadataDatabaseStream::metadataChunkType, path), expected);
    // Ids ascending, each followed by its value; UTF-8 byte counts; keywords by key, so "b",
    // interned first, comes first.
    int bKey = KeywordKeys::stringToKey("b"), aKey = KeywordKeys::stringToKey("a");
    std::string words = bKey < aKey ? text("b") + text("a") : text("a") + text("b");
    EXPECT_EQ(chunkBytes(container, header, MBMetadataDatabaseStream::metadataChunkType, "/photos/aa.jpg"),
        "HDCK" + be32(2) + be32(3) + text("x") + be32(7) + text("é") + be32(2) + words + be32(1) + "CEND");
    // The field table lives in shard 0 only, saved once it changed.
    EXPECT_FALSE(chunkBytes(fixture.shardFile(0, ".mtd"), fixture.shardFile(0, ".hmt"),
        MBMetadataDatabaseStream::fieldsChunkType, "0").empty());
    EXPECT_TRUE(chunkBytes(container, header, MBMetadataDatabaseStream::fieldsChunkType, "0").empty());
    fixture.open();
}

TEST(MBMetadataDatabaseTest, FieldsNotYetWrittenIntoTheFileSurviveAReopen)
{
    MetadataStoreFixture fixture;
    int edited = fixture.idOf("/w/edited.jpg");
    int plain = fixture.idOf("/w/plain.jpg");
    MBMetadata* record = newRecord({ { StaticMetadata_IPTCObjectName, "Read from the file" } }, { "sea" }, 2);
    record->setEdited(StaticMetadata_IPTCCity, MBMetadata::stringToKey("Bodø"));
    record->setEdited(StaticMetadata_DCTITLE, MBMetadata::stringToKey(""));
    store(fixture.store(), edited, record);
    store(fixture.store(), plain, newRecord({ { StaticMetadata_IPTCCity, "Oslo" } }));
    fixture.reopen();

    MBMetadata back = fixture.recordOf(edited);
    EXPECT_EQ(back.unwrittenFields, (std::set<int> { StaticMetadata_IPTCCity, StaticMetadata_DCTITLE }));
    EXPECT_EQ(textsOf(back), (std::map<int, std::string> { { StaticMetadata_IPTCObjectName, "Read from the file" },
                                 { StaticMetadata_IPTCCity, "Bodø" }, { StaticMetadata_DCTITLE, "" } }));
    EXPECT_EQ(wordsOf(back), (std::set<std::string> { "sea" }));
    EXPECT_EQ(back.orientation, 2);
    EXPECT_TRUE(fixture.recordOf(plain).unwrittenFields.empty());
}

// Chunks as other versions left them: the list of fields not yet written follows the
// orientation only when it is not empty, so a chunk without it is the older form.
TEST(MBMetadataDatabaseTest, ChunksWithAndWithoutTheUnwrittenFieldsLoad)
{
    struct Case {
        const char* path;
        std::string trailer;
        std::set<int> unwritten;
        bool complete;
        long long since = 0;
    };
    const std::string payload = be32(1) + be32(StaticMetadata_IPTCCity) + text("Lima") + be32(0) + be32(3);
    const Case cases[] = {
        { "/d/aoldera.x", "", {}, true },
        { "/d/aonea.x", be32(1) + be32(StaticMetadata_IPTCCity), { StaticMetadata_IPTCCity }, true },
        { "/d/atwoa.x", be32(2) + be32(StaticMetadata_IPTCCity) + be32(StaticMetadata_IPTCObjectName),
            { StaticMetadata_IPTCCity, StaticMetadata_IPTCObjectName }, true },
        // A list that claims more than it holds, or a count cut short, is damage, not an older form.
        { "/d/aclaimsa.x", be32(3) + be32(StaticMetadata_IPTCCity), { StaticMetadata_IPTCCity }, false },
        { "/d/acuta.x", std::string("\0\0", 2), {}, false },
        { "/d/atimea.x", be32(1) + be32(StaticMetadata_IPTCCity) + be64(1234567890123456789LL), { StaticMetadata_IPTCCity }, true,
            1234567890123456789LL },
        { "/d/ahalfa.x", be32(1) + be32(StaticMetadata_IPTCCity) + be32(7), { StaticMetadata_IPTCCity }, false },
    };
    // A store of each chunk alone: a shard may read its records together, and the damage it
    // reports must be that of the chunk read.
    for (const Case& c : cases) {
        MetadataStoreFixture fixture;
        fixture.close();
        writeChunks(fixture.shardFile(2, ".mtd"), fixture.shardFile(2, ".hmt"),
            { { c.path, "HDCK" + payload + c.trailer + "CEND" } });
        fixture.open();
        testing::internal::CaptureStdout();
        MBMetadata back = fixture.recordOf(fixture.idOf(c.path));
        bool corrupted = testing::internal::GetCapturedStdout().find("Corrupted metadata") != std::string::npos;
        EXPECT_EQ(textsOf(back), (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Lima" } })) << c.path;
        EXPECT_EQ(back.orientation, 3) << c.path;
        EXPECT_EQ(back.unwrittenFields, c.unwritten) << c.path;
        EXPECT_EQ(back.unwrittenSince, c.since) << c.path;
        EXPECT_EQ(corrupted, !c.complete) << c.path;
    }
}

TEST(MBMetadataDatabaseTest, TheUnwrittenFieldsFollowTheOrientationInTheChunk)
{
    MetadataStoreFixture fixture;
    // "a" + "a": shard 2.
    const std::string path = "/photos/a.jpg";
    MBMetadata* record = newRecord({ { StaticMetadata_IPTCObjectName, "Hello" } });
    record->setEdited(StaticMetadata_IPTCCity, MBMetadata::stringToKey("x"));
    long long editedAt = record->unwrittenSince;
    store(fixture.store(), fixture.idOf(path), record);
    fixture.close();
    // The time of the edits follows their fields.
    EXPECT_EQ(chunkBytes(fixture.shardFile(2, ".mtd"), fixture.shardFile(2, ".hmt"), MBMetadataDatabaseStream::metadataChunkType, path),
        "HDCK" + be32(2) + be32(StaticMetadata_IPTCObjectName) + text("Hello") + be32(StaticMetadata_IPTCCity) + text("x")
            + be32(0) + be32(0) + be32(1) + be32(StaticMetadata_IPTCCity) + be64(uint64_t(editedAt)) + "CEND");
    fixture.open();
}

MetadataFields keysOf(const std::map<int, std::string>& texts)
{
    MetadataFields keys;
    for (auto& [id, text] : texts)
        keys[id] = MBMetadata::stringToKey(String(text.c_str()));
    return keys;
}

TEST(MBMetadataDatabaseTest, AWrittenFieldLosesItsMarkOnlyWhileItHoldsTheValueWritten)
{
    struct Case {
        const char* path;
        std::map<int, std::string> written;
        std::set<int> unwritten;
    };
    // Each record holds Title "A" and City "Oslo" as edited, Headline "H" as read from the file.
    const Case cases[] = {
        { "/w/one.jpg", { { StaticMetadata_IPTCObjectName, "A" } }, { StaticMetadata_IPTCCity } },
        { "/w/both.jpg", { { StaticMetadata_IPTCObjectName, "A" }, { StaticMetadata_IPTCCity, "Oslo" } }, {} },
        // Edited again after the writer took the value: the new value is still to be written.
        { "/w/again.jpg", { { StaticMetadata_IPTCObjectName, "older" } }, { StaticMetadata_IPTCObjectName, StaticMetadata_IPTCCity } },
        { "/w/unmarked.jpg", { { StaticMetadata_IPTCHeadline, "H" }, { StaticMetadata_IPTCSource, "S" } },
            { StaticMetadata_IPTCObjectName, StaticMetadata_IPTCCity } },
        { "/w/none.jpg", {}, { StaticMetadata_IPTCObjectName, StaticMetadata_IPTCCity } },
    };
    const std::map<int, std::string> values { { StaticMetadata_IPTCObjectName, "A" }, { StaticMetadata_IPTCCity, "Oslo" },
        { StaticMetadata_IPTCHeadline, "H" } };
    MetadataStoreFixture fixture;
    for (const Case& c : cases) {
        MBMetadata* record = newRecord({ { StaticMetadata_IPTCHeadline, "H" } }, { "sea" }, 1);
        record->setEdited(StaticMetadata_IPTCObjectName, MBMetadata::stringToKey("A"));
        record->setEdited(StaticMetadata_IPTCCity, MBMetadata::stringToKey("Oslo"));
        store(fixture.store(), fixture.idOf(c.path), record);
    }
    // Not loaded: the store reads each record first.
    fixture.reopen();
    for (const Case& c : cases)
        fixture.store()->markWritten(fixture.idOf(c.path), keysOf(c.written));
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            MBMetadata back = fixture.recordOf(fixture.idOf(c.path));
            EXPECT_EQ(back.unwrittenFields, c.unwritten) << c.path << (pass ? " after a reopen" : "");
            EXPECT_EQ(textsOf(back), values) << c.path;
            EXPECT_EQ(wordsOf(back), (std::set<std::string> { "sea" })) << c.path;
            EXPECT_EQ(back.orientation, 1) << c.path;
        }
        fixture.reopen();
    }
    // A file without a record has nothing to unmark and gets none.
    fixture.store()->markWritten(fixture.idOf("/w/unknown.jpg"), keysOf({ { StaticMetadata_IPTCCity, "Oslo" } }));
    EXPECT_TRUE(fixture.recordOf(fixture.idOf("/w/unknown.jpg")).isEmpty());
}

TEST(MBMetadataDatabaseTest, ARecordReplacesOnlyTheOneItWasMadeFrom)
{
    MetadataStoreFixture fixture;
    int id = fixture.idOf("/w/replaced.jpg");
    MBMetadata* read = nullptr;
    ASSERT_TRUE(fixture.store()->requireMetadataNow(&read, id));
    EXPECT_TRUE(fixture.store()->replaceMetadataForURL(id, read, newRecord({ { StaticMetadata_IPTCCity, "first" } })));
    // Made from the record read before: another one is held now.
    MBMetadata* stale = newRecord({ { StaticMetadata_IPTCCity, "stale" } });
    stale->retain();
    EXPECT_FALSE(fixture.store()->replaceMetadataForURL(id, read, stale));
    stale->release();
    read->release();
    EXPECT_EQ(textsOf(fixture.recordOf(id)).at(StaticMetadata_IPTCCity), "first");
    // None held: nothing was stored since.
    int unread = fixture.idOf("/w/unread.jpg");
    EXPECT_TRUE(fixture.store()->replaceMetadataForURL(unread, nullptr, newRecord({ { StaticMetadata_IPTCCity, "new" } })));
    EXPECT_EQ(textsOf(fixture.recordOf(unread)).at(StaticMetadata_IPTCCity), "new");
}

TEST(MBMetadataDatabaseTest, AWrittenFieldLosesItsMarkInTheAnnouncedRecord)
{
    MetadataStoreFixture fixture;
    int id = fixture.idOf("/w/told.jpg");
    MBMetadata* record = newRecord({});
    record->setEdited(StaticMetadata_IPTCCity, MBMetadata::stringToKey("Oslo"));
    store(fixture.store(), id, record);
    ASSERT_TRUE(fixture.log.waitForIDs(1));
    fixture.store()->markWritten(id, keysOf({ { StaticMetadata_IPTCCity, "Oslo" } }));
    fixture.store()->periodicalCheck();
    ASSERT_TRUE(fixture.log.waitForIDs(2));
    std::vector<std::vector<int>> batches = fixture.log.batchesSoFar();
    EXPECT_TRUE(fixture.log.lastRecord.at(id).unwrittenFields.empty());
    // Nothing to unmark: no announcement.
    fixture.store()->markWritten(id, keysOf({ { StaticMetadata_IPTCCity, "Oslo" } }));
    fixture.store()->periodicalCheck();
    EXPECT_FALSE(fixture.log.waitForIDs(3));
}

TEST(MBMetadataDatabaseTest, AShardWithoutItsOwnThreadWorksThroughItsCaller)
{
    TemporaryFolder temporary;
    std::string container = temporary.path() + "/metadata2.mtd";
    std::string header = temporary.path() + "/metadata2.hmt";
    std::string payload = be32(1) + be32(StaticMetadata_IPTCCity) + text("Lima") + be32(0) + be32(0);
    writeChunks(container, header, { { "/d/alima.x", "HDCK" + payload + "CEND" } });
    Broadcaster broadcaster;
    {
        MBMetadataDatabaseStream shard(String(temporary.path().c_str()), 2, &broadcaster,
            MBMetadataDatabaseStream::Threading::CallersThread);
        EXPECT_FALSE(shard.isRunning());
        EXPECT_EQ(shard.metadataForURL(1, String("/d/alima.x")), nullptr) << "nothing is read until asked";
        shard.load(1);
        MBMetadata* record = shard.metadataForURL(1, String("/d/alima.x"));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(textsOf(*record), (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Lima" } }));
        record->release();
        shard.setMetadataForURL(2, String("/d/acusco.x"), newRecord({ { StaticMetadata_IPTCCity, "Cusco" } }));
    }
    EXPECT_NE(chunkBytes(container, header, MBMetadataDatabaseStream::metadataChunkType, "/d/acusco.x").find("Cusco"),
        std::string::npos)
        << "closing saves what changed";
}

TEST(MBMetadataDatabaseTest, EditsGivenBeforeTheRecordIsReadGoOntoItWhenItArrives)
{
    const int rating = StaticMetadata_IPTCXapRating;
    const int city = StaticMetadata_IPTCCity;
    enum class Given { BeforeTheRead, WhileHeld, BeforeAStore };
    struct Case {
        const char* name;
        Given given;
        std::vector<MetadataFieldEdits> edits;
        std::map<int, std::string> expected;
    };
    // Each file's chunk holds City "Lima" and Rating "1".
    const Case cases[] = {
        { "read", Given::BeforeTheRead, { { { rating, String("4") } } }, { { city, "Lima" }, { rating, "4" } } },
        { "removed", Given::BeforeTheRead, { { { rating, std::nullopt } } }, { { city, "Lima" } } },
        { "twice", Given::BeforeTheRead, { { { rating, String("2") } }, { { rating, String("5") }, { city, String("Quito") } } },
            { { city, "Quito" }, { rating, "5" } } },
        { "held", Given::WhileHeld, { { { rating, String("3") } } }, { { city, "Lima" }, { rating, "3" } } },
        // A record that another reader stored in place of the read takes them too.
        { "stored", Given::BeforeAStore, { { { rating, String("4") } } }, { { city, "Cusco" }, { rating, "4" } } },
        // A damaged chunk gives what it holds before the damage, which takes them.
        { "damaged", Given::BeforeTheRead, { { { rating, String("4") } } }, { { city, "Lima" }, { rating, "4" } } },
    };
    TemporaryFolder temporary;
    std::string container = temporary.path() + "/metadata2.mtd";
    std::string header = temporary.path() + "/metadata2.hmt";
    std::string payload = be32(2) + be32(city) + text("Lima") + be32(rating) + text("1") + be32(0) + be32(0);
    // Claims three fields and holds one.
    std::string damaged = be32(3) + be32(city) + text("Lima") + be32(StaticMetadata_IPTCCountryPrimaryLocationName) + be32(999);
    std::map<std::string, std::string> chunks;
    for (const Case& c : cases)
        chunks["/d/a" + std::string(c.name) + ".x"] = "HDCK" + (std::string(c.name) == "damaged" ? damaged : payload) + "CEND";
    writeChunks(container, header, chunks);
    Broadcaster broadcaster;
    {
        // No thread of its own: nothing is read until the test reads it, as behind a slow disk.
        MBMetadataDatabaseStream shard(String(temporary.path().c_str()), 2, &broadcaster,
            MBMetadataDatabaseStream::Threading::CallersThread);
        int urlID = 0;
        for (const Case& c : cases) {
            String path(("/d/a" + std::string(c.name) + ".x").c_str());
            ++urlID;
            if (c.given == Given::WhileHeld) {
                EXPECT_EQ(shard.metadataForURL(urlID, path), nullptr);
                shard.load(urlID);
            }
            long long madeAt = 100;
            for (const MetadataFieldEdits& edits : c.edits)
                shard.editFields(urlID, path, edits, madeAt++);
            if (c.given != Given::WhileHeld) {
                EXPECT_EQ(shard.metadataForURL(urlID, path), nullptr) << c.name << ": no record made of the edits alone";
            }
            if (c.given == Given::BeforeAStore)
                shard.setMetadataForURL(urlID, path, newRecord({ { city, "Cusco" }, { rating, "1" } }));
            else
                shard.load(urlID);
            MBMetadata* record = shard.metadataForURL(urlID, path);
            ASSERT_NE(record, nullptr) << c.name;
            EXPECT_EQ(textsOf(*record), c.expected) << c.name;
            std::set<int> marked;
            for (const MetadataFieldEdits& edits : c.edits) {
                for (const auto& [field, value] : edits)
                    marked.insert(field);
            }
            EXPECT_EQ(record->unwrittenFields, marked) << c.name;
            EXPECT_EQ(record->unwrittenSince, madeAt - 1) << c.name;
            record->release();
            // Read once: a later load keeps what the edits made.
            shard.load(urlID);
            record = shard.metadataForURL(urlID, path);
            EXPECT_EQ(textsOf(*record), c.expected) << c.name << " loaded again";
            record->release();
        }
    }
    // Saved as edited, the marks with them.
    std::string saved = chunkBytes(container, header, MBMetadataDatabaseStream::metadataChunkType, "/d/aread.x");
    EXPECT_EQ(saved,
        "HDCK" + be32(2) + be32(city) + text("Lima") + be32(rating) + text("4") + be32(0) + be32(0) + be32(1) + be32(rating)
            + be64(100) + "CEND");
}

// The writer tells the store a file took its edits while the file's record is not read yet: the
// marks wait with the edits and go onto the record as it arrives, in the order they were given.
TEST(MBMetadataDatabaseTest, AWriteOfAFileWhoseRecordIsNotReadYetUnmarksItWhenItArrives)
{
    const int rating = StaticMetadata_IPTCXapRating;
    const int city = StaticMetadata_IPTCCity;
    struct Case {
        const char* name;
        MetadataFieldEdits before;
        std::map<int, std::string> written;
        MetadataFieldEdits after;
        std::map<int, std::string> expected;
        std::set<int> unwritten;
    };
    // Each record holds Rating "1" as read and City "Oslo" as edited by an earlier run, not written.
    const Case cases[] = {
        { "all", { { rating, String("3") } }, { { rating, "3" }, { city, "Oslo" } }, {}, { { rating, "3" }, { city, "Oslo" } }, {} },
        { "part", { { rating, String("3") } }, { { rating, "3" } }, {}, { { rating, "3" }, { city, "Oslo" } }, { city } },
        { "earlier", {}, { { city, "Oslo" } }, {}, { { rating, "1" }, { city, "Oslo" } }, {} },
        // Edited again after the write: the new value is still to be written.
        { "again", { { rating, String("3") } }, { { rating, "3" }, { city, "Oslo" } }, { { rating, String("4") } },
            { { rating, "4" }, { city, "Oslo" } }, { rating } },
        { "other", { { rating, String("3") } }, { { rating, "3" }, { city, "Oslo" } }, { { city, String("Lima") } },
            { { rating, "3" }, { city, "Lima" } }, { city } },
    };
    TemporaryFolder folder;
    auto pathOf = [](const Case& c) { return String(("/w/" + std::string(c.name) + ".jpg").c_str()); };
    auto idOf = [](const String& path) { return MediaServer::server()->urlToID(path, false); };
    {
        Broadcaster announcements;
        MBMetadataDatabaseStream earlier(String(folder.path().c_str()), 0, &announcements,
            MBMetadataDatabaseStream::Threading::CallersThread);
        for (const Case& c : cases) {
            MBMetadata* record = newRecord({ { rating, "1" } });
            record->setEdited(city, MBMetadata::stringToKey("Oslo"));
            earlier.setMetadataForURL(idOf(pathOf(c)), pathOf(c), record);
        }
    }
    auto* store = new HeldBackStore(folder.path());
    for (const Case& c : cases) {
        int id = idOf(pathOf(c));
        if (!c.before.empty())
            store->editFields(id, c.before, 100);
        store->markWritten(id, keysOf(c.written));
        if (!c.after.empty())
            store->editFields(id, c.after, 200);
        store->catchUp(id);
        MBMetadata* record = store->metadataForURL(id);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(textsOf(*record), c.expected) << c.name;
        EXPECT_EQ(record->unwrittenFields, c.unwritten) << c.name;
        record->release();
    }
    // A file without a record has nothing to unmark and gets none.
    int unknown = idOf(String("/w/unknown.jpg"));
    store->markWritten(unknown, keysOf({ { city, "Oslo" } }));
    store->catchUp(unknown);
    MBMetadata* none = store->metadataForURL(unknown);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_TRUE(none->unwrittenFields.empty());
    none->release();
    MBMetadataDatabase::cleanup();
    MediaServer::cleanup();
}

// Edits of keyword lists by their words, given before the record is read, go onto the words the
// record brings, one edit after the other; each edit learns what it replaced as it goes on.
TEST(MBMetadataDatabaseTest, EditsOfKeywordWordsGoOntoTheWordsTheRecordBrings)
{
    const int rating = StaticMetadata_IPTCXapRating;
    const int iptc = StaticMetadata_IPTCKeywords;
    const int subject = StaticMetadata_DCSUBJECT;
    auto words = [](std::vector<const char*> added, std::vector<const char*> removed) {
        KeywordListEdit edit;
        for (const char* word : added)
            edit.added.push_back(String(word));
        for (const char* word : removed)
            edit.removed.push_back(String(word));
        return std::optional<String>(edit.text());
    };
    // Under a mark, or undoing the edit of one, as the keywords panel gives them to files not read.
    auto marked = [&](std::vector<const char*> added, std::vector<const char*> removed, const char* mark, const char* undoes) {
        KeywordListEdit edit = KeywordListEdit::ofText(*words(added, removed));
        edit.mark = String(mark);
        edit.undoes = String(undoes);
        return std::optional<String>(edit.text());
    };
    const int iptcWords = KeywordListEdit::editFieldOf(iptc);
    const int subjectWords = KeywordListEdit::editFieldOf(subject);
    struct Case {
        const char* name;
        std::vector<MetadataFieldEdits> edits;
        std::map<int, std::string> expected;
        // Per edit, the value of its field that it replaced.
        std::vector<std::pair<int, std::optional<std::string>>> replaced;
    };
    // Each file's chunk holds Keywords "base;sea" and Rating "1".
    const Case cases[] = {
        { "added", { { { iptcWords, words({ "Mountain" }, {}) } } }, { { iptc, "base;sea;Mountain" }, { rating, "1" } },
            { { iptc, "base;sea" } } },
        { "removed-then-added", { { { iptcWords, words({}, { "sea" }) } }, { { iptcWords, words({ "sea", "x" }, {}) } } },
            { { iptc, "base;sea;x" }, { rating, "1" } }, { { iptc, "base;sea" }, { iptc, "base" } } },
        { "whole-then-words", { { { iptc, String("a;b") } }, { { iptcWords, words({}, { "a" }) } } },
            { { iptc, "b" }, { rating, "1" } }, { { iptc, "base;sea" }, { iptc, "a;b" } } },
        { "words-then-whole", { { { iptcWords, words({ "m" }, {}) } }, { { iptc, String("z") } } },
            { { iptc, "z" }, { rating, "1" } }, { { iptc, "base;sea" }, { iptc, "base;sea;m" } } },
        // A list the record lacks takes the words added alone.
        { "lacking", { { { subjectWords, words({ "m" }, { "sea" }) } } }, { { iptc, "base;sea" }, { subject, "m" }, { rating, "1" } },
            { { subject, std::nullopt } } },
        { "ratings", { { { rating, String("4") } }, { { rating, String("5") } } }, { { iptc, "base;sea" }, { rating, "5" } },
            { { rating, "1" }, { rating, "4" } } },
        // An undo goes by what the list held before the edit it undoes: a word the list held
        // stays, one it lacked goes, and a word it held comes back.
        { "added-undone", { { { iptcWords, marked({ "sea", "m" }, {}, "k-added", "") } }, { { iptcWords, marked({}, { "sea", "m" }, "", "k-added") } } },
            { { iptc, "base;sea" }, { rating, "1" } }, { { iptc, "base;sea" }, { iptc, "base;sea;m" } } },
        { "removed-undone", { { { iptcWords, marked({}, { "sea", "z" }, "k-removed", "") } }, { { iptcWords, marked({ "sea", "z" }, {}, "", "k-removed") } } },
            { { iptc, "base;sea" }, { rating, "1" } }, { { iptc, "base;sea" }, { iptc, "base" } } },
        // Given back at a start without its edit, which the record never took: nothing to undo.
        { "undone-alone", { { { iptcWords, marked({}, { "sea" }, "", "k-never-taken") } } }, { { iptc, "base;sea" }, { rating, "1" } },
            { { iptc, "base;sea" } } },
    };
    TemporaryFolder temporary;
    std::string container = temporary.path() + "/metadata2.mtd";
    std::string header = temporary.path() + "/metadata2.hmt";
    std::string payload = be32(2) + be32(iptc) + text("base;sea") + be32(rating) + text("1") + be32(0) + be32(0);
    std::map<std::string, std::string> chunks;
    for (const Case& c : cases)
        chunks["/d/k" + std::string(c.name) + ".x"] = "HDCK" + payload + "CEND";
    writeChunks(container, header, chunks);
    Broadcaster broadcaster;
    MBMetadataDatabaseStream shard(String(temporary.path().c_str()), 2, &broadcaster,
        MBMetadataDatabaseStream::Threading::CallersThread);
    int urlID = 0;
    for (const Case& c : cases) {
        String path(("/d/k" + std::string(c.name) + ".x").c_str());
        ++urlID;
        std::vector<ReplacedValues*> tickets;
        for (const MetadataFieldEdits& edits : c.edits) {
            tickets.push_back(new ReplacedValues);
            tickets.back()->retain();
            shard.editFields(urlID, path, edits, 100, tickets.back());
        }
        std::optional<String> value;
        EXPECT_FALSE(tickets[0]->valueOf(c.replaced[0].first, value)) << c.name << ": unknown before the read";
        shard.load(urlID);
        MBMetadata* record = shard.metadataForURL(urlID, path);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(textsOf(*record), c.expected) << c.name;
        std::set<std::string> shown;
        for (int key : record->keywords)
            shown.insert(KeywordKeys::keyToString(key).asCString());
        std::set<std::string> held;
        for (int list : { iptc, subject })
            if (auto text = c.expected.find(list); text != c.expected.end())
                for (const String& word : KeywordListEdit::wordsOf(String(text->second.c_str())))
                    held.insert(word.asCString());
        // The chunk's own keywords stand for no list here: only an edit of a list sets them.
        if (std::string(c.name) != "ratings")
            EXPECT_EQ(shown, held) << c.name << ": the keywords follow the lists";
        record->release();
        for (size_t index = 0; index < tickets.size(); ++index) {
            auto [field, expected] = c.replaced[index];
            ASSERT_TRUE(tickets[index]->valueOf(field, value)) << c.name << " " << index;
            EXPECT_EQ(value ? std::optional<std::string>(value->asCString()) : std::nullopt, expected) << c.name << " " << index;
            tickets[index]->release();
        }
    }
}

// Edits given on a file's own values, for a file never read: the empty record held for it is not
// the file's, and a marked edit, with the edits given after it, waits until the file's values
// come, by a read of the file or by a write that took the edit on the file. Each undo then goes
// by what the file held before the edit.
TEST(MBMetadataDatabaseTest, MarkedEditsOnAFilesOwnValuesWaitForThemWhileTheRecordIsNotTheFiles)
{
    const int iptc = StaticMetadata_IPTCKeywords;
    const int rating = StaticMetadata_IPTCXapRating;
    const int headline = StaticMetadata_IPTCHeadline;
    const int iptcWords = KeywordListEdit::editFieldOf(iptc);
    auto wordEdit = [iptcWords](std::vector<String> added, std::vector<String> removed, const char* mark, const char* undoes) {
        return MetadataFieldEdits { { iptcWords, KeywordListEdit { added, removed, String(mark), String(undoes) }.text() } };
    };
    const String read("/d/read.x");
    const String written("/d/written.x");
    const String cut("/d/cut.x");
    TemporaryFolder temporary;
    Broadcaster broadcaster;
    // The shard names the chunk by the path it was given.
    auto heldOf = [](MBMetadataDatabaseStream& shard, int urlID, const String& path) {
        if (MBMetadata* held = shard.metadataForURL(urlID, path))
            return held;
        shard.load(urlID);
        MBMetadata* record = shard.metadataForURL(urlID, path);
        EXPECT_NE(record, nullptr) << path.asCString();
        return record;
    };
    auto waitingOf = [](MBMetadataDatabaseStream& shard, int urlID) {
        long long madeAt = 0;
        return shard.editsWaitingForFileValues(urlID, madeAt);
    };
    std::map<int, MetadataFieldEdits> added;
    {
        MBMetadataDatabaseStream shard(String(temporary.path().c_str()), 2, &broadcaster,
            MBMetadataDatabaseStream::Threading::CallersThread);
        for (auto [urlID, path] : { std::pair { 1, read }, std::pair { 2, written }, std::pair { 3, cut } }) {
            SCOPED_TRACE(path.asCString());
            heldOf(shard, urlID, path)->release();
            added[urlID] = wordEdit({ String("Tundra"), String("Steppe") }, {}, ("k-own-" + std::to_string(urlID)).c_str(), "");
            // A whole value given before goes on; the edit of words, and a value given after it,
            // wait, shown but marked for no write.
            shard.editFields(urlID, path, { { rating, String("3") } }, 100);
            shard.editFieldsOnFileValues(urlID, path, added[urlID], 100);
            shard.editFields(urlID, path, { { headline, String("Dawn") } }, 100);
            MBMetadata* record = heldOf(shard, urlID, path);
            EXPECT_EQ(textsOf(*record), (std::map<int, std::string> { { rating, "3" }, { iptc, "Tundra;Steppe" }, { headline, "Dawn" } }));
            EXPECT_EQ(wordsOf(*record), (std::set<std::string> { "Tundra", "Steppe" }));
            EXPECT_EQ(record->unwrittenFields, std::set<int> { rating });
            record->release();
            EXPECT_EQ(waitingOf(shard, urlID), (std::vector<MetadataFieldEdits> { added[urlID], { { headline, String("Dawn") } } }));
        }

        // Given before the record is loaded, an edit finds at the load that no chunk held it.
        const String late("/d/late.x");
        shard.editFields(4, late, wordEdit({ String("Tundra") }, {}, "k-own-4", ""), 100);
        MBMetadata* loaded = heldOf(shard, 4, late);
        EXPECT_EQ(textsOf(*loaded), (std::map<int, std::string> { { iptc, "Tundra" } })) << "shown";
        EXPECT_FALSE(loaded->unwrittenFields.contains(iptc));
        loaded->release();
        EXPECT_EQ(waitingOf(shard, 4).size(), 1u);

        // The file's read, merged into the record, brings its words: the edits go onto them.
        MBMetadata* held = heldOf(shard, 1, read);
        MBMetadata* fromFile = held->duplicate();
        fromFile->fields[iptc] = MBMetadata::stringToKey(String("Fjord;Tundra"));
        EXPECT_TRUE(shard.replaceMetadataForURL(1, read, held, fromFile));
        held->release();
        // Another record stored meanwhile is not the file's: the edits still wait.
        held = heldOf(shard, 2, written);
        MBMetadata* rated = held->duplicate();
        rated->fields[rating] = MBMetadata::stringToKey(String("4"));
        shard.setMetadataForURL(2, written, rated);
        held->release();
        EXPECT_EQ(waitingOf(shard, 2).size(), 2u);
        // The writer took the words on the file's, which held Tundra, and tells what they became.
        KeywordListEdit::ofText(added[2].begin()->second.value())
            .appliedToList(ValuesBeforeEdit::Holder::File, iptc, { String("Tundra"), String("Fjord") });
        MetadataFields wrote = keysOf({ { iptc, "Tundra;Fjord;Steppe" } });
        wrote[iptcWords] = MBMetadata::stringToKey(added[2].begin()->second.value());
        shard.markWritten(2, written, wrote);

        const std::map<int, std::map<int, std::string>> taken {
            { 1, { { iptc, "Fjord;Tundra;Steppe" }, { rating, "3" }, { headline, "Dawn" } } },
            { 2, { { iptc, "Tundra;Fjord;Steppe" }, { rating, "4" }, { headline, "Dawn" } } },
        };
        const std::map<int, std::set<int>> unwritten { { 1, { iptc, rating, headline } }, { 2, { rating, headline } } };
        const std::map<int, std::string> undone { { 1, "Fjord;Tundra" }, { 2, "Tundra;Fjord" } };
        for (auto [urlID, path] : { std::pair { 1, read }, std::pair { 2, written } }) {
            SCOPED_TRACE(path.asCString());
            MBMetadata* record = heldOf(shard, urlID, path);
            EXPECT_EQ(textsOf(*record), taken.at(urlID));
            EXPECT_EQ(record->unwrittenFields, unwritten.at(urlID));
            EXPECT_EQ(wordsOf(*record), (std::set<std::string> { "Fjord", "Tundra", "Steppe" }));
            record->release();
            EXPECT_TRUE(waitingOf(shard, urlID).empty());
            // The undo keeps Tundra, which the file held before the edit: at once on the values
            // read, and on the other's as the writer takes it on the file.
            MetadataFieldEdits undo = wordEdit({}, { String("Tundra"), String("Steppe") }, "", ("k-own-" + std::to_string(urlID)).c_str());
            shard.editFields(urlID, path, undo, 100);
            EXPECT_EQ(waitingOf(shard, urlID).size(), urlID == 2 ? 1u : 0u) << "the record read from the file holds its values";
            if (urlID == 2) {
                std::vector<String> words = KeywordListEdit::ofText(undo.begin()->second.value())
                    .appliedToList(ValuesBeforeEdit::Holder::File, iptc, { String("Tundra"), String("Fjord"), String("Steppe") });
                MetadataFields undoWritten = keysOf({ { iptc, KeywordListEdit::joined(words).asCString() } });
                undoWritten[iptcWords] = MBMetadata::stringToKey(undo.begin()->second.value());
                shard.markWritten(2, written, undoWritten);
            }
            record = heldOf(shard, urlID, path);
            EXPECT_EQ(textsOf(*record)[iptc], undone.at(urlID));
            record->release();
        }
        EXPECT_TRUE(shard.holdsFileValues(1));
        EXPECT_FALSE(shard.holdsFileValues(2)) << "a write brings the values it wrote, not the file's others";

        // A whole value given back with a file's marked edits waits with them, also on the file's
        // values, until the write that took it.
        const String given("/d/given.x");
        MBMetadata* beforeRead = heldOf(shard, 5, given);
        EXPECT_TRUE(shard.replaceMetadataForURL(5, given, beforeRead, newRecord({ { headline, "Dusk" } })));
        beforeRead->release();
        EXPECT_TRUE(shard.holdsFileValues(5));
        shard.editFieldsOnFileValues(5, given, { { headline, String("Noon") } }, 100, true);
        EXPECT_EQ(waitingOf(shard, 5).size(), 1u);
        MBMetadata* waitingRecord = heldOf(shard, 5, given);
        EXPECT_EQ(textsOf(*waitingRecord)[headline], "Noon") << "shown";
        EXPECT_TRUE(waitingRecord->unwrittenFields.empty());
        waitingRecord->release();
        shard.markWritten(5, given, keysOf({ { headline, "Noon" } }));
        EXPECT_TRUE(waitingOf(shard, 5).empty());
        waitingRecord = heldOf(shard, 5, given);
        EXPECT_EQ(textsOf(*waitingRecord)[headline], "Noon");
        EXPECT_TRUE(waitingRecord->unwrittenFields.empty());
        waitingRecord->release();
        // The run ends with the third file's edits still waiting.
    }
    MBMetadataDatabaseStream shard(String(temporary.path().c_str()), 2, &broadcaster,
        MBMetadataDatabaseStream::Threading::CallersThread);
    MBMetadata* record = heldOf(shard, 3, cut);
    EXPECT_EQ(record->unwrittenFields, std::set<int> { rating }) << "no list made of the record's own to write whole";
    record->release();
    // Saved records tell whether they held the file's values.
    for (auto [urlID, path] : { std::pair { 1, read }, std::pair { 2, written } })
        heldOf(shard, urlID, path)->release();
    EXPECT_TRUE(shard.holdsFileValues(1));
    EXPECT_FALSE(shard.holdsFileValues(2));
    EXPECT_FALSE(shard.holdsFileValues(3));
    shard.editFields(3, cut, added[3], 100);
    EXPECT_EQ(waitingOf(shard, 3).size(), 1u) << "a record saved without the file's values still waits for them";
}

TEST(MBMetadataDatabaseTest, ARequestNotServedInTimeAnswersNoRecord)
{
    TemporaryFolder temporary;
    Broadcaster broadcaster;
    // No thread serves the request.
    MBMetadataDatabaseStream shard(String(temporary.path().c_str()), 2, &broadcaster,
        MBMetadataDatabaseStream::Threading::CallersThread);
    MBMetadata* record = nullptr;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(shard.requireMetadataNow(&record, 1, String("/d/alatea.x")));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(record, nullptr);
    EXPECT_GE(waited, MBMetadataDatabase::requireTimeout);
    EXPECT_LT(waited, MBMetadataDatabase::requireTimeout + 2.0);
    // A load after the time-out leaves the abandoned answer alone.
    shard.load(1);
    EXPECT_EQ(record, nullptr);
    // Loaded, the record is answered at once.
    EXPECT_TRUE(shard.requireMetadataNow(&record, 1, String("/d/alatea.x")));
    ASSERT_NE(record, nullptr);
    record->release();
}

TEST(MBMetadataDatabaseTest, LoadsAndChangesAreAnnounced)
{
    MetadataStoreFixture fixture;
    int known = fixture.idOf("/photos/known.jpg");
    store(fixture.store(), known, newRecord({ { StaticMetadata_IPTCCity, "Riga" } }));
    fixture.reopen();

    // Not loaded: null now, the record in a message later, empty when the file has none.
    int unknown = fixture.idOf("/photos/unknown.jpg");
    EXPECT_EQ(fixture.store()->metadataForURL(known), nullptr);
    EXPECT_EQ(fixture.store()->metadataForURL(unknown), nullptr);
    ASSERT_TRUE(fixture.log.waitForIDs(2));
    EXPECT_EQ(textsOf(fixture.log.lastRecord.at(known)), (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Riga" } }));
    EXPECT_TRUE(fixture.log.lastRecord.at(unknown).isEmpty());
    MBMetadata* loaded = fixture.store()->metadataForURL(known);
    ASSERT_NE(loaded, nullptr);
    loaded->release();

    // A removal is silent.
    size_t before = fixture.log.idCount();
    store(fixture.store(), known, nullptr);
    EXPECT_EQ(fixture.store()->metadataForURL(known), nullptr);
    ASSERT_TRUE(fixture.log.waitForIDs(before + 1));
    EXPECT_TRUE(fixture.log.lastRecord.at(known).isEmpty());
}

TEST(MBMetadataDatabaseTest, AnnouncementsComeInBatchesOfAHundredAndOne)
{
    MetadataStoreFixture fixture;
    // Announced straight to an idle shard, so that its thread does not flush in between.
    MBMetadataDatabaseStream* shard = fixture.store()->urlToDB(String("/many/a"));
    MBMetadata* record = newRecord({ { StaticMetadata_IPTCCity, "x" } });
    record->retain();
    std::vector<int> ids;
    for (int index = 0; index < 101; ++index)
        ids.push_back(fixture.idOf("/many/a" + std::to_string(index) + "/a"));
    for (int id : ids)
        shard->sendMessage(id, record);
    ASSERT_TRUE(fixture.log.waitForIDs(101));
    EXPECT_EQ(fixture.log.batchesSoFar(), std::vector<std::vector<int>> { ids });

    for (int index = 0; index < 5; ++index)
        shard->sendMessage(ids[size_t(index)], record);
    // Going idle sends what is there: a partial message, in order (the shard may go idle on its
    // own before the wake, from the signal the first batch left).
    shard->wake();
    ASSERT_TRUE(fixture.log.waitForIDs(106));
    std::vector<std::vector<int>> batches = fixture.log.batchesSoFar();
    ASSERT_GE(batches.size(), 2u);
    std::vector<int> partial;
    for (size_t batch = 1; batch < batches.size(); ++batch)
        partial.insert(partial.end(), batches[batch].begin(), batches[batch].end());
    EXPECT_EQ(partial, std::vector<int>(ids.begin(), ids.begin() + 5));
    record->release();
}

TEST(MBMetadataDatabaseTest, MovingGivesTheRecordToTheNewPath)
{
    MetadataStoreFixture fixture;
    int from = fixture.idOf("/old/place.jpg"), to = fixture.idOf("/new/other.jpg");
    store(fixture.store(), from, newRecord({ { StaticMetadata_IPTCCity, "Kyiv" } }));
    fixture.reopen();
    fixture.store()->moveMetadata(from, to);
    int blank = fixture.idOf("/old/blank.jpg"), blankTo = fixture.idOf("/new/blank.jpg");
    fixture.store()->moveMetadata(blank, blankTo);
    fixture.reopen();
    EXPECT_TRUE(fixture.recordOf(from).isEmpty());
    EXPECT_EQ(textsOf(fixture.recordOf(to)), (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Kyiv" } }));
    EXPECT_TRUE(fixture.recordOf(blankTo).isEmpty());
    float loading = -1, saving = -1;
    fixture.store()->stats(loading, saving);
    EXPECT_EQ(loading, 0.0f);
    EXPECT_EQ(saving, 0.0f);
}

TEST(MBMetadataDatabaseTest, AFileThatKeepsItsIdTakesItsRecordAlong)
{
    struct Case {
        const char* from;
        const char* to;
        bool saveFirst;
    };
    // "photo" and "pato" share a shard, "IMG_0001" is in another one.
    const Case cases[] = {
        { "/m/photo.jpg", "/n/IMG_0001.jpg", true },
        { "/m/photo2.jpg", "/n/IMG_0002.jpg", false },
        { "/m/photo3.jpg", "/m/pato3.jpg", true },
        { "/m/photo4.jpg", "/m/pato4.jpg", false },
    };
    MetadataStoreFixture fixture;
    ASSERT_EQ(MBMetadataDatabase::shardNumberOf("/m/photo3.jpg"), MBMetadataDatabase::shardNumberOf("/m/pato3.jpg"));
    ASSERT_NE(MBMetadataDatabase::shardNumberOf("/m/photo.jpg"), MBMetadataDatabase::shardNumberOf("/n/IMG_0001.jpg"));
    for (const Case& c : cases) {
        int id = fixture.idOf(c.from);
        store(fixture.store(), id, newRecord({ { StaticMetadata_IPTCCity, c.to } }));
        if (c.saveFirst)
            fixture.reopen();
        // As the media server does it: the id names the new path, then the record follows.
        MediaServer::server()->startMovingMediaPath(id, c.from, c.to);
        MediaServer::server()->endMovingMediaPath(id, c.from, c.to, true);
        fixture.store()->moveMetadata(id, String(c.from), String(c.to));
        EXPECT_EQ(textsOf(fixture.recordOf(id)).at(StaticMetadata_IPTCCity), c.to) << c.from;
    }
    fixture.reopen();
    for (const Case& c : cases) {
        int id = fixture.idOf(c.to);
        EXPECT_EQ(textsOf(fixture.recordOf(id)), (std::map<int, std::string> { { StaticMetadata_IPTCCity, c.to } })) << c.to;
        // A new file at the old path finds no record of its own.
        EXPECT_TRUE(fixture.recordOf(fixture.idOf(c.from)).isEmpty()) << c.from;
    }
}

// A file moved while edits wait for its own values (a rating given before its values were
// read) takes them along: they stayed with the old path's shard, and the write of the moved
// file wrote the value before them.
TEST(MBMetadataDatabaseTest, AMovedFileTakesTheEditsWaitingForItsValuesAlong)
{
    const int headline = StaticMetadata_IPTCHeadline;
    const int city = StaticMetadata_IPTCCity;
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = { { "/m/photo6.jpg", "/n/IMG_0006.jpg" }, { "/m/photo7.jpg", "/m/pato7.jpg" } };
    MetadataStoreFixture fixture;
    ASSERT_EQ(MBMetadataDatabase::shardNumberOf("/m/photo7.jpg"), MBMetadataDatabase::shardNumberOf("/m/pato7.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        int id = fixture.idOf(c.from);
        store(fixture.store(), id, newRecord({ { city, "Lima" } }));
        fixture.store()->editFieldsOnFileValues(id, { { headline, String("Noon") } }, 100, true);
        long long madeAt = 0;
        ASSERT_EQ(fixture.store()->editsWaitingForFileValues(id, madeAt).size(), 1u);

        MediaServer::server()->startMovingMediaPath(id, c.from, c.to);
        MediaServer::server()->endMovingMediaPath(id, c.from, c.to, true);
        fixture.store()->moveMetadata(id, String(c.from), String(c.to));

        EXPECT_EQ(fixture.store()->editsWaitingForFileValues(id, madeAt),
            (std::vector<MetadataFieldEdits> { { { headline, String("Noon") } } }));
        EXPECT_EQ(textsOf(fixture.recordOf(id)), (std::map<int, std::string> { { city, "Lima" }, { headline, "Noon" } }));
        // The write that took it on the moved file ends its wait.
        fixture.store()->markWritten(id, keysOf({ { headline, "Noon" } }));
        EXPECT_TRUE(fixture.store()->editsWaitingForFileValues(id, madeAt).empty());
        EXPECT_TRUE(fixture.recordOf(id).unwrittenFields.empty());
    }
}

TEST(MBMetadataDatabaseTest, ChangesOfAShardThatCannotBeOpenedAreKeptAndTriedAgain)
{
    MetadataStoreFixture fixture;
    const std::string path = "/m/photo.jpg";
    int shard = MBMetadataDatabase::shardNumberOf(String(path.c_str()));
    fixture.close();
    std::filesystem::remove(fixture.shardFile(shard, ".mtd"));
    std::filesystem::remove(fixture.shardFile(shard, ".hmt"));
    // A folder where the file should be: no open succeeds, whoever runs the test.
    std::filesystem::create_directory(fixture.shardFile(shard, ".mtd"));
    fixture.open();
    int id = fixture.idOf(path);
    store(fixture.store(), id, newRecord({ { StaticMetadata_IPTCCity, "Lima" } }));
    ASSERT_TRUE(eventually([&] { return fixture.store()->problems().find("cannot be written") != std::string::npos; }))
        << fixture.store()->problems();
    // What would be lost if the program ended now.
    EXPECT_TRUE(eventually([&] { return fixture.store()->unsavedChanges().records == 1; }));
    EXPECT_NE(fixture.store()->unsavedChanges().why.find("cannot be written"), std::string::npos);
    // Told to the user in their own words, from its cause and file.
    std::vector<MBMetadataDatabase::UnsavedChanges::Cause> causes = fixture.store()->unsavedChanges().causes;
    ASSERT_EQ(causes.size(), 1u);
    EXPECT_FALSE(causes[0].damaged);
    EXPECT_EQ(causes[0].file.asCString(), fixture.shardFile(shard, ".mtd"));

    std::filesystem::remove(fixture.shardFile(shard, ".mtd"));
    fixture.store()->periodicalCheck();
    EXPECT_TRUE(eventually([&] { return fixture.store()->problems().empty(); })) << fixture.store()->problems();
    EXPECT_TRUE(eventually([&] { return fixture.store()->unsavedChanges().records == 0; }));
    fixture.reopen();
    EXPECT_EQ(textsOf(fixture.recordOf(id)), (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Lima" } }));
}

TEST(MBMetadataDatabaseTest, SavedRecordsAreFoundInTheFilesWhileTheStoreRuns)
{
    MetadataStoreFixture fixture;
    const std::string path = "/m/photo.jpg";
    int shard = MBMetadataDatabase::shardNumberOf(String(path.c_str()));
    store(fixture.store(), fixture.idOf(path), newRecord({ { StaticMetadata_IPTCCity, "Oruro" } }));
    // What a crash would leave: the files as they are now on disk.
    TemporaryFolder copies;
    std::string container = copies / "copy.mtd", header = copies / "copy.hmt";
    auto onDisk = [&] {
        std::error_code ignored;
        std::filesystem::copy_file(fixture.shardFile(shard, ".mtd"), container, std::filesystem::copy_options::overwrite_existing, ignored);
        std::filesystem::copy_file(fixture.shardFile(shard, ".hmt"), header, std::filesystem::copy_options::overwrite_existing, ignored);
        return chunkBytes(container, header, MBMetadataDatabaseStream::metadataChunkType, path).find("Oruro") != std::string::npos;
    };
    EXPECT_TRUE(eventually(onDisk));
}

// A run of changes that come one by one (as a batch move gives them) is named in the header on
// the disk after each, so that a killed program finds every record, but that header is synced
// to the disk once the run pauses, not once per change.
TEST(MBMetadataDatabaseTest, ARunOfChangesIsSyncedToTheDiskOnceItPauses)
{
    MetadataStoreFixture fixture;
    std::vector<std::string> paths;
    int shard = MBMetadataDatabase::shardNumberOf(String("/m/p0.jpg"));
    for (int i = 0; paths.size() < 60; ++i) {
        std::string path = "/m/p" + std::to_string(i) + ".jpg";
        if (MBMetadataDatabase::shardNumberOf(String(path.c_str())) == shard)
            paths.push_back(path);
    }
    std::string shardFolder = std::filesystem::path(fixture.shardFile(shard, ".hmt")).parent_path();
    std::atomic<int> folderSyncs { 0 };
    FolderSyncBatch::watchSyncs([&](const std::string& folder) { folderSyncs += folder == shardFolder; });
    for (const std::string& path : paths) {
        store(fixture.store(), fixture.idOf(path), newRecord({ { StaticMetadata_IPTCCity, "Oruro " + path } }));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // What a kill would leave: the files as they are now.
    TemporaryFolder copies;
    std::string container = copies / "copy.mtd", header = copies / "copy.hmt";
    auto everyRecordOnTheFiles = [&] {
        std::error_code ignored;
        auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(fixture.shardFile(shard, ".mtd"), container, overwrite, ignored);
        std::filesystem::copy_file(fixture.shardFile(shard, ".hmt"), header, overwrite, ignored);
        for (const std::string& path : paths)
            if (chunkBytes(container, header, MBMetadataDatabaseStream::metadataChunkType, path).find("Oruro " + path)
                == std::string::npos)
                return false;
        return true;
    };
    EXPECT_TRUE(eventually(everyRecordOnTheFiles));
    EXPECT_TRUE(eventually([&] { return folderSyncs.load() > 0; }, 5.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    FolderSyncBatch::watchSyncs(nullptr);
    // Once per pause: a loaded machine may pause the run now and then, never once per record.
    EXPECT_LE(folderSyncs.load(), 5);
}

// A field registered while the store runs is named in the field shard's header on the disk soon
// after, as a record is, so that a killed program finds its field table: a table written into a
// shard that no record named since left a container without a header, set aside at the next start.
TEST(MBMetadataDatabaseTest, AFieldRegisteredIsNamedInTheHeaderAKillLeaves)
{
    MetadataStoreFixture fixture;
    ASSERT_TRUE(fixture.store()->registerMetadataField(0x06000110, "Model"));
    TemporaryFolder copies;
    std::string container = copies / "copy.mtd", header = copies / "copy.hmt";
    auto tableOnTheFiles = [&] {
        std::error_code ignored;
        auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(fixture.shardFile(0, ".mtd"), container, overwrite, ignored);
        std::filesystem::copy_file(fixture.shardFile(0, ".hmt"), header, overwrite, ignored);
        return chunkBytes(container, header, MBMetadataDatabaseStream::fieldsChunkType, "0").find("Model")
            != std::string::npos;
    };
    EXPECT_TRUE(eventually(tableOnTheFiles));
}

// The session ends and the process with it, without the store's shutdown: once the store said
// its files are closed, each shard's container and header on disk hold its records.
TEST(MBMetadataDatabaseTest, ClosingForTheEndLeavesEveryRecordInTheFiles)
{
    MetadataStoreFixture fixture;
    const std::map<std::string, std::string> cities { { "/m/photo.jpg", "Oruro" }, { "/m/x/other.tif", "Sucre" } };
    for (auto& [path, city] : cities)
        store(fixture.store(), fixture.idOf(path), newRecord({ { StaticMetadata_IPTCCity, city } }));
    ASSERT_TRUE(fixture.store()->saveAndCloseForEnd(5.0));
    for (auto& [path, city] : cities) {
        int shard = MBMetadataDatabase::shardNumberOf(String(path.c_str()));
        std::string bytes = chunkBytes(fixture.shardFile(shard, ".mtd"), fixture.shardFile(shard, ".hmt"),
            MBMetadataDatabaseStream::metadataChunkType, path);
        EXPECT_NE(bytes.find(city), std::string::npos) << path;
    }
}

TEST(MBMetadataDatabaseTest, UrgentBatchesReplaceOnlyTheirShards)
{
    MetadataStoreFixture fixture;
    std::set<int> ids { fixture.idOf("/u/a.jpg"), fixture.idOf("/u/b.jpg"), fixture.idOf("/u/bb.jpg") };
    fixture.store()->requireMetadataNow(ids);
    ASSERT_TRUE(fixture.log.waitForIDs(3));
    std::set<int> announced;
    for (auto& batch : fixture.log.batchesSoFar())
        announced.insert(batch.begin(), batch.end());
    EXPECT_EQ(announced, ids);
}

TEST(MBMetadataDatabaseTest, FieldTableKeepsDiscoveredFieldsAcrossRestarts)
{
    MetadataStoreFixture fixture;
    EXPECT_EQ(fixture.store()->metadataFieldToString(StaticMetadata_Rate), "Rate");
    EXPECT_TRUE(fixture.store()->registerMetadataField(StaticMetadata_EXIFOrientation, "Orientation"));
    EXPECT_FALSE(fixture.store()->registerMetadataField(StaticMetadata_EXIFOrientation, "Other"));
    fixture.reopen();
    EXPECT_EQ(fixture.store()->metadataFieldToString(StaticMetadata_EXIFOrientation), "Orientation");
    std::vector<int> order;
    fixture.store()->grabMetadataID(order, false);
    EXPECT_NE(std::find(order.begin(), order.end(), StaticMetadata_EXIFOrientation), order.end());
}

// Damaged files: a clear error, nothing written over them, and the other shards unharmed.
class DamagedShardTest : public testing::Test {
protected:
    // Shard 2 ("a" + "a") holds a record; shard 12 ("f" + "f") another.
    void SetUp() override
    {
        damagedID = fixture.idOf("/d/a.jpg");
        soundID = fixture.idOf("/d/f.jpg");
        store(fixture.store(), damagedID, newRecord({ { StaticMetadata_IPTCCity, "Lima" } }));
        store(fixture.store(), soundID, newRecord({ { StaticMetadata_IPTCCity, "Quito" } }));
        fixture.close();
    }

    // Reopens, edits both records, closes, and checks that shard 2's files kept their bytes.
    void expectShardRefusedAndUntouched()
    {
        std::string container = readBytes(fixture.shardFile(2, ".mtd"));
        std::string header = readBytes(fixture.shardFile(2, ".hmt"));
        fixture.open();
        EXPECT_NE(fixture.store()->problems().find("metadata2.mtd"), std::string::npos) << fixture.store()->problems();
        EXPECT_TRUE(fixture.recordOf(damagedID).isEmpty());
        EXPECT_EQ(textsOf(fixture.recordOf(soundID)).at(StaticMetadata_IPTCCity), "Quito");
        EXPECT_EQ(fixture.store()->unsavedChanges().records, 0);
        store(fixture.store(), damagedID, newRecord({ { StaticMetadata_IPTCCity, "Cusco" } }));
        store(fixture.store(), soundID, newRecord({ { StaticMetadata_IPTCCity, "Cuenca" } }));
        // Kept in memory only: the change to the damaged shard would be lost, and why is told.
        EXPECT_TRUE(eventually([&] { return fixture.store()->unsavedChanges().records == 1; }));
        EXPECT_NE(fixture.store()->unsavedChanges().why.find("metadata2.mtd"), std::string::npos);
        std::vector<MBMetadataDatabase::UnsavedChanges::Cause> causes = fixture.store()->unsavedChanges().causes;
        ASSERT_EQ(causes.size(), 1u);
        EXPECT_TRUE(causes[0].damaged);
        EXPECT_EQ(causes[0].file.asCString(), fixture.shardFile(2, ".mtd"));
        fixture.reopen();
        EXPECT_EQ(textsOf(fixture.recordOf(soundID)).at(StaticMetadata_IPTCCity), "Cuenca");
        fixture.close();
        EXPECT_EQ(readBytes(fixture.shardFile(2, ".mtd")), container);
        EXPECT_EQ(readBytes(fixture.shardFile(2, ".hmt")), header);
        fixture.open();
    }

    MetadataStoreFixture fixture;
    int damagedID { 0 };
    int soundID { 0 };
};

TEST_F(DamagedShardTest, TruncatedHeaderFileIsRefused)
{
    std::string header = readBytes(fixture.shardFile(2, ".hmt"));
    MetadataFixtures::writeFile(fixture.shardFile(2, ".hmt"), header.substr(0, header.size() / 2));
    expectShardRefusedAndUntouched();
}

TEST_F(DamagedShardTest, ContainerThatIsNoContainerIsRefused)
{
    MetadataFixtures::writeFile(fixture.shardFile(2, ".mtd"), "this is not a chunk container at all, just text");
    expectShardRefusedAndUntouched();
}

TEST_F(DamagedShardTest, ContainerWithoutItsHeaderIsKeptAside)
{
    std::string container = readBytes(fixture.shardFile(2, ".mtd"));
    std::filesystem::remove(fixture.shardFile(2, ".hmt"));
    fixture.open();
    EXPECT_TRUE(fixture.recordOf(damagedID).isEmpty());
    store(fixture.store(), damagedID, newRecord({ { StaticMetadata_IPTCCity, "Arequipa" } }));
    fixture.reopen();
    EXPECT_EQ(textsOf(fixture.recordOf(damagedID)).at(StaticMetadata_IPTCCity), "Arequipa");
    EXPECT_EQ(readBytes(fixture.shardFile(2, ".mtd.unindexed")), container);
}

TEST_F(DamagedShardTest, BadlyFramedOrShortChunksLoadAsEmptyRecords)
{
    std::string payload = be32(1) + be32(StaticMetadata_IPTCCity) + text("Lima") + be32(0) + be32(0);
    std::string claimsTooMuch = be32(3) + be32(StaticMetadata_IPTCCity) + text("Lima") + be32(StaticMetadata_IPTCCountryPrimaryLocationName) + be32(999);
    const std::map<std::string, std::string> chunks {
        { "/d/asevena.x", "HDCKCEN" },
        { "/d/abadstarta.x", "HDCX" + payload + "CEND" },
        { "/d/abadenda.x", "HDCK" + payload + "CENX" },
        { "/d/aclaimsa.x", "HDCK" + claimsTooMuch + "CEND" },
    };
    writeChunks(fixture.shardFile(2, ".mtd"), fixture.shardFile(2, ".hmt"), chunks);
    std::string container = readBytes(fixture.shardFile(2, ".mtd"));
    fixture.open();
    for (const char* path : { "/d/asevena.x", "/d/abadstarta.x", "/d/abadenda.x" })
        EXPECT_TRUE(fixture.recordOf(fixture.idOf(path)).isEmpty()) << path;

    testing::internal::CaptureStdout();
    MBMetadata partial = fixture.recordOf(fixture.idOf("/d/aclaimsa.x"));
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Corrupted metadata"), std::string::npos);
    EXPECT_EQ(textsOf(partial), (std::map<int, std::string> { { StaticMetadata_IPTCCity, "Lima" } }));
    EXPECT_EQ(textsOf(fixture.recordOf(damagedID)).at(StaticMetadata_IPTCCity), "Lima");
    fixture.close();
    // Reading changed nothing in the file.
    EXPECT_EQ(readBytes(fixture.shardFile(2, ".mtd")), container);
    fixture.open();
}

TEST(MBMetadataRecordStoreTest, RatingAndKeywordConversionsStoreCopies)
{
    MetadataStoreFixture fixture;
    int urlID = fixture.idOf("/k/a.jpg");
    MBMetadata* original = newRecord({ { StaticMetadata_IPTCKeywords, "a;b" }, { StaticMetadata_DCSUBJECT, "b;;c;" } });
    original->retain();

    MBMetadata* rated = original->rateToMetadata(9, urlID);
    EXPECT_EQ(textsOf(*rated).at(StaticMetadata_IPTCXapRating), "9");
    EXPECT_EQ(rated->findRateFromMetadata(), 5);
    EXPECT_EQ(original->fields.count(StaticMetadata_IPTCXapRating), 0u);

    rated->metadataToKeywords(urlID);
    MBMetadata keyed = fixture.recordOf(urlID);
    EXPECT_EQ(wordsOf(keyed), (std::set<std::string> { "a", "b", "c" }));

    // The texts already hold the keywords: nothing changes, blanks and all.
    EXPECT_EQ(keyed.keywordsToMetadata(urlID), nullptr);

    struct Case {
        const char* what;
        std::map<int, std::string> texts;
        std::vector<const char*> removed;
        std::vector<const char*> added;
        std::map<int, std::string> expected;
    };
    const Case cases[] = {
        { "each text changes by the words changed only",
            { { StaticMetadata_IPTCKeywords, "a;b" }, { StaticMetadata_DCSUBJECT, "b;;c;" } }, { "a" }, { "d" },
            { { StaticMetadata_IPTCKeywords, "b;d" }, { StaticMetadata_DCSUBJECT, "b;c;d" } } },
        { "a text that keeps its words stays as it is",
            { { StaticMetadata_IPTCKeywords, "one" }, { StaticMetadata_DCSUBJECT, "alpha;beta" } }, { "one" }, {},
            { { StaticMetadata_IPTCKeywords, "" }, { StaticMetadata_DCSUBJECT, "alpha;beta" } } },
        { "a text the file lacks gains the new words only",
            { { StaticMetadata_DCSUBJECT, "alpha;beta" } }, {}, { "gamma" },
            { { StaticMetadata_IPTCKeywords, "gamma" }, { StaticMetadata_DCSUBJECT, "alpha;beta;gamma" } } },
        { "either text", { { StaticMetadata_IPTCKeywords, "base" } }, {}, { "World", "Europe" },
            { { StaticMetadata_IPTCKeywords, "base;World;Europe" }, { StaticMetadata_DCSUBJECT, "World;Europe" } } },
        { "and stays absent when words are only taken away",
            { { StaticMetadata_DCSUBJECT, "alpha;beta" } }, { "beta" }, {},
            { { StaticMetadata_DCSUBJECT, "alpha" } } },
        { "keywords without texts", {}, {}, { "x" },
            { { StaticMetadata_IPTCKeywords, "x" }, { StaticMetadata_DCSUBJECT, "x" } } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        MBMetadata* record = newRecord(test.texts);
        record->retain();
        record->rebuildKeywordsFromTexts();
        for (const char* word : test.removed)
            record->keywords.erase(KeywordKeys::stringToKey(String(word)));
        for (const char* word : test.added)
            record->keywords.insert(KeywordKeys::stringToKey(String(word)));
        MBMetadata* edited = record->keywordsToMetadata(urlID);
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(textsOf(*edited), test.expected);
        EXPECT_EQ(textsOf(fixture.recordOf(urlID)), test.expected) << "stored for the file";
        std::set<int> changed;
        for (auto& [field, text] : test.expected)
            if (!test.texts.contains(field) || test.texts.at(field) != text)
                changed.insert(field);
        EXPECT_EQ(edited->unwrittenFields, changed) << "only the texts that changed are to be written";
        EXPECT_EQ(edited->keywordsToMetadata(urlID), nullptr);
        edited->release();
        record->release();
    }

    MBMetadata none;
    none.fields[StaticMetadata_IPTCKeywords] = MBMetadata::stringToKey("");
    EXPECT_EQ(none.keywordsToMetadata(urlID), nullptr) << "no keywords in an empty text";
    for (MBMetadata* record : { original, rated })
        record->release();
}

TEST(MBMetadataDatabaseConcurrencyTest, ReadersAndAWriterAgreeOnTheLastRecord)
{
    MetadataStoreFixture fixture;
    std::vector<int> ids;
    for (int index = 0; index < 40; ++index)
        ids.push_back(fixture.idOf("/c/" + std::to_string(index) + ".jpg"));
    constexpr int rounds = 30;
    std::atomic<bool> writing { true };
    std::atomic<int> reads { 0 };
    std::atomic<int> readersStarted { 0 };
    std::thread writer([&] {
        // On a busy machine the readers may start late: the writes begin among them.
        while (readersStarted < 3)
            std::this_thread::yield();
        for (int round = 1; round <= rounds; ++round) {
            for (int id : ids)
                fixture.store()->setMetadataForURL(id, newRecord({ { StaticMetadata_IPTCCity, std::to_string(round) } }));
        }
        writing = false;
    });
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader) {
        readers.emplace_back([&, reader] {
            ++readersStarted;
            // One pass more once the writes are over, when every record is there.
            for (bool last = false; !last;) {
                last = !writing;
                for (size_t index = size_t(reader); index < ids.size(); index += 3) {
                    MBMetadata* record = nullptr;
                    if (reader == 0) {
                        fixture.store()->requireMetadataNow(&record, ids[index]);
                    } else {
                        record = fixture.store()->metadataForURL(ids[index]);
                    }
                    if (record) {
                        // Every record seen is whole: one of the rounds or the empty one.
                        EXPECT_LE(record->fields.size(), 1u);
                        record->release();
                        ++reads;
                    }
                }
            }
        });
    }
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_GT(reads.load(), 0);
    fixture.reopen();
    for (int id : ids)
        EXPECT_EQ(textsOf(fixture.recordOf(id)).at(StaticMetadata_IPTCCity), std::to_string(rounds));
}

// The writer unmarks what it wrote while the user keeps editing: no edit is lost, and what the
// user edited last stays marked.
TEST(MBMetadataDatabaseConcurrencyTest, UnmarkingWrittenFieldsLosesNoEditStoredMeanwhile)
{
    MetadataStoreFixture fixture;
    std::vector<int> ids;
    for (int index = 0; index < 8; ++index)
        ids.push_back(fixture.idOf("/r/" + std::to_string(index) + ".jpg"));
    const long long titleKey = MBMetadata::stringToKey("written");
    constexpr int rounds = 300;
    std::atomic<bool> editing { true };
    std::atomic<bool> writing { false };
    std::atomic<int> overwritten { 0 };
    std::thread user([&] {
        while (!writing)
            std::this_thread::yield();
        long long lastKey = 0;
        for (int round = 1; round <= rounds; ++round) {
            long long cityKey = MBMetadata::stringToKey(String(std::to_string(round).c_str()));
            for (int id : ids) {
                // Only this thread changes the city: the store still holds the one it set last.
                if (MBMetadata* now = fixture.store()->metadataForURL(id)) {
                    auto city = now->fields.find(StaticMetadata_IPTCCity);
                    if ((city == now->fields.end() ? 0 : city->second) != lastKey)
                        ++overwritten;
                    now->release();
                }
                MBMetadata* record = newRecord({});
                record->setEdited(StaticMetadata_IPTCObjectName, titleKey);
                record->setEdited(StaticMetadata_IPTCCity, cityKey);
                fixture.store()->setMetadataForURL(id, record);
            }
            lastKey = cityKey;
        }
        editing = false;
    });
    std::thread writer([&] {
        MetadataFields written;
        written[StaticMetadata_IPTCObjectName] = titleKey;
        while (editing) {
            for (int id : ids)
                fixture.store()->markWritten(id, written);
            writing = true;
        }
    });
    user.join();
    writer.join();
    EXPECT_EQ(overwritten.load(), 0);
    for (int id : ids) {
        MBMetadata back = fixture.recordOf(id);
        EXPECT_EQ(textsOf(back).at(StaticMetadata_IPTCCity), std::to_string(rounds));
        EXPECT_TRUE(back.unwrittenFields.contains(StaticMetadata_IPTCCity));
        // The catalogues hear the records in the order they were stored: the last one heard
        // is the one held.
        EXPECT_TRUE(eventually([&] {
            MBMetadata heard = fixture.log.recordAnnounced(id);
            return heard.fields == back.fields && heard.unwrittenFields == back.unwrittenFields;
        })) << id;
    }
    fixture.reopen();
    for (int id : ids)
        EXPECT_EQ(textsOf(fixture.recordOf(id)).at(StaticMetadata_IPTCCity), std::to_string(rounds));
}
