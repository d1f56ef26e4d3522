#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"

#include "catalog/DirectoryWatcher.h"
#include "core/Listener.h"
#include "core/Message.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "media/MediaTestSupport.h"
#include "platform/TemporaryFolder.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

// Writes down the paths of the folder messages it receives, and on which thread.
class FolderListener : public Listener {
public:
    ~FolderListener() override { removeFromAllBroadcasters(); }

    void handle(Message* message) override
    {
        std::lock_guard guard(m_lock);
        if (message->id() == DirectoryWatcher::folderChangedMessage && message->sender())
            m_paths.push_back(message->sender()->asString().asCString());
        m_thread = Thread::currentOSThread();
        m_arrived.notify_all();
    }

    // True once `path` has been reported `count` times, waiting at most 5 s.
    bool waitFor(const std::string& path, int count = 1)
    {
        std::unique_lock guard(m_lock);
        return m_arrived.wait_for(guard, std::chrono::seconds(5), [&] { return reports(path) >= count; });
    }
    int reportsOf(const std::string& path)
    {
        std::lock_guard guard(m_lock);
        return reports(path);
    }
    OSThreadID thread()
    {
        std::lock_guard guard(m_lock);
        return m_thread;
    }

private:
    int reports(const std::string& path) const { return int(std::count(m_paths.begin(), m_paths.end(), path)); }

    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::string> m_paths;
    OSThreadID m_thread { nullptr };
};

class DirectoryWatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        watcher = new DirectoryWatcher;
        watcher->registerListener(&listener);
    }
    void TearDown() override { deleteObject(watcher); }

    // Waits until the watcher has applied every request made so far. An empty request is
    // ignored but cuts the watcher's wait short.
    void settle()
    {
        int target = watcher->completedPasses() + 2;
        while (watcher->completedPasses() < target) {
            watcher->addPath(String());
            Thread::sleep(0.01);
        }
    }

    std::string folder(const std::string& name)
    {
        fs::create_directories(temporary / name);
        return temporary / name;
    }

    TemporaryFolder temporary;
    FolderListener listener;
    DirectoryWatcher* watcher { nullptr };
};

struct WatchedChangeCase {
    const char* folder;
    std::function<void(const std::string&)> change;
};

} // namespace

TEST_F(DirectoryWatcherTest, EachChangedFolderIsReportedUnderItsPathOnTheWatchersThread)
{
    const WatchedChangeCase cases[] = {
        { "created", [](const std::string& path) { writeText(path + "/new.jpg", "x"); } },
        { "removed", [](const std::string& path) { fs::remove(path + "/old.jpg"); } },
        { "renamed", [](const std::string& path) { fs::rename(path + "/old.jpg", path + "/new.jpg"); } },
        { "deleted", [](const std::string& path) { fs::remove_all(path); } },
    };
    std::string quiet = folder("quiet");
    watcher->addPath(String(quiet.c_str()));
    for (const WatchedChangeCase& test : cases) {
        writeText(folder(test.folder) + "/old.jpg", "x");
        watcher->addPath(String((temporary / test.folder).c_str()));
    }
    settle();

    for (const WatchedChangeCase& test : cases)
        test.change(temporary / test.folder);

    for (const WatchedChangeCase& test : cases)
        EXPECT_TRUE(listener.waitFor(temporary / test.folder)) << test.folder;
    EXPECT_EQ(listener.reportsOf(quiet), 0);
    EXPECT_NE(listener.thread(), Thread::currentOSThread());
}

TEST_F(DirectoryWatcherTest, TwoTextsOfOneFolderAreReportedUnderEachUntilOneIsRemoved)
{
    std::string path = folder("both");
    std::string withSlash = path + "/";
    watcher->addPath(String(path.c_str()));
    watcher->addPath(String(path.c_str()));
    watcher->addPath(String(withSlash.c_str()));
    settle();

    writeText(path + "/one.jpg", "x");
    ASSERT_TRUE(listener.waitFor(path));
    ASSERT_TRUE(listener.waitFor(withSlash));

    // The other text keeps the folder watched.
    watcher->removePath(String(path.c_str()));
    watcher->removePath(String("/never/watched"));
    settle();
    writeText(path + "/two.jpg", "x");
    EXPECT_TRUE(listener.waitFor(withSlash, 2));
    settle();
    EXPECT_EQ(listener.reportsOf(path), 1);
    EXPECT_EQ(listener.reportsOf(withSlash), 2);
}

