/*
 * Checks a catalogue's file from its bytes to the choice between its copies: the binary records
 * and string pools, saving and loading through the catalogue folder, damaged or interrupted files,
 * and the layouts of older versions. Most tests turn a fixture into bytes with binaryOf(), change
 * or cut them, read them into a second catalogue with readBinary() or load(), and compare
 * contentOf() of the two. Old layouts are put together field by field with CatalogueBytes. Problem
 * reports, armed file faults, the run marker, the working folder and the metadata store are shared
 * by the whole process, so tests empty or restore them around their checks.
 */
#include "CatalogueFixture.h"

#include "catalog/MediaBrowserLibrarySerializeContext.h"
#include "CatalogueBytes.h"

#include "core/FileFaults.h"
#include "media/Eventually.h"
#include "media/AppIntrospect.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/File.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

using namespace orvel;

namespace {

// The size is passed along because the bytes hold zeros, at which a plain C string would end.
std::string bytesOf(Data& data) { return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size())); }

// The binary form of a catalogue, as `write` gives it (without the end marker).
std::string binaryOf(MediaBrowserLibrary* catalogue)
{
    Data content;
    content.mode = StreamModeBinary;
    catalogue->write(content);
    return bytesOf(content);
}

// The process's working folder, while it lives.
class WorkingFolder {
public:
    // The working folder belongs to the whole process. The destructor puts it back even when a
    // failed ASSERT leaves the test early.
    explicit WorkingFolder(const std::string& path)
        : m_before(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_before); }

private:
    std::filesystem::path m_before;
};

// Gives back what read() answers. The same catalogue may be read into many times: a read replaces
// what was there, and a failed one leaves it empty.
bool readBinary(MediaBrowserLibrary* catalogue, const std::string& bytes)
{
    Data content(bytes.data(), (long long)bytes.size(), false);
    content.mode = StreamModeBinary;
    content.setPosition(0, StreamFromStart);
    return catalogue->read(content);
}

// Replaces a file already there. The stream is a temporary, closed at the end of the statement, so
// the file is complete when the function returns.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Sets a file's modification time to `seconds` after a fixed moment.
void setModified(const std::string& path, int seconds)
{
    // The two entries are access and modification time. The fraction is zero, so two files given
    // the same `seconds` have equal times.
    timeval times[2] { { 1'700'000'000 + seconds, 0 }, { 1'700'000'000 + seconds, 0 } };
    utimes(path.c_str(), times);
}

// Covers what a file can bring in: items, last import, groups, user fields and layouts. Tests use
// it to show that a failed read leaves no part of what it had already read.
bool isEmptyCatalogue(MediaBrowserLibrary* catalogue)
{
    return catalogue->items().empty() && catalogue->itsLastImportFiles().empty() && catalogue->rootGroup()->subgroups.empty()
        && catalogue->userFieldIDs().empty() && catalogue->customLayouts().empty();
}

class CatalogueFileTest : public CatalogueFileTestBase { };

} // namespace

// Beyond equal content, this looks at what the reader has to rebuild: one object per file, the
// holder counts, the parsed numbers of the conditions and the set of sorter ids in use.
TEST_F(CatalogueFileTest, TheFixtureComesBackWhole)
{
    MediaBrowserLibrary* original = fixture("Original");
    MediaBrowserLibrary* copy = catalogue("Copy");
    ASSERT_TRUE(readBinary(copy, binaryOf(original)));

    EXPECT_EQ(contentOf(copy), contentOf(original));
    expectCatalogueInvariants(copy);
    EXPECT_EQ(copy->groupSorterCounter(), original->groupSorterCounter());
    // The store's field is not the catalogue's to keep.
    EXPECT_EQ(copy->userFieldIDs(), (std::vector<int> { 3, 4 }));
    // The top byte 2 marks a field of the metadata store, which the fixture has and the file
    // leaves out, name included.
    EXPECT_EQ(copy->userFieldNames().count(0x02000005), 0u);
    EXPECT_EQ(copy->customLayouts(), original->customLayouts());
    // One object per file, shared by the groups that hold it and the last import.
    MediaBrowserFile* shared = itemOf(copy, "/Volumes/Disk/a/b.jpg");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->nGroup, 2);
    EXPECT_EQ(itemOf(copy, "/alone/e.png")->nGroup, 0);
    EXPECT_EQ(itemOf(copy, "/root.jpg")->nGroup, 2);
    // More than 32 bits can hold, so a size cut to an int on either side would show here.
    EXPECT_EQ(shared->fileSize, 5'000'000'000LL);
    // The hour comes last: this is 23:59:59 on 31 December 2020.
    EXPECT_EQ(shared->modifDate, (Date { 31, 12, 2020, 59, 59, 23 }));
    MediaBrowserGroup* smart = copy->rootGroup()->subgroups[2];
    ASSERT_EQ(smart->conditions.size(), 2u);
    EXPECT_EQ(smart->conditions[0].Flags, 6);
    // Number and integer are parsed from the condition's text when it is read.
    EXPECT_EQ(smart->conditions[0].Conditions[1].parsedInteger, 12);
    EXPECT_EQ(smart->conditions[0].Conditions[1].parsedNumber, 12.0);
    EXPECT_EQ(smart->conditions[0].Conditions[2].Condition, 10);
    EXPECT_TRUE(copy->usedSorterIDs().count(smart->superGroup()->subgroups[0]->sortID));

    // Written again, the file is the same byte for byte.
    EXPECT_EQ(binaryOf(copy), binaryOf(original));
}

// A URL is split at its last slash that has a name after it: "/x/y/" is kept as folder "/x" and
// name "y/". "/a//b" becomes folder "/a/" and name "b", and as no second slash is added when they
// are joined, it comes back as "/a/b". "/root.jpg" has the folder "/", and "bare" has none.
TEST_F(CatalogueFileTest, URLsAreSplitIntoPooledFolderAndNameAndJoinedBack)
{
    struct Case {
        const char* written;
        const char* read;
    };
    const Case cases[] {
        { "/Volumes/Disk/a/b.jpg", "/Volumes/Disk/a/b.jpg" },
        { "/x/y/", "/x/y/" },
        { "/a//b", "/a/b" },
        { "/root.jpg", "/root.jpg" },
        { "bare", "bare" },
    };
    MediaBrowserLibrary* original = catalogue("Paths");
    std::vector<const char*> paths;
    for (const Case& test : cases)
        paths.push_back(test.written);
    addGroup(original, original->rootGroup(), "All", paths);
    addGroup(original, original->rootGroup(), "Same folder", { "/Volumes/Disk/a/other.jpg" });

    // The context collects the pools while items are written, so one context has to serve all of
    // them. The bytes in the sink are not looked at.
    MediaBrowserLibrarySerializeContext context;
    Data sink;
    sink.mode = StreamModeBinary;
    for (auto& [urlID, item] : original->items())
        item->write(sink, context);
    // find() gives the text's index in the pool, or -1 when the text is not there.
    EXPECT_NE(context.writtenPools[FolderPool].find(String("/Volumes/Disk/a")), -1);
    // Six items but five folders: b.jpg and other.jpg share one entry.
    EXPECT_EQ(context.poolTexts(FolderPool).size(), 5u) << "folders /Volumes/Disk/a, /x, /a/, / and none";

    MediaBrowserLibrary* copy = catalogue("Read");
    ASSERT_TRUE(readBinary(copy, binaryOf(original)));
    for (const Case& test : cases)
        EXPECT_NE(itemOf(copy, test.read), nullptr) << test.written;
}

// A reader that meets a tag it does not know has to use the chunk's length to get to the next one,
// so that files with additional chunks stay readable.
TEST_F(CatalogueFileTest, UnknownChunksAreSkippedAndPoolsAreReadBeforeItems)
{
    MediaBrowserLibrary* original = fixture("Original");
    std::string bytes = binaryOf(original);
    // Header, then chunk 9 first: insert an unknown chunk right after the header, and move the
    // pools (four chunks 4) behind the end of the items by swapping nothing else.
    std::string unknown;
    // A chunk is a tag byte, a length of eight bytes with the highest first, and the payload. This
    // one has the unknown tag 0x42 and the three bytes "abc".
    unknown += char(0x42);
    for (int shift = 56; shift >= 0; shift -= 8)
        unknown += char((3LL >> shift) & 0xFF);
    unknown += "abc";
    // The header takes eight bytes, "TYlb" and a version of four bytes, so this is where the first
    // chunk begins.
    bytes.insert(8, unknown);
    MediaBrowserLibrary* copy = catalogue("Copy");
    ASSERT_TRUE(readBinary(copy, bytes));
    EXPECT_EQ(contentOf(copy), contentOf(original));
}

