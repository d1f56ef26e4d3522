#include "ThreadedMediaTestSupport.h"

#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

using namespace orvel;

namespace {

// Each test's server owns its service and deletes it at the end.
struct ThreadedFixture {
    explicit ThreadedFixture(ScriptedService* made)
        : service(made)
        , server({ made })
    {
    }
    ~ThreadedFixture() { servicesHandedToServer().clear(); }

    Media* request(const char* name, int flags = 0)
    {
        return server->getMedia(String((std::string("/photos/") + name).c_str()), flags);
    }
    // A media whose load keeps its worker busy until the gate opens.
    Media* occupyWorker(Gate& gate)
    {
        service->scripts["busy.img"].gate = &gate;
        Media* busy = request("busy.img");
        EXPECT_TRUE(eventually([&] { return gate.someoneWaits(); }));
        return busy;
    }

    ScriptedService* service;
    MediaServerFixture server;
};

bool loaded(Media* media) { return media->loadState == MediaLoaded; }

} // namespace

TEST(ThreadedMediaService, TheNewestRequestIsLoadedFirst)
{
    Gate gate;
    auto* service = new ScriptedService(false, 1);
    ThreadedFixture f(service);
    Media* busy = f.occupyWorker(gate);
    std::vector<Media*> queued;
    for (const char* name : { "old.img", "middle.img", "new.img" }) {
        queued.push_back(f.request(name));
        Thread::sleep(0.002);
    }
    gate.open();
    ASSERT_TRUE(eventually([&] { return loaded(queued[0]); }));
    EXPECT_EQ(service->loads(), (std::vector<std::string> { "busy.img", "new.img", "middle.img", "old.img" }));
    for (Media* media : queued)
        media->release();
    busy->release();
}

TEST(ThreadedMediaService, AMediaReleasedWhileQueuedIsDeletedWithoutALoad)
{
    Gate gate;
    auto* service = new ScriptedService(false, 1);
    ThreadedFixture f(service);
    Media* busy = f.occupyWorker(gate);

    Media* dropped = f.request("dropped.img");
    // Handed back while the worker is still busy: the worker deletes it at its next collection.
    MediaServer::lock.writeLock();
    service->releaseMedia(dropped);
    MediaServer::lock.writeUnlock();
    gate.open();
    EXPECT_TRUE(eventually([&] { return !service->isAlive(dropped); }));
    EXPECT_EQ(service->loads(), std::vector<std::string> { "busy.img" });
    busy->release();
}

TEST(ThreadedMediaService, APoolOfOneWorkerPerProcessorIsMadeAtTheFirstRequest)
{
    auto* service = new ScriptedService(true);
    ThreadedFixture f(service);
    EXPECT_EQ(service->workerCount(), 0);
    Media* media = f.request("first.img");
    EXPECT_EQ(service->workerCount(), sysNProcessors());
    EXPECT_TRUE(eventually([&] { return loaded(media); }));
    media->release();
}

TEST(ThreadedMediaService, TheWorkerChoiceWeighsLoadRotationAndTheMultiCoreLevel)
{
    struct Case {
        int level;
        int expectedWorker;
    };
    // Worker 0 is busy with a first media; the rotation has moved to 1 and now moves to 2.
    for (Case c : { Case { 2, 1 }, Case { 1, 0 }, Case { 0, 0 } }) {
        SCOPED_TRACE(c.level);
        Gate gate;
        auto* service = new ScriptedService(false, 3);
        ThreadedFixture f(service);
        ThreadedMediaService::maxMulticoreLev = 2;
        Media* busy = f.occupyWorker(gate);
        EXPECT_EQ(static_cast<ThreadedMedia*>(busy)->worker.load(), service->workerAt(0));
        EXPECT_EQ(service->rotationIndex(), 1);

        ThreadedMediaService::maxMulticoreLev = c.level;
        Media* next = f.request("next.img");
        EXPECT_EQ(static_cast<ThreadedMedia*>(next)->worker.load(), service->workerAt(c.expectedWorker));
        // A media keeps its worker whatever the loads.
        f.server->getMedia(next->urlID, MediaRequestRecheck)->release();
        EXPECT_EQ(static_cast<ThreadedMedia*>(next)->worker.load(), service->workerAt(c.expectedWorker));
        gate.open();
        EXPECT_TRUE(eventually([&] { return loaded(next); }));
        next->release();
        busy->release();
        ThreadedMediaService::maxMulticoreLev = 2;
    }
}

