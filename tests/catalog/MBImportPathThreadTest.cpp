/*
 * Runs real imports of files and folders into a catalogue and checks the groups, items, last
 * import, undo record and refusals they leave behind. ImportTest supplies the setting: image() and
 * text() fill a temporary folder, import() hands paths to the catalogue and waits for its worker
 * threads to end, and the tests then read groups and items under the catalogue lock.
 * VanishingService and GateService act inside the type question asked during the walk, which lets
 * a test delete files or hold the import at a known point. A test that holds the walk must open
 * the gate before it waits for the import to end.
 */
#include "CatalogTestSupport.h"
#include "../media/Eventually.h"
#include "../media/MediaTestSupport.h"

#include "core/Preferences.h"
#include "catalog/AddedItemsRecord.h"
#include "catalog/DirectoryWatcher.h"
#include "catalog/MBImportPathThread.h"
#include "core/Dictionary.h"
#include "core/FileSystemPath.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/UndoAction.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/File.h"

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

// Answers "image" for the files of one folder and, the first time it is asked, removes the
// other files of that folder: they vanish between the listing and their turn in the walk.
class VanishingService : public ExtensionService {
public:
    VanishingService()
        : ExtensionService("Vanishing", ".jpg", MediaTypeImage)
    {
    }
    MediaType urlToType(String url) override
    {
        std::string path = url.asCString();
        // Paths outside a "Vanishing" folder stay unknown here, so this service has no part in the
        // other tests.
        if (path.find("/Vanishing/") == std::string::npos)
            return MediaTypeUnknown;
        // The exchange lets just one call per service delete, even if questions came from several
        // threads. The file being asked about is spared, so one file of the folder is left
        // whatever order the listing had.
        if (!m_struck.exchange(true)) {
            for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
                if (entry.path() != path)
                    fs::remove(entry.path());
        }
        return MediaTypeImage;
    }

private:
    std::atomic<bool> m_struck { false };
};

// Holds the walk at its first type question about a file of a "Slow" folder until opened.
class GateService : public ExtensionService {
public:
    GateService()
        : ExtensionService("Gate", ".jpg", MediaTypeImage)
    {
    }
    MediaType urlToType(String url) override
    {
        if (url.asCString().find("/Slow/") == std::string::npos)
            return MediaTypeUnknown;
        // One lock covers the flags and the thread id, because the walk and the test use them from
        // different threads.
        std::unique_lock guard(m_lock);
        // This check comes before reached is set: a thread let through neither blocks nor makes
        // waitReached() believe that the walk has arrived. While no thread has been named,
        // m_unheld is the empty id, which matches no running thread.
        if (std::this_thread::get_id() == m_unheld)
            return MediaTypeImage;
        reached = true;
        m_changed.notify_all();
        // The wait gives up the lock while it sleeps, so the test can still call open() or
        // letThrough(). With the gate already open the condition holds at once and nothing is
        // held.
        m_changed.wait(guard, [this] { return m_open; });
        return MediaTypeImage;
    }
    bool waitReached()
    {
        std::unique_lock guard(m_lock);
        // An arrival before this call counts too, since the flag and not the signal is tested.
        // After five seconds without one the result is false, so a test fails instead of hanging.
        return m_changed.wait_for(guard, std::chrono::seconds(5), [this] { return reached; });
    }
    void open()
    {
        std::lock_guard guard(m_lock);
        // The gate stays open for later questions as well, until close() is called.
        m_open = true;
        m_changed.notify_all();
    }
    // The questions of that thread are answered at once.
    void letThrough(std::thread::id thread)
    {
        std::lock_guard guard(m_lock);
        m_unheld = thread;
    }
    // Holds the next walk again.
    void close()
    {
        std::lock_guard guard(m_lock);
        m_open = false;
        // Without this reset, waitReached() would return at once on the arrival of the previous
        // walk.
        reached = false;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool reached { false };
    bool m_open { false };
    std::thread::id m_unheld;
};

// Makes a small real picture by running ImageMagick's convert, which picks the file format from
// the extension. A failed command throws, so SetUp() stops with the path in the message instead of
// every import failing later for no visible reason.
std::string imageFixture(const TemporaryFolder& folder, const char* format)
{
    std::string path = folder / (std::string("fixture.") + format);
    std::string command = "convert -size 8x6 xc:tomato " + path;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ImageMagick could not make " + path);
    return path;
}

// Also keeps what the imports passed over, by file name.
class RefusalListener : public RecordingListener {
public:
    void notifyMBImportRefused(const ImportRefusals& refused) override
    {
        std::lock_guard guard(m_refusedLock);
        // The key is the bare file name: two refused files of the same name in different folders
        // leave one entry, with the later reason. Entries of all imports in a test add up, as
        // nothing clears the map.
        for (const ImportRefusal& refusal : refused)
            m_refused[fs::path(refusal.path.asCString()).filename().string()] = refusal.reason.asCString();
    }
    std::map<std::string, std::string> refused()
    {
        std::lock_guard guard(m_refusedLock);
        return m_refused;
    }

private:
    std::mutex m_refusedLock;
    std::map<std::string, std::string> m_refused;
};

class ImportTest : public CatalogueListTest {
protected:
    // The environment is set before the application names and the preferences, so that what they
    // derive from it points into the temporary home and not at the user's own. The listener is
    // registered before the target group is made, so it hears all later changes of this catalogue.
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        jpeg = imageFixture(fixtures, "jpg");
        png = imageFixture(fixtures, "png");
        catalogue = newCatalogue("Imports");
        catalogue->registerChangeListener(&listener);
        target = addGroup(catalogue, catalogue->rootGroup(), "Target");
    }
    // The order matters. The gate is opened first, so that a walk still held by a failed test can
    // run on while the catalogue shuts down. The listener is a member of the fixture and has to be
    // unregistered before it is destroyed.
    void TearDown() override
    {
        gate->open();
        catalogue->unregisterChangeListener(&listener);
        catalogue->terminate();
        catalogue->release();
        CatalogueListTest::TearDown();
        Preferences::cleanup();
    }

