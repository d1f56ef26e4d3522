/*
 * Runs the catalogue folder through its life: files are written to a temporary folder, start()
 * lists them, and the tests then check the names, the load states and the files on disk. Listing
 * gives placeholders, and a background load later swaps a loaded copy into the list, so tests wait
 * with noLoadRunning() before they look a catalogue up again. The list, the current catalogue, the
 * stored position and the running marker outlive a single test, so SetUp, TearDown and closeAll()
 * put them back. Expected contents come from reference catalogues that are saved to a file but
 * never listed.
 */
#include "CatalogueFixture.h"

#include "core/Preferences.h"
#include "catalog/MBLibraryLoaderThread.h"
#include "media/AppIntrospect.h"
#include "media/Eventually.h"
#include "platform/linux/ApplicationNames.h"

#include <filesystem>
#include <memory>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

// The catalogue folder on a temporary home. GLib reads the home folder once per process, so
// the home, and with it the trash, is shared by the tests of this file.
class CatalogueFolderTest : public testing::Test {
protected:
    // The environment has to be in place before Preferences::init() and before the first use of
    // GLib's home folder, since a later change of HOME would not be seen by GLib. The folder of
    // the running marker is made here, as a new home has none.
    static void SetUpTestSuite()
    {
        home = std::make_unique<TemporaryFolder>();
        setenv("HOME", home->path().c_str(), 1);
        setenv("XDG_DATA_HOME", (*home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        fs::create_directories(fs::path(AppIntrospect::runningMarkerPath().asCString()).parent_path());
    }
    // Preferences are cleaned up while the home folder object still lives; the reset then destroys
    // it here and not at the exit of the process, when other statics are going too.
    static void TearDownTestSuite()
    {
        Preferences::cleanup();
        home.reset();
    }
    // Both the stored position and the running marker lie outside the test object, so a value left
    // by an earlier test would decide what start() loads. Position 0 means the first catalogue of
    // the sorted list.
    void SetUp() override
    {
        Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", 0);
        AppIntrospect::finish();
    }
    void TearDown() override
    {
        // Loads have to come to rest before the list is taken down, and a load that never ends
        // shows up here as a failure of the test that began it.
        EXPECT_TRUE(noLoadRunning());
        closeAll();
        // References were never added to the list, so closeAll() does not reach them and each is
        // ended and released by hand.
        for (MediaBrowserLibrary* catalogue : references) {
            catalogue->terminate();
            catalogue->release();
        }
        MediaBrowserLibrary::setLibrariesPath(String());
        MediaBrowserLibrary::setRecoveryMode(false);
        AppIntrospect::finish();
    }

    // Also used between two starts within one test, so that the next start() begins without a
    // current catalogue and without a loader still at work from the last one.
    static void closeAll()
    {
        MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
        MediaBrowserLibrary::terminateAll();
        MBLibraryLoaderThread::waitForActiveLoads();
    }
    std::string catalogs() const { return folder / "Catalogs"; }
    std::string inFolder(const std::string& name) const { return catalogs() + "/" + name; }
    // The legacy folder passed here need not exist; a test that wants the earlier layout fills it
    // first.
    void start(bool recovery = false)
    {
        MediaBrowserLibrary::initWithLibraryDirectory(String(catalogs().c_str()), recovery, String((folder / "legacy").c_str()));
    }
    // Writes the fixture catalogue as a catalogue file; the returned catalogue holds what the
    // file holds.
    MediaBrowserLibrary* writeCatalogueFile(const std::string& path)
    {
        // Tests write files before start() has made the catalogue folder, and the legacy folder is
        // written through here as well.
        fs::create_directories(fs::path(path).parent_path());
        MediaBrowserLibrary* reference = newCatalogue("Reference");
        fillFixture(reference);
        EXPECT_TRUE(reference->saveDirect(String(path.c_str())));
        // The fixture owns the reference from here on: the returned pointer is good until TearDown
        // and callers must not release it.
        references.push_back(reference);
        return reference;
    }
    // Read under the list lock: a loader may be replacing a catalogue meanwhile.
    static std::vector<std::string> listNames()
    {
        std::vector<std::string> names;
        // The names are copied into strings while the lock is held, so the result stays good after
        // a loader has replaced a catalogue.
        MediaBrowserLibrary::librariesLock.lock();
        for (MediaBrowserLibrary* catalogue : MediaBrowserLibrary::itsLibraries)
            names.push_back(catalogue->name().asCString());
        MediaBrowserLibrary::librariesLock.unlock();
        return names;
    }
    // Gives null when no listed catalogue has the name, which is compared with its case. The
    // pointer is not retained: after a background load the same name leads to another object, so
    // look it up again or retain it first.
    static MediaBrowserLibrary* listed(const char* name)
    {
        MediaBrowserLibrary* found = nullptr;
        MediaBrowserLibrary::librariesLock.lock();
        for (MediaBrowserLibrary* catalogue : MediaBrowserLibrary::itsLibraries)
            if (catalogue->name() == String(name))
                found = catalogue;
        MediaBrowserLibrary::librariesLock.unlock();
        return found;
    }
    static std::string currentName()
    {
        MediaBrowserLibrary::librariesLock.lock();
        MediaBrowserLibrary* current = MediaBrowserLibrary::itsCurrentLibrary;
        // The text "(none)" stands for no current catalogue, so a failed comparison shows a
        // readable name and a null pointer is not followed.
        std::string name = current ? current->name().asCString() : std::string("(none)");
        MediaBrowserLibrary::librariesLock.unlock();
        return name;
    }
    // The lock is taken anew for each try and given back in between, which lets a loader get in
    // and swap its copy into the list. Catalogues that are not in the list are not looked at.
    static bool noLoadRunning()
    {
        return eventually([] {
            MediaBrowserLibrary::librariesLock.lock();
            bool running = false;
            for (MediaBrowserLibrary* catalogue : MediaBrowserLibrary::itsLibraries)
                running = running || catalogue->loadState() == LibraryLoadingInBackground;
            MediaBrowserLibrary::librariesLock.unlock();
            return !running;
        });
    }
    // Looks below the shared home, not below the folder of the test, because XDG_DATA_HOME points
    // to data there. Trashed files stay for later tests, so a name checked here should not be
    // trashed by another test.
    bool inTrash(const std::string& name) const { return fs::exists(*home / ("data/Trash/files/" + name)); }

    // Static, since it has to live from SetUpTestSuite to TearDownTestSuite while a new fixture
    // object is made for each test.
    static std::unique_ptr<TemporaryFolder> home;
    MediaServerFixture server { { new ExtensionService("ImageService", ".jpg", MediaTypeImage) } };
    TemporaryFolder folder;
    // In the order of writing, so back() is the reference of the file written last.
    std::vector<MediaBrowserLibrary*> references;
};

std::unique_ptr<TemporaryFolder> CatalogueFolderTest::home;

} // namespace

TEST_F(CatalogueFolderTest, EveryCatalogueFileOfTheFolderIsListedAndTheChosenOneLoads)
{
    MediaBrowserLibrary* photos = writeCatalogueFile(inFolder("Photos.tyd"));
    // Lost has a copy but no catalogue file, while Both has the two: the first is restored from
    // its copy, the second is listed once and its copy is left alone.
    writeCatalogueFile(inFolder("Lost.backup"));
    writeCatalogueFile(inFolder("Both.tyd"));
    writeText(inFolder("Both.backup"), "older copy");
    writeCatalogueFile(inFolder("Upper.TYD"));
    writeCatalogueFile(inFolder("._Hidden.tyd"));
    // The ending decides: Photos.tyd.old and readme.txt are not listed, but Upper.TYD is, as the
    // case of the ending does not matter.
    writeCatalogueFile(inFolder("Photos.tyd.old"));
    writeText(inFolder("Damaged.tyd"), "TYlb not a catalogue");
    writeText(inFolder("readme.txt"), "x");
    fs::create_directory(inFolder("Folder.tyd"));
    // A folder named like a catalogue file is no catalogue.
    const std::vector<std::string> expected { "._Hidden", "Both", "Damaged", "Lost", "Photos", "Upper" };
    // Counted from 0 in the sorted list: ._Hidden 0, Both 1, Damaged 2, Lost 3, Photos 4. So
    // Photos is the one that loads and the other five stay unloaded.
    Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", 4);

    start();
    EXPECT_EQ(listNames(), expected);
    // Equal contents with both files present also show that the copy was copied and not moved.
    EXPECT_EQ(contentsOf(inFolder("Lost.tyd")), contentsOf(inFolder("Lost.backup"))) << "a lost catalogue file comes back from its copy";
    EXPECT_EQ(contentsOf(inFolder("Both.backup")), "older copy");
    for (const char* name : { "._Hidden", "Both", "Damaged", "Lost", "Upper" })
        EXPECT_EQ(listed(name)->loadState(), LibraryNotLoaded) << name;

    // The chosen catalogue is read in the background and its copy takes its place.
    ASSERT_TRUE(noLoadRunning());
    // Looked up after the wait, because the object listed under this name before the load was the
    // placeholder.
    MediaBrowserLibrary* loaded = listed("Photos");
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, loaded);
    EXPECT_EQ(loaded->loadState(), LibraryLoaded);
    EXPECT_EQ(loaded->placeholder(), nullptr);
    EXPECT_EQ(contentOf(loaded), contentOf(photos));
    EXPECT_EQ(contentsOf(inFolder("Photos.openmark")), "1");
    // The swap of the copy for the placeholder must neither add an entry nor change the order, as
    // stored positions depend on it.
    EXPECT_EQ(listNames(), expected);
}

