/*
 * Drives a metadata field table through filling, registration, storing and reading back, and
 * checks the order and names it reports. Most tests call setDefaultMetadataFields() first and then
 * compare the table's ids with the fixed list below, whole or from its end onward. Field names
 * depend on the global currentTextTable, which the fixture sets around each test. Stored fields
 * travel through a binary Data payload that has to be rewound before it is read. The last test
 * checks on its own how an id is split into its group.
 */
#include "core/Data.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFieldTable.h"
#include "platform/linux/Language.h"
#include "resources/TextTables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;

namespace {

// The display order of a first start in English.
const std::vector<int> englishDefaultOrder = {
    0x02000205, 0x02000250, 0x02000255, 0x0200026E, 0x02000219, 0x0200020F, 0x02000274, 0x02000269, 0x02000278,
    0x0200027A, 0x02000228, 0x02000273, 0x0200025A, 0x0200025C, 0x0200025F, 0x02000264, 0x02000265, 0x02000267,
    0x02000214, 0x0200020A, 0x02000237, 0x02001000, 0x02001001, 0x02001002, 0x02001003, 0x02001004, 0x02001005,
    0x02001006, 0x02001007, 0x02001008, 0x02001009, 0x02001010, 0x02001011, 0x02001012, 0x02001013, 0x02001014,
    0x02001015, 0x02001016, 0x03000001, 0x03000002, 0x03000003, 0x03000004, 0x03000005, 0x03000006, 0x03000007,
    0x0300000E, 0x03000008, 0x03000009, 0x0300000A, 0x0300000B, 0x0300000C, 0x0300000D, 0x04000001, 0x04000002,
    0x04000003, 0x04000004, 0x04000005, 0x04000006, 0x04000007, 0x04000008, 0x04000009, 0x0400000A, 0x0400000B,
    0x0400000C, 0x0400000D, 0x0400000E, 0x0400000F, 0x05000001, 0x05000003, 0x05000004, 0x05000005, 0x05000006,
    0x05000007, 0x05000008, 0x0500000F, 0x05000009, 0x0500000A, 0x0500000B, 0x0500000C, 0x0500000D, 0x0500000E,
    0x05000002,
};

// The top byte of an id is its group: exifMake and exifModel share 0x06, gpsAltitude is in 0x07,
// and userField has 0, the user group. The defaults name none of them, so registering one adds an
// entry.
constexpr int exifMake = 0x0600010F;
constexpr int exifModel = 0x06000110;
constexpr int gpsAltitude = 0x07000006;
constexpr int userField = 0x00000003;

// Each test starts in English and leaves the language as it found it.
class MetadataFieldTableTest : public testing::Test {
protected:
    // The table member is constructed before this body runs, so it exists before English is
    // chosen. That does no harm because names come in with setDefaultMetadataFields(), which the
    // tests call later.
    MetadataFieldTableTest() { currentTextTable = englishTranslateTable; }
    // The text table is a global that outlives the fixture, and the restart test switches it to
    // French.
    ~MetadataFieldTableTest() override { currentTextTable = englishTranslateTable; }

    static std::vector<int> orderOf(MetadataFieldTable& table)
    {
        std::vector<int> ids;
        table.grabMetadataID(ids, false);
        return ids;
    }

    // Returns the ids behind the 82 defaults. The table must already hold the defaults, or the
    // start iterator lies past the end. A user field sorts in among the defaults and would push
    // the last default into this tail.
    static std::vector<int> tailOf(MetadataFieldTable& table)
    {
        std::vector<int> ids = orderOf(table);
        return std::vector<int>(ids.begin() + long(englishDefaultOrder.size()), ids.end());
    }

    // The mode is set before writing, and the rewind lets the caller read the payload from its
    // first byte at once.
    static void save(MetadataFieldTable& table, Data& payload)
    {
        payload.mode = StreamModeBinary;
        table.writeFields(payload);
        payload.setPosition(0, StreamFromStart);
    }