    // Copies a fixture to the path and makes missing parent folders. The flag picks the content
    // only; the caller gives the matching extension. copy_file throws when the path exists, so a
    // test can make each picture once.
    void image(const std::string& path, bool asPNG = false)
    {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(asPNG ? png : jpeg, path);
    }
    void text(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // return.
        std::ofstream(path) << "not a picture\n";
    }
    // Items for the paths, handed to the import; the test lets go of them afterwards.
    std::vector<Object*> dropped(std::vector<std::string> paths)
    {
        std::vector<Object*> objects;
        for (const std::string& path : paths) {
            MediaBrowserFile* item = newItem(path.c_str());
            item->retain();
            objects.push_back(item);
        }
        return objects;
    }
    // The references of the test are dropped as soon as importFiles() returns, while worker
    // threads may still run, so the import has to hold what it needs itself. On return the import
    // has ended and its result can be read. The assertion inside leaves only this helper when it
    // fails; the test goes on and records the failure.
    void import(std::vector<std::string> paths, MediaBrowserGroup* group, int flags, UndoAction* undo = nullptr)
    {
        std::vector<Object*> objects = dropped(paths);
        catalogue->importFiles(objects, group, flags, undo);
        for (Object* object : objects)
            object->release();
        ASSERT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }));
    }
    // Gives the first direct subgroup of that name, or null; deeper levels are not searched. The
    // tests call it with the catalogue locked.
    MediaBrowserGroup* subgroup(MediaBrowserGroup* group, const char* name)
    {
        for (MediaBrowserGroup* found : group->subgroups)
            if (found->name == String(name))
                return found;
        return nullptr;
    }
    std::vector<std::string> subgroupNames(MediaBrowserGroup* group)
    {
        std::vector<std::string> names;
        for (MediaBrowserGroup* found : group->subgroups)
            names.push_back(found->name.asCString());
        return names;
    }
    // Encoding the URL as a file system path gives back the bytes of the name on disk, so a name
    // that is not UTF-8 can be compared with the one the test created. Being a set, the result
    // hides a name that occurs twice; tests that care about that check a size too.
    std::set<std::string> names(const FilesByURLID& items)
    {
        std::set<std::string> found;
        for (auto& [urlID, item] : items)
            found.insert(fs::path(encodeFileSystemPath(item->url())).filename().string());
        return found;
    }
    // Counts exact matches among the calls recorded since the start of the test, over all its
    // imports together.
    int count(const std::string& call)
    {
        auto calls = listener.calls();
        return int(std::count(calls.begin(), calls.end(), call));
    }
    void setFilter(std::vector<const char*> extensions)
    {
        auto* list = new List;
        for (const char* extension : extensions)
            list->add(new String(extension));
        // Holds the list while the preferences take it over; the release below gives back this one
        // reference.
        list->retain();
        Preferences::setObject(String("MBImportFilterExt"), list);
        list->release();
    }

    TemporaryFolder home;
    TemporaryFolder fixtures;
    TemporaryFolder disk;
    std::string jpeg;
    std::string png;
    RefusalListener listener;
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* target { nullptr };
    // Has to be declared before the server, whose initializer uses it: members are initialized in
    // the order of their declaration. The pointer is kept so that tests can steer the gate after
    // it was handed over.
    GateService* gate { new GateService };
    // Upper-case .JPG has a service of its own beside .jpg, which the filter test needs for its
    // B.JPG.
    MediaServerFixture server { { new VanishingService, gate, new ExtensionService("JPEG", ".jpg", MediaTypeImage),
        new ExtensionService("JPEG upper", ".JPG", MediaTypeImage), new ExtensionService("PNG", ".png", MediaTypeImage) } };
};

