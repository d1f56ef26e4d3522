/*
 * Checks the dictionary form of a catalogue, its items and its search conditions: what
 * asDictionary() writes, and what assignFromDictionary() makes of missing, misspelt or wrongly
 * typed values. Small helpers build nested dictionaries and lists from literals, and the result is
 * read into a catalogue and compared by contentOf() or by its fields. Dictionaries made by the
 * helpers and by asDictionary() are released by the test that got them. Two tests go further,
 * through a file on disk and through the binary form, to compare how the readers pass over or set
 * aside items.
 */
#include "CatalogueFixture.h"

#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/RetainedValue.h"

#include <set>

using namespace orvel;

namespace {

// The order is that of keyList(). The expected lists are in byte order, capitals before small
// letters, so "URL" stands before "creationDate".
std::vector<std::string> keysOf(Dictionary* dictionary)
{
    std::vector<String> keys;
    dictionary->keyList(keys);
    std::vector<std::string> names;
    for (const String& key : keys)
        names.push_back(key.asCString());
    return names;
}

// The dictionary after a trip through the XML text that the export writes.
Dictionary* throughXML(Dictionary* dictionary)
{
    Data text;
    text.mode = StreamModeXML;
    text.writeObject(dictionary);
    // Writing leaves the position behind the text, so it goes back to the start before the same
    // stream is read.
    text.setPosition(0, StreamFromStart);
    // Null when the text does not give a dictionary. Otherwise the caller gets a reference of its
    // own to release.
    auto* read = dynamic_cast<Dictionary*>(text.readObject());
    if (read)
        read->retain();
    return read;
}

// Returns the dictionary with one reference, which the caller gives back with release(). The
// entries are set in the order given.
Dictionary* dictionaryOf(std::vector<std::pair<const char*, Object*>> entries)
{
    auto* dictionary = new Dictionary;
    dictionary->retain();
    for (auto& [key, value] : entries)
        dictionary->setObject(String(key), value);
    return dictionary;
}

// Takes no reference, unlike dictionaryOf(): callers pass the list straight into the dictionary
// that is to hold it.
List* listOf(std::vector<Object*> elements)
{
    auto* list = new List;
    for (Object* element : elements)
        list->add(element);
    return list;
}

class CatalogueDictionaryTest : public CatalogueFileTestBase { };

} // namespace

// Both counters start at 1. ROOT has three keys here, because a group without subgroups or content
// leaves out SUBGROUPS and CONTENT, the keys that the reading tests below fill in.
TEST_F(CatalogueDictionaryTest, AFreshCatalogueWritesItsSevenKeys)
{
    Dictionary* form = catalogue("Fresh")->asDictionary();
    EXPECT_EQ(keysOf(form), (std::vector<std::string> { "GROUP_IDCOUNTER", "LAST_IMPORTS", "LIBRARY_ONLY_FILES", "ROOT",
                                "USERMETADATA_BASEID", "USERMETADATA_IDS", "USERMETADATA_IDTOSTR" }));
    EXPECT_EQ(form->objectAsInt("GROUP_IDCOUNTER", 0), 1);
    EXPECT_EQ(form->objectAsInt("USERMETADATA_BASEID", 0), 1);
    RetainedValue root(form->object("ROOT"));
    // as<Dictionary>() gives null for an object of another class, so this has to hold before the
    // calls below go through the pointer.
    ASSERT_NE(root.as<Dictionary>(), nullptr);
    EXPECT_EQ(keysOf(root.as<Dictionary>()), (std::vector<std::string> { "NAME", "PATH", "TYPE" }));
    EXPECT_EQ(root.as<Dictionary>()->objectAsString("TYPE", String()), String("LIBRARY"));
    EXPECT_EQ(root.as<Dictionary>()->objectAsString("NAME", String()), String("Catalog"));
    form->release();
}

