/*
 * Checks how a catalogue passes news on and keeps its own books: reset, listener calls, queued
 * announcements, moved files, loading progress, broadcast messages and item counts.
 * ObservedCatalogue overrides the receiving methods and writes down what reaches it, so the tests
 * can follow a message from handle() or a broadcaster to the catalogues that take it. Some
 * notifications arrive during the call, while modified groups wait in a queue for
 * mainThreadSpendTime(). A test ends each catalogue with terminate() before the final release().
 */
#include "CatalogTestSupport.h"

#include "core/Broadcaster.h"
#include "core/Message.h"
#include "core/Thread.h"
#include "media/PreviewChangeMessage.h"
#include "metadata/MBMetadataDatabase.h"

#include <functional>

using namespace orvel;

namespace {

// Writes down what the catalogue hands on from the broadcasters.
class ObservedCatalogue : public MediaBrowserLibrary {
public:
    // The overrides do not call the base class, so a message ends here as a line of text and has
    // no further effect on the catalogue.
    void previewArrived(String url, MediaPreview*) override { taken.push_back("arrived:" + url.asCString()); }
    void newPreviewCached(String url, MediaPreview*, bool fieldsAdded) override
    {
        taken.push_back("cached:" + url.asCString() + (fieldsAdded ? "+fields" : ""));
    }
    // Writes the receiver's own name, which shows which catalogue was reached when another one
    // forwarded the message.
    void receiveMetadata(Message*) override { taken.push_back("metadata:" + name().asCString()); }

    std::vector<std::string> taken;
};

// The caller owns the reference taken here and has to call terminate() and then release().
ObservedCatalogue* newObserved(const char* name)
{
    auto* catalogue = new ObservedCatalogue;
    catalogue->setName(String(name));
    catalogue->retain();
    return catalogue;
}

// A metadata store without shards: only its announcements.
class AnnouncingStore : public MBMetadataDatabase {
public:
    // Becomes the main database on construction. A test can therefore create one without keeping
    // the pointer and reach it through mainDatabase().
    AnnouncingStore() { setMainDatabase(this); }
    void setMetadataForURL(int, MBMetadata*) override { }
};

class CountingPercentListener : public MediaBrowserLoadingPercentListener {
public:
    void notifyLibraryLoadingPercentChanged() override { ++calls; }
    int calls { 0 };
};

} // namespace

TEST_F(CatalogueListTest, ResetLeavesOneRootAndKeepsTheListeners)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Reset");
    RecordingListener listener;
    catalogue->registerChangeListener(&listener);
    addGroup(catalogue, catalogue->rootGroup(), "G", { "/reset/a.jpg" });
    // Everything reset() has to clear is given a value first. The map key 1 is arbitrary here, not
    // the item's URL ID, and the map gets the reference it would own.
    catalogue->itsLastImportFiles()[1] = newItem("/reset/b.jpg");
    catalogue->itsLastImportFiles()[1]->retain();
    catalogue->userFieldIDs() = { 5 };
    catalogue->userFieldNames()[5] = String("Client");
    catalogue->setNextUserFieldID(6);
    catalogue->rootGroup()->appendSubgroup(new MediaBrowserGroup(catalogue, catalogue->rootGroup()));
    // Asking for an ID moves the sorter counter from 1 to 2, so the later check for 1 proves that
    // it was set back.
    catalogue->rootGroup()->subgroups.back()->gragGroupSorterID();
    catalogue->usedSorterIDs() = { 1 };
    MediaBrowserGroup* oldRoot = catalogue->rootGroup();
    // Held past the reset for two reasons: its emptied subgroup list can be read afterwards, and
    // its address cannot be reused by the new root, which keeps the check for a different pointer
    // meaningful.
    oldRoot->retain();

    // The caller takes the lock around reset(), as for a folder rebuild.
    catalogue->lock(true);
    catalogue->reset();
    catalogue->unlock(true);

    MediaBrowserGroup* root = catalogue->rootGroup();
    EXPECT_NE(root, oldRoot);
    EXPECT_TRUE(oldRoot->subgroups.empty());
    oldRoot->release();
    EXPECT_EQ(root->type, LIBRARY);
    EXPECT_EQ(root->name, String("Catalog"));
    EXPECT_EQ(root->superGroup(), nullptr);
    EXPECT_EQ(root->catalogue(), catalogue);
    EXPECT_TRUE(root->subgroups.empty());
    EXPECT_TRUE(catalogue->items().empty());
    EXPECT_TRUE(catalogue->itsLastImportFiles().empty());
    EXPECT_TRUE(catalogue->userFieldIDs().empty());
    EXPECT_TRUE(catalogue->userFieldNames().empty());
    EXPECT_EQ(catalogue->groupSorterCounter(), 1);
    EXPECT_EQ(catalogue->nextUserFieldID(), 1);
    EXPECT_TRUE(catalogue->usedSorterIDs().empty());
    EXPECT_EQ(catalogue->name(), String("Reset"));

    // The listener was registered before the reset and is still told. That this is its only entry
    // also shows that reset() itself announced nothing.
    catalogue->notifyGroupRefresh(root);
    EXPECT_EQ(listener.calls(), (std::vector<std::string> { "refresh:Catalog" }));
    catalogue->terminate();
    catalogue->release();
}