// Cuts the file at each length from nothing to one byte short. The closing chunk is a tag and an
// empty length, nine bytes, so a cut within those may still be read, and then the content has to
// be whole. Any shorter file must fail with an error text and leave the catalogue empty.
TEST_F(CatalogueFileTest, EveryTruncationFailsCleanlyOrGivesTheWholeCatalogue)
{
    MediaBrowserLibrary* original = fixture("Original");
    std::string bytes = binaryOf(original);
    std::string expected = contentOf(original);
    MediaBrowserLibrary* copy = catalogue("Copy");
    for (size_t length = 0; length < bytes.size(); ++length) {
        if (readBinary(copy, bytes.substr(0, length))) {
            // Only the end chunk may be missing from a complete catalogue.
            EXPECT_GE(length, bytes.size() - 9) << length;
            EXPECT_EQ(contentOf(copy), expected) << length;
        } else {
            EXPECT_TRUE(isEmptyCatalogue(copy)) << length;
            EXPECT_FALSE(copy->fileError().isEmpty()) << length;
        }
        expectCatalogueInvariants(copy);
    }
}

// Some damage cannot be noticed, such as another letter in a name, so a round may succeed. What
// has to hold either way is that the catalogue's invariants are kept, and that a refused file
// leaves nothing behind.
TEST_F(CatalogueFileTest, RandomDamageNeverCrashesAndLeavesASoundCatalogue)
{
    MediaBrowserLibrary* original = fixture("Original");
    std::string bytes = binaryOf(original);
    MediaBrowserLibrary* copy = catalogue("Copy");
    // A fixed seed repeats the same damage in the next run, so a failing round can be looked into
    // by its number.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    int failed = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string damaged = bytes;
        // One to four bytes are changed. Every third round writes 0xFF, which in the top byte of a
        // count or index makes it negative.
        int changes = 1 + round % 4;
        for (int change = 0; change < changes; ++change)
            damaged[position(random)] = char(round % 3 == 0 ? 0xFF : value(random));
        if (!readBinary(copy, damaged)) {
            ++failed;
            EXPECT_TRUE(isEmptyCatalogue(copy)) << round;
        }
        expectCatalogueInvariants(copy);
    }
    EXPECT_GT(failed, 0);
}

// A count is read before the records it speaks of, so it has to be checked against the data and
// not believed.
TEST_F(CatalogueFileTest, DamagedCountsAndIndexesAreRefused)
{
    MediaBrowserLibrary* copy = catalogue("Copy");
    // Header, chunk 2, then an items chunk whose count claims far more records than it holds.
    std::string bytes("TYlb\0\0\0\x08", 8);
    auto i32 = [&](int value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((value >> shift) & 0xFF);
    };
    auto chunk = [&](int tag, int length) {
        bytes += char(tag);
        i32(0);
        i32(length);
    };
    // Chunks 2 and 3 are both given a length of four bytes, just enough for their one number. The
    // items chunk thus claims 2,147,483,647 records and holds none.
    chunk(2, 4);
    i32(1);
    chunk(3, 4);
    i32(0x7FFFFFFF);
    EXPECT_FALSE(readBinary(copy, bytes));
    EXPECT_TRUE(isEmptyCatalogue(copy));
}

// --- Saving and loading files