TEST(ThreadedMediaService, ALoadThatAsksForTheMainThreadIsRunAgainThere)
{
    auto* service = new ScriptedService(false, 1);
    service->scripts["movie.img"].wantsMainThread = true;
    ThreadedFixture f(service);
    Media* media = f.request("movie.img");
    ASSERT_TRUE(eventually([&] { return static_cast<ThreadedMedia*>(media)->worker.load() == service->mainThread(); }));
    EXPECT_FALSE(loaded(media));
    service->mainThreadSpendTime();
    EXPECT_TRUE(loaded(media));
    EXPECT_EQ(service->loads(), (std::vector<std::string> { "movie.img", "movie.img main" }));
    media->release();
}

TEST(ThreadedMediaService, WithoutAPoolTheMainThreadWorkerLoadsEverythingAtTheTick)
{
    auto* service = new ScriptedService(false);
    service->scripts["raw.img"].twoStep = true;
    ThreadedFixture f(service);
    Media* plain = f.request("plain.img");
    Media* raw = f.request("raw.img");
    EXPECT_TRUE(service->loads().empty());
    service->mainThreadSpendTime();
    EXPECT_TRUE(loaded(plain));
    // The second step of a two-step format follows its first at once, ahead of older requests.
    EXPECT_TRUE(loaded(raw));
    EXPECT_EQ(service->loads(), (std::vector<std::string> { "raw.img main", "raw.img main", "plain.img main" }));
    plain->release();
    raw->release();
}

TEST(ThreadedMediaService, APreviewOnlyRequestIsServedFromTheStoredPreview)
{
    TemporaryFolder folder;
    auto* service = new ScriptedService(false, 1);
    ThreadedFixture f(service);
    f.server->initPreviewCache(String(folder.path().c_str()), "PreviewDatabase.tyc");
    std::string path = folder / "stored.img";
    { std::ofstream(path) << "picture"; }
    auto* record = new MediaPreview;
    record->retain();
    record->mediaType = MediaTypeImage;
    f.server->previewCache()->addPreview(String(path.c_str()), record, nullptr, nullptr);
    record->release();

    auto* media = static_cast<ThreadedMedia*>(f.server->getMedia(String(path.c_str()), MediaRequestPreviewOnly));
    EXPECT_EQ(media->loadState.load(), MediaPreviewOnlyLoaded);
    EXPECT_TRUE(media->hasPreview());
    EXPECT_EQ(media->worker.load(), nullptr);

    // Asked in full later, it goes to a worker and gets its full load.
    f.server->getMedia(media->urlID, 0)->release();
    EXPECT_NE(media->worker.load(), nullptr);
    EXPECT_TRUE(eventually([&] { return loaded(media); }));
    media->release();
}

TEST(ThreadedMediaService, TheDelayImportSwitchEmptiesTheWorkListsOfUnclaimedMedia)
{
    Gate gate;
    auto* service = new ScriptedService(false, 1);
    ThreadedFixture f(service);
    // On idle workers it returns after one empty pass.
    service->waitRelaxedModeApplied();
    Media* busy = f.occupyWorker(gate);
    Media* wanted = f.request("wanted.img");
    Media* abandoned = f.request("abandoned.img");
    abandoned->release();

    Media::relaxedImportModeOn = true;
    std::thread waiter([&] { service->waitRelaxedModeApplied(); });
    gate.open();
    waiter.join();
    Media::relaxedImportModeOn = false;

    // The claimed media stays and is loaded; the abandoned one is never loaded.
    EXPECT_TRUE(eventually([&] { return loaded(wanted); }));
    Thread::sleep(0.05);
    EXPECT_FALSE(loaded(abandoned));
    wanted->release();
    busy->release();
}

TEST(ThreadedMediaService, ABusyWorkerHandsItsQueuedPreviewsToAnIdleOne)
{
    Gate firstBusy;
    Gate secondBusy;
    Gate previews;
    auto* service = new ScriptedService(false, 2);
    ThreadedFixture f(service);
    Media* busy = f.occupyWorker(firstBusy);
    service->scripts["busy2.img"].gate = &secondBusy;
    Media* busy2 = f.request("busy2.img");
    ASSERT_TRUE(eventually([&] { return secondBusy.someoneWaits(); }));
    MediaServiceThread* first = service->workerAt(0);
    MediaServiceThread* second = service->workerAt(1);
    ASSERT_EQ(static_cast<ThreadedMedia*>(busy)->worker.load(), first);

    // With the lowest multi-core level every request goes to the first worker.
    ThreadedMediaService::maxMulticoreLev = 0;
    const std::vector<std::string> names = { "p1.img", "p2.img", "p3.img", "p4.img" };
    std::vector<Media*> queued;
    for (const std::string& name : names) {
        service->scripts[name].gate = &previews;
        queued.push_back(f.request(name.c_str(), MediaRequestPreviewOnly));
    }
    ThreadedMediaService::maxMulticoreLev = 2;
    for (Media* media : queued)
        ASSERT_EQ(static_cast<ThreadedMedia*>(media)->worker.load(), first);

    // The first worker takes its queue and waits in one preview; then the second is done with
    // its own load, and has the others handed over or takes them.
    firstBusy.open();
    ASSERT_TRUE(eventually([&] { return previews.someoneWaits(); }));
    secondBusy.open();
    EXPECT_TRUE(eventually([&] { return loaded(busy2); }));
    previews.open();

    ASSERT_TRUE(eventually([&] {
        return std::all_of(queued.begin(), queued.end(),
            [](Media* media) { return media->loadState == MediaPreviewOnlyLoaded || loaded(media); });
    }));
    int handedOver = 0;
    for (Media* media : queued)
        handedOver += static_cast<ThreadedMedia*>(media)->worker.load() == second;
    EXPECT_GE(handedOver, 1);
    // Each preview was made once.
    std::vector<std::string> loads = service->loads();
    for (const std::string& name : names)
        EXPECT_EQ(std::count(loads.begin(), loads.end(), name + " preview"), 1) << name;
    for (Media* media : queued)
        media->release();
    busy2->release();
    busy->release();
}

