#include "CatalogTestSupport.h"
#include "../media/Eventually.h"
#include "../media/MediaTestSupport.h"

#include "../platform/TemporaryFolder.h"

#include "catalog/MBBuildPreviewThread.h"
#include "catalog/MBLibraryLoaderThread.h"

#include <algorithm>
#include <condition_variable>

using namespace orvel;

namespace {

// Takes ".jpg" paths and writes down, in order, each path it is asked to make a media for
// and the request flags; a request for the gate path waits until the gate opens, which keeps
// the builder busy while a test queues.
class GatedService : public ExtensionService {
public:
    GatedService()
        : ExtensionService("Gated", ".jpg", MediaTypeImage)
    {
    }
    Media* initMedia(String url, int flags) override
    {
        {
            std::unique_lock guard(m_lock);
            m_asked.push_back(url.asCString());
            m_flags.push_back(flags);
            m_changed.notify_all();
            if (url == String(gatePath))
                m_changed.wait(guard, [this] { return m_open; });
        }
        return ExtensionService::initMedia(url, flags);
    }
    void open()
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits (up to a few seconds) until the builder is inside the gate request.
    bool waitUntilAsked(size_t count)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(5), [&] { return m_asked.size() >= count; });
    }
    std::vector<std::string> asked()
    {
        std::lock_guard guard(m_lock);
        return m_asked;
    }
    std::vector<int> flags()
    {
        std::lock_guard guard(m_lock);
        return m_flags;
    }

    static constexpr const char* gatePath = "/previews/gate.jpg";

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_asked;
    std::vector<int> m_flags;
    bool m_open { false };
};

class PreviewRequestTest : public CatalogueListTest {
protected:
    void SetUp() override { MediaBrowserLibrary::init(); }
    void TearDown() override
    {
        service->open();
        MediaBrowserLibrary::cleanup();
        CatalogueListTest::TearDown();
        for (MediaBrowserFile* made : held)
            made->release();
    }

    // An item with its URL id asked beforehand, held by the test until it ends (the media
    // server's thread sweeps objects that nobody holds).
    MediaBrowserFile* item(const char* path)
    {
        MediaBrowserFile* made = newItem(path);
        made->retain();
        made->urlID();
        held.push_back(made);
        return made;
    }
    // Queues the gate request and waits until the builder is held in it.
    void holdBuilder()
    {
        MediaBrowserLibrary::needPreview(item(GatedService::gatePath), true);
        ASSERT_TRUE(service->waitUntilAsked(1));
    }
    bool allServed(size_t count)
    {
        return eventually([&] { return service->asked().size() >= count && previewBuilder->pendingRequests().empty(); });
    }

    std::vector<MediaBrowserFile*> held;
    GatedService* service { new GatedService };
    MediaServerFixture server { { service } };
};

std::vector<std::string> paths(std::initializer_list<const char*> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace

TEST_F(PreviewRequestTest, RequestsAreServedNewestFirstWithTheirFlags)
{
    holdBuilder();
    MediaBrowserLibrary::needPreview(item("/previews/a.jpg"), false);
    MediaBrowserLibrary::needPreview(item("/previews/b.jpg"), true);
    MediaBrowserLibrary::needPreview(item("/previews/c.jpg"), false);
    service->open();
    ASSERT_TRUE(allServed(4));
    EXPECT_EQ(service->asked(), paths({ GatedService::gatePath, "/previews/c.jpg", "/previews/b.jpg", "/previews/a.jpg" }));
    // Display requests ask for a quick preview; kept ones also re-check an existing media.
    EXPECT_EQ(service->flags(), (std::vector<int> { 53, 33, 53, 33 }));
}

TEST_F(PreviewRequestTest, AnItemQueuedTwiceIsServedTwiceAndGetsItsReferencesBack)
{
    MediaBrowserFile* twice = item("/previews/twice.jpg");
    int before = twice->retainCount();
    holdBuilder();
    MediaBrowserLibrary::needPreview(twice, true);
    MediaBrowserLibrary::needPreview(twice, true);
    EXPECT_EQ(twice->retainCount(), before + 2);
    service->open();
    ASSERT_TRUE(eventually([&] { return twice->retainCount() == before; }));
    // The first request made the media; the second found it and made none.
    EXPECT_EQ(service->asked(), paths({ GatedService::gatePath, "/previews/twice.jpg" }));
    EXPECT_NE(server->parkedMedia(twice->urlID()), nullptr);
}

TEST_F(PreviewRequestTest, WithdrawingDropsOnlyTheDisplayRequests)
{
    holdBuilder();
    MediaBrowserFile* shown = item("/previews/shown.jpg");
    MediaBrowserFile* kept = item("/previews/kept.jpg");
    MediaBrowserFile* scrolledAway = item("/previews/away.jpg");
    MediaBrowserLibrary::needPreview(shown, false);
    MediaBrowserLibrary::needPreview(kept, true);
    MediaBrowserLibrary::needPreview(scrolledAway, false);

    MediaBrowserLibrary::unneedAllPreviews();
    auto pending = previewBuilder->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].first, kept);
    EXPECT_EQ(shown->retainCount(), 1);
    EXPECT_EQ(scrolledAway->retainCount(), 1);

    service->open();
    ASSERT_TRUE(allServed(2));
    EXPECT_EQ(service->asked(), paths({ GatedService::gatePath, "/previews/kept.jpg" }));
}

