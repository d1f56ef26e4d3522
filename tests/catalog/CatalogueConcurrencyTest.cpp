#include "CatalogTestSupport.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"

#include <chrono>
#include <future>
#include <thread>

using namespace orvel;
using namespace std::chrono_literals;

TEST_F(CatalogueListTest, TerminateWaitsForTheWorkersOfTheCatalogue)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Busy");
    catalogue->incrementWorkingThreads();
    std::atomic<bool> stopAsked { false };
    std::thread worker([&] {
        while (abortWorkingThreadsFor.load() != catalogue)
            std::this_thread::sleep_for(1ms);
        stopAsked = true;
        std::this_thread::sleep_for(150ms);
        catalogue->decrementWorkingThreads();
    });
    catalogue->terminate();
    EXPECT_TRUE(stopAsked.load());
    EXPECT_EQ(catalogue->workingThreads(), 0);
    worker.join();
    catalogue->release();
}

TEST_F(CatalogueListTest, TheCurrentCatalogueStaysWhileAReaderUsesIt)
{
    MediaBrowserLibrary* first = newCatalogue("First");
    MediaBrowserLibrary* second = newCatalogue("Second");
    first->setLoadState(LibraryLoaded);
    second->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::setCurrentLibrary(first);

    std::future<void> switched;
    {
        GetCurrentLibraryAutoRelease reader;
        ASSERT_EQ(reader.library, first);
        switched = std::async(std::launch::async, [&] { MediaBrowserLibrary::setCurrentLibrary(second); });
        EXPECT_EQ(switched.wait_for(100ms), std::future_status::timeout);
        EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, first);
        // Inside its scope the reader may take the list lock and the catalogue's own locks.
        MediaBrowserLibrary::librariesLock.lock();
        MediaBrowserLibrary::librariesLock.unlock();
        reader.library->lock(false);
        reader.library->unlock(false);
    }
    switched.get();
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, second);
    for (MediaBrowserLibrary* catalogue : { first, second }) {
        catalogue->terminate();
        catalogue->release();
    }
}

TEST_F(CatalogueListTest, GroupsQueuedByWorkersAreAllToldOnTheMainThread)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Workers");
    catalogue->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    std::vector<MediaBrowserGroup*> groups;
    for (const char* name : { "w0", "w1", "w2", "w3" })
        groups.push_back(addGroup(catalogue, catalogue->rootGroup(), name));
    int count = groups[0]->retainCount();
    RecordingListener listener;
    catalogue->registerChangeListener(&listener);

    constexpr int perWorker = 200;
    std::vector<std::thread> workers;
    for (MediaBrowserGroup* group : groups)
        workers.emplace_back([group] {
            for (int step = 0; step < perWorker; ++step)
                group->notifyModified();
        });
    for (int tick = 0; tick < 20; ++tick)
        catalogue->mainThreadSpendTime();
    for (std::thread& worker : workers)
        worker.join();
    catalogue->mainThreadSpendTime();

    std::map<std::string, int> told;
    for (const std::string& call : listener.calls())
        ++told[call];
    for (const char* name : { "w0", "w1", "w2", "w3" })
        EXPECT_EQ(told[std::string("modified:") + name], perWorker) << name;
    EXPECT_EQ(groups[0]->retainCount(), count);
    catalogue->unregisterChangeListener(&listener);
    catalogue->terminate();
    catalogue->release();
}