    MetadataFieldTable table;
};

TEST_F(MetadataFieldTableTest, DefaultsGiveTheDisplayOrderAndNameTheFileInformation)
{
    table.setDefaultMetadataFields();
    EXPECT_EQ(orderOf(table), englishDefaultOrder);
    EXPECT_EQ(table.metadataFieldToString(StaticMetadata_Rate), "Rate");
    EXPECT_TRUE(table.metadataFieldExists(StaticMetadata_Rate));
    EXPECT_EQ(table.metadataFieldToString(StaticMetadata_PSCAPTIONWRITER), "Writer/editor");
    EXPECT_FALSE(table.metadataFieldExists(exifMake));
    EXPECT_EQ(table.metadataFieldToString(exifMake), "");
    // Filling in the defaults is no change worth storing; only a registration makes the table
    // dirty.
    EXPECT_FALSE(table.isDirty());
}

TEST_F(MetadataFieldTableTest, EmptyTableNamesNothing)
{
    EXPECT_TRUE(orderOf(table).empty());
    EXPECT_EQ(table.metadataFieldToString(StaticMetadata_Rate), "");
}

TEST_F(MetadataFieldTableTest, DiscoveredFieldsSortByGroupThenName)
{
    table.setDefaultMetadataFields();
    // Registered out of order on purpose. The group decides first, so Altitude comes last despite
    // its letter, and within EXIF the names give Make, Model, Orientation.
    EXPECT_TRUE(table.registerMetadataField(gpsAltitude, "Altitude"));
    EXPECT_TRUE(table.registerMetadataField(exifModel, "Model"));
    EXPECT_TRUE(table.registerMetadataField(StaticMetadata_EXIFOrientation, "Orientation"));
    EXPECT_TRUE(table.registerMetadataField(exifMake, "Make"));
    EXPECT_EQ(tailOf(table), (std::vector<int> { exifMake, exifModel, StaticMetadata_EXIFOrientation, gpsAltitude }));
    EXPECT_TRUE(table.isDirty());

    // The first name wins: a second registration returns false, keeps "Orientation" and adds no
    // entry, so four fields stand behind the defaults.
    EXPECT_FALSE(table.registerMetadataField(StaticMetadata_EXIFOrientation, "Rotation"));
    EXPECT_EQ(table.metadataFieldToString(StaticMetadata_EXIFOrientation), "Orientation");
    EXPECT_EQ(orderOf(table).size(), englishDefaultOrder.size() + 4);
}

TEST_F(MetadataFieldTableTest, NamedFieldsAreNotRegisteredAgain)
{
    table.setDefaultMetadataFields();
    EXPECT_FALSE(table.registerMetadataField(StaticMetadata_Rate, "Other"));
    EXPECT_FALSE(table.registerMetadataField(StaticMetadata_IPTCObjectName, "Other"));
    EXPECT_EQ(orderOf(table), englishDefaultOrder);
    EXPECT_FALSE(table.isDirty());
}

TEST_F(MetadataFieldTableTest, UserFieldFollowsTheDICOMFields)
{
    table.setDefaultMetadataFields();
    table.registerMetadataField(userField, "Shoot");
    std::vector<int> ids = orderOf(table);
    ASSERT_EQ(ids.size(), englishDefaultOrder.size() + 1);
    // User fields go in the middle of the order, not at its end. Index 51 is the last DICOM
    // default, the new field takes 52, and the default that stood at 52 moves to 53.
    EXPECT_EQ(ids[51], StaticMetadata_DICOMEquipmentManufacturer);
    EXPECT_EQ(ids[52], userField);
    EXPECT_EQ(ids[53], StaticMetadata_DCCONTRIBUTOR);
}

TEST_F(MetadataFieldTableTest, RestartKeepsDiscoveredFieldsAndRenamesTheDefaults)
{
    table.setDefaultMetadataFields();
    table.registerMetadataField(exifModel, "Model");
    table.registerMetadataField(exifMake, "Make");
    table.registerMetadataField(gpsAltitude, "Altitude");
    table.registerMetadataField(userField, "Shoot");
    Data payload;
    save(table, payload);
    // Writing the fields clears the dirty mark that the registrations set.
    EXPECT_FALSE(table.isDirty());

    // The language changes between saving and loading, which shows where each name comes from:
    // defaults are named from the current text table, discovered fields keep the name stored with
    // them.
    currentTextTable = frenchTranslateTable;
    MetadataFieldTable restarted;
    restarted.setDefaultMetadataFields();
    ASSERT_TRUE(restarted.readStoredFields(payload));
    std::vector<int> ids = orderOf(restarted);
    EXPECT_EQ(std::vector<int>(ids.end() - 3, ids.end()), (std::vector<int> { exifMake, exifModel, gpsAltitude }));
    EXPECT_EQ(restarted.metadataFieldToString(exifModel), "Model");
    // A user field does not come back from the payload, neither as a name nor as a place in the
    // order.
    EXPECT_FALSE(restarted.metadataFieldExists(userField));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), userField), 0);
    EXPECT_EQ(restarted.metadataFieldToString(StaticMetadata_IPTCObjectName), frenchTranslateTable[44]);
    EXPECT_FALSE(restarted.isDirty());
}