// The content has to survive asDictionary(), XML text and assignFromDictionary() in turn. nGroup
// is counted anew by the reader and includes the last import: b.jpg has two holders, e.png none,
// and f.jpg one.
TEST_F(CatalogueDictionaryTest, TheFixtureComesBackThroughTheExportedText)
{
    MediaBrowserLibrary* original = fixture("Original");
    Dictionary* form = original->asDictionary();
    Dictionary* read = throughXML(form);
    ASSERT_NE(read, nullptr);
    MediaBrowserLibrary* copy = catalogue("Copy");
    copy->assignFromDictionary(read);
    EXPECT_EQ(contentOf(copy), contentOf(original));
    expectCatalogueInvariants(copy);
    EXPECT_EQ(copy->customLayouts(), original->customLayouts());
    EXPECT_EQ(itemOf(copy, "/Volumes/Disk/a/b.jpg")->nGroup, 2);
    EXPECT_EQ(itemOf(copy, "/alone/e.png")->nGroup, 0);
    EXPECT_EQ(itemOf(copy, "/imports/f.jpg")->nGroup, 1);
    MediaBrowserGroup* smart = copy->rootGroup()->subgroups[2];
    EXPECT_TRUE(smart->content.empty());
    ASSERT_EQ(smart->conditions.size(), 2u);
    EXPECT_EQ(smart->conditions[0].Conditions[2].Condition, 10) << "keyword match keeps its kind";
    EXPECT_EQ(copy->rootGroup()->subgroups[1]->path, String("/gone/folder"));
    EXPECT_FALSE(copy->isDirty());
    read->release();
    form->release();
}

// The catalogue is filled first, so the checks show that reading clears old content and not just
// that a new object is empty. A missing group counter reads as 1, but a missing
// USERMETADATA_BASEID reads as 0, although a fresh catalogue writes 1.
TEST_F(CatalogueDictionaryTest, AnEmptyDictionaryGivesAResetCatalogueWithBaseIDZero)
{
    MediaBrowserLibrary* read = catalogue("Read");
    fillFixture(read);
    Dictionary* empty = dictionaryOf({ });
    read->assignFromDictionary(empty);
    EXPECT_TRUE(read->items().empty());
    EXPECT_TRUE(read->rootGroup()->subgroups.empty());
    EXPECT_EQ(read->rootGroup()->type, LIBRARY);
    EXPECT_EQ(read->groupSorterCounter(), 1);
    EXPECT_EQ(read->nextUserFieldID(), 0);
    EXPECT_TRUE(read->customLayouts().empty());
    empty->release();
}

// Names have to match exactly: "SOUND" and "R270FY" are known, while "image" and "r90" fall back
// to the defaults. A number in place of a name is passed over, but a text in place of a number is
// converted, so the width "640" becomes 640.
TEST_F(CatalogueDictionaryTest, ItemNamesAndDefaults)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Object*>> entries;
        int mediaType;
        int orientation;
        int width;
    };
    std::vector<Case> cases;
    cases.push_back({ "nothing", { }, MediaTypeNotImported, 0, 0 });
    cases.push_back({ "named", { { "mediaType", new String("SOUND") }, { "orientation", new String("R270FY") } }, MediaTypeSound, 7, 0 });
    cases.push_back({ "misspelt", { { "mediaType", new String("image") }, { "orientation", new String("r90") } }, MediaTypeNotImported, 0, 0 });
    cases.push_back({ "wrong kinds", { { "mediaType", new Integer(2) }, { "orientation", new Integer(1) }, { "width", new String("640") } },
        MediaTypeNotImported, 0, 640 });
    for (Case& test : cases) {
        Dictionary* dictionary = dictionaryOf(test.entries);
        auto* item = new MediaBrowserFile;
        item->assignFromDictionary(dictionary);
        EXPECT_EQ(item->mediaType, test.mediaType) << test.what;
        EXPECT_EQ(item->orientation, test.orientation) << test.what;
        EXPECT_EQ(item->width, test.width) << test.what;
        deleteObject(item);
        dictionary->release();
    }

    auto* plain = newItem("/plain.jpg");
    Dictionary* written = plain->asDictionary();
    // An item with nothing more set writes these five keys. Those still at their default, such as
    // width and orientation, are left out.
    EXPECT_EQ(keysOf(written), (std::vector<std::string> { "URL", "creationDate", "fileSize", "mediaType", "modifDate" }));
    written->release();
    deleteObject(plain);
}