TEST_F(CatalogueFolderTest, AFolderWithoutCataloguesGivesANewFirstCatalogue)
{
    struct Case {
        const char* what;
        std::vector<const char*> legacyFiles;
        bool catalogueFileThere;
        std::vector<const char*> expectedFiles;
        // Tells where the first catalogue comes from: LibraryNotLoaded marks the one read from a
        // legacy file, whose contents are compared below. After the wait the state is
        // LibraryLoaded in both cases.
        int expectedLoadState;
    };
    // In the second case the legacy files move under new names: MediaDatabase.tyd becomes Main
    // Catalog.tyd and MediaDatabaseRecovery.tyd becomes Main Catalog.backup.
    const Case cases[] {
        { "no folder yet", { }, false, { }, LibraryLoaded },
        { "the earlier layout", { "MediaDatabase.tyd", "MediaDatabaseRecovery.tyd" }, false,
            { "Main Catalog.tyd", "Main Catalog.backup" }, LibraryNotLoaded },
    };
    for (const Case& test : cases) {
        // The first case needs the catalogue folder to be missing altogether, so that start() has
        // to make it.
        fs::remove_all(catalogs());
        fs::remove_all(folder / "legacy");
        fs::create_directories(folder / "legacy");
        for (const char* name : test.legacyFiles)
            writeCatalogueFile(folder / ("legacy/" + std::string(name)));
        Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", 0);
        // Started in recovery mode, as the check for a recovery thread below depends on it.
        start(true);
        EXPECT_TRUE(fs::is_directory(catalogs())) << test.what;
        EXPECT_EQ(listNames(), (std::vector<std::string> { "Main Catalog" })) << test.what;
        EXPECT_EQ(currentName(), "Main Catalog") << test.what;
        for (const char* name : test.legacyFiles)
            EXPECT_FALSE(fs::exists(folder / ("legacy/" + std::string(name)))) << test.what << ": " << name;
        for (const char* name : test.expectedFiles)
            EXPECT_TRUE(fs::exists(inFolder(name))) << test.what << ": " << name;
        ASSERT_TRUE(noLoadRunning());
        MediaBrowserLibrary* first = MediaBrowserLibrary::itsCurrentLibrary;
        EXPECT_EQ(first->loadState(), LibraryLoaded) << test.what;
        EXPECT_TRUE(eventually([&] { return first->hasRecoveryThread(); })) << test.what;
        if (test.expectedLoadState == LibraryNotLoaded) {
            // Both legacy files were written from the same fixture, so the last reference will do
            // for the one that became the catalogue file.
            EXPECT_EQ(contentOf(first), contentOf(references.back())) << test.what;
        }
        closeAll();
    }

    // A catalogue of that name in the folder is never replaced by the legacy file.
    fs::remove_all(catalogs());
    // The folder is made anew so that Main Catalog.tyd is the one file in it. Its text is no
    // catalogue, which does not matter here: what counts is that the bytes of both files stay as
    // they were.
    fs::create_directories(catalogs());
    writeText(folder / "legacy/MediaDatabase.tyd", "legacy");
    writeText(inFolder("Main Catalog.tyd"), "present");
    start();
    EXPECT_EQ(contentsOf(folder / "legacy/MediaDatabase.tyd"), "legacy");
    EXPECT_EQ(contentsOf(inFolder("Main Catalog.tyd")), "present");
}

