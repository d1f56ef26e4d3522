/*
 * Exports a small catalogue to a temporary folder, reads it back as XML or as a tab-separated
 * table, and compares what returns with what went out. The fixture builds one loaded, current
 * catalogue with a personal field, and its tests write their files into a folder that is emptied
 * before and removed after. Several import tests start from a real export and cut, alter or extend
 * its text, so the input departs from a good one in a known way. A refused import or export is
 * judged by its result, by the error text and by the state left behind.
 */
#include "browser/MBCatalogueExchange.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

std::string text(const String& s) { return s.asCString(); }

std::string fileText(const fs::path& path)
{
    // Binary mode keeps CR and LF bytes as they stand in the file; the table tests depend on
    // seeing the exact line ends.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path& path, const std::string& content)
{
    // The stream closes when the function returns, so the content is on disk before an import
    // opens the file.
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// root: Trips (a.jpg, b.jpg) with Sub (c.jpg), Watched (a disk folder of /m); one personal field
// "Mood" with a's value "calm", and a's record with a headline.
class ExchangeTest : public testing::Test {
protected:
    void SetUp() override
    {
        MediaServer::cleanup();
        folder = fs::path(testing::TempDir()) / "CatalogueExchange";
        // The folder name is fixed, so files left by an interrupted run must go first or a test
        // could read them as its own.
        fs::remove_all(folder);
        fs::create_directories(folder);
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::addLibrary(catalogue);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        MediaBrowserGroup* trips = addGroup(catalogue, catalogue->rootGroup(), "Trips", { "/m/a.jpg", "/m/b.jpg" });
        addGroup(catalogue, trips, "Sub", { "/m/c.jpg" });
        catalogue->registerUserMetadataField(String("Mood"), true, false);
        // The catalogue chooses the id of the new field. Tests read it here and build table
        // headers from it instead of assuming a number.
        mood = catalogue->userFieldIDs().front();
        MediaBrowserFile* a = itemOf(catalogue, "/m/a.jpg");
        // Tab, CR and LF are the separators of the exported table, so this value shows what the
        // export does with them inside a cell.
        a->userMetadata[mood] = MBMetadata::stringToKey(String("calm\tand\rquiet\n"));
        auto* record = new MBMetadata;
        record->fields[StaticMetadata_IPTCHeadline] = MBMetadata::stringToKey(String("Sea"));
        a->setMetadata(record);
        for (const char* path : { "/m/b.jpg", "/m/c.jpg" })
            itemOf(catalogue, path)->setMetadata(new MBMetadata);
    }
    void TearDown() override
    {
        MediaBrowserLibrary::terminateAll();
        // Released only after the libraries have been shut down, so the fixture's pointer is not
        // given up while the catalogue is still listed.
        catalogue->release();
        fs::remove_all(folder);
    }

    std::string path(const char* name) const { return (folder / name).string(); }

    fs::path folder;
    MediaBrowserLibrary* catalogue { nullptr };
    int mood { 0 };
};

TEST(ExchangePaths, OnlyCleanAbsolutePathsAreSafe)
{
    struct Case {
        std::string path;
        bool safe;
    } cases[] = {
        { "/m/a.jpg", true }, { "/m/folder/", true }, { "/m/seq/(* IMAGE SEQUENCE)", true }, { "/", true },
        { "m/a.jpg", false }, { "", false }, { "/m/../etc/passwd", false }, { "/m/..", false }, { "/m/./a", false },
        { "/m//a", false }, { std::string("/m/a\0b", 6), false },
    };
    for (const Case& c : cases) {
        // Built from counted units rather than from a C string, because the last case holds a zero
        // character: "/m/a", a zero and "b" make 6 characters. A C string would end at "/m/a" and
        // the case would test another path.
        std::vector<uint16_t> units(c.path.begin(), c.path.end());
        String path(units.data(), int(units.size()));
        EXPECT_EQ(MBCatalogueExchange::isSafeAbsolutePath(path), c.safe) << c.path;
    }
    // The wanted extension is recognised in either case and then left as typed. A different one is
    // kept as part of the name, so "cat.tab" becomes "cat.tab.xml" and not "cat.xml".
    struct Extension {
        const char* path;
        const char* completed;
    } extensions[] = {
        { "/x/cat", "/x/cat.xml" }, { "/x/cat.XML", "/x/cat.XML" }, { "/x/cat.tab", "/x/cat.tab.xml" },
    };
    for (const Extension& e : extensions)
        EXPECT_EQ(text(MBCatalogueExchange::withExtension(String(e.path), "xml")), e.completed);
}

TEST_F(ExchangeTest, ACatalogueExportedThenImportedComesBackAsANewCurrentCatalogue)
{
    String error;
    ASSERT_TRUE(MBCatalogueExchange::exportLibraryTo(catalogue, String(path("my.trip").c_str()), error)) << text(error);
    ASSERT_TRUE(fs::exists(folder / "my.trip.xml"));
    // Searching backwards from position 0 can match only at position 0, so this tests that the
    // file starts with the XML declaration.
    EXPECT_EQ(fileText(folder / "my.trip.xml").rfind("<?xml", 0), 0u);

    MediaBrowserLibrary* imported = MBCatalogueExchange::importLibraryFrom(String(path("my.trip.xml").c_str()), error);
    ASSERT_NE(imported, nullptr) << text(error);
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, imported);
    // The new name comes from the file, without its final ".xml" but with the inner dot, and not
    // from the exported catalogue, which is called "Fixture".
    EXPECT_EQ(text(imported->name()), "my.trip");
    EXPECT_TRUE(imported->isDirty());
    ASSERT_EQ(imported->rootGroup()->subgroups.size(), 1u);
    MediaBrowserGroup* trips = imported->rootGroup()->subgroups.front();
    EXPECT_EQ(text(trips->name), "Trips");
    EXPECT_EQ(trips->files().size(), 2u);
    EXPECT_EQ(trips->subgroups.front()->files().size(), 1u);
    EXPECT_EQ(imported->items().size(), 3u);

    // The personal field counter is never below an id read: a new field gets a fresh id.
    EXPECT_GE(imported->nextUserFieldID(), mood & 0xFFFFFF);
    // Registered after the import to show that the new id does not collide with the one read from
    // the file; a collision would merge the values of two fields.
    imported->registerUserMetadataField(String("Other"), true, false);
    EXPECT_NE(imported->userFieldIDs().back(), mood);
}

TEST_F(ExchangeTest, ImportsOfWhatIsNoSoundCatalogueChangeNothing)
{
    String error;
    ASSERT_TRUE(MBCatalogueExchange::exportLibraryTo(catalogue, String(path("good.xml").c_str()), error));
    std::string good = fileText(folder / "good.xml");
    writeFile(folder / "plain.xml", "hello, not a catalogue");
    // Half of a good export begins correctly but has no closing tags, so a reader that accepted
    // what it had met so far would return a partial catalogue.
    writeFile(folder / "cut.xml", good.substr(0, good.size() / 2));
    // Well-formed and with the right outer element, but the object inside is a string instead of a
    // dictionary.
    writeFile(folder / "string.xml", "<?xml version=\"1.0\"?><OrvelStruct version=\"1.0\"><String>x</String></OrvelStruct>");
    std::string unsafe = good;
    // Texts are written escaped: "/" is "%2f".
    size_t at = unsafe.find("%2fm%2fb.jpg");
    ASSERT_NE(at, std::string::npos);
    // The 12 characters of "%2fm%2fb.jpg" become the escaped form of "/m/../b". The XML stays well
    // formed, so the import has to refuse it for the path alone.
    unsafe.replace(at, 12, "%2fm%2f..%2fb");
    writeFile(folder / "unsafe.xml", unsafe);
    size_t before = MediaBrowserLibrary::itsLibraries.size();
    for (const char* name : { "plain.xml", "cut.xml", "string.xml", "unsafe.xml", "missing.xml" }) {
        // Emptied for each file, so that a message left by the previous one cannot satisfy the
        // check below. The last name, "missing.xml", is never written.
        error = String();
        EXPECT_EQ(MBCatalogueExchange::importLibraryFrom(String(path(name).c_str()), error), nullptr) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        // An unchanged count shows that no half-read catalogue stays in the list after a refusal.
        EXPECT_EQ(MediaBrowserLibrary::itsLibraries.size(), before) << name;
        EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, catalogue) << name;
    }
}

