#include "Eventually.h"
#include "MediaTestSupport.h"
#include "support/FreedOnAThread.h"

#include "core/Thread.h"
#include "core/Timer.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MemoryBudget.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

using namespace orvel;

namespace {

constexpr int64_t gigabyte = 1000000000;
// Over the 2.4 GB budget of a 4 GB machine, under the absolute limit.
constexpr int64_t overButNotFull = 2450000000;

// A media whose memory class the test chooses.
class SizedMedia : public Media {
public:
    explicit SizedMedia(int memoryClass)
        : m_class(memoryClass)
    {
    }
    int approximativeMemUsage() override { return m_class; }

private:
    int m_class;
};

// Makes ".img" media of memory class 0 and ".seq" media of class 2, and keeps what the
// server hands back instead of destroying it, so that the test sees which ones it was.
class KeepingService : public MediaService {
public:
    KeepingService()
        : MediaService("KeepingService")
    {
    }
    // The server leaves what it still parks: every media made goes with the service.
    ~KeepingService() override
    {
        for (Media* media : made)
            delete media;
    }

    Media* initMedia(String url, int flags) override
    {
        Media* media = nullptr;
        if (url.endsWith(String(".img")))
            media = new SizedMedia(0);
        else if (url.endsWith(String(".seq")))
            media = new SizedMedia(2);
        if (media) {
            media->url = url;
            media->requestFlags = flags;
            made.push_back(media);
        }
        return media;
    }
    void recheckMedia(Media*) override { ++rechecks; }
    void releaseMedia(Media* media) override
    {
        std::lock_guard guard(mutex);
        handedBack.push_back(media);
    }
    bool wasHandedBack(Media* media)
    {
        std::lock_guard guard(mutex);
        return std::find(handedBack.begin(), handedBack.end(), media) != handedBack.end();
    }

    std::mutex mutex;
    std::vector<Media*> handedBack;
    std::vector<Media*> made;
    std::atomic<int> rechecks { 0 };
};

// Memory as the test wants it, restored to the system's at the end.
struct MemoryScene {
    explicit MemoryScene(int64_t virtualBytes, int64_t physicalBytes = 4 * gigabyte)
    {
        set(virtualBytes, physicalBytes);
    }
    ~MemoryScene() { MemoryBudget::setProbe(nullptr); }
    void set(int64_t virtualBytes, int64_t physicalBytes = 4 * gigabyte)
    {
        MemoryBudget::setProbe([=](int64_t& v, int64_t& p) {
            v = virtualBytes;
            p = physicalBytes;
        });
    }
};

struct ServerWithKeepingService {
    ServerWithKeepingService()
        : service(new KeepingService)
        , server({ service })
    {
    }
    ~ServerWithKeepingService() { servicesHandedToServer().clear(); }

    // A media the caller no longer holds, released `age` seconds ago.
    Media* parked(const char* path, double age)
    {
        Media* media = server->getMedia(String(path), 0);
        media->release();
        media->releaseTime = Timer::timeStamp() - age;
        return media;
    }

    KeepingService* service;
    MediaServerFixture server;
};

} // namespace

TEST(MemoryBudget, TheBudgetIsAShareOfThePhysicalMemoryWithAFloor)
{
    struct Case {
        int64_t virtualBytes, physicalBytes;
        bool over, full;
    };
    const Case cases[] = {
        // The largest physical size the system reports: a budget of 1,455,919,103 bytes.
        { 1455919103, 2426531839, false, false },
        { 1455919104, 2426531839, true, false },
        // A small machine keeps the floor of 512,000,000 bytes.
        { 512000000, 536870912, false, false },
        { 512000001, 536870912, true, false },
        // Past 1.2 times the machine, or at the absolute limit, memory is full.
        { 700000000, 536870912, true, true },
        { 2461241344, 64 * gigabyte, false, true },
        // Figures the system could not give.
        { -1, 2426531839, false, false },
        { 600000000, 0, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualBytes);
        MemoryMeasure measure = MemoryBudget::evaluate(c.virtualBytes, c.physicalBytes, 60.0);
        EXPECT_EQ(measure.overBudget, c.over);
        EXPECT_EQ(measure.memoryFull, c.full);
    }
    EXPECT_EQ(MemoryBudget::budgetBytes(2426531839, 60.0), 1455919103);
}

TEST(MediaServerMemory, OverBudgetOnlyMediaReleasedMoreThanThreeSecondsAgoAreGivenBack)
{
    ServerWithKeepingService s;
    Media* old = s.parked("/a/old.img", 4.0);
    Media* recent = s.parked("/a/recent.img", 0.5);
    Media* held = s.server->getMedia(String("/a/held.img"), 0);
    held->releaseTime = Timer::timeStamp() - 100.0;

    MemoryScene scene(overButNotFull, 4 * gigabyte);
    EXPECT_TRUE(eventually([&] { return s.service->wasHandedBack(old); }));
    scene.set(1);
    Thread::sleep(0.3);
    EXPECT_EQ(s.server->parkedMedia(recent->urlID), recent);
    EXPECT_EQ(s.server->parkedMedia(held->urlID), held);
    EXPECT_EQ(s.server->parkedMedia(old->urlID), nullptr);
    held->release();
}