TEST_F(PreviewRequestTest, MissingPreviewsOfACatalogueAreQueuedKeptInURLIDOrder)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Missing");
    addGroup(catalogue, catalogue->rootGroup(), "G",
        { "/previews/m1.jpg", "/previews/loaded.jpg", "/previews/m2.jpg", "/previews/m3.jpg" });
    itemOf(catalogue, "/previews/loaded.jpg")->mediaType = MediaTypeImage;

    holdBuilder();
    catalogue->importMissingPreviews();
    auto pending = previewBuilder->pendingRequests();
    std::vector<std::string> queued;
    for (auto& [queuedItem, keep] : pending) {
        EXPECT_TRUE(keep);
        queued.push_back(queuedItem->url().asCString());
    }
    EXPECT_EQ(queued, paths({ "/previews/m1.jpg", "/previews/m2.jpg", "/previews/m3.jpg" }));

    service->open();
    ASSERT_TRUE(allServed(4));
    EXPECT_EQ(service->asked(), paths({ GatedService::gatePath, "/previews/m3.jpg", "/previews/m2.jpg", "/previews/m1.jpg" }));
    catalogue->terminate();
    catalogue->release();
}

TEST_F(PreviewRequestTest, EndingTheBuilderGivesBackTheItemsStillQueued)
{
    holdBuilder();
    MediaBrowserFile* waiting = item("/previews/waiting.jpg");
    MediaBrowserLibrary::needPreview(waiting, true);
    EXPECT_EQ(waiting->retainCount(), 2);
    // The builder ends while its thread is still held in a request.
    std::thread opener([&] {
        Thread::sleep(0.05);
        service->open();
    });
    MediaBrowserLibrary::cleanup();
    opener.join();
    EXPECT_EQ(previewBuilder, nullptr);
    EXPECT_EQ(waiting->retainCount(), 1);
    // Without a builder requests are ignored.
    MediaBrowserLibrary::needPreview(waiting, false);
    MediaBrowserLibrary::unneedAllPreviews();
    EXPECT_EQ(waiting->retainCount(), 1);
}

TEST_F(PreviewRequestTest, DelayedImportDropsDisplayRequestsAndAsksAgainForWhatIsMissing)
{
    holdBuilder();
    MediaBrowserLibrary::needPreview(item("/previews/shown.jpg"), false);
    // With no catalogue open the mode leaves the queue alone.
    MediaBrowserLibrary::setDelayImportMode(true);
    EXPECT_TRUE(Media::relaxedImportModeOn.load());
    EXPECT_EQ(previewBuilder->pendingRequests().size(), 1u);
    MediaBrowserLibrary::setDelayImportMode(false);

    MediaBrowserLibrary* catalogue = newCatalogue("Delayed");
    addGroup(catalogue, catalogue->rootGroup(), "G", { "/previews/never.jpg" });
    MediaBrowserLibrary::addLibrary(catalogue);
    MediaBrowserLibrary::setDelayImportMode(true);
    EXPECT_TRUE(MediaBrowserLibrary::isDelayImportMode());
    EXPECT_TRUE(previewBuilder->pendingRequests().empty());

    MediaBrowserLibrary::setDelayImportMode(false);
    EXPECT_FALSE(Media::relaxedImportModeOn.load());
    auto pending = previewBuilder->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].first->url(), String("/previews/never.jpg"));
    EXPECT_TRUE(pending[0].second);
    catalogue->release();
}

// A catalogue saved during an import and read after the run ended holds items never imported:
// reading it asks for them at once, whether it is read in the foreground or on a loader
// thread, not only once the grid shows them.
TEST_F(PreviewRequestTest, ACatalogueReadFromItsFileAsksForTheItemsNeverImported)
{
    TemporaryFolder folder;
    MediaBrowserLibrary::setLibrariesPath(String(folder.path().c_str()));
    for (const char* name : { "Foreground", "Background" }) {
        MediaBrowserLibrary* saved = newCatalogue(name);
        std::string prefix = std::string("/previews/") + name;
        std::vector<std::string> paths { prefix + "-cut.jpg", prefix + "-read.jpg" };
        addGroup(saved, saved->rootGroup(), "Import", { paths[0].c_str(), paths[1].c_str() });
        itemOf(saved, paths[1].c_str())->mediaType = MediaTypeImage;
        ASSERT_TRUE(saved->saveDirect(saved->filePath(".tyd")));
        saved->terminate();
        saved->release();
    }

    holdBuilder();
    MediaBrowserLibrary* foreground = newCatalogue("Foreground");
    foreground->load(false);
    MediaBrowserLibrary* placeholder = newCatalogue("Background");
    placeholder->retain();
    MediaBrowserLibrary::librariesLock.writeLock();
    MediaBrowserLibrary::itsLibraries.push_back(placeholder);
    MediaBrowserLibrary::librariesLock.writeUnlock();
    placeholder->load(true);
    MBLibraryLoaderThread::waitForActiveLoads();
    placeholder->release();

    std::vector<std::string> queued;
    for (auto& [queuedItem, keep] : previewBuilder->pendingRequests()) {
        EXPECT_TRUE(keep);
        queued.push_back(queuedItem->url().asCString());
    }
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, paths({ "/previews/Background-cut.jpg", "/previews/Foreground-cut.jpg" }));
    foreground->terminate();
    foreground->release();
    MediaBrowserLibrary::setLibrariesPath(String());
}