// An undo action prepared as the folders panel prepares it.
UndoAction* newUndoAction()
{
    // The two lists start empty and are filled by the import. recordList() and addedItems() find
    // them under these same keys. The action is returned with one reference, which the test
    // releases.
    auto* record = new Dictionary;
    record->setObject(String("newGroupList"), new List);
    record->setObject(String("newClipList"), new AddedItemsRecord);
    auto* undo = new UndoAction(String("_MediaLibrary_"), String("Import"), 0, record);
    undo->retain();
    undo->broadcaster().orderByPriority.store(true);
    return undo;
}

// The caller releases the list it gets. The record can be let go before that, because the list
// comes with a reference of its own.
List* recordList(UndoAction* undo, const char* key)
{
    Object* record = undo->object();
    auto* list = static_cast<List*>(static_cast<Dictionary*>(record)->object(String(key)));
    record->release();
    return list;
}

std::vector<AddedItemsRecord::Entry> addedItems(UndoAction* undo)
{
    Object* record = undo->object();
    auto* added = static_cast<AddedItemsRecord*>(static_cast<Dictionary*>(record)->object(String("newClipList")));
    record->release();
    // Copied out before the list is released, so the caller has nothing to release.
    std::vector<AddedItemsRecord::Entry> entries = added->entries();
    added->release();
    return entries;
}

} // namespace