// The top byte of a field id tells its group, and ids of group 8 are dropped: 0x08000001 from the
// list, and the name under 134217728, which is 0x08000000. Group 1 stays, as 16777216 is
// 0x01000000. Name keys are read as far as their leading digits, so "12abc" gives 12 and "abc"
// gives 0. In the id list a text is no id, so "7" is passed over, while the negative -3 is kept.
TEST_F(CatalogueDictionaryTest, UserFieldsAndNumberedKeys)
{
    Dictionary* names = dictionaryOf({ { "12abc", new String("twelve") }, { "abc", new String("zero") },
        { "134217728", new String("group 8") }, { "16777216", new String("group 1") } });
    Dictionary* form = dictionaryOf({ { "USERMETADATA_IDS", listOf({ new Integer(5), new Integer(0x01000002), new Integer(0x08000001),
                                            new Integer(-3), new String("7") }) },
        { "USERMETADATA_IDTOSTR", names } });
    MediaBrowserLibrary* read = catalogue("Fields");
    read->assignFromDictionary(form);
    EXPECT_EQ(read->userFieldIDs(), (std::vector<int> { 5, 0x01000002, -3 }));
    EXPECT_EQ(read->userFieldNames(), (std::map<int, String> { { 0, String("zero") }, { 12, String("twelve") }, { 0x01000000, String("group 1") } }));
    form->release();
}

// A missing or unknown condition name reads as 1. The first letter counts and is not the same for
// all names: "isBiggerThan" is known and "IsBiggerThan" is not, yet "KeywordMatch" and "IsEmpty"
// are written with a capital.
TEST_F(CatalogueDictionaryTest, ConditionNames)
{
    struct Case {
        const char* what;
        Object* condition;
        int expected;
    };
    const Case cases[] {
        { "missing", nullptr, 1 },
        { "lower-case first letter", new String("isBiggerThan"), 7 },
        { "capitalised", new String("IsBiggerThan"), 1 },
        { "keyword match", new String("KeywordMatch"), 10 },
        { "is empty", new String("IsEmpty"), 11 },
    };
    for (const Case& test : cases) {
        // The value's leading number is parsed when the field is read: "3.5kg" gives 3 as integer
        // and 3.5 as number. No metadata id is given, so it stays -1.
        Dictionary* dictionary = dictionaryOf({ { "Value", new String("3.5kg") } });
        if (test.condition)
            dictionary->setObject("Condition", test.condition);
        MediaFileFindConditionBlockField field;
        field.assignFromDictionary(dictionary);
        EXPECT_EQ(field.Condition, test.expected) << test.what;
        EXPECT_EQ(field.MetadataID, -1) << test.what;
        EXPECT_EQ(field.parsedInteger, 3) << test.what;
        EXPECT_EQ(field.parsedNumber, 3.5) << test.what;
        dictionary->release();
    }
    // A flag may be stored as a number, and 2 counts as true. A missing flag reads as false.
    Dictionary* block = dictionaryOf({ { "AnyField", new Integer(2) } });
    MediaFileFindConditionBlock read;
    read.assignFromDictionary(block);
    EXPECT_TRUE(read.AnyField);
    EXPECT_FALSE(read.Extend);
    EXPECT_TRUE(read.Conditions.empty());
    block->release();
}