// The XML of a dictionary entry whose value is a view, which no catalogue may hold.
std::string intruderEntry()
{
    Dictionary holder;
    holder.setObject("intruder", new View);
    Data xml;
    xml.mode = StreamModeXML;
    xml.writeObject(&holder);
    std::string text(reinterpret_cast<const char*>(xml.bytes()), size_t(xml.size()));
    // Cuts out what lies between the first opening tag and the last closing tag, leaving the bare
    // entry, which can be placed inside another dictionary.
    size_t start = text.find("<dictionary>") + std::string("<dictionary>").size();
    return text.substr(start, text.rfind("</dictionary>") - start);
}

// Entries of a kind no catalogue holds are passed over, and the caller hears which kind; a
// file that is nothing else names the kind in its error.
TEST_F(ExchangeTest, AnImportNamesTheKindsOfEntriesItLeftOut)
{
    String error;
    ASSERT_TRUE(MBCatalogueExchange::exportLibraryTo(catalogue, String(path("good.xml").c_str()), error));
    std::string good = fileText(folder / "good.xml");
    size_t at = good.find("<dictionary>");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of "<dictionary>", so the foreign entry becomes the first one of the
    // outermost dictionary and the good entries follow it.
    writeFile(folder / "intruded.xml", good.substr(0, at + 12) + intruderEntry() + good.substr(at + 12));

    String leftOut;
    MediaBrowserLibrary* imported
        = MBCatalogueExchange::importLibraryFrom(String(path("intruded.xml").c_str()), error, &leftOut);
    ASSERT_NE(imported, nullptr) << text(error);
    EXPECT_EQ(imported->items().size(), 3u);
    EXPECT_NE(text(leftOut).find("\"view\""), std::string::npos) << text(leftOut);

    // The same string still names the view from the import before. It must come back empty, so an
    // import has to reset it even when nothing is left out.
    ASSERT_TRUE(MBCatalogueExchange::importLibraryFrom(String(path("good.xml").c_str()), error, &leftOut));
    EXPECT_TRUE(leftOut.isEmpty()) << text(leftOut);

    writeFile(folder / "view.xml", "<?xml version=\"1.0\"?><OrvelStruct version=\"1.0\"><dictionary>" + intruderEntry()
            + "</dictionary></OrvelStruct>");
    // No string for the left-out kinds is passed here, so the error text has to carry the kind as
    // well as the path of the file.
    EXPECT_EQ(MBCatalogueExchange::importLibraryFrom(String(path("view.xml").c_str()), error), nullptr);
    EXPECT_NE(text(error).find(path("view.xml")), std::string::npos) << text(error);
    EXPECT_NE(text(error).find("\"view\""), std::string::npos) << text(error);
}

