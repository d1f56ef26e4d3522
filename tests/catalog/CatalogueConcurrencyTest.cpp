/*
 * Puts threads against the catalogue and the metadata store and checks that locks, counts and
 * queues hold. Some tests force an order with flags, a latch or a timed wait, to show that one
 * side really waits for the other; others let both sides run freely and check the totals
 * afterwards. A test drops its catalogue only after terminating it and after the threads that use
 * it have ended.
 */
#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"

#include "catalog/CatalogueSearchIndex.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaFileConditionTest.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "metadata/PreviewMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataStoreSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <latch>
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
        // The worker lingers after seeing the request, so a terminate() that did not wait would
        // return with the count still at 1.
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

    // Declared outside the reader's block: the destructor of a future from std::async waits for
    // its task, and the task cannot end while the reader is alive.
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
        // The switch waiting in the other thread may hold neither this lock nor the list lock, or
        // both threads would stand still.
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
    // Picks up what was queued after the last tick of the loop; without it the totals could fall
    // short of 200.
    catalogue->mainThreadSpendTime();

    std::map<std::string, int> told;
    for (const std::string& call : listener.calls())
        ++told[call];
    for (const char* name : { "w0", "w1", "w2", "w3" })
        EXPECT_EQ(told[std::string("modified:") + name], perWorker) << name;
    // Equal to the count before, so whatever the queue retained for waiting notices has been given
    // back.
    EXPECT_EQ(groups[0]->retainCount(), count);
    catalogue->unregisterChangeListener(&listener);
    catalogue->terminate();
    catalogue->release();
}

// Readers under the shared data lock share one search index and read its columns the first time
// any of them asks, the names taken from the last index: each finds what the items alone give.
TEST_F(CatalogueListTest, ReadersShareTheSearchIndexAndItsColumns)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Readers");
    std::vector<std::string> paths;
    for (int index = 0; index < 3000; ++index)
        paths.push_back("/r/" + std::string(index % 3 ? "DSC" : "Été ") + std::to_string(index) + ".jpg");
    // The pointers are taken in a second pass, when paths no longer grows: a reallocation would
    // leave earlier ones dangling.
    std::vector<const char*> offered;
    for (const std::string& path : paths)
        offered.push_back(path.c_str());
    addGroup(catalogue, catalogue->rootGroup(), "All", offered);
    // Rates run from 0 to 5 and widths from 0 to 800, so the rate and width conditions below can
    // match some items and not others.
    int step = 0;
    for (auto& [urlID, item] : catalogue->items()) {
        item->rate = step % 6;
        item->width = 100 * (step % 9);
        ++step;
    }
    const std::vector<MediaFileFindConditionBlock> lists[] = {
        { MediaFileFindConditionBlock { { conditionOf(StaticMetadata_Name, MediaFileCondition::Contains, "Été") } } },
        { MediaFileFindConditionBlock { { conditionOf(StaticMetadata_Rate, MediaFileCondition::IsBiggerThan, "3") } } },
        { MediaFileFindConditionBlock { { conditionOf(StaticMetadata_Width, MediaFileCondition::IsSmallerThan, "400") } } },
        { MediaFileFindConditionBlock { { conditionOf(StaticMetadata_FilePath, MediaFileCondition::EndsWith, "1.JPG") } } },
    };
    auto matches = [&](const std::vector<MediaFileFindConditionBlock>& blocks, const CatalogueSearchIndex* index) {
        MediaFileConditionTest test(blocks, nullptr, index);
        int found = 0;
        for (auto& [urlID, item] : catalogue->items())
            found += test.test(*item) ? 1 : 0;
        return found;
    };
    // Found without an index, from the items alone: this is what the indexed searches must equal.
    std::vector<int> expected;
    for (const auto& blocks : lists)
        expected.push_back(matches(blocks, nullptr));
    // An index that found nothing would agree with an empty expectation.
    ASSERT_GT(expected[0], 0);
    // A first index reads the names; the next, made by the readers, takes them.
    catalogue->lock(false);
    // The count is dropped; the search is run to make the index read its names.
    matches(lists[0], catalogue->searchIndex().get());
    catalogue->unlock(false);
    // Nothing is changed here: taking the write lock is enough to make the readers need a new
    // index.
    catalogue->lock(true);
    catalogue->unlock(true);

    constexpr int readerCount = 4;
    std::latch start(readerCount);
    std::vector<std::future<std::vector<int>>> readers;
    for (int reader = 0; reader < readerCount; ++reader)
        readers.push_back(std::async(std::launch::async, [&] {
            std::vector<int> found(std::size(lists));
            // Holds the readers until all 4 are here, so that they ask for the new index and its
            // columns at nearly the same time.
            start.arrive_and_wait();
            catalogue->lock(false);
            std::shared_ptr<const CatalogueSearchIndex> index = catalogue->searchIndex();
            for (size_t list = 0; list < std::size(lists); ++list)
                found[list] = matches(lists[list], index.get());
            catalogue->unlock(false);
            return found;
        }));
    for (auto& reader : readers)
        EXPECT_EQ(reader.get(), expected);
    catalogue->terminate();
    catalogue->release();
}

// Previews of a file are taken while the user rates it: a merge never stores over a rating
// stored since it read the record, and the last rating is the one kept.
TEST_F(CatalogueListTest, APreviewTakenWhileTheUserRatesLosesNoRating)
{
    MetadataStoreFixture metadataStore;
    MediaBrowserLibrary* catalogue = EndedCatalogue::make("Merges");
    const std::string path = "/merge/a.jpg";
    int urlID = MetadataStoreFixture::idOf(path);
    std::vector<PreviewMetadata> entries = { { PreviewMetadata_DublinCore, 0, String("dc:title"), String("From the file") } };
    constexpr int rounds = 400;
    std::atomic<bool> rating { true };
    std::atomic<int> lost { 0 };
    std::thread previews([&] {
        while (rating)
            previewCachedWithEntries(catalogue, String(path.c_str()), nullptr, entries);
    });
    long long lastKey = 0;
    // Ratings go 1, 2, 3, 4, 5, 0 and round again, so neighbouring rounds differ and a merge that
    // put an old rating back would show. Round 400 leaves 4.
    for (int round = 1; round <= rounds; ++round) {
        MBMetadata* current = nullptr;
        ASSERT_TRUE(metadataStore.store()->requireMetadataNow(&current, urlID));
        auto rate = current->fields.find(StaticMetadata_IPTCXapRating);
        // No field counts as 0, which equals lastKey before the first rating. From then on the
        // record must hold the key stored in the round before, whatever merges ran in between.
        if ((rate == current->fields.end() ? 0 : rate->second) != lastKey)
            ++lost;
        // As a rating from the grid does it.
        MBMetadata* rated = current->rateToMetadata(round % 6, urlID);
        lastKey = rated->fields.at(StaticMetadata_IPTCXapRating);
        rated->release();
        current->release();
    }
    // The thread is stopped before the last checks so that no other merge can run beside the one
    // below.
    rating = false;
    previews.join();
    EXPECT_EQ(lost.load(), 0);
    // A last preview merges into the last rating.
    previewCachedWithEntries(catalogue, String(path.c_str()), nullptr, entries);
    MBMetadata kept = metadataStore.recordOf(urlID);
    EXPECT_EQ(kept.fields.at(StaticMetadata_IPTCXapRating), lastKey);
    // The title shows that the merge did bring in the file's entry and was not simply skipped.
    EXPECT_EQ(MBMetadata::keyToString(kept.fields.at(StaticMetadata_DCTITLE)), String("From the file"));
    EXPECT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
}