TEST_F(CatalogueListTest, EveryNotificationReachesEveryListenerOnce)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Notify");
    MediaBrowserGroup* root = catalogue->rootGroup();
    RecordingListener first, second, removed;
    // second is registered twice but must be told once, and unregistering removed a second time
    // must do no harm.
    for (RecordingListener* listener : { &first, &second, &second, &removed })
        catalogue->registerChangeListener(listener);
    catalogue->unregisterChangeListener(&removed);
    catalogue->unregisterChangeListener(&removed);

    const std::pair<std::function<void()>, const char*> calls[] = {
        { [&] { catalogue->notifyGroupModified(root); }, "modified:Catalog" },
        { [&] { catalogue->notifyGroupRefresh(root); }, "refresh:Catalog" },
        { [&] { catalogue->selectAndEditGroup(root); }, "edit:Catalog" },
        { [&] { catalogue->notifyLastImportCleared(); }, "lastImportCleared:" },
        { [&] { catalogue->notifyNewLibraryLoaded(); }, "loaded:" },
        { [&] { catalogue->notifyMetadataGroupChanged(); }, "metadataGroup:" },
        { [&] { catalogue->mediaShouldNotBeUsedAnymore(42); }, "letGo:42" },
    };
    std::vector<std::string> expected;
    // These notifications arrive during the call; no tick is needed. The order of the texts is the
    // order of the calls.
    for (const auto& [call, text] : calls) {
        call();
        expected.push_back(text);
    }
    EXPECT_EQ(first.calls(), expected);
    EXPECT_EQ(second.calls(), expected);
    EXPECT_TRUE(removed.calls().empty());
    // Telling the listeners is not a change to the catalogue, so it is not marked for saving.
    EXPECT_FALSE(catalogue->isDirty());
    catalogue->terminate();
    catalogue->release();
}

TEST_F(CatalogueListTest, QueuedGroupsAreToldAtTheTickInOrderOnlyByTheCurrentCatalogue)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Queue");
    catalogue->setLoadState(LibraryLoaded);
    MediaBrowserGroup* first = addGroup(catalogue, catalogue->rootGroup(), "First");
    MediaBrowserGroup* second = addGroup(catalogue, catalogue->rootGroup(), "Second");
    RecordingListener listener;
    catalogue->registerChangeListener(&listener);
    int firstCount = first->retainCount();

    // First is queued three times and Second once. Repeats are not merged, so a listener is told
    // as often as notifyModified() was called.
    auto queueAll = [&] {
        first->notifyModified();
        second->notifyModified();
        first->notifyModified();
        first->notifyModified();
    };
    // Not current: dropped unannounced.
    queueAll();
    // Each queued entry holds a reference, so a group cannot be deleted while it waits. The tick
    // returns all three even though it announces nothing, because the catalogue is not the current
    // one.
    EXPECT_EQ(first->retainCount(), firstCount + 3);
    catalogue->mainThreadSpendTime();
    EXPECT_TRUE(listener.calls().empty());
    EXPECT_EQ(first->retainCount(), firstCount);

    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    queueAll();
    EXPECT_TRUE(listener.calls().empty());
    catalogue->mainThreadSpendTime();
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> { "modified:First", "modified:Second", "modified:First", "modified:First" }));
    EXPECT_EQ(first->retainCount(), firstCount);
    // The queue was emptied by the tick before, so another one adds nothing to the four calls.
    catalogue->mainThreadSpendTime();
    EXPECT_EQ(listener.calls().size(), 4u);

    // A group without catalogue queues nothing.
    MediaBrowserGroup loose(nullptr, nullptr);
    loose.notifyModified();
    catalogue->mainThreadSpendTime();
    EXPECT_EQ(listener.calls().size(), 4u);
    catalogue->terminate();
    catalogue->release();
}