TEST(MediaServerMemory, WhenMemoryIsFullRecencyNoLongerSparesButAWantedPreviewDoes)
{
    ServerWithKeepingService s;
    Media* recent = s.parked("/a/recent.img", 0.5);
    Media* wanted = s.server->getMedia(String("/a/wanted.img"), MediaRequestWantPreview);
    wanted->release();
    wanted->releaseTime = Timer::timeStamp() - 100.0;

    MemoryScene scene(3 * gigabyte, 2 * gigabyte);
    EXPECT_TRUE(eventually([&] { return s.service->wasHandedBack(recent); }));
    Thread::sleep(0.3);
    EXPECT_EQ(s.server->parkedMedia(wanted->urlID), wanted);
}

TEST(MediaServerMemory, OneImageSequenceUsesUpAWholePass)
{
    ServerWithKeepingService s;
    Media* older = s.parked("/a/older.seq", 8.0);
    Media* newer = s.parked("/a/newer.seq", 5.0);

    // The kept media are never destroyed, so the thread waits a second for them after the
    // pass: meanwhile the newer sequence must still be parked.
    MemoryScene scene(overButNotFull, 4 * gigabyte);
    ASSERT_TRUE(eventually([&] { return s.service->wasHandedBack(older); }));
    EXPECT_EQ(s.server->parkedMedia(newer->urlID), newer);
    EXPECT_TRUE(eventually([&] { return s.service->wasHandedBack(newer); }));
}

TEST(MediaServerMemory, ReleasingBeforeAMoveTakesOnlyFullyLoadedUnheldMedia)
{
    MediaServerFixture server({ new ExtensionService("Images", ".jpg", MediaTypeImage) });
    Media* previewOnly = server->getMedia(String("/a/preview.jpg"), 0);
    previewOnly->loadState = MediaPreviewOnlyLoaded;
    previewOnly->release();
    EXPECT_EQ(server->releaseUnlockedMedia(false, "/a/preview.jpg"), 0);
    EXPECT_EQ(server->parkedMedia(previewOnly->urlID), previewOnly);

    Media* loaded = server->getMedia(String("/a/loaded.jpg"), 0);
    loaded->loadState = MediaLoaded;
    EXPECT_EQ(server->releaseUnlockedMedia(false, "/a/loaded.jpg"), 0);
    int id = loaded->urlID;
    loaded->release();
    EXPECT_EQ(server->releaseUnlockedMedia(false, "/a/loaded.jpg"), 1);
    EXPECT_EQ(server->parkedMedia(id), nullptr);
    servicesHandedToServer().clear();
}

TEST(MediaServerMemory, TheRecheckSendsMediaWhoseFilesChangedToReload)
{
    TemporaryFolder folder;
    ServerWithKeepingService s;
    s.server->initPreviewCache(String(folder.path().c_str()), "PreviewDatabase.tyc");
    auto makeFile = [&](const char* name, const char* bytes) {
        std::string path = folder / name;
        std::ofstream(path) << bytes;
        return path;
    };
    std::string same = makeFile("same.img", "unchanged");
    std::string changed = makeFile("changed.img", "before");
    std::string shownOnly = makeFile("shown.img", "before");

    auto loadWithPreview = [&](const std::string& path, int state) {
        Media* media = s.server->getMedia(String(path.c_str()), 0);
        auto* record = new MediaPreview;
        record->retain();
        record->mediaType = MediaTypeImage;
        s.server->previewCache()->addPreview(media->url, record, nullptr, nullptr);
        // The stored record carries the file's size and dates; the media holds the one read back.
        MediaPreview* stored = s.server->previewCache()->findPreview(media->url);
        media->setPreview(stored);
        stored->release();
        record->release();
        media->loadState = state;
        return media;
    };
    Media* sameMedia = loadWithPreview(same, MediaLoaded);
    Media* changedMedia = loadWithPreview(changed, MediaLoaded);
    // Preview-only media are looked at only while the grid shows them, and this one is not shown.
    Media* hiddenMedia = loadWithPreview(shownOnly, MediaPreviewOnlyLoaded);
    makeFile("changed.img", "after, and longer");
    makeFile("shown.img", "after, and longer");

    EXPECT_TRUE(eventually([&] { return changedMedia->loadState == MediaNotLoaded; }));
    EXPECT_TRUE(changedMedia->reloadRequested);
    EXPECT_EQ(s.service->rechecks.load(), 1);
    EXPECT_EQ(sameMedia->loadState.load(), MediaLoaded);
    EXPECT_EQ(hiddenMedia->loadState.load(), MediaPreviewOnlyLoaded);

    s.server->displayedLock.lock();
    s.server->displayedURLIDs.insert(hiddenMedia->urlID);
    s.server->displayedLock.unlock();
    EXPECT_TRUE(eventually([&] { return hiddenMedia->loadState == MediaNotLoaded; }));
    for (Media* media : { sameMedia, changedMedia, hiddenMedia })
        media->release();
}