// The open mark says the catalogue is in use by its presence alone.
TEST_F(CatalogueFileTest, ASaveKeepsTheOpenMarkInPlaceAndPutsBackAMissingOne)
{
    // The inode tells a file left alone from one written anew under the same name: a replaced mark
    // would usually get another number, though its content is the same.
    MediaBrowserLibrary* catalogue = fixture("Main Catalog");
    catalogue->setLoadState(LibraryLoaded);
    catalogue->setDirty();
    ASSERT_TRUE(catalogue->save());
    auto markInode = [&] {
        // Zero stands for a missing mark, which is why the first value is checked before it is
        // compared with the second.
        struct stat status {};
        return stat(pathOf("Main Catalog.openmark").c_str(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    ino_t first = markInode();
    ASSERT_NE(first, ino_t(0));

    catalogue->setDirty();
    ASSERT_TRUE(catalogue->save());
    EXPECT_EQ(markInode(), first) << "the mark in place was written again";

    // Takes the mark away while the catalogue stays loaded, so the next save has to put it back.
    catalogue->unmarkOpen();
    catalogue->setDirty();
    ASSERT_TRUE(catalogue->save());
    EXPECT_EQ(contentsOf(pathOf("Main Catalog.openmark")), "1");
}

// Follows a catalogue through the folder by its name: the save writes the file and its open mark,
// load() finds the file and sets the mark, and saveWithName() writes a second file without
// touching the state of the first.
TEST_F(CatalogueFileTest, SaveAndLoadGoThroughTheCatalogueFolder)
{
    MediaBrowserLibrary* original = fixture("Main Catalog");
    original->setLoadState(LibraryLoaded);
    original->setDirty();
    ASSERT_TRUE(original->save());
    EXPECT_FALSE(original->isDirty());
    std::string file = contentsOf(pathOf("Main Catalog.tyd"));
    EXPECT_EQ(file.substr(0, 4), "TYlb");
    // The five bytes that end a complete file. A load takes a file without them for a cut one.
    EXPECT_EQ(file.substr(file.size() - 5), "<EOF>");
    EXPECT_EQ(contentsOf(pathOf("Main Catalog.openmark")), "1");
    // New content goes to this file first and then takes the place of the old one. Found after a
    // save, it would mean that the last step did not happen.
    EXPECT_FALSE(std::filesystem::exists(pathOf("Main CatalogMoving.tmp")));

    MediaBrowserLibrary* loaded = catalogue("Main Catalog");
    // Set so that the check below shows the load clearing it.
    loaded->setDirty();
    loaded->load(false);
    EXPECT_EQ(contentOf(loaded), contentOf(original));
    EXPECT_FALSE(loaded->isDirty());
    EXPECT_TRUE(loaded->markOpenExists());
    loaded->unmarkOpen();
    EXPECT_FALSE(loaded->markOpenExists());

    // Nothing to save: neither a catalogue that is not loaded nor one without changes writes.
    MediaBrowserLibrary* idle = catalogue("Idle");
    // Has changes but is not loaded. save() answers true, as there was nothing to do, and must not
    // write an empty catalogue over a file that was not read yet.
    idle->setDirty();
    EXPECT_TRUE(idle->save());
    idle->setLoadState(LibraryLoaded);
    idle->clearDirty();
    EXPECT_TRUE(idle->save());
    EXPECT_FALSE(std::filesystem::exists(pathOf("Idle.tyd")));
    EXPECT_FALSE(idle->markOpenExists());

    // A copy under another name leaves the original's changes unsaved.
    original->setDirty();
    // The changes are now in the copy's file, not in the catalogue's own, so the original stays
    // dirty.
    ASSERT_TRUE(original->saveWithName(String("Duplicate")));
    EXPECT_TRUE(original->isDirty());
    MediaBrowserLibrary* duplicate = catalogue("Duplicate");
    ASSERT_TRUE(duplicate->load(String(pathOf("Duplicate.tyd").c_str()), String()));
    EXPECT_EQ(contentOf(duplicate), contentOf(original));
}

// load() is told nothing about the form. A file beginning with "TYlb" is read as records, and any
// other as a dictionary, binary or XML.
TEST_F(CatalogueFileTest, TheDictionaryFormIsReadFromAFileWithoutTheMagic)
{
    MediaBrowserLibrary* original = fixture("Original");
    Dictionary* form = original->asDictionary();
    ASSERT_TRUE(original->save(String(pathOf("Old.tyd").c_str()), form));
    form->release();
    MediaBrowserLibrary* loaded = catalogue("Old");
    ASSERT_TRUE(loaded->load(String(pathOf("Old.tyd").c_str()), String()));
    EXPECT_EQ(contentOf(loaded), contentOf(original));

    // The exported XML text reads the same way.
    Dictionary* exported = original->asDictionary();
    // The marker is added by hand, because xmlOf() gives the text alone and a file that does not
    // end in the marker is not loaded.
    writeFile(pathOf("Exported.tyd"), xmlOf(exported) + "<EOF>");
    exported->release();
    MediaBrowserLibrary* imported = catalogue("Exported");
    ASSERT_TRUE(imported->load(String(pathOf("Exported.tyd").c_str()), String()));
    EXPECT_EQ(contentOf(imported), contentOf(original));
}

// A catalogue file builds values and the catalogue's own classes only: a view or a canvas
// named in it is refused (passed over in the XML form, failing the binary one) and named.
TEST_F(CatalogueFileTest, ClassesNoCatalogueHoldsAreRefused)
{
    MediaBrowserLibrary* original = fixture("Original");
    // The same intruder goes through both forms with different outcomes: the XML reader drops the
    // element and reads on, while the binary reader gives up on the file. That is why load() is
    // expected to return `xml` itself.
    for (bool xml : { true, false }) {
        Dictionary* form = original->asDictionary();
        form->setObject("intruder", new Object);
        std::string name = xml ? "IntruderXML" : "IntruderBinary";
        std::string path = pathOf((name + ".tyd").c_str());
        // The XML form of an Object has no element of its own: it is written in by hand.
        std::string text = xmlOf(form);
        text.replace(text.find("<key>intruder</key>"), std::strlen("<key>intruder</key>"), "<key>intruder</key><null></null>");
        if (xml)
            writeFile(path, text + "<EOF>");
        else
            ASSERT_TRUE(original->save(String(path.c_str()), form));
        form->release();
        std::string bytes = contentsOf(path);
        // Empties the reports, so that those taken after the load are its own.
        MediaBrowserLibrary::takeProblemReports();
        MediaBrowserLibrary* loaded = catalogue(name.c_str());
        EXPECT_EQ(loaded->load(String(path.c_str()), String()), xml);
        auto reports = MediaBrowserLibrary::takeProblemReports();
        if (xml) {
            EXPECT_EQ(contentOf(loaded), contentOf(original));
            // What was passed over is told, with the copy of the file kept whole.
            EXPECT_EQ(contentsOf(path + ".damaged"), bytes);
            ASSERT_EQ(reports.size(), 1u);
            std::string told = reports[0].text.asCString();
            EXPECT_NE(told.find("\"" + path + ".damaged\""), std::string::npos) << told;
            EXPECT_NE(told.find("\"null\""), std::string::npos) << told;
            EXPECT_TRUE(reports[0].damagedCatalogue.isEmpty());
        } else
            EXPECT_NE(loaded->fileError().asCString().find("\"NULL\""), std::string::npos)
                << loaded->fileError().asCString();
    }
}

// The folder a disk-folder group mirrors comes from a file that may have been copied or edited:
// named by a relative or climbing path, it would be listed against the working folder and give
// items relative paths. Either form reads such a group as mirroring none, keeps the file aside
// and says so.
TEST_F(CatalogueFileTest, AMirroredFolderWithoutACleanAbsolutePathIsNotListed)
{
    // Both folders have to exist, and the working folder has to be their parent. Then "pics",
    // "./pics" and "other/../pics" all lead to a real picture, and an empty catalogue shows that
    // the path was refused and not just that nothing was found.
    std::filesystem::create_directories(folder / "pics");
    std::filesystem::create_directories(folder / "other");
    writeText(folder / "pics/a.jpg", "x");
    WorkingFolder here(folder.path());
    struct Case {
        const char* what;
        std::string mirrored;
        bool clean;
    };
    const Case cases[] {
        { "clean and absolute", folder / "pics", true },
        { "relative", "pics", false },
        { "relative to the working folder", "./pics", false },
        { "climbing", folder / "other/../pics", false },
    };
    int index = 0;
    // Four paths in two forms give the files Mirror0 to Mirror7, each written by a catalogue of
    // its own and read by another.
    for (bool dictionaryForm : { false, true }) {
        for (const Case& test : cases) {
            std::string what = std::string(test.what) + (dictionaryForm ? ", dictionary form" : ", records");
            std::string name = "Mirror" + std::to_string(index++);
            std::string path = pathOf((name + ".tyd").c_str());
            MediaBrowserLibrary* writer = catalogue((name + "Writer").c_str());
            // The path is set on the group directly, as the text of an edited file would give it.
            addGroup(writer, writer->rootGroup(), "Mirror", { }, DISKGROUP)->path = String(test.mirrored.c_str());
            if (dictionaryForm) {
                Dictionary* form = writer->asDictionary();
                ASSERT_TRUE(writer->save(String(path.c_str()), form)) << what;
                form->release();
            } else {
                // With false in place of a dictionary, save() writes the binary records.
                ASSERT_TRUE(writer->save(String(path.c_str()), false)) << what;
            }
            std::string bytes = contentsOf(path);
            MediaBrowserLibrary::takeProblemReports();

            MediaBrowserLibrary* read = catalogue(name.c_str());
            ASSERT_TRUE(read->load(String(path.c_str()), String())) << what;
            // The folder's files come in through an import of their own.
            ASSERT_TRUE(eventually([&] { return read->workingThreads() == 0; })) << what;
            std::set<std::string> items;
            for (auto& [urlID, file] : read->items())
                items.insert(file->url().asCString());
            ASSERT_EQ(read->rootGroup()->subgroups.size(), 1u) << what;
            MediaBrowserGroup* mirror = read->rootGroup()->subgroups[0];
            auto reports = MediaBrowserLibrary::takeProblemReports();
            if (test.clean) {
                EXPECT_EQ(items, (std::set<std::string> { folder / "pics/a.jpg" })) << what;
                EXPECT_EQ(mirror->path, String(test.mirrored.c_str())) << what;
                EXPECT_TRUE(reports.empty()) << what;
                EXPECT_FALSE(std::filesystem::exists(path + ".damaged")) << what;
            } else {
                // The group itself is kept with its type. Just its path is emptied, so it mirrors
                // nothing and no import is started for it.
                EXPECT_TRUE(items.empty()) << what;
                EXPECT_EQ(mirror->type, DISKGROUP) << what;
                EXPECT_TRUE(mirror->path.isEmpty()) << what;
                EXPECT_EQ(contentsOf(path + ".damaged"), bytes) << what;
                ASSERT_EQ(reports.size(), 1u) << what;
                std::string told = reports[0].text.asCString();
                EXPECT_NE(told.find("\"" + path + ".damaged\""), std::string::npos) << what << ": " << told;
                // The refused path is named in the report, so the user can tell which folder was
                // meant.
                EXPECT_NE(told.find(test.mirrored), std::string::npos) << what << ": " << told;
            }
            expectCatalogueInvariants(read);
        }
    }
}

// Slashes in the name become dashes, so "../../escape" turns into the plain file name
// "..-..-escape.tyd" and its dots no longer climb.
TEST_F(CatalogueFileTest, ANameNeverLeadsOutOfTheCatalogueFolder)
{
    MediaBrowserLibrary* named = catalogue("../../escape");
    EXPECT_EQ(named->filePath(".tyd"), String(pathOf("..-..-escape.tyd").c_str()));
}

// Four things have to follow from a damaged file: the load fails and leaves nothing behind, the
// file stays as it was with one copy beside it, the user is told, and the empty catalogue is kept
// from being saved over it until the user agrees.
TEST_F(CatalogueFileTest, ADamagedFileLoadsNothingAndIsKept)
{
    MediaBrowserLibrary* original = fixture("Original");
    std::string good = binaryOf(original) + "<EOF>";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first three do not end in the marker. The last two do, so the damage has to be found
    // while reading: one stops 30 bytes before the name "Trips", and the other has no magic and is
    // no dictionary either.
    const Case cases[] {
        { "four bytes", "TYlb" },
        { "one byte appended", good + "x" },
        { "cut", good.substr(0, good.size() / 2) },
        { "chunk 5 missing its payload", good.substr(0, good.find("Trips") - 30) + "<EOF>" },
        { "no catalogue in the other form", "garbage of some kind<EOF>" },
    };
    int index = 0;
    for (const Case& test : cases) {
        std::string name = "Damaged" + std::to_string(index++);
        std::string path = pathOf((name + ".tyd").c_str());
        // Each case gets a name of its own, so a copy kept for one cannot be taken for that of
        // another.
        writeFile(path, test.bytes);
        MediaBrowserLibrary* loaded = catalogue(name.c_str());
        EXPECT_FALSE(loaded->load(String(path.c_str()), String())) << test.what;
        EXPECT_TRUE(isEmptyCatalogue(loaded)) << test.what;
        EXPECT_FALSE(loaded->fileError().isEmpty()) << test.what;
        EXPECT_EQ(contentsOf(path), test.bytes) << test.what;
        EXPECT_EQ(contentsOf(path + ".damaged"), test.bytes) << test.what;
        // Loading it again keeps no second copy of the same file.
        loaded->load(String(path.c_str()), String());
        // A second copy would get this name. The one already there has the same bytes, so it is
        // enough.
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged-2")) << test.what;

        // The user is told, and the empty catalogue is not saved over the file.
        auto reports = MediaBrowserLibrary::takeProblemReports();
        ASSERT_FALSE(reports.empty()) << test.what;
        // The last report is looked at, because the file was loaded twice by now and there may be
        // more than one.
        EXPECT_NE(reports.back().text.asCString().find(name), std::string::npos) << test.what;
        EXPECT_EQ(reports.back().damagedCatalogue, String(name.c_str())) << test.what;
        EXPECT_TRUE(loaded->isDamaged()) << test.what;
        // Loaded and dirty are what save() otherwise needs to write, so the refusal below comes
        // from the damage alone.
        loaded->setLoadState(LibraryLoaded);
        loaded->setDirty();
        EXPECT_FALSE(loaded->save()) << test.what;
        // The refused save leaves the changes marked, so they can still be saved after
        // replaceDamagedFile().
        EXPECT_TRUE(loaded->isDirty()) << test.what;
        EXPECT_EQ(contentsOf(path), test.bytes) << test.what;
        EXPECT_EQ(MediaBrowserLibrary::takeProblemReports().size(), 1u) << "the failed save is reported: " << test.what;
        // Once the user chose to replace it, the file is written.
        loaded->replaceDamagedFile();
        EXPECT_TRUE(loaded->save()) << test.what;
        EXPECT_TRUE(checkFileEOFValid(String(path.c_str()))) << test.what;
    }

    // A folder in the file's place is not a catalogue, and nothing is copied.
    std::filesystem::create_directory(pathOf("Folder.tyd"));
    // A folder cannot be read as a file, so the load fails with an error text, but there are no
    // bytes to keep beside it.
    MediaBrowserLibrary* folderCatalogue = catalogue("Folder");
    EXPECT_FALSE(folderCatalogue->load(String(pathOf("Folder.tyd").c_str()), String()));
    EXPECT_FALSE(folderCatalogue->fileError().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(pathOf("Folder.tyd.damaged")));
}

// The recovery copy is used here although the last run ended well, which is otherwise a reason to
// leave it alone. The catalogue counts as changed, since what it holds is not in its own file, and
// it is not marked damaged, so the next save may write.
TEST_F(CatalogueFileTest, TheRecoveryCopyStandsInForADamagedFile)
{
    MediaBrowserLibrary* original = fixture("Original");
    std::string good = binaryOf(original) + "<EOF>";
    std::string path = pathOf("Rescued.tyd");
    // Half of the bytes, so the marker is gone and the file is known to be cut.
    writeFile(path, good.substr(0, good.size() / 2));
    writeFile(pathOf("Rescued.backup"), good);
    MediaBrowserLibrary::takeProblemReports();
    // After a proper end too: the damaged file has nothing better to offer.
    startRunAfter(true);
    MediaBrowserLibrary* rescued = catalogue("Rescued");
    EXPECT_TRUE(rescued->load(String(path.c_str()), String(pathOf("Rescued.backup").c_str())));
    // Ends the run that startRunAfter() began, so that it does not reach into later tests.
    AppIntrospect::finish();
    EXPECT_EQ(contentOf(rescued), contentOf(original));
    EXPECT_TRUE(rescued->isDirty());
    EXPECT_FALSE(rescued->isDamaged());
    EXPECT_EQ(MediaBrowserLibrary::takeProblemReports().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
}

// Follows Main.previous over several saves. It has to hold the last good file that a save
// replaced, so neither a recovery copy nor a damaged file may push it out, and it is opened when
// file and recovery copy both fail.
TEST_F(CatalogueFileTest, ASaveKeepsThePreviousGoodFileWhichStandsInForADamagedOneWithoutRecoveryCopy)
{
    MediaBrowserLibrary* first = fixture("Main");
    first->setLoadState(LibraryLoaded);
    first->setDirty();
    ASSERT_TRUE(first->save());
    EXPECT_FALSE(std::filesystem::exists(pathOf("Main.previous"))) << "nothing was replaced";
    // Kept as bytes and as content: the bytes show that Main.previous is the very file that was
    // replaced, the content that this version is the one opened.
    const std::string firstFile = contentsOf(pathOf("Main.tyd"));
    const std::string firstContent = contentOf(first);
    addGroup(first, first->rootGroup(), "Later", { "/later/a.jpg" });
    first->setDirty();
    ASSERT_TRUE(first->save());
    EXPECT_EQ(contentsOf(pathOf("Main.previous")), firstFile);
    const std::string secondFile = contentsOf(pathOf("Main.tyd"));
    // A recovery copy is not a save: the previous version stays.
    first->setDirty();
    // Writes Main.backup, not Main.tyd, so no file was replaced and nothing new becomes the
    // previous version.
    first->saveRecoveryFile();
    EXPECT_EQ(contentsOf(pathOf("Main.previous")), firstFile);

    // Cut to half after a clean end, with no recovery copy: the previous version is opened and
    // the user told which copy, from when, and where the damaged file is.
    std::filesystem::remove(pathOf("Main.backup"));
    writeFile(pathOf("Main.tyd"), secondFile.substr(0, secondFile.size() / 2));
    MediaBrowserLibrary::takeProblemReports();
    MediaBrowserLibrary* reopened = catalogue("Main");
    reopened->load(false);
    EXPECT_EQ(contentOf(reopened), firstContent);
    // What was opened is not what Main.tyd holds, so it has to be saved again.
    EXPECT_TRUE(reopened->isDirty());
    EXPECT_FALSE(reopened->isDamaged());
    EXPECT_TRUE(reopened->fileError().isEmpty());
    auto reports = MediaBrowserLibrary::takeProblemReports();
    ASSERT_EQ(reports.size(), 1u);
    std::string told = reports[0].text.asCString();
    EXPECT_NE(told.find("previous version"), std::string::npos) << told;
    // The report gives the date in local time, so the year looked for is worked out in the same
    // way. tm_year counts from 1900.
    time_t now = time(nullptr);
    tm local { };
    localtime_r(&now, &local);
    EXPECT_NE(told.find("saved on "), std::string::npos) << told;
    EXPECT_NE(told.find(std::to_string(1900 + local.tm_year)), std::string::npos) << told;
    EXPECT_NE(told.find(pathOf("Main.tyd.damaged")), std::string::npos) << told;
    EXPECT_TRUE(reports[0].damagedCatalogue.isEmpty());
    EXPECT_EQ(contentsOf(pathOf("Main.tyd.damaged")), secondFile.substr(0, secondFile.size() / 2));

    // Saved again, the damaged file is not taken for a previous version.
    reopened->setLoadState(LibraryLoaded);
    // This save replaces the file cut in half. Were that one kept as Main.previous, the last good
    // copy would be gone.
    ASSERT_TRUE(reopened->save());
    EXPECT_EQ(contentsOf(pathOf("Main.previous")), firstFile);
    EXPECT_TRUE(checkFileEOFValid(String(pathOf("Main.tyd").c_str())));

    // A previous version that is damaged too stands in for nothing.
    writeFile(pathOf("Main.tyd"), secondFile.substr(0, 40));
    // Forty bytes have the magic but no end marker, so neither file can be opened and there is no
    // recovery copy to turn to.
    writeFile(pathOf("Main.previous"), firstFile.substr(0, 40));
    MediaBrowserLibrary* lost = catalogue("Main");
    lost->load(false);
    EXPECT_TRUE(isEmptyCatalogue(lost));
    EXPECT_TRUE(lost->isDamaged());
    reports = MediaBrowserLibrary::takeProblemReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().damagedCatalogue, String("Main"));

    // Renamed, the catalogue takes its previous version along.
    writeFile(pathOf("Main.previous"), firstFile);
    // Done on `reopened`, after the good bytes were put back, so there is a previous version for
    // the rename to move.
    reopened->rename(String("Renamed"));
    EXPECT_TRUE(std::filesystem::exists(pathOf("Renamed.previous")));
}

// A catalogue folder on a file system without hard links (a FAT stick, some network shares)
// still has the file each save replaced, save after save, to stand in for a damaged one.
TEST_F(CatalogueFileTest, WithoutHardLinksEverySaveStillKeepsTheFileItReplaced)
{
    // Where a hard link can be made, it is one way to keep the old file under a second name. Here
    // that step is made to fail, and the save has to keep the old file by other means and still
    // succeed.
    MediaBrowserLibrary* main = fixture("Main");
    main->setLoadState(LibraryLoaded);
    main->setDirty();
    ASSERT_TRUE(main->save());
    for (int save = 0; save < 4; ++save) {
        // Read before the save, since this is what Main.previous has to hold after it. Each pass
        // adds a group, so the file changes every time and a stale previous version would not
        // match.
        std::string replaced = contentsOf(pathOf("Main.tyd"));
        addGroup(main, main->rootGroup(), ("Save " + std::to_string(save)).c_str(), { "/later/a.jpg" });
        main->setDirty();
        // Armed anew in each pass for one failure of the link step on this file, with the error
        // that a file system without hard links gives.
        FileFaults::failNext(FileStep::link, 1, EPERM, pathOf("Main.tyd"));
        ASSERT_TRUE(main->save()) << save;
        EXPECT_TRUE(contentsOf(pathOf("Main.previous")) == replaced) << save;
    }
    // Removes a fault that was not used up, which would otherwise strike in a later test.
    FileFaults::clear();
}

// A save that was stopped before its last step leaves the complete new file under the moving name.
// The load has to put it in place of a file that is missing or cut, so that afterwards there is
// one good file and no moving one.
TEST_F(CatalogueFileTest, AMovingFileLeftByAnInterruptedSaveTakesThePlaceOfAMissingOrCutFile)
{
    MediaBrowserLibrary* original = fixture("Original");
    std::string good = binaryOf(original) + "<EOF>";
    for (bool cutFilePresent : { false, true }) {
        std::string path = pathOf("Main.tyd");
        // Clears what the first pass put in place, so that each pass starts from its own state.
        // Removing a file that is not there does no harm.
        std::filesystem::remove(path);
        if (cutFilePresent)
            writeFile(path, good.substr(0, 100));
        writeFile(pathOf("MainMoving.tmp"), good);
        MediaBrowserLibrary* loaded = catalogue("Main");
        EXPECT_TRUE(loaded->load(String(path.c_str()), String())) << cutFilePresent;
        EXPECT_EQ(contentOf(loaded), contentOf(original));
        EXPECT_EQ(contentsOf(path), good);
        EXPECT_FALSE(std::filesystem::exists(pathOf("MainMoving.tmp")));
    }
}

// Two files may hold the catalogue after a crash. The copy wins when the last run ended
// improperly, the copy itself can be read, and it is newer than the file or the file is cut. In
// all other rows the file is loaded, and a copy that turns out unreadable must not leave an error
// text.
TEST_F(CatalogueFileTest, AfterAnImproperEndTheNewerCompleteRecoveryCopyIsLoaded)
{
    MediaBrowserLibrary* fileContent = fixture("File");
    MediaBrowserLibrary* copyContent = catalogue("Copy");
    addGroup(copyContent, copyContent->rootGroup(), "Only in the copy", { "/copy/a.jpg" });
    const std::string file = binaryOf(fileContent) + "<EOF>";
    const std::string copy = binaryOf(copyContent) + "<EOF>";
    struct Case {
        const char* what;
        bool improperEnd;
        std::string catalogueFile;
        std::string recoveryCopy;
        int copyNewerBy;
        bool copyLoaded;
    };
    // In the first row the copy is ten seconds older and still wins, because the file is cut. With
    // both complete, one second decides, and a tie goes to the file.
    const Case cases[] {
        { "copy complete, file cut", true, file.substr(0, 50), copy, -10, true },
        { "copy one second newer", true, file, copy, 1, true },
        { "same second", true, file, copy, 0, false },
        { "copy older", true, file, copy, -1, false },
        { "copy cut", true, file, copy.substr(0, 50), 10, false },
        { "copy complete but unreadable", true, file, "not a catalogue<EOF>", 10, false },
        { "proper end", false, file, copy, 10, false },
    };
    // The folder for the run marker has to be there before startRunAfter() is called.
    std::filesystem::create_directories(std::filesystem::path(AppIntrospect::runningMarkerPath().asCString()).parent_path());
    for (const Case& test : cases) {
        startRunAfter(!test.improperEnd);
        writeFile(pathOf("Main.tyd"), test.catalogueFile);
        writeFile(pathOf("Main.backup"), test.recoveryCopy);
        // Set after both files are written, as writing gives them the present time.
        setModified(pathOf("Main.tyd"), 0);
        setModified(pathOf("Main.backup"), test.copyNewerBy);
        MediaBrowserLibrary* loaded = catalogue("Main");
        loaded->load(false);
        EXPECT_EQ(contentOf(loaded), contentOf(test.copyLoaded ? copyContent : fileContent)) << test.what;
        // Content from the copy is not in Main.tyd yet, so it counts as changed, and as changed
        // for the recovery copy as well.
        EXPECT_EQ(loaded->isDirty(), test.copyLoaded) << test.what;
        EXPECT_TRUE(loaded->fileError().isEmpty()) << test.what;
        EXPECT_EQ(loaded->isRecoveryDirty(), test.copyLoaded) << test.what;
        // The load leaves the copy as it is, whether it was used or not, so a second crash before
        // the next save loses nothing.
        EXPECT_EQ(contentsOf(pathOf("Main.backup")), test.recoveryCopy) << test.what;
    }
    AppIntrospect::finish();
}

// Compares moments that a coarser comparison would get wrong: files of the same second that differ
// by a millisecond, and times on both sides of a clock change, where the later one shows the
// earlier time on the wall.
TEST_F(CatalogueFileTest, TheRecoveryChoiceComparesTimesInUTCWithTheirNanoseconds)
{
    MediaBrowserLibrary* fileContent = fixture("File");
    MediaBrowserLibrary* copyContent = catalogue("Copy");
    addGroup(copyContent, copyContent->rootGroup(), "Only in the copy", { "/copy/a.jpg" });
    const std::string file = binaryOf(fileContent) + "<EOF>";
    const std::string copy = binaryOf(copyContent) + "<EOF>";
    // In Berlin the clocks go back from 03:00 to 02:00 on 25 October 2026: 02:50 of the first
    // pass (00:50 UTC) comes before 02:10 of the second (01:10 UTC).
    constexpr time_t firstPass = 1792889400;
    // 1200 seconds after the first pass, while local clocks show 40 minutes less.
    constexpr time_t secondPass = 1792890600;
    struct Case {
        const char* what;
        timespec catalogueFile;
        timespec recoveryCopy;
        bool copyLoaded;
    };
    // The second number counts nanoseconds, so 2'000'000 and 3'000'000 are one millisecond apart.
    // Equal times leave the file in use, as in the test above.
    const Case cases[] {
        { "copy a millisecond later in the same second", { 1'700'000'000, 2'000'000 }, { 1'700'000'000, 3'000'000 }, true },
        { "file a millisecond later in the same second", { 1'700'000'000, 3'000'000 }, { 1'700'000'000, 2'000'000 }, false },
        { "the same moment", { 1'700'000'000, 5 }, { 1'700'000'000, 5 }, false },
        { "copy in the repeated hour, after the file", { firstPass, 0 }, { secondPass, 0 }, true },
        { "file in the repeated hour, after the copy", { secondPass, 0 }, { firstPass, 0 }, false },
    };
    const char* zone = getenv("TZ");
    // A copy, because the text getenv() points to may change with the next setenv(). The pointer
    // is used later just to tell a zone that was set from none at all.
    std::string savedZone = zone ? zone : "";
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take up the new zone, both here and after it is put back.
    tzset();
    std::filesystem::create_directories(std::filesystem::path(AppIntrospect::runningMarkerPath().asCString()).parent_path());
    for (const Case& test : cases) {
        startRunAfter(false);
        writeFile(pathOf("Main.tyd"), file);
        writeFile(pathOf("Main.backup"), copy);
        // utimensat() takes access and modification time. Both get the same value, since it is the
        // second that counts.
        const timespec fileTimes[2] { test.catalogueFile, test.catalogueFile };
        const timespec copyTimes[2] { test.recoveryCopy, test.recoveryCopy };
        ASSERT_EQ(utimensat(AT_FDCWD, pathOf("Main.tyd").c_str(), fileTimes, 0), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, pathOf("Main.backup").c_str(), copyTimes, 0), 0);
        MediaBrowserLibrary* loaded = catalogue("Main");
        loaded->load(false);
        EXPECT_EQ(contentOf(loaded), contentOf(test.copyLoaded ? copyContent : fileContent)) << test.what;
    }
    AppIntrospect::finish();
    if (zone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Fills a real, small file system instead of arming a fault. The save runs out of room while
// writing its new file, and has to take that away again and leave the old one as it was.
TEST_F(CatalogueFileTest, AFailedSaveLeavesThePreviousFileAndTheDirtyFlag)
{
    // Mounting may not be allowed where the test runs, and then it is skipped, not failed.
    if (!folder.mountSmallFileSystem("small", "64k"))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // From here on catalogues are saved into the small file system, which is why its files are
    // read by their full path and not with pathOf().
    MediaBrowserLibrary::setLibrariesPath(String((folder / "small").c_str()));
    MediaBrowserLibrary* growing = fixture("Growing");
    growing->setLoadState(LibraryLoaded);
    growing->setDirty();
    ASSERT_TRUE(growing->save());
    std::string previous = contentsOf(folder / "small/Growing.tyd");

    std::vector<const char*> paths;
    std::vector<std::string> names;
    // Each picture has a folder of its own, so sharing folders in the pool saves nothing: 2000
    // texts of at least 35 bytes are 70,000 bytes, more than the 65,536 there are.
    for (int index = 0; index < 2000; ++index)
        names.push_back("/a/rather/long/folder/name/number/" + std::to_string(index) + "/picture.jpg");
    // Pointers are taken in a second loop, once `names` has stopped growing, since a growing
    // vector moves its strings.
    for (const std::string& name : names)
        paths.push_back(name.c_str());
    addGroup(growing, growing->rootGroup(), "Too big", paths);
    growing->setDirty();
    EXPECT_FALSE(growing->save());
    EXPECT_TRUE(growing->isDirty());
    EXPECT_FALSE(growing->fileError().isEmpty());
    EXPECT_EQ(contentsOf(folder / "small/Growing.tyd"), previous);
    std::vector<std::string> left;
    // The one good save replaced nothing, so there is no previous version among the files either.
    for (auto& entry : std::filesystem::directory_iterator(folder / "small"))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left.size(), 2u) << "the file and its open mark, no temporary file";
}

// Creating, writing, syncing and renaming are made to fail in turn. Whichever step it is, the old
// file has to stay byte for byte, the changes have to stay marked, and one report has to tell the
// user.
TEST_F(CatalogueFileTest, ASaveFailingAtAnyStepKeepsTheFileAndTheChangesAndIsReported)
{
    MediaBrowserLibrary* saved = fixture("Saved");
    saved->setLoadState(LibraryLoaded);
    saved->setDirty();
    ASSERT_TRUE(saved->save());
    std::string previous = contentsOf(pathOf("Saved.tyd"));
    addGroup(saved, saved->rootGroup(), "Unsaved", { "/a/new.jpg" });
    MediaBrowserLibrary::takeProblemReports();
    for (FileStep step : { FileStep::create, FileStep::write, FileStep::sync, FileStep::rename }) {
        saved->setDirty();
        // Armed for one failure, so it is used up by the save that follows, and the one after the
        // loop goes through.
        FileFaults::failNext(step, 1, ENOSPC, "Saved.tyd");
        EXPECT_FALSE(saved->save()) << int(step);
        EXPECT_TRUE(saved->isDirty()) << int(step);
        EXPECT_FALSE(saved->fileError().isEmpty()) << int(step);
        EXPECT_EQ(MediaBrowserLibrary::takeProblemReports().size(), 1u) << int(step);
        EXPECT_EQ(contentsOf(pathOf("Saved.tyd")), previous) << int(step);
    }
    EXPECT_TRUE(saved->save());
    EXPECT_FALSE(saved->isDirty());
    // The group added before the loop is in the file now, so the failed saves did not lose it.
    EXPECT_NE(contentsOf(pathOf("Saved.tyd")), previous);
}

// Complete means that the last five bytes are the marker, whatever comes before. One byte after
// it, or a file too short to hold it, makes the answer false, and so does a file that is not
// there.
TEST_F(CatalogueFileTest, TheEndMarkerTellsACompleteFile)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool complete;
    };
    const Case cases[] {
        { "marker alone", "<EOF>", true },
        { "content and marker", "TYlb....<EOF>", true },
        { "four bytes", "EOF>", false },
        { "marker then a byte", "<EOF>\n", false },
        { "empty", "", false },
    };
    for (const Case& test : cases) {
        writeFile(pathOf("marker.tyd"), test.bytes);
        EXPECT_EQ(checkFileEOFValid(String(pathOf("marker.tyd").c_str())), test.complete) << test.what;
    }
    EXPECT_FALSE(checkFileEOFValid(String(pathOf("none.tyd").c_str())));
}

// --- Files of the older layouts

namespace {

// Records the store's records of the files, as the metadata store would keep them.
class RecordingStore : public MBMetadataDatabase {
public:
    // Registers itself as the main database, so records from a converted file arrive here with no
    // further set-up.
    RecordingStore() { setMainDatabase(this); }
    ~RecordingStore() override
    {
        for (auto& [urlID, record] : stored)
            record->release();
    }
    void setMetadataForURL(int urlID, MBMetadata* record) override
    {
        // The new record is retained before the old one is released, so setting the same record
        // again does not free it in between.
        record->retain();
        if (stored.count(urlID))
            stored[urlID]->release();
        stored[urlID] = record;
    }
    // By URL id, with one reference held for each record until the store goes.
    std::map<int, MBMetadata*> stored;
};

// The middle of an item record of every layout: type, codecs, numbers, dates, size, rate.
CatalogueBytes itemProperties(int type, const CatalogueBytes& codecs)
{
    // The codecs come from the caller because they differ between layouts: texts in version 3,
    // pool indexes in the chunked ones. Dates have a day but no time.
    CatalogueBytes bytes;
    bytes.i32(type).add(codecs).f64(2.5).f64(25.0).i32(640).i32(480).f64(0.0).date(1, 2, 2003).date(4, 5, 2006);
    bytes.i64(1234).i32(3).i32(1);
    return bytes;
}

class OldLayoutTest : public CatalogueFileTestBase {
protected:
    void TearDown() override
    {
        // Takes the store out of use before the base class takes down the rest.
        MBMetadataDatabase::cleanup();
        CatalogueFileTestBase::TearDown();
    }
    // Made anew for each test and before anything is read, since converting a file hands records
    // to the store.
    RecordingStore* store { new RecordingStore };
};

} // namespace

// Version 3 is one run of values without chunks or pools, and writes an item out in full wherever
// it is named. The record of a.jpg stands in the file twice, for the catalogue and for the group
// "Old", and has to become one object with one holder.
TEST_F(OldLayoutTest, AVersion3FileIsConvertedAndMarkedModified)
{
    using B = CatalogueBytes;
    B codecs;
    codecs.text("").text("");
    // In the folder of path id 7; a store field and a user field; two keywords; one position.
    B inFolder;
    inFolder.i32(7).text("a.jpg").add(itemProperties(MediaTypeImage, codecs));
    // Two values follow, each an id and its text: 0x02000001 belongs to the store and 3 is the
    // user's. Reading has to send them to different places.
    inFolder.i32(2).i32(0x02000001).text("Canon").i32(3).text("Anna");
    inFolder.i32(2).text("sea").text("boat");
    // One manual position: place 9 under sorter id 3, which is that of the group "Old" below.
    inFolder.i32(1).i32(3).i32(9);
    // A whole URL; user values and keywords only.
    B whole;
    // The folder id -1 says that the text is the whole URL and not a name within a folder.
    whole.i32(-1).text("/other/b.jpg").add(itemProperties(MediaTypeImage, codecs));
    whole.i32(1).i32(3).text("Ben").i32(1).text("sky").i32(0);

    B smart;
    smart.i32(0).i32(SMARTGROUP).text("Smart").text("").i32(0).i32(1);
    // The block goes from its two flags straight to its number of conditions. The condition's text
    // "12abc" has to give 12 when parsed.
    smart.boolean(true).boolean(false).i32(1).i32(0x01000001).text("12abc").i32(5);
    smart.i32(0);
    B file;
    // After a text come the known folders, here one, "/old/folder" with id 7. The 5 at the end
    // comes back as the group counter.
    file.header(3).text("dropped").i32(8).i32(1).text("/old/folder").i32(7).i32(5);
    file.i32(1).add(inFolder);
    file.i32(0).i32(LIBRARY).text("Catalog").text("").i32(0).i32(0).i32(2);
    file.i32(3).i32(GROUP).text("Old").text("").i32(1).add(inFolder).i32(0).i32(0);
    file.add(smart);
    file.i32(1).add(whole);
    // User fields are 3 and 0x05000001. The second has a top byte other than 0 or 1 and is dropped
    // from ids and names.
    file.i32(9).i32(2).i32(3).i32(0x05000001).i32(2).i32(3).text("Person").i32(0x05000001).text("Region");
    file.i32(1).text("Layout").i32(1).i32(3);

    MediaBrowserLibrary* read = catalogue("Old");
    Data content(file.bytes.data(), (long long)file.bytes.size(), false);
    content.mode = StreamModeBinary;
    ASSERT_TRUE(read->read(content)) << read->fileError().asCString();
    expectCatalogueInvariants(read);
    // The content is now held in another form than the file has, so it counts as changed and the
    // next save writes it anew.
    EXPECT_TRUE(read->isDirty());
    EXPECT_FALSE(read->isConverting());
    EXPECT_EQ(read->groupSorterCounter(), 5);
    MediaBrowserFile* a = itemOf(read, "/old/folder/a.jpg");
    MediaBrowserFile* b = itemOf(read, "/other/b.jpg");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->nGroup, 1);
    EXPECT_EQ(b->nGroup, 1);
    // The old layouts have no time of day, and noon is filled in.
    EXPECT_EQ(a->modifDate, (Date { 4, 5, 2006, 0, 0, 12 }));
    EXPECT_EQ(a->fileSize, 1234);
    EXPECT_EQ(a->manualPositions(), (MediaBrowserFile::Positions { { 3, 9 } }));
    EXPECT_EQ(MBMetadata::keyToString(a->userMetadata.at(3)), String("Anna"));
    // Store fields found in the file go to the store, with the item's orientation and keywords.
    ASSERT_EQ(store->stored.count(a->urlID()), 1u);
    // The field with top byte 2 went to the store, while field 3 stayed with the item as user
    // metadata, as checked above.
    MBMetadata* record = store->stored[a->urlID()];
    EXPECT_EQ(MBMetadata::keyToString(record->fields.at(0x02000001)), String("Canon"));
    EXPECT_EQ(record->keywords.size(), 2u);
    EXPECT_EQ(record->orientation, 1);
    ASSERT_NE(a->metadata(), nullptr);
    EXPECT_EQ(a->metadata()->fields, record->fields);
    // Keywords alone are kept too: those layouts held them nowhere else.
    ASSERT_EQ(store->stored.count(b->urlID()), 1u);
    EXPECT_TRUE(store->stored[b->urlID()]->fields.empty());
    EXPECT_EQ(store->stored[b->urlID()]->keywords.size(), 1u);
    // The item and the store share one record, not two equal ones.
    EXPECT_EQ(b->metadata(), store->stored[b->urlID()]);
    MediaBrowserGroup* smartGroup = read->rootGroup()->subgroups[1];
    ASSERT_EQ(smartGroup->conditions.size(), 1u);
    EXPECT_EQ(smartGroup->conditions[0].Flags, 0);
    EXPECT_EQ(smartGroup->conditions[0].Conditions[0].parsedInteger, 12);
    EXPECT_EQ(read->userFieldIDs(), (std::vector<int> { 3 }));
    EXPECT_EQ(read->customLayouts().size(), 1u);
    EXPECT_TRUE(read->usedSorterIDs().count(3));
    // The folder ids have a meaning within one file only. Left in this static map, id 7 could lead
    // an item of the next file to the wrong folder.
    EXPECT_TRUE(MediaBrowserFile::pathIDToPath.empty());

    // Every cut of the file fails without leaving anything behind.
    for (size_t length = 8; length < file.bytes.size(); length += 7) {
        // Cuts start after the header and grow by seven bytes, an odd step, so they fall at
        // different places within the four-byte numbers.
        Data cut(file.bytes.data(), (long long)length, false);
        cut.mode = StreamModeBinary;
        EXPECT_FALSE(read->read(cut)) << length;
        EXPECT_TRUE(read->items().empty()) << length;
        // A failed read has to leave the converting state too, or later reads would start in it.
        EXPECT_FALSE(read->isConverting());
    }
}