TEST_F(CatalogueListTest, AMovedFileKeepsItsItemAndURLID)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Moves");
    addGroup(catalogue, catalogue->rootGroup(), "G", { "/moves/old.jpg" });
    MediaBrowserFile* item = itemOf(catalogue, "/moves/old.jpg");
    int urlID = item->urlID();
    // A cached width for the old name. The move changes the name, so the cache must be dropped,
    // which shows as 0 below.
    item->captions().cutWidth = 120;
    RecordingListener listener;
    catalogue->registerChangeListener(&listener);

    // The new path writes its first accented letter as an e plus a combining accent (CC 81) and
    // its second as one character (C3 A9). The item stores both in the composed form, while the
    // listener is given the path exactly as it came in.
    catalogue->mediaMoved(String("/moves/new/e\xCC\x81t\xC3\xA9.jpg"), urlID);
    EXPECT_EQ(catalogue->items().at(urlID), item);
    EXPECT_EQ(item->url(), String("/moves/new/\xC3\xA9t\xC3\xA9.jpg"));
    EXPECT_EQ(item->displayName(), String("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(item->urlID(), urlID);
    EXPECT_EQ(item->captionCutWidth(), 0);
    EXPECT_TRUE(catalogue->isDirty());
    EXPECT_TRUE(catalogue->isRecoveryDirty());

    // A file the catalogue does not hold: only marked modified and told.
    catalogue->clearDirty();
    // No item has this ID, so none is made and the count stays at 1.
    catalogue->mediaMoved(String("/elsewhere.jpg"), urlID + 1000);
    EXPECT_TRUE(catalogue->isDirty());
    EXPECT_EQ(catalogue->items().size(), 1u);
    EXPECT_EQ(listener.calls(),
        (std::vector<std::string> { "moved:/moves/new/e\xCC\x81t\xC3\xA9.jpg#" + std::to_string(urlID),
            "moved:/elsewhere.jpg#" + std::to_string(urlID + 1000) }));
    catalogue->terminate();
    catalogue->release();
}

TEST_F(CatalogueListTest, LoadingProgressIsToldInSteps)
{
    CountingPercentListener listener;
    MediaBrowserLibrary::setLoadingPercentListener(&listener);
    MediaBrowserLibrary* placeholder = newCatalogue("Placeholder");
    MediaBrowserLibrary* copy = newCatalogue("Placeholder");
    // From here on the placeholder answers loadingPercent() from its copy, as the check after the
    // loop shows; only the copy is updated.
    placeholder->setLoadingCopy(copy);

    // The second number is the total of calls so far. The step is the whole part of percent times
    // 2.56, and a call comes when it changes: 0.5 gives 1.28, step 1, and 0.7 gives 1.792, still
    // step 1. The second 100 has the same step as the first and is told all the same.
    const std::pair<double, int> steps[] = {
        { 0.1, 0 }, // 0.256: still step 0
        { 0.2, 0 },
        { 0.5, 1 }, // 1.28: step 1
        { 0.7, 1 },
        { 50.0, 2 },
        { 100.0, 3 },
        { 100.0, 4 }, // always told at 100
    };
    for (const auto& [percent, calls] : steps) {
        copy->updateLoadingPercent(percent);
        EXPECT_EQ(listener.calls, calls) << percent;
    }
    EXPECT_EQ(copy->loadingPercent(), 100.0);
    EXPECT_EQ(placeholder->loadingPercent(), 100.0);
    // The listener is a local variable behind a static pointer, so it must be taken off before the
    // function ends.
    MediaBrowserLibrary::setLoadingPercentListener(nullptr);
    for (MediaBrowserLibrary* catalogue : { placeholder, copy }) {
        catalogue->terminate();
        catalogue->release();
    }
}

TEST_F(CatalogueListTest, BroadcastMessagesAreHandedOnByKind)
{
    ObservedCatalogue* catalogue = newObserved("Messages");
    // Kind 0 goes to previewArrived(), kind 1 to newPreviewCached(), and kind 2 to neither. The
    // unrelated message after the loop leaves no trace either, so two entries remain.
    for (int kind : { 0, 1, 2 }) {
        PreviewChangeMessage message;
        message.kind = kind;
        message.url = String(("/m/" + std::to_string(kind) + ".jpg").c_str());
        message.fieldsAdded = kind == 1;
        catalogue->handle(&message);
    }
    Message other(-6, nullptr);
    catalogue->handle(&other);
    EXPECT_EQ(catalogue->taken, (std::vector<std::string> { "arrived:/m/0.jpg", "cached:/m/1.jpg+fields" }));
    catalogue->terminate();
    catalogue->release();
}

TEST_F(CatalogueListTest, MetadataMessagesReachEveryListedCatalogueOnce)
{
    ObservedCatalogue* listedA = newObserved("A");
    ObservedCatalogue* listedB = newObserved("B");
    ObservedCatalogue* unlisted = newObserved("Loading copy");
    MediaBrowserLibrary::addLibrary(listedB);
    MediaBrowserLibrary::addLibrary(listedA);

    // The message goes to a catalogue outside the list. It forwards it to the listed ones and, not
    // being listed, takes nothing itself.
    Message message(-20, nullptr);
    unlisted->handle(&message);
    EXPECT_EQ(listedA->taken, (std::vector<std::string> { "metadata:A" }));
    EXPECT_EQ(listedB->taken, (std::vector<std::string> { "metadata:B" }));
    EXPECT_TRUE(unlisted->taken.empty());

    // A catalogue on its way to deletion hands on nothing.
    ObservedCatalogue* dying = newObserved("Dying");
    dying->terminate();
    dying->release();
    // The object outlives its last reference until the pool deletes it, so a message can still
    // reach it in that time. At a retain count of 0, handle() must neither forward nor record.
    ASSERT_EQ(dying->retainCount(), 0);
    dying->handle(&message);
    PreviewChangeMessage preview;
    dying->handle(&preview);
    EXPECT_EQ(listedA->taken.size(), 1u);
    EXPECT_TRUE(dying->taken.empty());

    for (ObservedCatalogue* catalogue : { listedA, listedB, unlisted }) {
        catalogue->terminate();
        catalogue->release();
    }
}

TEST_F(CatalogueListTest, CountingKeepsOneItemPerURLID)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Counting");
    MediaBrowserFile* first = newItem("/count/x.jpg");
    first->retain();
    // The catalogue puts an item of its own in the map and counts that one; the object passed in
    // stays at 0.
    MediaBrowserFile* owned = catalogue->subscribeFile(first, true);
    EXPECT_NE(owned, first);
    EXPECT_EQ(owned->nGroup, 1);
    EXPECT_EQ(first->nGroup, 0);

    MediaBrowserFile* again = newItem("/count/x.jpg");
    again->retain();
    // Once the URL ID is known, the flag makes no difference: both calls return the item already
    // held and raise its count, from 1 to 3.
    EXPECT_EQ(catalogue->subscribeFile(again, true), owned);
    EXPECT_EQ(catalogue->subscribeFile(again, false), owned);
    EXPECT_EQ(owned->nGroup, 3);
    EXPECT_EQ(catalogue->items().size(), 1u);

    // The item is looked up by URL ID, so another object for the same file can be used to uncount.
    // At zero the item remains in the catalogue.
    for (int step = 0; step < 3; ++step)
        catalogue->unsubscribeFile(again);
    EXPECT_EQ(owned->nGroup, 0);
    EXPECT_EQ(catalogue->items().size(), 1u);
    testing::internal::CaptureStdout();
    // One call too many is reported on standard output but not held at zero: the count goes on to
    // -1.
    catalogue->unsubscribeFile(again);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ORVEL INTERNAL ERROR unsubscribeFile->nGroup negative\n");
    EXPECT_EQ(owned->nGroup, -1);

    MediaBrowserFile* stranger = newItem("/count/unknown.jpg");
    stranger->retain();
    // A file the catalogue does not know is ignored, without a change to its own count.
    catalogue->unsubscribeFile(stranger);
    EXPECT_EQ(stranger->nGroup, 0);
    for (MediaBrowserFile* item : { first, again, stranger })
        item->release();
    catalogue->terminate();
    catalogue->release();
}