// One tree holds every kind of entry the walk has to sort out: pictures at two levels, a text
// file, a hidden file, empty folders, links, a pipe and a socket.
TEST_F(ImportTest, AFolderTreeBecomesGroupsAndSkipsWhatIsNoMedia)
{
    std::string trip = disk / "Trip";
    image(trip + "/a.jpg");
    image(trip + "/b.png", true);
    image(trip + "/caf\xe9.jpg"); // not UTF-8
    text(trip + "/notes.txt");
    image(trip + "/.hidden.jpg");
    image(trip + "/Day1/c.jpg");
    // Neither empty folder may leave a group: Day1 is expected without subgroups, and OnlyEmpty,
    // which holds nothing but another empty folder, is absent from Trip.
    fs::create_directories(trip + "/Day1/Empty");
    fs::create_directories(trip + "/OnlyEmpty/Inner");
    image(disk / "Outside/x.jpg");
    // Links are not followed. x.jpg would show that the walk had left Trip through the folder
    // link, and linked.jpg would be a second path to a.jpg; neither name is in the expected sets.
    fs::create_directory_symlink(disk / "Outside", trip + "/Link");
    fs::create_symlink(trip + "/a.jpg", trip + "/linked.jpg");
    // Special files named like pictures: a reader that opened the FIFO would wait for ever.
    ASSERT_EQ(mkfifo((trip + "/pipe.jpg").c_str(), 0600), 0);
    int socketFD = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address { };
    address.sun_family = AF_UNIX;
    std::string socketPath = trip + "/socket.png";
    // sun_path is a short fixed array. The size must be strictly smaller, because the copy takes
    // one byte more than the path has, the closing zero.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Binding is what creates the socket file in the folder; nothing needs to listen on it.
    ASSERT_EQ(bind(socketFD, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    UndoAction* undo = newUndoAction();

    import({ trip }, target, MBImportPathThread::keepFolderHierarchy, undo);
    close(socketFD);

    catalogue->lock(false);
    EXPECT_EQ(subgroupNames(target), (std::vector<std::string> { "Trip" }));
    MediaBrowserGroup* tripGroup = subgroup(target, "Trip");
    ASSERT_NE(tripGroup, nullptr);
    // The folder has subgroups by the time its files are added: they sit in a content group.
    EXPECT_EQ(subgroupNames(tripGroup), (std::vector<std::string> { "Day1", "Content of Trip" }));
    EXPECT_TRUE(tripGroup->content.empty());
    MediaBrowserGroup* tripContent = subgroup(tripGroup, "Content of Trip");
    EXPECT_EQ(names(tripContent->content), (std::set<std::string> { "a.jpg", "b.png", "caf\xe9.jpg" }));
    MediaBrowserGroup* day = subgroup(tripGroup, "Day1");
    EXPECT_EQ(names(day->content), (std::set<std::string> { "c.jpg" }));
    EXPECT_TRUE(day->subgroups.empty());
    // Three pictures directly in Trip and one in Day1. This counts the whole catalogue, so an item
    // that was added without reaching a group would show up too.
    EXPECT_EQ(catalogue->items().size(), 4u);
    EXPECT_EQ(names(catalogue->itsLastImportFiles()), (std::set<std::string> { "a.jpg", "b.png", "caf\xe9.jpg", "c.jpg" }));
    // Every item still names its file on disk, the name that is not UTF-8 included.
    for (auto& [urlID, item] : catalogue->items())
        EXPECT_TRUE(File::exists(item->url())) << item->url().asCString();
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
    EXPECT_TRUE(catalogue->isDirty());

    // A subfolder's record comes before its folder's; the content group is recorded when made.
    List* groups = recordList(undo, "newGroupList");
    std::vector<std::string> recorded;
    for (int index = 0; index < groups->length(); ++index) {
        // The entry is borrowed from the list, so it is not released and is valid only while the
        // list is held.
        auto* entry = static_cast<Dictionary*>(groups->objectAtPosNoRetain(index));
        recorded.push_back(entry->objectAsString(String("newGroup"), String()).asCString() + std::string(" in ")
            + entry->objectAsString(String("superGroup"), String()).asCString());
    }
    EXPECT_EQ(recorded, (std::vector<std::string> { "Day1 in Trip", "Trip in Target", "Content of Trip in Trip" }));
    groups->release();
    // Each new item: its group and its arrival in the catalogue.
    std::multiset<std::string> clips;
    // An entry without a group stands for the arrival in the catalogue. Four files give eight
    // entries: three in "Content of Trip", one in "Day1" and four for the catalogue. A multiset
    // keeps the repeats while leaving the order open.
    for (const AddedItemsRecord::Entry& entry : addedItems(undo))
        clips.insert(entry.group ? entry.group->name.asCString() : std::string("catalogue"));
    EXPECT_EQ(clips, (std::multiset<std::string> { "Content of Trip", "Content of Trip", "Content of Trip", "Day1",
                         "catalogue", "catalogue", "catalogue", "catalogue" }));
    EXPECT_EQ(count("lastImportCleared:"), 1);
    undo->release();
}

// With flags 0 the file from Day1 lands in the target beside the one from Trip, and no groups are
// made. The second drop names a.jpg twice, once through its folder and once by itself.
TEST_F(ImportTest, WithoutTheHierarchyEveryFileGoesToTheTargetAndAgainNothingIsAddedTwice)
{
    std::string trip = disk / "Trip";
    image(trip + "/a.jpg");
    image(trip + "/Day1/c.jpg");
    import({ trip }, target, 0);
    import({ trip, trip + "/a.jpg" }, target, 0);

    catalogue->lock(false);
    EXPECT_TRUE(target->subgroups.empty());
    EXPECT_EQ(names(target->content), (std::set<std::string> { "a.jpg", "c.jpg" }));
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
    // The second drop brought nothing new: the last import stays and is not announced again.
    EXPECT_EQ(count("lastImportCleared:"), 1);
    EXPECT_EQ(catalogue->itsLastImportFiles().size(), 2u);
}

TEST_F(ImportTest, DroppingAFolderAgainReusesItsGroupsAndAFolderNamedLikeTheTargetFillsIt)
{
    std::string trip = disk / "Trip";
    image(trip + "/Day1/c.jpg");
    import({ trip }, target, MBImportPathThread::keepFolderHierarchy);
    // Added between two drops of the same folder, so the second drop has one known and one new
    // file for Day1.
    image(trip + "/Day1/d.jpg");
    import({ trip }, target, MBImportPathThread::keepFolderHierarchy);
    std::string same = disk / "Target";
    image(same + "/t.jpg");
    import({ same }, target, MBImportPathThread::keepFolderHierarchy);

    catalogue->lock(false);
    // The folder called Target makes no group Target inside the target. As Trip is already a
    // subgroup by then, t.jpg goes into a content group instead of the target itself.
    EXPECT_EQ(subgroupNames(target), (std::vector<std::string> { "Trip", "Content of Target" }));
    MediaBrowserGroup* day = subgroup(subgroup(target, "Trip"), "Day1");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(subgroupNames(subgroup(target, "Trip")), (std::vector<std::string> { "Day1" }));
    EXPECT_EQ(names(day->content), (std::set<std::string> { "c.jpg", "d.jpg" }));
    EXPECT_EQ(names(subgroup(target, "Content of Target")->content), (std::set<std::string> { "t.jpg" }));
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
}

TEST_F(ImportTest, TheExcludedExtensionsMatchLowerCasedExtensions)
{
    struct Case {
        std::vector<const char*> filter;
        std::set<std::string> imported;
    };
    // The extension of the file is lower-cased before it is compared, but the entry of the filter
    // is not. So "jpg" shuts out both a.jpg and B.JPG, while "JPG" shuts out neither.
    const Case cases[] = {
        { { }, { "a.jpg", "B.JPG", "c.png" } },
        { { "jpg" }, { "c.png" } },
        // An entry with a capital letter never matches a lower-cased extension.
        { { "JPG", "png" }, { "a.jpg", "B.JPG" } },
    };
    int run = 0;
    for (const Case& entry : cases) {
        // Each case gets its own folder, Filter0 to Filter2, so its files are new to the
        // catalogue. The counter has already moved on when the check below prints it, so the first
        // case is reported as case 1.
        std::string folder = disk / ("Filter" + std::to_string(run++));
        image(folder + "/a.jpg");
        image(folder + "/B.JPG");
        image(folder + "/c.png", true);
        setFilter(entry.filter);
        MediaBrowserGroup* group = addGroup(catalogue, catalogue->rootGroup(), "Filtered");
        import({ folder }, group, 0);
        catalogue->lock(false);
        EXPECT_EQ(names(group->content), entry.imported) << "case " << run;
        catalogue->unlock(false);
    }
}

// The files an import that the user started (it has an undo step) passes over are told to the
// listeners at its end, each with why; hidden files and metadata sidecars are passed over
// without a word, and so is everything in an import of the program's own (a watched folder's).
TEST_F(ImportTest, PassedOverFilesAreReportedWithTheirReasons)
{
    std::string folder = disk / "Mixed";
    image(folder + "/a.jpg");
    image(folder + "/b.png", true);
    text(folder + "/notes.txt");
    text(folder + "/a.xmp");
    text(folder + "/.hidden.txt");
    // Opening and closing the stream leaves a file of zero bytes. Its extension is an accepted
    // one, so emptiness is the reason expected for it.
    std::ofstream(folder + "/empty.jpg");
    setFilter({ "png" });
    import({ folder }, addGroup(catalogue, catalogue->rootGroup(), "Own"), 0);
    // The silent import has to come first, because the listener keeps refusals for the whole test.
    // It also makes a.jpg known to the catalogue, and the second import still puts it into the
    // target.
    EXPECT_TRUE(listener.refused().empty());
    UndoAction* undo = newUndoAction();
    import({ folder }, target, 0, undo);
    undo->release();
    catalogue->lock(false);
    EXPECT_EQ(names(target->content), (std::set<std::string> { "a.jpg" }));
    catalogue->unlock(false);
    EXPECT_EQ(listener.refused(),
        (std::map<std::string, std::string> { { "notes.txt", "not a kind of file that can be catalogued" },
            { "empty.jpg", "the file is empty" },
            { "b.png", "its extension is excluded from imports in the preferences" } }));
}

// A pipe given beside a folder, as on the command line: opening it would hold the import until
// some program wrote to it. It is passed over, and said so, like one met inside the folder.
TEST_F(ImportTest, AGivenPipeIsPassedOverWithItsReasonAndTheImportFinishes)
{
    std::string folder = disk / "Shots";
    image(folder + "/a.jpg");
    ASSERT_EQ(mkfifo((folder + "/inside.jpg").c_str(), 0600), 0);
    std::string given = disk / "x.jpg";
    // This pipe lies outside Shots, so the import meets it only because it is given by itself,
    // while inside.jpg is met in the walk.
    ASSERT_EQ(mkfifo(given.c_str(), 0600), 0);
    UndoAction* undo = newUndoAction();
    import({ folder, given }, target, 0, undo);
    undo->release();
    catalogue->lock(false);
    EXPECT_EQ(names(target->content), (std::set<std::string> { "a.jpg" }));
    EXPECT_EQ(catalogue->items().size(), 1u);
    catalogue->unlock(false);
    std::string reason = "not a regular file (a pipe, a socket or a device)";
    EXPECT_EQ(listener.refused(), (std::map<std::string, std::string> { { "inside.jpg", reason }, { "x.jpg", reason } }));
}

TEST_F(ImportTest, TheLastImportFollowsItsModeAndOnlyNewFiles)
{
    struct Case {
        const char* mode;
        int flags;
        std::set<std::string> lastImport;
        int clearedCalls;
    };
    // Each case imports first.jpg, then second.jpg, then first.jpg again. In "auto" mode the
    // second import replaces the last import, which leaves second.jpg and two announcements. In
    // "manual" mode the files add up, yet both imports are announced. With leaveLastImportAlone
    // the second import changes and announces nothing, which leaves first.jpg and one
    // announcement. The third import adds no announcement in any case.
    const Case cases[] = {
        { "auto", 0, { "second.jpg" }, 2 },
        { "manual", 0, { "first.jpg", "second.jpg" }, 2 },
        { "auto", MBImportPathThread::leaveLastImportAlone, { "first.jpg" }, 1 },
    };
    int run = 0;
    for (const Case& entry : cases) {
        // Takes the value before it is raised below, so the number in a failure matches the
        // folder: 0 for Mode0.
        SCOPED_TRACE(run);
        std::string folder = disk / ("Mode" + std::to_string(run++));
        image(folder + "/first.jpg");
        image(folder + "/second.jpg");
        MediaBrowserLibrary* fresh = newCatalogue("Modes");
        // import() works on the member, so the new catalogue takes its place for this case, and
        // the local pointer keeps the fixture's own one meanwhile.
        std::swap(fresh, catalogue);
        catalogue->registerChangeListener(&listener);
        // The fixture's listener gathers calls over all cases; this one starts from zero in each.
        // It is local to the loop, so it has to be unregistered before the pass ends.
        RecordingListener counted;
        catalogue->registerChangeListener(&counted);
        MediaBrowserGroup* group = addGroup(catalogue, catalogue->rootGroup(), "G");
        MediaBrowserGroup* other = addGroup(catalogue, catalogue->rootGroup(), "Other");
        Preferences::setStringValue(String("MBLastImportClearMode"), String(entry.mode));

        import({ folder + "/first.jpg" }, group, 0);
        import({ folder + "/second.jpg" }, group, entry.flags);
        // Files the catalogue knows already neither reset nor join the last import.
        import({ folder + "/first.jpg" }, other, 0);

        catalogue->lock(false);
        EXPECT_EQ(names(catalogue->itsLastImportFiles()), entry.lastImport);
        EXPECT_EQ(names(other->content), (std::set<std::string> { "first.jpg" }));
        expectCatalogueInvariants(catalogue);
        catalogue->unlock(false);
        auto calls = counted.calls();
        EXPECT_EQ(int(std::count(calls.begin(), calls.end(), "lastImportCleared:")), entry.clearedCalls);
        catalogue->unregisterChangeListener(&counted);
        catalogue->unregisterChangeListener(&listener);
        // Puts the fixture's catalogue back for the next case and for TearDown(). From here on the
        // local pointer is the catalogue of this case, which is shut down and released here.
        std::swap(fresh, catalogue);
        fresh->terminate();
        fresh->release();
    }
}

// The subgroup in Holder is what sends the files into a content group. The three paths name two
// files, and they must share one such group, called Untitled because of the first flag, with a
// single request to edit its name.
TEST_F(ImportTest, FilesDroppedBesideSubgroupsShareOneContentGroupOnce)
{
    image(disk / "a.jpg");
    image(disk / "b.jpg");
    MediaBrowserGroup* holder = addGroup(catalogue, catalogue->rootGroup(), "Holder");
    addGroup(catalogue, holder, "Sub");
    import({ disk / "a.jpg", disk / "a.jpg", disk / "b.jpg" }, holder,
        MBImportPathThread::nameContentGroupUntitled | MBImportPathThread::editSingleContentGroup);

    catalogue->lock(false);
    EXPECT_EQ(subgroupNames(holder), (std::vector<std::string> { "Sub", "Untitled" }));
    EXPECT_TRUE(holder->content.empty());
    EXPECT_EQ(names(subgroup(holder, "Untitled")->content), (std::set<std::string> { "a.jpg", "b.jpg" }));
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
    EXPECT_EQ(count("edit:Untitled"), 1);
}

TEST_F(ImportTest, AFileThatVanishesDuringTheWalkIsPassedOver)
{
    std::string folder = disk / "Vanishing";
    for (const char* name : { "1.jpg", "2.jpg", "3.jpg", "4.jpg" })
        image(folder + "/" + name);
    import({ folder }, target, 0);

    catalogue->lock(false);
    // Which of the four files survives depends on the order of the listing, so the number of items
    // and the existence of the file are checked, not a name. The assertion also guards the use of
    // begin() below, which needs an item.
    ASSERT_EQ(target->content.size(), 1u);
    EXPECT_TRUE(File::exists(target->content.begin()->second->url()));
    catalogue->unlock(false);
}

TEST_F(ImportTest, AnUndoDuringTheWalkReturnsAtOnceAndTheImportAddsNothing)
{
    // With the hierarchy the walk has made the folder's group when it is held.
    for (int flags : { 0, MBImportPathThread::keepFolderHierarchy }) {
        // The first pass leaves the gate open, so without this the second walk would not be held.
        gate->close();
        // The number keeps the folders of the two passes apart. A path with "/Slow0/" alone would
        // not match the gate, which looks for "/Slow/"; the inner folder supplies that.
        std::string folder = disk / ("Slow" + std::to_string(flags));
        image(folder + "/Slow/1.jpg");
        image(folder + "/Slow/2.jpg");
        UndoAction* undo = newUndoAction();
        std::vector<Object*> objects = dropped({ folder + "/Slow" });
        catalogue->importFiles(objects, target, flags, undo);
        for (Object* object : objects)
            object->release();
        // From here on the import is known to be inside its walk, held at its first question, so
        // the undo cannot come too early or too late.
        ASSERT_TRUE(gate->waitReached()) << flags;

        // A redo changes nothing. The undo, on the main thread, does not wait for the walk,
        // which may need what the main thread holds: here the walk waits for the test.
        undo->redo();
        EXPECT_EQ(catalogue->workingThreads(), 1);
        // Runs on a thread of its own so that the wait for it can be limited. Called directly, an
        // undo that waited for the walk would never return, as this thread is the one that opens
        // the gate.
        auto undone = std::async(std::launch::async, [&] { undo->undo(); });
        bool returnedAtOnce = undone.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // Opened only after the result was noted, and before get(): even an undo that did wait can
        // then finish, and the test fails with its message instead of hanging.
        gate->open();
        undone.get();
        EXPECT_TRUE(returnedAtOnce) << "the undo waited for the import, flags " << flags;
        ASSERT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }));

        catalogue->lock(false);
        EXPECT_TRUE(target->content.empty()) << flags;
        // In the pass with the hierarchy this also shows that the group the walk had already made
        // is gone again.
        EXPECT_TRUE(target->subgroups.empty()) << flags;
        EXPECT_TRUE(catalogue->items().empty()) << flags;
        catalogue->unlock(false);
        EXPECT_TRUE(addedItems(undo).empty()) << flags;
        undo->release();
    }
}