TEST_F(MetadataFieldTableTest, StoredIdWithoutNameIsNamedEmptyAndNotDuplicated)
{
    Data payload;
    payload.mode = StreamModeBinary;
    // Written by hand in the stored layout: the number of ids, the ids, then the number of names.
    // Here one id is listed twice and no name follows.
    payload << 2 << exifMake << exifMake << 0;
    payload.setPosition(0, StreamFromStart);
    table.setDefaultMetadataFields();
    ASSERT_TRUE(table.readStoredFields(payload));
    EXPECT_EQ(tailOf(table), std::vector<int> { exifMake });
    EXPECT_FALSE(table.metadataFieldExists(exifMake));

    // An id that has a place but no name can still be registered. It gets its name and keeps its
    // single place.
    EXPECT_TRUE(table.registerMetadataField(exifMake, "Make"));
    EXPECT_EQ(tailOf(table), std::vector<int> { exifMake });
    EXPECT_EQ(table.metadataFieldToString(exifMake), "Make");
}

TEST_F(MetadataFieldTableTest, DamagedPayloadLeavesTheDefaults)
{
    MetadataFieldTable source;
    source.setDefaultMetadataFields();
    source.registerMetadataField(exifMake, "Make");
    Data whole;
    save(source, whole);

    std::vector<int> defaults;
    // Tries each length from nothing up to one byte short of the whole, so the cut falls inside
    // every part of the payload once.
    for (long long cut = 0; cut < whole.size(); ++cut) {
        Data truncated(whole.bytes(), cut, false);
        truncated.mode = StreamModeBinary;
        MetadataFieldTable damaged;
        damaged.setDefaultMetadataFields();
        EXPECT_FALSE(damaged.readStoredFields(truncated)) << "cut at " << cut;
        EXPECT_EQ(orderOf(damaged), englishDefaultOrder) << "cut at " << cut;
        // A failed read must leave no partial result, so a name read before the cut may not stay
        // behind either.
        EXPECT_FALSE(damaged.metadataFieldExists(exifMake));
    }

    // Counts beyond the payload, of the order and of the names (whose byte count is past the
    // int range).
    for (bool hugeNames : { false, true }) {
        Data hugeCount;
        hugeCount.mode = StreamModeBinary;
        // In the names case the order part is valid and only the count after it is wrong, so the
        // order must not be taken over before the names have been read.
        if (hugeNames)
            hugeCount << 1 << exifMake << 0x7A0160C2 << exifMake;
        else
            hugeCount << 0x7FFFFFFF << exifMake;
        hugeCount.setPosition(0, StreamFromStart);
        // The second pass fills a table that already holds the defaults, and the order must not
        // grow by that.
        table.setDefaultMetadataFields();
        EXPECT_FALSE(table.readStoredFields(hugeCount)) << hugeNames;
        EXPECT_EQ(orderOf(table), englishDefaultOrder) << hugeNames;
    }
}