TEST_F(CatalogueListTest, TheMetadataStoresAnnouncementsReachTheCataloguesUntilTheyEnd)
{
    // Made before the catalogues and reached only through mainDatabase(). The broadcaster
    // reference taken below belongs to this store, so it is not used after cleanup().
    new AnnouncingStore;
    ObservedCatalogue* listed = newObserved("Listed");
    MediaBrowserLibrary::addLibrary(listed);
    ObservedCatalogue* placeholder = newObserved("Placeholder");
    Broadcaster& announcements = *MBMetadataDatabase::mainDatabase()->broadcaster();

    // broadcast() is followed by dispatch(), which delivers on this thread, so the result can be
    // read at once. Both catalogues hear the message and both forward it to the one listed, which
    // makes two entries.
    announcements.broadcast(new Message(-20, nullptr));
    announcements.dispatch();
    // One call per catalogue that forwards the message.
    EXPECT_EQ(listed->taken, (std::vector<std::string> { "metadata:Listed", "metadata:Listed" }));

    // terminate() already takes the catalogue off the broadcaster, while the test still holds a
    // reference. Only listed hears the next message, so the total goes from 2 to 3.
    placeholder->terminate();
    announcements.broadcast(new Message(-20, nullptr));
    announcements.dispatch();
    EXPECT_EQ(listed->taken.size(), 3u);
    EXPECT_FALSE(announcements.hasListener(placeholder));

    MBMetadataDatabase::cleanup();
    placeholder->release();
    listed->terminate();
    listed->release();
}