TEST_F(CatalogueDictionaryTest, ValuesOfTheWrongKindArePassedOver)
{
    auto item = [] { return dictionaryOf({ { "URL", new String("/kept.jpg") } }); };
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Object*>> entries;
        size_t items;
    };
    std::vector<Case> cases;
    cases.push_back({ "root a text", { { "ROOT", new String("x") } }, 0 });
    cases.push_back({ "lists of numbers", { { "LIBRARY_ONLY_FILES", new Integer(3) }, { "LAST_IMPORTS", listOf({ new Integer(1) }) } }, 0 });
    // Both lists hold one stranger before the real entry: a text among the subgroups and a number
    // among the content. The reader has to step over each and go on, which leaves one item.
    cases.push_back({ "content mixed", { { "ROOT", dictionaryOf({ { "SUBGROUPS", listOf({ new String("g"), dictionaryOf({ { "CONTENT", listOf({ new Double(1.5), item() }) } }) }) } }) } }, 1 });
    // The URL alone makes the item: its other fields are of the wrong kind, and it is still read.
    cases.push_back({ "item fields of other kinds",
        { { "LIBRARY_ONLY_FILES", listOf({ dictionaryOf({ { "URL", new String("/other.jpg") }, { "USERMETADATA", new String("3") },
                                                          { "MSORT", listOf({ }) }, { "alternativeImages", dictionaryOf({ }) } }) }) } },
        1 });
    // Without a path an entry names no file: neither the catalogue nor a group takes it.
    cases.push_back({ "a URL of another kind",
        { { "LIBRARY_ONLY_FILES", listOf({ dictionaryOf({ { "URL", new Integer(4) } }) }) },
            { "LAST_IMPORTS", listOf({ dictionaryOf({ { "URL", new String("") } }) }) },
            { "ROOT", dictionaryOf({ { "SUBGROUPS", listOf({ dictionaryOf({ { "CONTENT", listOf({ dictionaryOf({ }) }) } }) }) } }) } },
        0 });
    for (Case& test : cases) {
        Dictionary* form = dictionaryOf(test.entries);
        MediaBrowserLibrary* read = catalogue(test.what);
        read->assignFromDictionary(form);
        EXPECT_EQ(read->items().size(), test.items) << test.what;
        expectCatalogueInvariants(read);
        form->release();
    }
}

// A file in the dictionary form may have been copied, restored or edited: an item path that
// is not a clean absolute path would reach renames, moves and the trash. The reader passes
// such items over and keeps the file as it was beside the catalogue.
TEST_F(CatalogueDictionaryTest, ItemsWhosePathIsNotCleanAndAbsoluteAreNotRead)
{
    // Covers a relative path, one climbing from the start, one climbing out of an absolute folder,
    // and an absolute one with a "." step. The clean neighbours in the same lists have to be read
    // all the same.
    auto item = [](const char* url) { return dictionaryOf({ { "URL", new String(url) } }); };
    Dictionary* form = dictionaryOf({ { "LIBRARY_ONLY_FILES", listOf({ item("/kept.jpg"), item("relative.jpg") }) },
        { "LAST_IMPORTS", listOf({ item("/m/./x.jpg") }) },
        { "ROOT", dictionaryOf({ { "SUBGROUPS",
                      listOf({ dictionaryOf({ { "NAME", new String("Trip") },
                          { "CONTENT", listOf({ item("/trip/a.jpg"), item("/trip/../../etc/passwd"), item("../up.jpg") }) } }) }) } }) } });
    std::string path = pathOf("Restored.tyd");
    // This save() writes the dictionary it is given and not the content of "Writer", which is how
    // paths that no catalogue here holds get into a file.
    ASSERT_TRUE(catalogue("Writer")->save(String(path.c_str()), form));
    form->release();
    std::string bytes = contentsOf(path);
    // Taking the reports empties them, so the count below is that of this load.
    MediaBrowserLibrary::takeProblemReports();

    MediaBrowserLibrary* read = catalogue("Restored");
    ASSERT_TRUE(read->load(String(path.c_str()), String()));
    // The user is told what was passed over and where the file is kept.
    auto reports = MediaBrowserLibrary::takeProblemReports();
    ASSERT_EQ(reports.size(), 1u);
    std::string told = reports[0].text.asCString();
    EXPECT_NE(told.find("\"" + path + ".damaged\""), std::string::npos) << told;
    EXPECT_NE(told.find("relative.jpg"), std::string::npos) << told;
    std::set<std::string> paths;
    for (auto& [urlID, file] : read->items())
        paths.insert(file->url().asCString());
    EXPECT_EQ(paths, (std::set<std::string> { "/kept.jpg", "/trip/a.jpg" }));
    // Its single entry was "/m/./x.jpg", so passing that over leaves the last import empty.
    EXPECT_TRUE(read->itsLastImportFiles().empty());
    expectCatalogueInvariants(read);
    EXPECT_EQ(contentsOf(path + ".damaged"), bytes);
}