// The folder's report of the deletion is applied before the import adds the files it took.
TEST_F(ImportTest, AFileDeletedWhileItsFolderIsImportedIntoAMirrorLeavesNoItem)
{
    gate->close();
    // The calls to the catalogue below are made on this thread, which is also the one that opens
    // the gate. A type question asked on it must not wait, or nobody would be left to open.
    gate->letThrough(std::this_thread::get_id());
    std::string folder = disk / "Slow";
    image(folder + "/a.jpg");
    image(folder + "/b.jpg");
    MediaBrowserGroup* mirror = addGroup(catalogue, target, "Mirror", {}, DISKGROUP);
    mirror->path = String(folder.c_str());
    catalogue->rebuildDiskFolders();
    ASSERT_TRUE(gate->waitReached());

    // The order sets up the race: the import is held in its walk, then the file goes, then the
    // deletion is reported, and only then does the walk go on. The report is handed over directly,
    // so the test does not depend on when a watcher would notice.
    fs::remove(folder + "/b.jpg");
    Message report(DirectoryWatcher::folderChangedMessage, new String(mirror->path));
    catalogue->handle(&report);
    gate->open();
    ASSERT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }));

    catalogue->lock(false);
    EXPECT_EQ(names(mirror->content), (std::set<std::string> { "a.jpg" }));
    // The whole catalogue is checked besides the mirror, since b.jpg could otherwise remain as an
    // item without a group.
    EXPECT_EQ(names(catalogue->items()), (std::set<std::string> { "a.jpg" }));
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
}