// Version 6 has chunks and pools, but no count of alternative images in its items, no two further
// texts in its groups and no flags in its condition blocks. Each value that is not there has to
// get its default, and what follows has to be read in step.
TEST_F(OldLayoutTest, AVersion6FileHasNoAlternativesAndBlocksWithoutFlags)
{
    using B = CatalogueBytes;
    B codecs;
    codecs.i32(0).i32(0);
    B item;
    // Name 0 and folder 0 give "/films/m.mov". After the properties comes one user value, field 3
    // with text 0 of pool 0, and then no positions.
    item.i32(0).i32(0).add(itemProperties(MediaTypeMovie, codecs)).i32(1).i32(3).i32(0).i32(0);
    B items;
    items.i32(1).add(item);
    // A pool chunk has its number, its count, and then each text followed by its index. Pool 0
    // holds values, 1 codecs, 2 names and 3 folders.
    B pool0, pool1, pool2, pool3;
    pool0.i32(0).i32(1).text("Anna").i32(0);
    pool1.i32(1).i32(1).text("DV").i32(0);
    pool2.i32(2).i32(1).text("m.mov").i32(0);
    pool3.i32(3).i32(1).text("/films").i32(0);
    B tree;
    tree.i32(0).i32(LIBRARY).text("Catalog").text("").i32(0).i32(0).i32(2);
    // The group lists two entries, 0 and -1. The first is the movie and the second names no item.
    tree.i32(0).i32(GROUP).text("Films").text("/films").i32(2).i32(0).i32(-1).i32(0).i32(0);
    tree.i32(0).i32(SMARTGROUP).text("Smart").text("").i32(0).i32(1).boolean(false).boolean(true).i32(0).i32(0);
    B lastImport, fields, layouts, counter;
    lastImport.i32(1).i32(0);
    fields.i32(4).i32(0).i32(0);
    layouts.i32(0);
    counter.i32(1);
    B file;
    // Pools after the items in the file: they are still read first.
    file.header(6).chunk(2, counter).chunk(3, items).chunk(4, pool0).chunk(4, pool1).chunk(4, pool2).chunk(4, pool3);
    file.chunk(5, tree).chunk(6, lastImport).chunk(7, fields).chunk(8, layouts).chunk(0xFF, B());

    MediaBrowserLibrary* read = catalogue("Six");
    Data content(file.bytes.data(), (long long)file.bytes.size(), false);
    content.mode = StreamModeBinary;
    ASSERT_TRUE(read->read(content)) << read->fileError().asCString();
    expectCatalogueInvariants(read);
    // Unlike version 3, this layout needs no conversion, so the catalogue counts as unchanged.
    EXPECT_FALSE(read->isDirty());
    MediaBrowserFile* movie = itemOf(read, "/films/m.mov");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->videoCodec(), String("DV"));
    EXPECT_EQ(movie->nGroup, 2) << "the group's entry 0 and the last import; -1 is passed over";
    EXPECT_TRUE(movie->alternativeImages().empty());
    MediaBrowserGroup* films = read->rootGroup()->subgroups[0];
    EXPECT_EQ(films->altImage, -1);
    EXPECT_TRUE(films->altName.isEmpty());
    EXPECT_EQ(read->rootGroup()->subgroups[1]->conditions.at(0).Flags, 0);
    EXPECT_EQ(read->nextUserFieldID(), 4);

    // A pool index outside its pool is damage.
    B badItem;
    // Folder index 5, where pool 3 has a single text with index 0. The items chunk comes after the
    // pools here, so the order is not what makes it fail.
    badItem.i32(0).i32(5).add(itemProperties(MediaTypeMovie, codecs)).i32(0).i32(0);
    B badItems;
    badItems.i32(1).add(badItem);
    B bad;
    bad.header(6).chunk(2, counter).chunk(4, pool2).chunk(4, pool3).chunk(3, badItems).chunk(5, tree);
    bad.chunk(6, lastImport).chunk(7, fields).chunk(8, layouts);
    Data damaged(bad.bytes.data(), (long long)bad.bytes.size(), false);
    damaged.mode = StreamModeBinary;
    // Read into the catalogue that holds the good file, to show that a failure also clears what
    // was there before.
    EXPECT_FALSE(read->read(damaged));
    EXPECT_TRUE(read->items().empty());
}