TEST_F(CatalogueFolderTest, AStoredPositionOutsideTheListChoosesTheFirst)
{
    fs::create_directories(catalogs());
    for (const char* name : { "A.tyd", "B.tyd", "C.tyd" })
        writeText(inFolder(name), "");
    // Three files give positions 0 to 2. So 5 and -1 lie outside, 3 is just past the end, and 2 is
    // the last that holds and chooses C.
    for (int stored : { 5, 3, -1, 2 }) {
        Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", stored);
        start();
        EXPECT_EQ(currentName(), stored == 2 ? "C" : "A") << stored;
        ASSERT_TRUE(noLoadRunning());
        closeAll();
    }
}

TEST_F(CatalogueFolderTest, AfterAnImproperEndTheCataloguesThatWereOpenLoad)
{
    for (bool improperEnd : { false, true }) {
        fs::remove_all(catalogs());
        for (const char* name : { "A", "B", "C" })
            writeCatalogueFile(inFolder(std::string(name) + ".tyd"));
        // A and B carry open marks and C does not, while position 1 chooses B. After a proper end
        // B alone loads; after an improper one A loads too, from its mark, and C still does not.
        writeText(inFolder("A.openmark"), "1");
        writeText(inFolder("B.openmark"), "1");
        Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", 1);
        // The argument says whether the earlier run ended properly, hence the negation. It has to
        // come before start(), which acts on it.
        startRunAfter(!improperEnd);
        start();
        ASSERT_TRUE(noLoadRunning());
        EXPECT_EQ(listNames(), (std::vector<std::string> { "A", "B", "C" })) << improperEnd;
        EXPECT_EQ(currentName(), "B");
        EXPECT_EQ(listed("A")->loadState(), improperEnd ? LibraryLoaded : LibraryNotLoaded) << improperEnd;
        EXPECT_EQ(listed("B")->loadState(), LibraryLoaded) << improperEnd;
        EXPECT_EQ(listed("C")->loadState(), LibraryNotLoaded) << improperEnd;
        EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, listed("B"));
        closeAll();
        // Clears the marker of this round, so that the next one starts from what startRunAfter()
        // sets.
        AppIntrospect::finish();
    }
}