TEST_F(DirectoryWatcherTest, AFolderMissingWhenAskedIsWatchedAtTheNextRequestAfterItExists)
{
    std::string path = temporary / "later";
    watcher->addPath(String(path.c_str()));
    settle();
    folder("later");
    writeText(path + "/early.jpg", "x");
    settle();
    EXPECT_EQ(listener.reportsOf(path), 0);

    watcher->addPath(String(path.c_str()));
    settle();
    writeText(path + "/late.jpg", "x");
    EXPECT_TRUE(listener.waitFor(path));
}

TEST_F(DirectoryWatcherTest, AFolderDeletedAndMadeAgainIsWatchedAgainWhenAsked)
{
    std::string path = folder("again");
    watcher->addPath(String(path.c_str()));
    settle();
    fs::remove_all(path);
    ASSERT_TRUE(listener.waitFor(path));

    folder("again");
    watcher->addPath(String(path.c_str()));
    settle();
    writeText(path + "/new.jpg", "x");
    EXPECT_TRUE(listener.waitFor(path, 2));
}

TEST_F(DirectoryWatcherTest, APathAskedForAgainIsReportedAfterItsDelayWithoutAChange)
{
    std::string path = folder("again");
    watcher->addPath(String(path.c_str()));
    settle();
    double asked = Timer::timeStamp();
    // Asked twice: the earlier report stands for both.
    watcher->reportAgainAfter(String(path.c_str()), 0.3);
    watcher->reportAgainAfter(String(path.c_str()), 0.6);
    ASSERT_TRUE(listener.waitFor(path));
    EXPECT_GE(Timer::timeStamp() - asked, 0.3);
    Thread::sleep(0.6);
    settle();
    EXPECT_EQ(listener.reportsOf(path), 1);
}

namespace {

// The running system: a catalogue whose disk-folder group over a folder of two files is
// rebuilt and watched by the program's watcher.
class WatchedFolderTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        for (const char* name : { "one.jpg", "two.jpg" })
            writeText(temporary / name, "x");
        DirectoryWatcher::init();
        ASSERT_NE(DirectoryWatcher::mainWatcher(), nullptr);
        catalogue = EndedCatalogue::make("Watched");
        disk = addGroup(catalogue, catalogue->rootGroup(), "Disk",
            { (temporary / "one.jpg").c_str(), (temporary / "two.jpg").c_str() }, DISKGROUP);
        disk->path = String(temporary.path().c_str());
        catalogue->lock(true);
        disk->rebuildDiskFolder();
        catalogue->unlock(true);
        // The folder's registration and the catalogue's as listener take one pass.
        for (int target = DirectoryWatcher::mainWatcher()->completedPasses() + 2;
             DirectoryWatcher::mainWatcher()->completedPasses() < target;)
            Thread::sleep(0.01);
    }
    void TearDown() override
    {
        DirectoryWatcher::cleanup();
        EXPECT_EQ(DirectoryWatcher::mainWatcher(), nullptr);
        EXPECT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
        CatalogueListTest::TearDown();
    }
    size_t held()
    {
        catalogue->lock(false);
        size_t count = disk->content.size();
        catalogue->unlock(false);
        return count;
    }

    MediaServerFixture server { { new ExtensionService("ImageService", ".jpg", MediaTypeImage) } };
    TemporaryFolder temporary;
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* disk { nullptr };
};

} // namespace

TEST_F(WatchedFolderTest, AFileRemovedFromAWatchedFolderLeavesItsDiskFolderGroup)
{
    fs::remove(temporary / "two.jpg");
    for (int step = 0; step < 500 && held() == 2; ++step)
        Thread::sleep(0.01);
    EXPECT_EQ(held(), 1u);
}

// Another program saves a file by deleting it and writing it again: the item stays.
TEST_F(WatchedFolderTest, AFileWrittenAgainInAWatchedFolderKeepsItsItem)
{
    catalogue->lock(false);
    MediaBrowserFile* two = itemOf(catalogue, (temporary / "two.jpg").c_str());
    catalogue->unlock(false);
    for (int save = 0; save < 3; ++save) {
        fs::remove(temporary / "two.jpg");
        Thread::sleep(0.05 * save);
        writeText(temporary / "two.jpg", "saved again");
    }
    // Past the grace and the report it asks for.
    Thread::sleep(MediaBrowserGroup::absenceGrace() + 1.5);
    EXPECT_EQ(held(), 2u);
    catalogue->lock(false);
    EXPECT_EQ(itemOf(catalogue, (temporary / "two.jpg").c_str()), two);
    catalogue->unlock(false);
}