// A file may name the same picture more than once. The reader has to end with one object for it,
// and count each holder once however often that holder lists it.
TEST_F(OldLayoutTest, RepeatedItemsAndEntriesCountOnce)
{
    using B = CatalogueBytes;
    B codecs;
    codecs.i32(0).i32(0);
    B item;
    item.i32(0).i32(0).add(itemProperties(MediaTypeImage, codecs)).i32(0).i32(0);
    B items;
    // Two records of the same file: the group and the last import name the second.
    items.i32(2).add(item).add(item);
    B pool0, pool1, pool2, pool3;
    pool0.i32(0).i32(0);
    pool1.i32(1).i32(1).text("").i32(0);
    pool2.i32(2).i32(1).text("same.jpg").i32(0);
    pool3.i32(3).i32(1).text("/twice").i32(0);
    B tree;
    tree.i32(0).i32(LIBRARY).text("Catalog").text("").i32(0).i32(0).i32(1);
    // Three entries, 1, 0 and 1, for what is a single file.
    tree.i32(0).i32(GROUP).text("G").text("").i32(3).i32(1).i32(0).i32(1).i32(0).i32(0);
    B lastImport, fields, layouts, counter;
    lastImport.i32(2).i32(1).i32(1);
    fields.i32(1).i32(0).i32(0);
    layouts.i32(0);
    counter.i32(1);
    B file;
    file.header(6).chunk(2, counter).chunk(4, pool0).chunk(4, pool1).chunk(4, pool2).chunk(4, pool3).chunk(3, items);
    file.chunk(5, tree).chunk(6, lastImport).chunk(7, fields).chunk(8, layouts).chunk(0xFF, B());

    MediaBrowserLibrary* read = catalogue("Twice");
    Data content(file.bytes.data(), (long long)file.bytes.size(), false);
    content.mode = StreamModeBinary;
    ASSERT_TRUE(read->read(content)) << read->fileError().asCString();
    expectCatalogueInvariants(read);
    ASSERT_EQ(read->items().size(), 1u);
    MediaBrowserFile* kept = read->items().begin()->second;
    // The group, the last import and the catalogue have to point to the same object, though they
    // named different records.
    EXPECT_EQ(read->rootGroup()->subgroups[0]->content.begin()->second, kept);
    EXPECT_EQ(read->itsLastImportFiles().begin()->second, kept);
    // One for the group and one for the last import, not the five entries that name it.
    EXPECT_EQ(kept->nGroup, 2);
}

