/*
 * Builds a small catalogue file in memory, reads it into a catalogue, and checks what passes
 * between that catalogue and the main metadata store. Field names found in the file go to the
 * store or stay with the catalogue, depending on their ids, and a record for the item is requested
 * from the store. The store is shared by the whole process, so each test installs it before
 * reading.
 */
#include "CatalogueBytes.h"
#include "CatalogueFixture.h"

#include "metadata/MBMetadataDatabase.h"

#include <filesystem>

using namespace orvel;

namespace {

using B = CatalogueBytes;

// A catalogue file of version 6 holding one item with one user value ("Anna" in field 3),
// and the field names given.
B catalogueWithFieldNames(const std::vector<std::pair<int, std::string>>& names)
{
    B item;
    item.i32(0).i32(0).i32(MediaTypeImage).i32(0).i32(0).f64(0.0).f64(0.0).i32(10).i32(10).f64(0.0);
    item.date(1, 2, 2003).date(1, 2, 2003).i64(1).i32(0).i32(1);
    item.i32(1).i32(3).i32(0).i32(0);
    B items, pool0, pool1, pool2, pool3, tree, lastImport, fields, layouts, counter;
    items.i32(1).add(item);
    pool0.i32(0).i32(1).text("Anna").i32(0);
    pool1.i32(1).i32(1).text("").i32(0);
    // The name here and the folder in pool3 together give the path the tests look up,
    // /photos/a.jpg.
    pool2.i32(2).i32(1).text("a.jpg").i32(0);
    pool3.i32(3).i32(1).text("/photos").i32(0);
    tree.i32(0).i32(LIBRARY).text("Catalog").text("").i32(0).i32(0).i32(0);
    lastImport.i32(0);
    // The last number counts the id and text pairs that follow, so it must match the loop; an
    // empty list writes 0.
    fields.i32(4).i32(0).i32(int(names.size()));
    for (auto& [id, name] : names)
        fields.i32(id).text(name);
    layouts.i32(0);
    counter.i32(1);
    B file;
    file.header(6).chunk(2, counter).chunk(4, pool0).chunk(4, pool1).chunk(4, pool2).chunk(4, pool3).chunk(3, items);
    file.chunk(5, tree).chunk(6, lastImport).chunk(7, fields).chunk(8, layouts).chunk(0xFF, B());
    return file;
}

bool readInto(MediaBrowserLibrary* catalogue, const B& file)
{
    Data content(file.bytes.data(), (long long)file.bytes.size(), false);
    content.mode = StreamModeBinary;
    return catalogue->read(content);
}

// Answers every record request with its own record for the file, and counts the requests.
class AnsweringStore : public MBMetadataDatabase {
public:
    AnsweringStore()
    {
        // Creating the object installs it, so a test must do so before it reads a catalogue.
        setMainDatabase(this);
        record->retain();
    }
    ~AnsweringStore() override { record->release(); }
    MBMetadata* metadataForURL(int urlID) override
    {
        asked.push_back(urlID);
        // Each answer hands out a reference of its own; the one taken in the constructor keeps the
        // record alive until the store goes.
        record->retain();
        return record;
    }
    MBMetadata* record { new MBMetadata };
    std::vector<int> asked;
};

class CatalogueStoreTest : public CatalogueFileTestBase {
protected:
    void TearDown() override
    {
        // Otherwise this test's store would still be the main one in the next test.
        MBMetadataDatabase::cleanup();
        CatalogueFileTestBase::TearDown();
    }
};

} // namespace

TEST_F(CatalogueStoreTest, FieldNamesOfTheStoreFoundInAFileAreRegisteredWithIt)
{
    MBMetadataDatabase::initWithPath(String((folder / "Metadata").c_str()));
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    const int storeField = 0x05000020;
    // As a signed int this is -268435455, so a plain comparison by size would misplace it.
    const int negativeGroupField = int(0xF0000001u);
    const int nobodysField = 0x08000001;
    MediaBrowserLibrary* read = catalogue("Fields");
    ASSERT_TRUE(readInto(read, catalogueWithFieldNames({ { 3, "Mine" }, { storeField, "Lens name" },
        { negativeGroupField, "Custom" }, { nobodysField, "Dropped" } })))
        << read->fileError().asCString();

    EXPECT_EQ(store->metadataFieldToString(storeField), String("Lens name"));
    EXPECT_EQ(store->metadataFieldToString(negativeGroupField), String("Custom"));
    EXPECT_FALSE(store->metadataFieldExists(nobodysField));
    EXPECT_FALSE(store->metadataFieldExists(3)) << "the catalogue's own fields stay with the catalogue";
    // Comparing the whole map also shows that neither the store's two names nor the dropped one
    // stayed here.
    EXPECT_EQ(read->userFieldNames(), (std::map<int, String> { { 3, String("Mine") } }));
}

TEST_F(CatalogueStoreTest, AnItemWithoutStoreFieldsTakesTheStoresRecord)
{
    auto* store = new AnsweringStore;
    MediaBrowserLibrary* read = catalogue("Records");
    ASSERT_TRUE(readInto(read, catalogueWithFieldNames({ })));
    MediaBrowserFile* item = itemOf(read, "/photos/a.jpg");
    ASSERT_NE(item, nullptr);
    // Equality with a one-element list fails on a second request as well as on a wrong id.
    EXPECT_EQ(store->asked, (std::vector<int> { item->urlID() }));
    EXPECT_EQ(item->metadata(), store->record);
    EXPECT_EQ(MBMetadata::keyToString(item->userMetadata.at(3)), String("Anna"));

    // Without a store the item waits for the record's announcement.
    MBMetadataDatabase::cleanup();
    // A new catalogue is needed, as the item of the first already holds its record.
    MediaBrowserLibrary* alone = catalogue("Alone");
    ASSERT_TRUE(readInto(alone, catalogueWithFieldNames({ })));
    EXPECT_EQ(itemOf(alone, "/photos/a.jpg")->metadata(), nullptr);
}