TEST_F(CatalogueFolderTest, ACatalogueLoadsInTheBackgroundWhileAnotherIsCurrent)
{
    MediaBrowserLibrary::setRecoveryMode(true);
    writeCatalogueFile(inFolder("Work.tyd"));
    MediaBrowserLibrary* other = writeCatalogueFile(inFolder("Other.tyd"));
    writeText(inFolder("Damaged.tyd"), "TYlb cut short<EOF>");
    writeText(inFolder("Vanished.tyd"), "");
    // The sorted list is Damaged, Other, Vanished, Work, so 3 chooses Work and leaves the other
    // three as placeholders.
    Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", 3);
    start();
    ASSERT_TRUE(noLoadRunning());
    MediaBrowserLibrary* work = MediaBrowserLibrary::itsCurrentLibrary;
    ASSERT_EQ(currentName(), "Work");
    // Removed after the listing, so the catalogue is in the list but its load finds no file.
    fs::remove(inFolder("Vanished.tyd"));

    std::vector<MediaBrowserLibrary*> placeholders;
    for (const char* name : { "Other", "Damaged", "Vanished" }) {
        MediaBrowserLibrary* placeholder = listed(name);
        // The list lets go of a placeholder once its copy takes over. This reference keeps the
        // object alive for the comparison below and is given back at the end of that loop.
        placeholder->retain();
        placeholder->load(true);
        EXPECT_EQ(placeholder->loadState(), LibraryLoadingInBackground) << name;
        // Asked again while it loads: the same load goes on.
        placeholder->load(true);
        placeholders.push_back(placeholder);
    }
    ASSERT_TRUE(noLoadRunning());

    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, work) << "loading another catalogue leaves the current one";
    EXPECT_EQ(listNames(), (std::vector<std::string> { "Damaged", "Other", "Vanished", "Work" }));
    for (MediaBrowserLibrary* placeholder : placeholders) {
        std::string name = placeholder->name().asCString();
        MediaBrowserLibrary* copy = listed(name.c_str());
        // A different object under the same name shows that the copy has replaced the placeholder;
        // the second load() must not have led to another entry either, which the list of names
        // above covers.
        EXPECT_NE(copy, placeholder) << name;
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_EQ(copy->loadState(), LibraryLoaded) << name;
        EXPECT_EQ(copy->placeholder(), nullptr) << name;
        EXPECT_FALSE(copy->hasRecoveryThread()) << "only the catalogue that becomes current gets one";
        EXPECT_TRUE(fs::exists(inFolder(name + ".openmark"))) << name;
        placeholder->release();
    }
    EXPECT_EQ(contentOf(listed("Other")), contentOf(other));
    // A load that fails still ends as LibraryLoaded, with no items, for a damaged file as for a
    // missing one.
    EXPECT_TRUE(listed("Damaged")->items().empty());
    EXPECT_TRUE(listed("Vanished")->items().empty());
    // The file that could not be read stays, and says why.
    EXPECT_EQ(contentsOf(inFolder("Damaged.tyd")), "TYlb cut short<EOF>");
    EXPECT_FALSE(listed("Damaged")->fileError().isEmpty());
}