// Files whose ids are in introspectFailledMediaID are kept out of items() and content, and put
// into the ignoredFiles of the catalogue and of the group. They still have to be written by a
// save, or one bad run would lose them from the catalogue.
TEST_F(CatalogueDictionaryTest, ItemsThatFailedInThePreviousRunAreSetAside)
{
    MediaBrowserLibrary* original = fixture("Original");
    Dictionary* form = original->asDictionary();
    int failedID = MediaServer::server()->urlToID(String("/Volumes/Disk/a/c.mov"), false);
    int importedID = MediaServer::server()->urlToID(String("/imports/f.jpg"), false);
    MediaServer::introspectFailledMediaID = { failedID, importedID };
    MediaBrowserLibrary* read = catalogue("Read");
    read->assignFromDictionary(form);
    // The set is static: left filled, it would set the same files aside in the reads that follow.
    MediaServer::introspectFailledMediaID.clear();
    EXPECT_EQ(itemOf(read, "/Volumes/Disk/a/c.mov"), nullptr);
    EXPECT_EQ(itemOf(read, "/imports/f.jpg"), nullptr);
    EXPECT_EQ(read->ignoredFiles().size(), 1u);
    EXPECT_EQ(read->rootGroup()->subgroups[0]->subgroups[0]->ignoredFiles.size(), 1u);
    expectCatalogueInvariants(read);
    form->release();

    // The binary reader sets them aside the same way.
    MediaBrowserLibrary* binary = catalogue("Binary");
    Data content;
    content.mode = StreamModeBinary;
    original->write(content);
    content.setPosition(0, StreamFromStart);
    MediaServer::introspectFailledMediaID = { failedID, importedID };
    ASSERT_TRUE(binary->read(content));
    MediaServer::introspectFailledMediaID.clear();
    EXPECT_EQ(itemOf(binary, "/Volumes/Disk/a/c.mov"), nullptr);
    // Both files are counted at the catalogue's level here, where the dictionary reader counted
    // one. The group has its one in either form.
    EXPECT_EQ(binary->ignoredFiles().size(), 2u);
    EXPECT_EQ(binary->rootGroup()->subgroups[0]->subgroups[0]->ignoredFiles.size(), 1u);
    expectCatalogueInvariants(binary);

    // Saved while set aside, in either form, they come back whole once their media loads again.
    Dictionary* savedForm = read->asDictionary();
    MediaBrowserLibrary* fromDictionary = catalogue("FromDictionary");
    fromDictionary->assignFromDictionary(savedForm);
    savedForm->release();
    Data saved;
    saved.mode = StreamModeBinary;
    binary->write(saved);
    saved.setPosition(0, StreamFromStart);
    MediaBrowserLibrary* fromBinary = catalogue("FromBinary");
    ASSERT_TRUE(fromBinary->read(saved));
    for (MediaBrowserLibrary* back : { fromDictionary, fromBinary }) {
        std::string name = back->name().asCString();
        EXPECT_TRUE(back->ignoredFiles().empty()) << name;
        MediaBrowserGroup* group = back->rootGroup()->subgroups[0]->subgroups[0];
        EXPECT_TRUE(group->ignoredFiles.empty()) << name;
        // Content is keyed by the file's id, so this finds c.mov back in the group it was taken
        // from.
        EXPECT_EQ(group->content.count(failedID), 1u) << name;
        // Still the catalogue's; only its place in the last import is not kept.
        EXPECT_NE(itemOf(back, "/imports/f.jpg"), nullptr) << name;
        EXPECT_EQ(back->items().size(), original->items().size()) << name;
        expectCatalogueInvariants(back);
    }
}