namespace {

// An item record of the chunked layouts in the folder /photos, named a.jpg, with one user value
// (field 3) and, in versions 4 and 5, one keyword, each by its pool index.
CatalogueBytes chunkedItem(int version, int nameIndex, int folderIndex, int valueIndex, int keywordIndex)
{
    CatalogueBytes codecs;
    codecs.i32(0).i32(0);
    CatalogueBytes item;
    item.i32(nameIndex).i32(folderIndex).add(itemProperties(MediaTypeImage, codecs));
    // From version 7 on, the number of alternative images stands here, none in this item.
    if (version >= 7)
        item.i32(0);
    item.i32(1).i32(3).i32(valueIndex);
    // Up to version 5, keywords follow the user values, and their texts come from pool 0 as well.
    if (version <= 5)
        item.i32(1).i32(keywordIndex);
    // One manual position, place 7 under sorter id 2. It comes last, so it reads right only if
    // everything before it took the right number of bytes.
    item.i32(1).i32(2).i32(7);
    return item;
}

// A chunked file of one item record: pool 0 holds "Anna", pool 1 "", pool 2 "a.jpg" and "",
// pool 3 "/photos" and ""; the root group holds nothing.
CatalogueBytes chunkedFileWith(int version, const CatalogueBytes& item)
{
    using B = CatalogueBytes;
    B items, pool0, pool1, pool2, pool3, tree, lastImport, fields, layouts, counter;
    items.i32(1).add(item);
    // A single text, so value or keyword index 0 is good and 1 is already past the pool.
    pool0.i32(0).i32(1).text("Anna").i32(0);
    pool1.i32(1).i32(1).text("").i32(0);
    // Index 1 is an empty text here and in pool 3, so an item can be given an empty name and
    // folder by indexes that are themselves in range.
    pool2.i32(2).i32(2).text("a.jpg").i32(0).text("").i32(1);
    pool3.i32(3).i32(2).text("/photos").i32(0).text("").i32(1);
    // The root's sorter id keeps the item's manual position.
    tree.i32(2).i32(LIBRARY).text("Catalog").text("");
    // From version 7 on, a group has two further texts after its path.
    if (version >= 7)
        tree.text("").text("");
    tree.i32(0).i32(0).i32(0);
    lastImport.i32(0);
    fields.i32(4).i32(1).i32(3).i32(0);
    layouts.i32(0);
    counter.i32(1);
    B file;
    file.header(version).chunk(2, counter).chunk(4, pool0).chunk(4, pool1).chunk(4, pool2).chunk(4, pool3).chunk(3, items);
    file.chunk(5, tree).chunk(6, lastImport).chunk(7, fields).chunk(8, layouts).chunk(0xFF, B());
    return file;
}

// A version 3 file of one item record with the whole URL `url`.
CatalogueBytes version3FileWith(const std::string& url)
{
    using B = CatalogueBytes;
    B codecs;
    codecs.text("").text("");
    B file;
    // The path count is 0, so the items of this file can name no folder and need their whole URL.
    file.header(3).text("dropped").i32(1).i32(0).i32(5);
    // One record, with no user values, keywords or positions after its properties.
    file.i32(1).i32(-1).text(url).add(itemProperties(MediaTypeImage, codecs)).i32(0).i32(0).i32(0);
    file.i32(0).i32(LIBRARY).text("Catalog").text("").i32(0).i32(0).i32(0);
    file.i32(0).i32(1).i32(0).i32(0).i32(0);
    return file;
}

} // namespace