TEST_F(CatalogueFolderTest, NamesFitFileNamesAndAreUnique)
{
    for (const char* name : { "Photos", "Photos-2", "Untitled" }) {
        MediaBrowserLibrary* catalogue = newCatalogue(name);
        MediaBrowserLibrary::addLibrary(catalogue);
        // The list holds its own reference, so the one from newCatalogue() can go; listed() still
        // finds the catalogue below.
        catalogue->release();
    }
    struct Case {
        const char* given;
        const char* expected;
    };
    // Slashes turn into hyphens, while stars, control characters and leading dots are dropped:
    // "../x" loses its dots and becomes "-x". If nothing is left, as with "**", the name is
    // Untitled, which is taken and so becomes Untitled-2. Photos and Photos-2 are both taken, so
    // Photos gets 3. The literal with \x01 is split because the b after it would be read as
    // another hex digit.
    const Case cases[] {
        { "a/b\\c", "a-b-c" }, { "a/b*c", "a-bc" }, { "Photos", "Photos-3" }, { "Untitled", "Untitled-2" },
        // Names never leave the catalogue folder, and case does not tell two names apart.
        { "photos", "photos-3" }, { "../x", "-x" }, { "**", "Untitled-2" }, { ".", "Untitled-2" },
        { "..", "Untitled-2" }, { ".hidden", "hidden" }, { "a\x01" "b\tc\x7f", "abc" },
    };
    // Not added to the list, so the names it is given one after another do not take up names for
    // the cases that follow.
    MediaBrowserLibrary* named = newCatalogue("New");
    for (const Case& test : cases) {
        MediaBrowserLibrary::setLibraryName(named, String(test.given));
        EXPECT_EQ(named->name(), String(test.expected)) << test.given;
    }
    // Longer names are cut to 200 characters, which leaves room for an ending or a number within
    // the usual limit of 255 bytes for a file name.
    MediaBrowserLibrary::setLibraryName(named, String(std::string(300, 'x').c_str()));
    EXPECT_EQ(named->name(), String(std::string(200, 'x').c_str()));
    // A listed catalogue keeps a name that only it has.
    MediaBrowserLibrary* second = listed("Photos-2");
    MediaBrowserLibrary::setLibraryName(second, String("Photos-2"));
    EXPECT_EQ(second->name(), String("Photos-2"));
    // As it is not in the list, closeAll() would not end it.
    named->terminate();
    named->release();
}