TEST_F(ExchangeTest, AFailedExportReportsAndLeavesTheOldFile)
{
    // The target is a folder that holds a file: the new text cannot take its place.
    fs::create_directories(folder / "taken.xml");
    writeFile(folder / "taken.xml" / "keep", "kept");
    String error;
    EXPECT_FALSE(MBCatalogueExchange::exportLibraryTo(catalogue, String(path("taken.xml").c_str()), error));
    EXPECT_FALSE(error.isEmpty());
    // Reading the inner file back shows that the export did not clear the folder to make room for
    // its own file.
    EXPECT_EQ(fileText(folder / "taken.xml" / "keep"), "kept");
    error = String();
    // The parent folder "none" does not exist. The export has to fail and must not create it, as
    // the last check confirms.
    EXPECT_FALSE(MBCatalogueExchange::exportMetadataTo(catalogue, String((folder / "none" / "x").c_str()), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(fs::exists(folder / "none"));
}

TEST_F(ExchangeTest, MetadataTablesRoundTripWithAnyLineEnd)
{
    String error;
    ASSERT_TRUE(MBCatalogueExchange::exportMetadataTo(catalogue, String(path("table").c_str()), error)) << text(error);
    std::string table = fileText(folder / "table.tab");
    // A column title is the field name followed by its id in brackets.
    std::string header = "FILE\tMood (" + std::to_string(mood) + ")";
    EXPECT_EQ(table.rfind(header, 0), 0u) << table;
    // The tab, CR and LF of "calm\tand\rquiet\n" are dropped, not replaced by spaces; left in,
    // they would split the cell or the row.
    EXPECT_NE(table.find("/m/a.jpg\tcalmandquiet"), std::string::npos) << table;
    EXPECT_EQ(table.back(), '\r');

    // The same table with LF and with CR LF line ends, and new values, IPTC ones included.
    std::string edited = header + "\tHeadline (" + std::to_string(StaticMetadata_IPTCHeadline) + ")\r"
        + "/m/b.jpg\tstormy\tNew headline\r/m/unknown.jpg\tlost\r/m/c.jpg\t\t\r";
    // The table gives b.jpg a new mood and a headline, names a path the catalogue does not hold,
    // and leaves the mood of c.jpg empty. The unknown path must not make the import fail.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = { { "cr.tab", "\r", "\r" }, { "lf.tab", "\r", "\n" }, { "crlf.tab", "\r", "\r\n" } };
    for (const Case& c : cases) {
        std::string content;
        for (char ch : edited)
            content += ch == '\r' ? std::string(c.to) : std::string(1, ch);
        writeFile(folder / c.name, content);
        MediaBrowserFile* b = itemOf(catalogue, "/m/b.jpg");
        // Cleared in each round, so "stormy" has to come from this file and not from the round
        // before.
        b->userMetadata.clear();
        ASSERT_TRUE(MBCatalogueExchange::importMetadataFrom(catalogue, String(path(c.name).c_str()), error)) << c.name;
        ASSERT_EQ(b->userMetadata.count(mood), 1u) << c.name;
        EXPECT_EQ(text(MBMetadata::keyToString(b->userMetadata.at(mood))), "stormy") << c.name;
        // The headline column is read past: b.jpg keeps a record without that field, and only the
        // personal field is taken from the table.
        EXPECT_EQ(b->metadata()->fields.count(StaticMetadata_IPTCHeadline), 0u);
        // An empty cell leaves no entry at all, rather than an entry with an empty text.
        EXPECT_EQ(itemOf(catalogue, "/m/c.jpg")->userMetadata.count(mood), 0u);
    }
}

TEST_F(ExchangeTest, OnlyAnImportThatReadsATableDropsTheCatalogueUndoSteps)
{
    UndoManager* history = UndoManager::currentUndoManager();
    UndoManager::addAction(String("_MediaLibrary_"), String("Step"), 1, nullptr, nullptr);
    int steps = history->actionCount();
    ASSERT_GT(steps, 0);
    // The first cell is not "FILE", so this is refused as a table. It runs before the good import
    // because the undo step must still be there to be counted.
    writeFile(folder / "bad.tab", "NOT A TABLE\r");
    String error;
    EXPECT_FALSE(MBCatalogueExchange::importMetadataFrom(catalogue, String(path("bad.tab").c_str()), error));
    EXPECT_EQ(history->actionCount(), steps);
    // A header without rows still counts as a table that was read, so the steps go although no
    // value changes.
    writeFile(folder / "good.tab", "FILE\tMood (" + std::to_string(mood) + ")\r");
    EXPECT_TRUE(MBCatalogueExchange::importMetadataFrom(catalogue, String(path("good.tab").c_str()), error));
    EXPECT_LT(history->actionCount(), steps);
    history->release();
}

} // namespace