// The sound files come from the same builders as the bad ones, so a bad one fails for the index or
// text changed in it and not for a mistake in how it is built. In the bad ones the whole load is
// refused, not just the item.
TEST_F(OldLayoutTest, AnItemRecordOutsideItsPoolsOrWithoutAPathFailsTheLoad)
{
    struct Case {
        const char* what;
        CatalogueBytes file;
        bool sound;
    };
    // The four numbers after the version are the indexes of name, folder, value and keyword. The
    // keyword is left out of the bytes from version 6 on.
    const Case cases[] {
        { "sound, version 8", chunkedFileWith(8, chunkedItem(8, 0, 0, 0, 0)), true },
        { "sound, version 5", chunkedFileWith(5, chunkedItem(5, 0, 0, 0, 0)), true },
        { "sound, version 3", version3FileWith("/photos/a.jpg"), true },
        { "a value past its pool", chunkedFileWith(8, chunkedItem(8, 0, 0, 1, 0)), false },
        { "a negative value index", chunkedFileWith(6, chunkedItem(6, 0, 0, -1, 0)), false },
        { "a keyword past its pool", chunkedFileWith(5, chunkedItem(5, 0, 0, 0, 7)), false },
        { "an empty name and folder", chunkedFileWith(8, chunkedItem(8, 1, 1, 0, 0)), false },
        { "an empty name and folder, version 5", chunkedFileWith(5, chunkedItem(5, 1, 1, 0, 0)), false },
        { "an empty URL, version 3", version3FileWith(""), false },
    };
    int index = 0;
    for (const Case& test : cases) {
        MediaBrowserLibrary* read = catalogue(("Record" + std::to_string(index++)).c_str());
        Data content(test.file.bytes.data(), (long long)test.file.bytes.size(), false);
        content.mode = StreamModeBinary;
        EXPECT_EQ(read->read(content), test.sound) << test.what;
        if (!test.sound) {
            EXPECT_TRUE(isEmptyCatalogue(read)) << test.what;
            EXPECT_FALSE(read->fileError().isEmpty()) << test.what;
            // Nothing was read, so there is no item to look at.
            continue;
        }
        expectCatalogueInvariants(read);
        MediaBrowserFile* item = itemOf(read, "/photos/a.jpg");
        ASSERT_NE(item, nullptr) << test.what;
        // What follows the values is read in step: the manual position comes back as written.
        if (test.file.bytes.find("Anna") != std::string::npos) {
            // The version 3 file has neither value nor position, so this is checked for the
            // chunked ones.
            EXPECT_EQ(MBMetadata::keyToString(item->userMetadata.at(3)), String("Anna")) << test.what;
            EXPECT_EQ(item->manualPositions(), (MediaBrowserFile::Positions { { 2, 7 } })) << test.what;
        }
        // Saved and read again, it stays the same (keywords of the oldest layouts go to the
        // metadata store instead).
        if (test.file.bytes[7] <= 5)
            continue;
        // Reached from version 6 on: byte 7 is the lowest byte of the version in the header.
        MediaBrowserLibrary* again = catalogue(("Again" + std::to_string(index)).c_str());
        ASSERT_TRUE(readBinary(again, binaryOf(read))) << test.what;
        EXPECT_EQ(contentOf(again), contentOf(read)) << test.what;
    }
}