// The files of the folder count too: a name whose files are there under another case, or
// held by a folder, would have its catalogue written over them or moved onto them.
TEST_F(CatalogueFolderTest, ANameIsUniqueAgainstTheFilesOfTheFolderWithoutCase)
{
    start();
    // These are written after start(), so none of them is in the list and a clash can come from
    // the folder alone. They cover a catalogue file, a recovery copy without one, and a folder.
    writeText(inFolder("ALBUM.tyd"), "a catalogue file of another case");
    writeText(inFolder("Trips.backup"), "a recovery copy");
    fs::create_directory(inFolder("Scans.TYD"));
    MediaBrowserLibrary* named = MediaBrowserLibrary::addLibrary();
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] { { "album", "album-2" }, { "trips", "trips-2" }, { "scans", "scans-2" }, { "Other", "Other" } };
    for (const Case& test : cases) {
        named->clearDirty();
        named->rename(String(test.given));
        EXPECT_EQ(named->name(), String(test.expected)) << test.given;
    }
    // Its own files do not make its name taken.
    ASSERT_TRUE(named->saveWithName(named->name()));
    named->rename(String("OTHER"));
    EXPECT_EQ(named->name(), String("OTHER"));
    EXPECT_EQ(contentsOf(inFolder("ALBUM.tyd")), "a catalogue file of another case");
    EXPECT_EQ(contentsOf(inFolder("Trips.backup")), "a recovery copy");
}

TEST_F(CatalogueFolderTest, CataloguesAreAddedDuplicatedAndRenamedWithTheirFiles)
{
    start();
    // With no files in the folder, start() makes Main Catalog already loaded, so it can be filled
    // without a wait.
    MediaBrowserLibrary* first = MediaBrowserLibrary::itsCurrentLibrary;
    fillFixture(first);
    first->setDirty();

    MediaBrowserLibrary* added = MediaBrowserLibrary::addLibrary();
    EXPECT_EQ(added->name(), String("Untitled"));
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, added);
    EXPECT_EQ(added->loadState(), LibraryLoaded);
    EXPECT_TRUE(added->items().empty());

    // Duplicate, as the catalogues panel does it: a new catalogue reads what the first wrote.
    MediaBrowserLibrary* duplicate = MediaBrowserLibrary::addLibrary();
    EXPECT_EQ(duplicate->name(), String("Untitled-2"));
    // The file is written under the name of the duplicate, whose load(false) then reads it before
    // returning, so the contents can be compared at once.
    ASSERT_TRUE(first->saveWithName(duplicate->name()));
    duplicate->load(false);
    EXPECT_EQ(contentOf(duplicate), contentOf(first));
    EXPECT_EQ(listNames(), (std::vector<std::string> { "Main Catalog", "Untitled", "Untitled-2" }));

    // Puts the files in place that the rename has to carry along, the catalogue file and the
    // recovery copy; the open mark is checked with them below.
    ASSERT_TRUE(duplicate->saveWithName(duplicate->name()));
    duplicate->saveRecoveryFile();
    writeText(inFolder("Untitled-2.backup"), "copy");
    // Cleared so that the dirty state checked after the rename can come from the rename alone; the
    // same is done again before the rename to an unchanged name.
    duplicate->clearDirty();
    duplicate->rename(String("Trips/2024"));
    EXPECT_EQ(duplicate->name(), String("Trips-2024"));
    for (const char* suffix : { ".tyd", ".backup", ".openmark" }) {
        EXPECT_FALSE(fs::exists(inFolder(std::string("Untitled-2") + suffix))) << suffix;
        EXPECT_TRUE(fs::exists(inFolder(std::string("Trips-2024") + suffix))) << suffix;
    }
    EXPECT_TRUE(duplicate->isDirty());
    // The rename also moves the entry: as Untitled-2 it came last, as Trips-2024 it sorts before
    // Untitled.
    EXPECT_EQ(listNames(), (std::vector<std::string> { "Main Catalog", "Trips-2024", "Untitled" }));

    // A name another catalogue has gets its number back; the files stay where they are.
    added->rename(String("Trips-2024"));
    EXPECT_EQ(added->name(), String("Trips-2024-2"));
    duplicate->clearDirty();
    duplicate->rename(String("Trips-2024"));
    EXPECT_EQ(duplicate->name(), String("Trips-2024"));
    EXPECT_TRUE(fs::exists(inFolder("Trips-2024.tyd")));
    EXPECT_TRUE(duplicate->isDirty()) << "a rename to the same name still counts as a change";

    // While the loader reads a catalogue's files, they keep their name.
    duplicate->setLoadState(LibraryLoadingInBackground);
    EXPECT_FALSE(duplicate->rename(String("Elsewhere")));
    EXPECT_EQ(duplicate->name(), String("Trips-2024"));
    EXPECT_TRUE(fs::exists(inFolder("Trips-2024.tyd")));
    duplicate->setLoadState(LibraryLoaded);
}