// A file copied from another system, its name decomposed, joins the group under its composed
// path, stays there while it is on disk, and leaves once it is deleted.
TEST_F(WatchedFolderTest, AFileNamedDecomposedOnDiskIsFollowedUnderItsComposedPath)
{
    writeText(temporary / "Cafe\xCC\x81.jpg", "x");
    for (int step = 0; step < 500 && held() == 2; ++step)
        Thread::sleep(0.01);
    ASSERT_EQ(held(), 3u);
    catalogue->lock(false);
    EXPECT_NE(itemOf(catalogue, (temporary / "Caf\xC3\xA9.jpg").c_str()), nullptr);
    catalogue->unlock(false);

    // Another change of the folder rebuilds the group: the item is found on disk again.
    writeText(temporary / "three.txt", "x");
    Thread::sleep(MediaBrowserGroup::absenceGrace() + 1.5);
    EXPECT_EQ(held(), 3u);

    fs::remove(temporary / "Cafe\xCC\x81.jpg");
    for (int step = 0; step < 500 && held() == 3; ++step)
        Thread::sleep(0.01);
    EXPECT_EQ(held(), 2u);
}

namespace {

// Types paths by their extension, and meanwhile finds whether another thread could take the
// catalogue's lock for writing: it can only while the lister holds no lock of it.
class LockProbingService : public ExtensionService {
public:
    LockProbingService()
        : ExtensionService("ImageService", ".jpg", MediaTypeImage)
    {
    }
    MediaType urlToType(String url) override
    {
        MediaBrowserLibrary* probed = catalogue.load();
        if (probed && !probedOnce.exchange(true)) {
            auto written = std::make_shared<std::atomic<bool>>(false);
            std::thread writer([probed, written] {
                probed->lock(true);
                probed->unlock(true);
                written->store(true);
            });
            for (int step = 0; step < 200 && !written->load(); ++step)
                Thread::sleep(0.01);
            writableWhileTyping = written->load();
            // Held by the lister: the writer gets in once it lets go.
            writer.detach();
        }
        return ExtensionService::urlToType(url);
    }
    std::atomic<MediaBrowserLibrary*> catalogue { nullptr };
    std::atomic<bool> probedOnce { false };
    std::atomic<bool> writableWhileTyping { false };
};

} // namespace

TEST_F(CatalogueListTest, AChangedFolderIsListedAndTypedWithoutTheCataloguesLock)
{
    auto* service = new LockProbingService;
    MediaServerFixture server { { service } };
    TemporaryFolder temporary;
    for (const char* name : { "one.jpg", "two.jpg" })
        writeText(temporary / name, "x");
    MediaBrowserLibrary* catalogue = EndedCatalogue::make("Listed");
    MediaBrowserGroup* disk = addGroup(catalogue, catalogue->rootGroup(), "Disk",
        { (temporary / "one.jpg").c_str(), (temporary / "two.jpg").c_str(), (temporary / "gone.jpg").c_str() },
        DISKGROUP);
    disk->path = String(temporary.path().c_str());
    const double grace = MediaBrowserGroup::absenceGrace();
    MediaBrowserGroup::setAbsenceGraceForTesting(0);
    service->catalogue.store(catalogue);
    // As the watcher's thread delivers it.
    std::thread reporter([&] {
        Message message(DirectoryWatcher::folderChangedMessage, new String(disk->path));
        catalogue->handle(&message);
    });
    reporter.join();
    EXPECT_TRUE(service->probedOnce.load());
    EXPECT_TRUE(service->writableWhileTyping.load());
    MediaBrowserGroup::setAbsenceGraceForTesting(grace);
    // The listing applied: the item of the file not in the folder left, the others stay.
    catalogue->lock(false);
    EXPECT_EQ(disk->content.size(), 2u);
    catalogue->unlock(false);
    service->catalogue.store(nullptr);
    EXPECT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
}
