#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"

#include "catalog/DirectoryWatcher.h"
#include "core/Listener.h"
#include "core/Message.h"
#include "core/Thread.h"
#include "media/MediaTestSupport.h"
#include "platform/TemporaryFolder.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>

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

// The running system: the catalogue hears the watcher and rebuilds its disk-folder group.
TEST_F(CatalogueListTest, AFileRemovedFromAWatchedFolderLeavesItsDiskFolderGroup)
{
    MediaServerFixture server { { new ExtensionService("ImageService", ".jpg", MediaTypeImage) } };
    TemporaryFolder temporary;
    for (const char* name : { "one.jpg", "two.jpg" })
        writeText(temporary / name, "x");
    DirectoryWatcher::init();
    ASSERT_NE(DirectoryWatcher::mainWatcher(), nullptr);
    MediaBrowserLibrary* catalogue = EndedCatalogue::make("Watched");
    MediaBrowserGroup* disk = addGroup(catalogue, catalogue->rootGroup(), "Disk",
        { (temporary / "one.jpg").c_str(), (temporary / "two.jpg").c_str() }, DISKGROUP);
    disk->path = String(temporary.path().c_str());
    catalogue->lock(true);
    disk->rebuildDiskFolder();
    catalogue->unlock(true);
    // The folder's registration and the catalogue's as listener take one pass.
    for (int target = DirectoryWatcher::mainWatcher()->completedPasses() + 2;
         DirectoryWatcher::mainWatcher()->completedPasses() < target;)
        Thread::sleep(0.01);

    fs::remove(temporary / "two.jpg");
    size_t held = 2;
    for (int step = 0; step < 500 && held == 2; ++step) {
        Thread::sleep(0.01);
        catalogue->lock(false);
        held = disk->content.size();
        catalogue->unlock(false);
    }
    EXPECT_EQ(held, 1u);

    DirectoryWatcher::cleanup();
    EXPECT_EQ(DirectoryWatcher::mainWatcher(), nullptr);
    EXPECT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
}
