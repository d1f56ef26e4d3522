/*
 * Checks how a catalogue numbers, names and lists its metadata fields, and how values filed under
 * those numbers survive a move to another catalogue. A user field id means something only within
 * its own catalogue, so items carry a descriptor, a dictionary from id to name made by the source.
 * convertMetadataToLibraryUsingDescriptor uses it to file the values again under the target's ids
 * and then drops it. Layouts go through a similar translation, but read the names from the source
 * catalogue directly. Descriptors are reference counted and must be attached before the
 * conversion.
 */
#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"

#include "core/Dictionary.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataStoreSupport.h"

#include <cmath>

using namespace orvel;

namespace {

class MetadataFieldsTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        source = EndedCatalogue::make("Source");
        target = EndedCatalogue::make("Target");
        source->registerChangeListener(&listener);
    }
    void TearDown() override
    {
        // The listener is a member of the fixture, so it is taken off before the source is ended
        // and can't be called once it is destroyed.
        source->unregisterChangeListener(&listener);
        CatalogueListTest::TearDown();
        ASSERT_TRUE(EndedCatalogue::endAndWait({ source, target }));
    }

    // Gives the catalogue user fields with these ids and names, as a catalogue file does.
    static void setUserFields(MediaBrowserLibrary* catalogue, std::map<int, const char*> fields)
    {
        // Writing to the containers directly lets a test choose ids with gaps and give two fields
        // the same name. It only adds, so a catalogue that is used again needs a reset first.
        for (auto& [id, name] : fields) {
            catalogue->userFieldIDs().push_back(id);
            catalogue->userFieldNames()[id] = String(name);
        }
    }

    // Values are stored as keys made by stringToKey. Turning them back into text lets the tests
    // compare readable strings without knowing the keys.
    static std::map<int, std::string> valuesOf(MediaBrowserFile* item)
    {
        std::map<int, std::string> values;
        for (auto [id, key] : item->userMetadata)
            values[id] = MBMetadata::keyToString(key).asCString();
        return values;
    }

    static void setValues(MediaBrowserFile* item, std::map<int, const char*> values)
    {
        for (auto& [id, text] : values)
            item->userMetadata[id] = MBMetadata::stringToKey(String(text));
    }

    MetadataStoreFixture metadataStore;
    MediaBrowserLibrary* source { nullptr };
    MediaBrowserLibrary* target { nullptr };
    RecordingListener listener;
};

} // namespace