namespace {

// A text and the index by which items name it. The place of an entry in the file may differ from
// that index.
struct PoolEntry {
    std::string text;
    int index;
};

// The value is put together unsigned and turned into a signed one at the end, so FF FF FF FF gives
// -1. The cast of each byte keeps a char above 0x7F from spreading its sign over the higher bits.
int32_t bigEndianAt(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t byte = 0; byte < 4; ++byte)
        value = value << 8 | uint8_t(bytes[at + byte]);
    return int32_t(value);
}

// The entries of each string pool chunk of a file's binary form, in file order.
std::map<int, std::vector<PoolEntry>> poolEntriesOf(const std::string& bytes)
{
    std::map<int, std::vector<PoolEntry>> pools;
    // Past the header, at the first chunk.
    size_t at = 8;
    while (at + 9 <= bytes.size()) {
        uint8_t tag = uint8_t(bytes[at]);
        // The length has eight bytes after the tag, and the lower four, from offset 5, are enough
        // for these files.
        size_t length = size_t(uint32_t(bigEndianAt(bytes, at + 5)));
        size_t payload = at + 9;
        if (tag == 4) {
            int pool = bigEndianAt(bytes, payload);
            int count = bigEndianAt(bytes, payload + 4);
            size_t entry = payload + 8;
            for (int place = 0; place < count; ++place) {
                size_t textBytes = size_t(bigEndianAt(bytes, entry));
                std::string text = bytes.substr(entry + 4, textBytes);
                pools[pool].push_back({ text, bigEndianAt(bytes, entry + 4 + textBytes) });
                // An entry is a text length of four bytes, the text and an index of four bytes:
                // "/photos" with its 7 bytes takes 15.
                entry += 8 + textBytes;
            }
        }
        if (tag == 0xFF)
            break;
        // Goes by the chunk's length, not by where the entries ended, so chunks that are not pools
        // are stepped over in the same way.
        at = payload + length;
    }
    return pools;
}

} // namespace

// Pools are written sorted by text, while items keep naming texts by index, so the index has to be
// stored with each text. Checked are the order, the indexes, and that the file still gives the
// same content.
TEST_F(CatalogueFileTest, EachStringPoolIsWrittenInTheOrderOfItsTexts)
{
    // Items named and valued against their order of first use, so that index order is not text
    // order; the large one is written in ranges on several threads.
    MediaBrowserLibrary* small = catalogue("Small");
    for (const char* path : { "/z/zeta.jpg", "/m/alpha.jpg", "/a/Beta.jpg", "/m/ab.jpg", "/m/a.jpg" })
        small->unsubscribeFile(small->subscribeFile(newItem(path), false));
    // Values count down from "9" in the order of the items, so the first one used is the last in
    // text order.
    int value = 0;
    for (auto& [urlID, item] : small->items())
        item->userMetadata[3] = MBMetadata::stringToKey(String(std::to_string(9 - value++).c_str()));
    MediaBrowserLibrary* large = manyItems("Large", 30000).first;
    for (MediaBrowserLibrary* written : { small, large }) {
        std::string bytes = binaryOf(written);
        auto pools = poolEntriesOf(bytes);
        // Parsed from the bytes and not through the reader, which would take the pools in any
        // order.
        ASSERT_EQ(pools.size(), 4u);
        for (auto& [pool, entries] : pools) {
            // With as many entries as indexes, each within range and none seen twice, the indexes
            // are 0 to n-1 without a gap. The strict comparison below also rules out a text
            // written twice.
            std::vector<bool> seen(entries.size(), false);
            for (size_t place = 0; place < entries.size(); ++place) {
                // UTF-8 byte order is code-unit order for these texts.
                if (place > 0) {
                    EXPECT_LT(entries[place - 1].text, entries[place].text) << "pool " << pool << " place " << place;
                }
                ASSERT_GE(entries[place].index, 0);
                ASSERT_LT(size_t(entries[place].index), entries.size());
                EXPECT_FALSE(seen[size_t(entries[place].index)]) << "pool " << pool;
                seen[size_t(entries[place].index)] = true;
            }
        }
        MediaBrowserLibrary* copy = catalogue(written == small ? "SmallCopy" : "LargeCopy");
        ASSERT_TRUE(readBinary(copy, bytes));
        EXPECT_EQ(contentOf(copy), contentOf(written));
    }
    // A file whose pools are in index order, as earlier saves wrote them, still reads.
    MediaBrowserLibrary* older = catalogue("Older");
    // Its pool 2 has "a.jpg" before the empty text, and pool 3 has "/photos" before it, which is
    // index order and not text order.
    CatalogueBytes file = chunkedFileWith(8, chunkedItem(8, 0, 0, 0, 0));
    ASSERT_TRUE(readBinary(older, file.bytes));
    EXPECT_NE(itemOf(older, "/photos/a.jpg"), nullptr);
}