TEST_F(MetadataFieldTableTest, GrabbingCopiesIntoTheCallersContainers)
{
    table.setDefaultMetadataFields();
    std::vector<int> ids { 7 };
    // With true the ids are appended: the 7 stays in front and 82 follow, 83 in all. With false
    // the container's old contents go.
    table.grabMetadataID(ids, true);
    EXPECT_EQ(ids.size(), englishDefaultOrder.size() + 1);
    EXPECT_EQ(ids.front(), 7);

    std::map<int, String> names { { StaticMetadata_IPTCObjectName, "Old" }, { 42, "Kept" } };
    // Merging into a map overwrites the ids the table knows, so "Old" becomes "Title", and leaves
    // foreign keys such as 42 alone.
    table.grabMetadataIDToFieldString(names, true);
    EXPECT_EQ(names[StaticMetadata_IPTCObjectName], "Title");
    EXPECT_EQ(names[42], "Kept");
    table.grabMetadataIDToFieldString(names, false);
    EXPECT_FALSE(names.contains(42));
    // The defaults name more ids than they display: 96 names against 82 places.
    EXPECT_EQ(names.size(), englishDefaultOrder.size() + 14);
}

TEST_F(MetadataFieldTableTest, ConcurrentRegistrationKeepsEveryFieldOnce)
{
    table.setDefaultMetadataFields();
    constexpr int threadCount = 4;
    constexpr int fieldsPerThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < fieldsPerThread; ++i) {
                // Every thread also tries the others' ids: only one registration may win.
                int id = metadataFieldID(MetadataGroup_EXIF, (i * threadCount + t) % (threadCount * fieldsPerThread));
                table.registerMetadataField(id, String(std::to_string(id).c_str()));
                // All four threads compete for ids 0 to 49 here, so such a field may end up called
                // "late" or by its number. The check at the end therefore compares the names the
                // table holds, not expected ones.
                table.registerMetadataField(metadataFieldID(MetadataGroup_EXIF, i), "late");
                std::vector<int> ids;
                table.grabMetadataID(ids, false);
            }
        });
    }
    // Saves while the others register, so writing meets a table that is changing. Each payload
    // belongs to this thread alone; only the table is shared.
    threads.emplace_back([this] {
        for (int i = 0; i < 20; ++i) {
            Data payload;
            save(table, payload);
        }
    });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int> ids = orderOf(table);
    // i * 4 + t runs through 0 to 199 once over all threads, which makes 200 new fields behind the
    // 82 defaults however the threads interleave.
    ASSERT_EQ(ids.size(), englishDefaultOrder.size() + threadCount * fieldsPerThread);
    std::vector<int> exif(ids.begin() + long(englishDefaultOrder.size()), ids.end());
    EXPECT_TRUE(std::is_sorted(exif.begin(), exif.end(), [this](int a, int b) {
        return table.metadataFieldToString(a).isSmaller(table.metadataFieldToString(b));
    }));
}

TEST(MetadataFieldIDTest, GroupIsTheSignedTopByte)
{
    EXPECT_EQ(metadataGroupOf(StaticMetadata_EXIFOrientation), MetadataGroup_EXIF);
    EXPECT_EQ(metadataGroupOf(0x00FFFFFF), MetadataGroup_User);
    // The top byte keeps its sign, so 0xFF gives -1 and not 255. A group number without a name,
    // such as 8, gives an empty string.
    EXPECT_EQ(metadataGroupOf(int(0xFF000001)), -1);
    EXPECT_EQ(metadataGroupName(MetadataGroup_GPS), "GPS");
    EXPECT_EQ(metadataGroupName(8), "");
}

} // namespace