TEST_F(CatalogueFolderTest, AnErasedCatalogueGoesToTheTrashAndStaysGone)
{
    MediaBrowserLibrary::setRecoveryMode(true);
    writeCatalogueFile(inFolder("Erased One.tyd"));
    writeCatalogueFile(inFolder("Kept One.tyd"));
    start(true);
    ASSERT_TRUE(noLoadRunning());
    // The loaded copy takes the placeholder's place, then gets its recovery thread.
    ASSERT_TRUE(eventually([] { return MediaBrowserLibrary::itsCurrentLibrary->hasRecoveryThread(); }));
    MediaBrowserLibrary* erased = MediaBrowserLibrary::itsCurrentLibrary;
    ASSERT_EQ(currentName(), "Erased One");
    // Made dirty so that a recovery copy gets written, then dirty again so that the catalogue has
    // unsaved changes when it is erased, the state in which closing might write a new copy.
    erased->setDirty();
    erased->saveRecoveryFile();
    erased->setDirty();

    // Erasing a catalogue that is not current leaves the current one.
    MediaBrowserLibrary* other = MediaBrowserLibrary::addLibrary();
    // addLibrary() made the new catalogue current, so the choice is put back before the other one
    // is erased.
    MediaBrowserLibrary::setCurrentLibrary(erased);
    MediaBrowserLibrary::eraseLibrary(other);
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, erased);

    // Erasing drops the list's reference; this one keeps the pointer valid for the second call
    // below.
    erased->retain();
    MediaBrowserLibrary::eraseLibrary(erased);
    EXPECT_EQ(currentName(), "Kept One");
    EXPECT_EQ(listNames(), (std::vector<std::string> { "Kept One" }));
    // Erased again, as a second confirmation of the same deletion does, once a new file
    // of its name exists: nothing happens to that file.
    writeCatalogueFile(inFolder("Erased One.tyd"));
    MediaBrowserLibrary::eraseLibrary(erased);
    erased->release();
    EXPECT_TRUE(fs::exists(inFolder("Erased One.tyd")));
    EXPECT_EQ(listNames(), (std::vector<std::string> { "Kept One" }));
    // The file of the second attempt is taken away again, so that what the loop finds can come
    // from the erased catalogue alone.
    fs::remove(inFolder("Erased One.tyd"));
    // Its recovery copy went to the trash with it, and closing wrote no new one that would
    // bring the catalogue back at the next start.
    for (const char* suffix : { ".tyd", ".backup", ".openmark" })
        EXPECT_FALSE(fs::exists(inFolder(std::string("Erased One") + suffix))) << suffix;
    EXPECT_TRUE(inTrash("Erased One.tyd"));
    EXPECT_TRUE(inTrash("Erased One.backup"));
    EXPECT_FALSE(MediaBrowserLibrary::isDelayImportMode());

    // The last one erased: a new first catalogue takes its place.
    ASSERT_TRUE(noLoadRunning());
    MediaBrowserLibrary::eraseLibrary(MediaBrowserLibrary::itsCurrentLibrary);
    EXPECT_EQ(listNames(), (std::vector<std::string> { "Main Catalog" }));
    EXPECT_EQ(currentName(), "Main Catalog");
    EXPECT_TRUE(eventually([] { return MediaBrowserLibrary::itsCurrentLibrary->hasRecoveryThread(); }));
    EXPECT_TRUE(inTrash("Kept One.tyd"));
}