// A worker held by one long load leaves its queue to the others: a worker out of work takes
// the waiting previews one by one, the queue in its list and those assigned since.
TEST(ThreadedMediaService, AWorkerOutOfWorkTakesThePreviewsWaitingBehindALongLoad)
{
    Gate longLoad;
    auto* service = new ScriptedService(false, 2);
    ThreadedFixture f(service);
    Media* busy = f.occupyWorker(longLoad);
    MediaServiceThread* first = service->workerAt(0);
    MediaServiceThread* second = service->workerAt(1);
    ASSERT_EQ(static_cast<ThreadedMedia*>(busy)->worker.load(), first);

    ThreadedMediaService::maxMulticoreLev = 0;
    const std::vector<std::string> names = { "p1.img", "p2.img", "p3.img", "p4.img" };
    std::vector<Media*> queued;
    for (const std::string& name : names)
        queued.push_back(f.request(name.c_str(), MediaRequestPreviewOnly));
    ThreadedMediaService::maxMulticoreLev = 2;
    for (Media* media : queued)
        ASSERT_EQ(static_cast<ThreadedMedia*>(media)->worker.load(), first);

    // The second worker goes out of work after a request of its own.
    Media* own = f.request("own.img");
    ASSERT_EQ(static_cast<ThreadedMedia*>(own)->worker.load(), second);
    EXPECT_TRUE(eventually([&] {
        return std::all_of(queued.begin(), queued.end(), [](Media* media) {
            return media->loadState == MediaPreviewOnlyLoaded || loaded(media);
        });
    })) << "the previews waited for the long load";
    EXPECT_TRUE(longLoad.someoneWaits());
    for (Media* media : queued)
        EXPECT_EQ(static_cast<ThreadedMedia*>(media)->worker.load(), second);
    longLoad.open();
    ASSERT_TRUE(eventually([&] { return loaded(busy); }));
    std::vector<std::string> loads = service->loads();
    for (const std::string& name : names)
        EXPECT_EQ(std::count(loads.begin(), loads.end(), name + " preview"), 1) << name;
    for (Media* media : queued)
        media->release();
    own->release();
    busy->release();
}

// A loaded media handed back is purged before its worker can delete it: a worker kept busy by
// other requests collects it the moment it is handed over.
TEST(ThreadedMediaService, AMediaHandedBackIsPurgedBeforeItsWorkerDeletesIt)
{
    auto* service = new ScriptedService(false, 1);
    ThreadedFixture f(service);
    std::atomic<bool> done { false };
    // One request always waits behind the load under way; quiet, so older than the test's own,
    // and for the preview only, so that it keeps the thumbnail lane out of it.
    std::thread feeder([&] {
        Media* previous = nullptr;
        for (int index = 0; !done; ++index) {
            Media* next = f.request(("fill" + std::to_string(index) + ".img").c_str(),
                MediaRequestQuiet | MediaRequestPreviewOnly);
            while (previous && !loaded(previous) && !done)
                std::this_thread::yield();
            if (previous)
                previous->release();
            previous = next;
        }
        previous->release();
    });
    int unloaded = 0;
    for (int round = 0; round < 300 && !unloaded; ++round) {
        std::string path = "/photos/moved" + std::to_string(round) + ".img";
        Media* media = f.server->getMedia(String(path.c_str()), 0);
        unloaded += !eventually([&] { return loaded(media); });
        media->release();
        EXPECT_EQ(f.server->releaseUnlockedMedia(false, String(path.c_str())), unloaded ? 0 : 1);
    }
    done = true;
    feeder.join();
    EXPECT_EQ(unloaded, 0);
    std::lock_guard guard(service->mutex);
    EXPECT_EQ(service->destroyedUnpurged, 0);
}