TEST_F(MetadataFieldsTest, UserFieldsGetTheNextIdAndTheNameCheckIsExact)
{
    // The second argument asks for the name check and the third for a notification. Of these two
    // calls only the second notifies, hence the single "metadata:" below.
    EXPECT_TRUE(source->registerUserMetadataField(String("Client"), true, false));
    EXPECT_TRUE(source->registerUserMetadataField(String("Project"), true, true));
    // User field ids start at 2 in an empty catalogue.
    EXPECT_EQ(source->userFieldIDs(), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(listener.calls(), std::vector<std::string> { "metadata:" });
    EXPECT_TRUE(source->isDirty());

    source->clearDirty();
    // A refused registration has no side effects: the catalogue stays clean and no notification is
    // sent, although the last argument asks for one.
    EXPECT_FALSE(source->registerUserMetadataField(String("Client"), true, true));
    EXPECT_FALSE(source->isDirty());
    EXPECT_EQ(listener.calls().size(), 1u);
    EXPECT_TRUE(source->registerUserMetadataField(String("client"), true, false));
    // With the check off, a second "Client" is accepted and gets an id of its own, 5. Names are
    // therefore not unique, and code that looks a field up by name must expect several matches.
    EXPECT_TRUE(source->registerUserMetadataField(String("Client"), false, false));
    EXPECT_EQ(source->userFieldIDs(), (std::vector<int> { 2, 3, 4, 5 }));
    EXPECT_EQ(source->metadataFieldIDtoString(5), String("Client"));
}

TEST_F(MetadataFieldsTest, FieldListsPutBuiltinsThenUserFieldsThenTheStoresFields)
{
    source->registerUserMetadataField(String("Client"), true, false);
    source->registerUserMetadataField(String("Project"), true, false);
    std::vector<int> storeFields;
    metadataStore.store()->grabMetadataID(storeFields, false);
    // With no store fields the comparison below would still pass, but would say nothing about
    // their place in the order.
    ASSERT_FALSE(storeFields.empty());

    // The 99 shows that the vector is emptied before it is filled; otherwise it would stay at the
    // front.
    std::vector<int> ids { 99 };
    source->getMetadataFields(ids, false);
    std::vector<int> expected { 2, 3 };
    expected.insert(expected.end(), storeFields.begin(), storeFields.end());
    EXPECT_EQ(ids, expected);

    // The same vector goes in again with its old content, so the result is also free of duplicates
    // from the first call.
    source->getMetadataFields(ids, true);
    const std::vector<int> builtins { StaticMetadata_Name, StaticMetadata_Type, StaticMetadata_Codec,
        StaticMetadata_FPS, StaticMetadata_FilePath, StaticMetadata_Width, StaticMetadata_Height,
        StaticMetadata_CreationDate, StaticMetadata_ModificationDate, StaticMetadata_Rate, StaticMetadata_FileSize,
        StaticMetadata_SurfaceSize, StaticMetadata_Duration, StaticMetadata_Volume };
    // Putting the builtins in front of the earlier expectation fixes their exact order as well as
    // their place before the user fields.
    expected.insert(expected.begin(), builtins.begin(), builtins.end());
    EXPECT_EQ(ids, expected);

    std::map<int, String> names;
    source->getMetadataMetadataIDtoStringFields(names, true);
    EXPECT_EQ(names.at(2), String("Client"));
    EXPECT_EQ(names.at(StaticMetadata_Codec), String("Codec"));
    EXPECT_EQ(names.at(StaticMetadata_IPTCKeywords), metadataStore.store()->metadataFieldToString(StaticMetadata_IPTCKeywords));
}

TEST_F(MetadataFieldsTest, EveryKindOfFieldIdIsNamed)
{
    // The id decides who supplies the name: the catalogue for builtin and user fields, the store
    // for its own. An id that nobody knows, such as 7 or 0x06FFFFF0 below, gives an empty text and
    // no error.
    setUserFields(source, { { 2, "Client" } });
    metadataStore.store()->registerMetadataField(0x0100000F, "Stored");
    const std::pair<int, const char*> cases[] = {
        { StaticMetadata_Codec, "Codec" },
        { StaticMetadata_ModificationDate, "Modif. Date" },
        { 2, "Client" },
        { 7, "" },
        { 0x0100000F, "Stored" },
        { 0x06FFFFF0, "" },
    };
    for (auto& [id, name] : cases)
        EXPECT_EQ(source->metadataFieldIDtoString(id), String(name)) << id;
    // Checked first because the comparison that follows would also hold if both names were empty.
    EXPECT_FALSE(metadataStore.store()->metadataFieldToString(StaticMetadata_IPTCKeywords).isEmpty());
    EXPECT_EQ(source->metadataFieldIDtoString(StaticMetadata_IPTCKeywords),
        metadataStore.store()->metadataFieldToString(StaticMetadata_IPTCKeywords));
}

TEST_F(MetadataFieldsTest, AnItemGivesTheTextOfEachBuiltinField)
{
    MediaBrowserFile* item = newItem("/fields/holiday.mov");
    item->retain();
    item->mediaType = MediaTypeMovie;
    item->setVideoCodec(String("H.264"));
    // 70000 * 70000 is 4,900,000,000, and less 2^32 (4,294,967,296) that leaves the 605,032,704
    // expected for the surface size.
    item->width = 70000;
    item->height = 70000;
    item->rate = -1;
    // 3725.9 seconds is 1 hour (3600), 2 minutes (120) and 5 seconds. The fraction is cut and not
    // rounded, as it is for the frame rate, where 29.97 gives 29.
    item->setDuration(3725.9);
    item->setFps(29.97);
    // The last three numbers come out in reverse, 5, 6, 7 as 7:6:5, and nothing is padded with
    // zeros.
    item->creationDate = Date { 3, 4, 2008, 5, 6, 7 };
    setValues(item, { { 2, "ACME" } });
    struct TextCase {
        int64_t fileSize;
        int id;
        const char* text;
    };
    // File sizes step by 1000, not 1024. The unit is chosen before rounding, so 999999999 is still
    // below the GB limit and prints as 1000.00 MB. A negative size stays in bytes, and 3000000000
    // needs the 64-bit field. Field ids without a value on the item, 3 and 0x0100000F, give an
    // empty text.
    const TextCase cases[] = {
        { 0, StaticMetadata_Name, "holiday" },
        { 0, StaticMetadata_Type, "Movie" },
        { 0, StaticMetadata_Codec, "H.264" },
        { 0, StaticMetadata_FilePath, "/fields/holiday.mov" },
        { 0, StaticMetadata_Rate, "-1" },
        // The product of the sides wraps as a 32-bit number.
        { 0, StaticMetadata_SurfaceSize, "605032704" },
        { 0, StaticMetadata_Duration, "01:02:05" },
        { 0, StaticMetadata_FPS, "29" },
        { 0, StaticMetadata_CreationDate, "3.4.2008 7:6:5" },
        { 0, 0x0100000F, "" },
        { 0, 2, "ACME" },
        { 0, 3, "" },
        { 999, StaticMetadata_FileSize, "999 Bytes" },
        { -5, StaticMetadata_FileSize, "-5 Bytes" },
        { 1000, StaticMetadata_FileSize, "1.00 KB" },
        { 1500, StaticMetadata_FileSize, "1.50 KB" },
        { 2500000, StaticMetadata_FileSize, "2.50 MB" },
        { 999999999, StaticMetadata_FileSize, "1000.00 MB" },
        { 1000000000, StaticMetadata_FileSize, "1.00 GB" },
        { 3000000000, StaticMetadata_FileSize, "3.00 GB" },
    };
    for (const TextCase& test : cases) {
        // The size is part of the case so that one item can serve for every row; rows about other
        // fields leave it at 0.
        item->fileSize = test.fileSize;
        EXPECT_EQ(item->metadataIDAsString(test.id).asCString(), std::string(test.text))
            << std::hex << test.id << std::dec << " " << test.fileSize;
    }
    // Not a number can't be split into hours and minutes, so it must come out as zero time.
    item->setDuration(std::nan(""));
    EXPECT_EQ(item->metadataIDAsString(StaticMetadata_Duration), String("00:00:00"));
    item->release();
}

TEST_F(MetadataFieldsTest, TheSourceDescriptorNamesUserAndStoreFieldsByDecimalId)
{
    setUserFields(source, { { 2, "Client" }, { 9, "Project" } });
    Dictionary* descriptor = source->generateMetadataIDtoStringDict();
    // The descriptor is a snapshot: a field registered after it was made must not appear. The test
    // looks for it under 10, one past the highest id.
    source->registerUserMetadataField(String("Later"), false, false);

    EXPECT_EQ(descriptor->objectAsString(String("2"), String()), String("Client"));
    EXPECT_EQ(descriptor->objectAsString(String("9"), String()), String("Project"));
    EXPECT_FALSE(descriptor->keyExists(String("10")));
    std::map<int, String> storeNames;
    metadataStore.store()->grabMetadataIDToFieldString(storeNames, false);
    // The two extra entries are the user fields. Builtin fields are left out, as their ids mean
    // the same in both catalogues.
    EXPECT_EQ(descriptor->length(), int(storeNames.size()) + 2);
    String keywordsKey(std::to_string(StaticMetadata_IPTCKeywords).c_str());
    EXPECT_EQ(descriptor->objectAsString(keywordsKey, String()), storeNames.at(StaticMetadata_IPTCKeywords));
    descriptor->release();
}

TEST_F(MetadataFieldsTest, UserValuesFollowTheirFieldNameIntoAnotherCatalogue)
{
    struct RemapCase {
        const char* name;
        std::map<int, const char*> sourceFields;
        std::map<int, const char*> targetFields;
        std::map<int, const char*> values;
        std::map<int, std::string> expected;
    };
    // In the first case "ACME" moves from 2 to 5, because the target's 2 is "Notes"; "Apollo" has
    // no "Project" to go to and is lost. In the second, a match on both id and name wins and the
    // other "Client" at 4 gets nothing, while the third has no such match and fills both fields.
    // In the last, 8 exists in the target, but the source can't name it, so the value isn't
    // trusted to mean the same field.
    const RemapCase cases[] = {
        { "moved to the field of the same name, dropped without one", { { 2, "Client" }, { 3, "Project" } },
            { { 2, "Notes" }, { 5, "Client" } }, { { 2, "ACME" }, { 3, "Apollo" } }, { { 5, "ACME" } } },
        { "same id and name keep the id", { { 2, "Client" } }, { { 2, "Client" }, { 4, "Client" } },
            { { 2, "ACME" } }, { { 2, "ACME" } } },
        { "two target fields of the name get the value twice", { { 2, "Client" } },
            { { 3, "Client" }, { 6, "Client" } }, { { 2, "ACME" } }, { { 3, "ACME" }, { 6, "ACME" } } },
        { "the name compares exactly", { { 2, "Client" } }, { { 3, "client" } }, { { 2, "ACME" } }, { } },
        { "an id the source does not name is dropped", { { 2, "Client" } }, { { 8, "Client" } },
            { { 8, "stray" } }, { } },
    };
    for (const RemapCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The catalogues are shared by the cases, and fields left from an earlier one could offer
        // a false match by name.
        source->reset();
        target->reset();
        setUserFields(source, test.sourceFields);
        setUserFields(target, test.targetFields);
        MediaBrowserFile* item = newItem("/remap/a.jpg");
        item->retain();
        setValues(item, test.values);
        Dictionary* descriptor = source->generateMetadataIDtoStringDict();
        item->setMetadataSourceDescriptor(descriptor);
        // The item holds its own reference, so the test can drop the one it got from
        // generateMetadataIDtoStringDict.
        descriptor->release();

        item->convertMetadataToLibraryUsingDescriptor(target);
        EXPECT_EQ(valuesOf(item), test.expected);
        EXPECT_EQ(item->metadataSourceDescriptor(), nullptr);
        // Consumed: a second conversion changes nothing.
        target->userFieldNames().clear();
        // The target has no field names now. A conversion that still had a descriptor to work with
        // would find no match and drop the values, so unchanged values prove that it did nothing.
        item->convertMetadataToLibraryUsingDescriptor(target);
        EXPECT_EQ(valuesOf(item), test.expected);
        item->release();
    }
}

TEST_F(MetadataFieldsTest, AGroupHandsItsDescriptorToEveryItemOfItsTree)
{
    setUserFields(source, { { 2, "Client" } });
    setUserFields(target, { { 7, "Client" } });
    MediaBrowserGroup* top = addGroup(source, source->rootGroup(), "Top", { "/tree/a.jpg" });
    addGroup(source, top, "Inner", { "/tree/b.jpg" });
    // Despite its name, this item is in Top and belongs to the tree that gets the descriptor;
    // /tree/c.jpg in Other is the one that does not.
    MediaBrowserFile* outside = itemOf(source, "/tree/a.jpg");
    MediaBrowserGroup* other = addGroup(source, source->rootGroup(), "Other", { "/tree/c.jpg" });
    for (const char* path : { "/tree/a.jpg", "/tree/b.jpg", "/tree/c.jpg" })
        setValues(itemOf(source, path), { { 2, "ACME" } });

    Dictionary* first = source->generateMetadataIDtoStringDict();
    Dictionary* second = source->generateMetadataIDtoStringDict();
    top->setMetadataSourceDescriptor(first);
    // Setting a second descriptor replaces the first on both items and gives up their references
    // to it.
    top->setMetadataSourceDescriptor(second);
    first->release();
    EXPECT_EQ(outside->metadataSourceDescriptor(), second);
    EXPECT_EQ(itemOf(source, "/tree/b.jpg")->metadataSourceDescriptor(), second);
    EXPECT_EQ(itemOf(source, "/tree/c.jpg")->metadataSourceDescriptor(), nullptr);
    // The descriptor's holders: the two items and this test.
    EXPECT_EQ(second->retainCount(), 3);

    top->convertMetadataToLibraryUsingDescriptor(target);
    // The item in Other has no descriptor, so its value stays under 2 even though the target calls
    // that field 7.
    other->convertMetadataToLibraryUsingDescriptor(target);
    EXPECT_EQ(valuesOf(itemOf(source, "/tree/a.jpg")), (std::map<int, std::string> { { 7, "ACME" } }));
    EXPECT_EQ(valuesOf(itemOf(source, "/tree/b.jpg")), (std::map<int, std::string> { { 7, "ACME" } }));
    EXPECT_EQ(valuesOf(itemOf(source, "/tree/c.jpg")), (std::map<int, std::string> { { 2, "ACME" } }));
    // Both items let go of the descriptor when they were converted, which leaves the test's
    // reference.
    EXPECT_EQ(second->retainCount(), 1);
    second->release();
}

TEST_F(MetadataFieldsTest, ALayoutCopiedToAnotherCatalogueKeepsItsUserFieldsByName)
{
    struct LayoutCase {
        const char* name;
        std::map<int, const char*> targetFields;
        std::vector<int> expected;
    };
    // The layout used below holds a builtin id, user ids 2 and 5, and a store id. Builtin and
    // store ids pass unchanged and keep their places, 2 is translated through the name "Client",
    // and an id without a match is removed, which shortens the list.
    const LayoutCase cases[] = {
        { "the field of that name", { { 2, "Notes" }, { 7, "Client" } }, { StaticMetadata_Name, 7, StaticMetadata_IPTCKeywords } },
        { "no field of that name", { { 2, "Notes" } }, { StaticMetadata_Name, StaticMetadata_IPTCKeywords } },
        { "same id and name", { { 2, "Client" }, { 3, "Client" } }, { StaticMetadata_Name, 2, StaticMetadata_IPTCKeywords } },
    };
    for (const LayoutCase& test : cases) {
        SCOPED_TRACE(test.name);
        source->reset();
        target->reset();
        setUserFields(source, { { 2, "Client" } });
        setUserFields(target, test.targetFields);
        // 5 is no user field of the source.
        CustomMetadataLayout layout(String("Press"), { StaticMetadata_Name, 2, 5, StaticMetadata_IPTCKeywords });
        CustomMetadataLayout copy(layout);
        // The target stays locked for the whole remap, and unlock takes the same argument as lock.
        target->lock(true);
        target->remapLayoutUserMetadataComingFrom(copy, source);
        target->unlock(true);
        EXPECT_EQ(copy.metadata, test.expected);
        EXPECT_EQ(copy.name, String("Press"));
        // The remap works in place on the copy, so the source's layout must still have its four
        // ids.
        EXPECT_EQ(layout.metadata.size(), 4u);
    }
    target->customLayouts().push_back(CustomMetadataLayout(String("Kept"), { 2 }));
    // A reset also discards the layouts of a catalogue, not just its fields.
    target->reset();
    EXPECT_TRUE(target->customLayouts().empty());
}