TEST_F(ImportTest, ADiskFolderGroupImportsTheFilesNewInItsFolder)
{
    std::string folder = disk / "Watched";
    image(folder + "/kept.jpg");
    image(folder + "/new.jpg");
    image(folder + "/other.png", true);
    image(folder + "/Sub/deep.jpg");
    text(folder + "/readme.txt");
    MediaBrowserGroup* mirror = addGroup(catalogue, target, "Mirror", { (folder + "/kept.jpg").c_str() }, DISKGROUP);
    // A trailing separator on the folder gives the same paths.
    mirror->path = String((folder + "/").c_str());
    // A group of the user's that an older catalogue holds in the mirror.
    MediaBrowserGroup* users = addGroup(catalogue, mirror, "Picked", { (disk / "elsewhere.jpg").c_str() });
    // Fetched before the rebuild, so that the later comparison can tell the same object from a new
    // item with the same path.
    MediaBrowserFile* kept = itemOf(catalogue, (folder + "/kept.jpg").c_str());

    catalogue->rebuildDiskFolders();
    ASSERT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }));

    catalogue->lock(false);
    // It stays as it was, and the folder's new files go into the mirror itself.
    EXPECT_EQ(mirror->subgroups, (std::vector<MediaBrowserGroup*> { users }));
    // elsewhere.jpg lies outside the folder and was never made on disk; its item stays all the
    // same.
    EXPECT_EQ(names(users->content), (std::set<std::string> { "elsewhere.jpg" }));
    // Only files directly in the folder are taken: Sub/deep.jpg is missing here, as is readme.txt,
    // which is no picture.
    EXPECT_EQ(names(mirror->content), (std::set<std::string> { "kept.jpg", "new.jpg", "other.png" }));
    // The item the group held stays the same object.
    EXPECT_TRUE(std::any_of(mirror->content.begin(), mirror->content.end(), [&](auto& entry) { return entry.second == kept; }));
    // Joining the folder's trailing separator and a file name without care would give
    // "Watched//new.jpg", a second path for the same file.
    for (auto& [urlID, item] : mirror->content)
        EXPECT_EQ(item->url().asCString().find("//"), std::string::npos) << item->url().asCString();
    // A folder's own changes are no import of the user's.
    EXPECT_TRUE(catalogue->itsLastImportFiles().empty());
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
    EXPECT_EQ(count("lastImportCleared:"), 0);
}