TEST(MediaServerMemory, FilesThatFailedInThePreviousRunAreListedAsReported)
{
    MediaServerFixture server({});
    MediaServer::addGrabFailledLoadingMedia("/a/crashed.jpg");
    MediaServer::addGrabFailledLoadingMedia("/a/crashed.jpg");
    MediaServer::introspectFailledMediaLock.lock();
    std::vector<String> listed = MediaServer::introspectFailledMedia;
    std::set<int> ids = MediaServer::introspectFailledMediaID;
    MediaServer::introspectFailledMedia.clear();
    MediaServer::introspectFailledMediaID.clear();
    MediaServer::introspectFailledMediaLock.unlock();
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(ids, std::set<int> { server->urlToID("/a/crashed.jpg", false) });
}

// Within the budget the parked media still go, once nobody held them for three seconds: an
// import parks one with its preview for every file, which the budget alone let grow to 1.4 GB.
TEST(MediaServerMemory, WithinTheBudgetMediaNobodyHeldForThreeSecondsAreGivenBack)
{
    ServerWithKeepingService s;
    MemoryScene scene(100000000, 4 * gigabyte);
    std::vector<Media*> old;
    for (int i = 0; i < 1500; ++i)
        old.push_back(s.parked(("/a/old" + std::to_string(i) + ".img").c_str(), 4.0));
    Media* recent = s.parked("/a/recent.img", 1.5);
    Media* held = s.server->getMedia(String("/a/held.img"), 0);
    held->releaseTime = Timer::timeStamp() - 100.0;
    Media* wanted = s.server->getMedia(String("/a/wanted.img"), MediaRequestWantPreview);
    wanted->release();
    wanted->releaseTime = Timer::timeStamp() - 100.0;
    // Within the budget a load still to come is left to finish.
    Media* coming = s.parked("/a/coming.img", 100.0);
    for (Media* media : old)
        media->loadState = MediaPreviewOnlyLoaded;

    // More than one pass takes: each is bounded.
    EXPECT_TRUE(eventually([&] {
        return std::all_of(old.begin(), old.end(), [&](Media* media) { return s.service->wasHandedBack(media); });
    }));
    Thread::sleep(0.3);
    EXPECT_EQ(s.server->parkedMedia(recent->urlID), recent);
    EXPECT_EQ(s.server->parkedMedia(held->urlID), held);
    EXPECT_EQ(s.server->parkedMedia(wanted->urlID), wanted);
    EXPECT_EQ(s.server->parkedMedia(coming->urlID), coming);
    held->release();
}

// Beyond the cap, parked media go however recently they were held, the oldest first; the newest
// stay, and so do the held, the wanted and those still to load.
TEST(MediaServerMemory, ParkedMediaBeyondTheCapGoOldestFirstWhateverTheirAge)
{
    ServerWithKeepingService s;
    MemoryScene scene(100000000, 4 * gigabyte);
    const size_t beyond = 300;
    std::vector<Media*> parked;
    for (size_t i = 0; i < MediaServer::parkedMediaAtMost + beyond; ++i) {
        // The first is the oldest; all are younger than the lifetime.
        Media* media = s.parked(("/a/p" + std::to_string(i) + ".img").c_str(), 1.5 - 0.001 * double(i));
        media->loadState = MediaPreviewOnlyLoaded;
        parked.push_back(media);
    }
    Media* held = s.server->getMedia(String("/a/held.img"), 0);
    held->loadState = MediaPreviewOnlyLoaded;
    Media* wanted = s.server->getMedia(String("/a/wanted.img"), MediaRequestWantPreview);
    wanted->release();
    Media* coming = s.parked("/a/coming.img", 0.1);

    EXPECT_TRUE(eventually([&] {
        return std::all_of(parked.begin(), parked.begin() + std::ptrdiff_t(beyond),
            [&](Media* media) { return s.service->wasHandedBack(media); });
    }));
    Thread::sleep(0.3);
    for (size_t i = beyond; i < parked.size(); ++i)
        ASSERT_EQ(s.server->parkedMedia(parked[i]->urlID), parked[i]) << i;
    EXPECT_EQ(s.server->parkedMedia(held->urlID), held);
    EXPECT_EQ(s.server->parkedMedia(wanted->urlID), wanted);
    EXPECT_EQ(s.server->parkedMedia(coming->urlID), coming);
    held->release();
}

// What the threads freed goes back to the system without waiting for a worker to go idle: the
// server hands the heaps back once they hold 32 MB more free. Of the 62 MB freed at least the
// 30 beyond that goes back, whenever the server looks.
TEST(MediaServerMemory, TheServerHandsBackWhatTheThreadsFreed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring their own allocator, whose pages the C library does not hold";
#endif
    ServerWithKeepingService s;
    std::vector<char*> survivors;
    int64_t before = test::freeOnAThread(survivors);
    EXPECT_TRUE(eventually([&] { return before - processVirtualMemory() > int64_t(28) << 20; }))
        << "of 62 MB freed, " << ((before - processVirtualMemory()) >> 20) << " MB went back";
    for (char* block : survivors)
        std::free(block);
}