// Whichever worker a media was handed back to, that worker destroys it when the workers go,
// before the service deletes the media still parked with the server: the main-thread worker
// too, which no tick stepped since the hand-back, as at quit.
TEST(ThreadedMediaService, MediaHandedBackAreDestroyedOnceByTheWorkerTheyWentTo)
{
    struct Case {
        const char* name;
        int pooledWorkers;
        bool wantsMainThread;
    };
    for (Case c : { Case { "main-thread worker without a pool", 0, false },
             Case { "main-thread worker after a pooled worker", 1, true }, Case { "pooled worker", 1, false } }) {
        SCOPED_TRACE(c.name);
        auto* service = new ScriptedService(false, c.pooledWorkers);
        service->scripts["given.img"].wantsMainThread = c.wantsMainThread;
        ThreadedFixture f(service);
        Media* kept = f.request("kept.img", MediaRequestPreviewOnly);
        Media* given = f.request("given.img");
        auto* threaded = static_cast<ThreadedMedia*>(given);
        if (c.pooledWorkers == 0 || c.wantsMainThread) {
            ASSERT_TRUE(eventually([&] { return threaded->worker.load() == service->mainThread(); }));
            service->mainThreadSpendTime();
        }
        ASSERT_TRUE(eventually([&] { return loaded(given); }));
        int givenID = given->urlID;
        given->release();
        kept->release();

        f.server->releaseUnlockedMedia(true, String("/photos/given.img"));
        ASSERT_EQ(f.server->parkedMedia(givenID), nullptr);
        service->deleteAllThreads();
        EXPECT_FALSE(service->isAlive(given));
        EXPECT_TRUE(service->isAlive(kept));
    }
}

// A service torn down while a pooled worker is inside a load: whatever that load's end asks (the
// main thread, or nothing more), the pool's last pass runs before the main-thread worker goes, so
// that a media handed to it during that pass goes with it, once, and no main-thread worker is
// made again behind the teardown.
TEST(ThreadedMediaService, ATeardownDuringAPooledLoadLeavesEveryMediaWithTheWorkerThatGoesLast)
{
    struct Case {
        const char* name;
        bool wantsMainThread;
        bool mainWorkerBefore;
    };
    for (Case c : { Case { "the load asks for the main thread", true, false },
             Case { "the load asks for the main thread, whose worker exists", true, true },
             Case { "the load ends on its worker", false, true } }) {
        SCOPED_TRACE(c.name);
        auto* service = new ScriptedService(false, 1);
        Gate gate;
        service->scripts["movie.img"] = LoadScript { &gate, c.wantsMainThread };
        service->scripts["earlier.img"].wantsMainThread = true;
        ThreadedFixture f(service);
        if (c.mainWorkerBefore) {
            Media* earlier = f.request("earlier.img");
            ASSERT_TRUE(eventually([&] { return static_cast<ThreadedMedia*>(earlier)->worker.load() == service->mainThread(); }));
            service->mainThreadSpendTime();
            ASSERT_TRUE(loaded(earlier));
            earlier->release();
        }
        Media* inFlight = f.request("movie.img");
        ASSERT_TRUE(eventually([&] { return gate.someoneWaits(); }));
        // The load ends once the teardown has begun.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            gate.open();
        });
        service->deleteAllThreads();
        opener.join();
        // A main-thread worker made again would tick on the service after it is gone.
        bool ticks = ApplicationService::lockGetMainThreadPeriodicals().count(service) != 0;
        ApplicationService::unlockMainThreadPeriodicals();
        EXPECT_FALSE(ticks);
        inFlight->release();
    }
}

// A quit while a worker loads: the load ends during the server's end, and what it does then
// (a preview stored, its entries merged into the store under the file's id) reaches that
// server, whose table still names the file; a new, empty server would name nothing.
TEST(ThreadedMediaService, ALoadEndingDuringTheServersEndStillReachesThatServer)
{
    auto* service = new ScriptedService(false, 1);
    Gate gate;
    MediaServer* reached = nullptr;
    String pathOfItsID;
    service->scripts["last.img"].gate = &gate;
    service->scripts["last.img"].afterGate = [&](Media& media) {
        reached = MediaServer::server();
        pathOfItsID = reached->IDtoUrl(media.urlID);
    };
    ThreadedFixture f(service);
    MediaServer* ending = MediaServer::server();
    f.request("last.img");
    ASSERT_TRUE(eventually([&] { return gate.someoneWaits(); }));
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.open();
    });
    // The service, and the media it still holds, go with the server.
    MediaServer::cleanup();
    opener.join();
    EXPECT_EQ(reached, ending);
    EXPECT_EQ(std::string(pathOfItsID.asCString()), "/photos/last.img");
    EXPECT_EQ(MediaServer::existingServer(), nullptr) << "no server made during the end";
}
