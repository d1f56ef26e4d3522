/*
 * Checks how item counts, references and manual positions follow a catalogue's groups when these
 * are taken out, put back, deleted, copied or moved to another catalogue, and how a disk-folder
 * group keeps step with a real folder. GroupTreeTest builds a small tree whose three items each
 * start with nGroup 2, and its tests compare counts() with that start. DiskFolderTest adds a
 * temporary folder to the same tree and reports changes straight to the catalogue. Two effects
 * come late and are stepped by hand: announcements wait for mainThreadSpendTime(), and objects
 * nobody holds wait for ObjectPool.
 */
#include "CatalogTestSupport.h"

#include "core/List.h"
#include "core/Message.h"
#include "core/ObjectPool.h"
#include "core/Thread.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaTestSupport.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/TemporaryFolder.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvel;

namespace {

// root
//  |- Trips {a, b}
//  |   `- Italy {b, c}
//  |- Family {a}
//  `- Recent (last import: c)
class GroupTreeTest : public CatalogueListTest {
protected:
    // Each item is held twice: a by Trips and Family, b by Trips and Italy, c by Italy and the
    // last import. So counts() starts as {2, 2, 2}, and a test's expected numbers are that minus
    // what its groups gave back.
    void SetUp() override
    {
        catalogue = newCatalogue("Fixture");
        MediaBrowserGroup* root = catalogue->rootGroup();
        trips = addGroup(catalogue, root, "Trips", { "/tree/a.jpg", "/tree/b.jpg" });
        italy = addGroup(catalogue, trips, "Italy", { "/tree/b.jpg", "/tree/c.jpg" });
        family = addGroup(catalogue, root, "Family", { "/tree/a.jpg" });
        recent = addGroup(catalogue, root, "Recent", { }, LASTIMPORTS);
        a = itemOf(catalogue, "/tree/a.jpg");
        b = itemOf(catalogue, "/tree/b.jpg");
        c = itemOf(catalogue, "/tree/c.jpg");
        // The last-import map is filled directly, so the reference and the count that go with a
        // place in it are added by hand. They bring c from 1, for Italy, to 2.
        c->retain();
        ++c->nGroup;
        catalogue->itsLastImportFiles()[c->urlID()] = c;
        expectCatalogueInvariants(catalogue);
    }
    void TearDown() override
    {
        catalogue->terminate();
        catalogue->release();
        CatalogueListTest::TearDown();
    }

    // Always in the order a, b, c and read afresh from the items, so a call after an operation
    // shows its effect.
    std::vector<int> counts() const { return { a->nGroup, b->nGroup, c->nGroup }; }
    std::vector<std::string> namesUnder(MediaBrowserGroup* group) const
    {
        std::vector<std::string> names;
        for (MediaBrowserGroup* subgroup : group->subgroups)
            names.push_back(subgroup->name.asCString());
        return names;
    }

    // Plain pointers: the fixture takes no references of its own to groups and items. A test that
    // goes on using a group after removeSubgroup() must retain it first, since the tree's
    // reference goes with the removal.
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* trips { nullptr };
    MediaBrowserGroup* italy { nullptr };
    MediaBrowserGroup* family { nullptr };
    MediaBrowserGroup* recent { nullptr };
    MediaBrowserFile* a { nullptr };
    MediaBrowserFile* b { nullptr };
    MediaBrowserFile* c { nullptr };
};

// Reads the objects without taking references, so the list stays their holder and retain counts
// are the same afterwards.
std::vector<std::string> urlsOf(List& list)
{
    std::vector<std::string> urls;
    for (int index = 0; index < list.length(); ++index)
        urls.push_back(list.objectAtPosNoRetain(index)->asString().asCString());
    return urls;
}

} // namespace

TEST_F(GroupTreeTest, QueriesAnswerByKindOfGroup)
{
    // The root answers for the whole catalogue although its own content is empty: files() is the
    // very map items() returns, so nObjects() gives 3. Recent has no content either and counts the
    // last-import map, which holds c alone.
    EXPECT_EQ(catalogue->rootGroup()->nObjects(), 3);
    EXPECT_EQ(&catalogue->rootGroup()->files(), &catalogue->items());
    EXPECT_EQ(recent->nObjects(), 1);
    EXPECT_EQ(trips->nObjects(), 2);
    EXPECT_EQ(catalogue->rootGroup()->content.size(), 0u);

    // The walk goes Trips {a, b}, Italy {b, c}, Family {a}, which makes five entries for three
    // items. Recent adds nothing, because its file is in the import map and not in its content.
    List list;
    catalogue->rootGroup()->addFilesToList(&list);
    // Own content only, depth first; an item held by several groups comes once per group.
    EXPECT_EQ(urlsOf(list),
        (std::vector<std::string> { "/tree/a.jpg", "/tree/b.jpg", "/tree/b.jpg", "/tree/c.jpg", "/tree/a.jpg" }));

    // Positions count from 0 within the direct parent, so Italy is 0 under Trips. The root has no
    // parent and answers 0 too; the result alone does not tell a first child from a root.
    EXPECT_EQ(family->findPositionInSuperGroup(), 1);
    EXPECT_EQ(italy->findPositionInSuperGroup(), 0);
    EXPECT_EQ(catalogue->rootGroup()->findPositionInSuperGroup(), 0);
}

TEST_F(GroupTreeTest, DeletingWithUndoUncountsAndPutsTheSubtreeBackInPlace)
{
    // Both counts are read before the test's own retain(), so they must come back exactly at the
    // end. A hold left behind by detach() or reattach() would show as one too many.
    int tripsCount = trips->retainCount();
    int catalogueCount = catalogue->retainCount();
    trips->retain(); // the undo record's reference
    int index = trips->findPositionInSuperGroup();
    // The position has to be asked for while the group is still in its parent's list. detach()
    // uncounts the items and clears the catalogue through the whole subtree, but the group stays
    // listed until removeSubgroup(). With true it also holds its parent, which reattach() needs
    // later.
    trips->detach(true, index);
    ASSERT_TRUE(catalogue->rootGroup()->removeSubgroup(trips));

    // Trips gives back a and b, Italy gives back b and c, so {2, 2, 2} becomes {1, 0, 1}. An item
    // at zero is not dropped: b stays in items(), which still has three entries.
    EXPECT_EQ(counts(), (std::vector<int> { 1, 0, 1 }));
    EXPECT_EQ(catalogue->items().size(), 3u);
    EXPECT_EQ(trips->catalogue(), nullptr);
    EXPECT_EQ(italy->catalogue(), nullptr);
    EXPECT_EQ(namesUnder(catalogue->rootGroup()), (std::vector<std::string> { "Family", "Recent" }));
    EXPECT_EQ(namesUnder(trips), (std::vector<std::string> { "Italy" }));

    // reattach() alone restores the place, the catalogue and the counts, so nothing appends the
    // group here. The undo reference may go only afterwards, when the root holds the group again;
    // the hold on the parent ends as well.
    trips->reattach(catalogue);
    trips->release();
    EXPECT_EQ(namesUnder(catalogue->rootGroup()), (std::vector<std::string> { "Trips", "Family", "Recent" }));
    EXPECT_EQ(counts(), (std::vector<int> { 2, 2, 2 }));
    EXPECT_FALSE(trips->holdsSuperGroup());
    EXPECT_FALSE(italy->holdsSuperGroup());
    EXPECT_EQ(trips->retainCount(), tripsCount);
    EXPECT_EQ(catalogue->retainCount(), catalogueCount);
    expectCatalogueInvariants(catalogue);
}

TEST_F(GroupTreeTest, UndoAfterTheParentLostSubgroupsPutsTheGroupAtTheEnd)
{
    // Recent leaves from index 2 and Family then from index 1, so both stored positions were right
    // when taken.
    recent->retain();
    recent->detach(true, 2);
    catalogue->rootGroup()->removeSubgroup(recent);
    family->retain();
    family->detach(true, 1);
    catalogue->rootGroup()->removeSubgroup(family);

    // Put back in the wrong order on purpose: with only Trips left, index 2 lies past the end, so
    // Recent lands last, at 1. Family then goes in at its own index 1 and pushes Recent back to 2,
    // which restores the first order.
    recent->reattach(catalogue);
    EXPECT_EQ(namesUnder(catalogue->rootGroup()), (std::vector<std::string> { "Trips", "Recent" }));
    family->reattach(catalogue);
    EXPECT_EQ(namesUnder(catalogue->rootGroup()), (std::vector<std::string> { "Trips", "Family", "Recent" }));
    recent->release();
    family->release();
    expectCatalogueInvariants(catalogue);
}

TEST_F(GroupTreeTest, ReattachingAGroupThatWasNotHeldDoesNothing)
{
    // With false the group takes no hold on its parent, and that hold is what reattach() goes by.
    // The subtree therefore stays without a catalogue and uncounted, at {1, 0, 1}.
    trips->detach(false, 0);
    trips->reattach(catalogue);
    EXPECT_EQ(trips->catalogue(), nullptr);
    EXPECT_EQ(italy->catalogue(), nullptr);
    EXPECT_EQ(counts(), (std::vector<int> { 1, 0, 1 }));
}

TEST_F(GroupTreeTest, CleanupGivesUpItemsSubgroupsAndAHeldParent)
{
    int rootCount = catalogue->rootGroup()->retainCount();
    int bCount = b->retainCount();
    // The test's reference keeps Trips alive after the removal, so its emptied lists can still be
    // read. detach(true, 0) adds one reference to the root, and cleanup() has to give it back even
    // though no undo ever happened.
    trips->retain();
    trips->detach(true, 0);
    catalogue->rootGroup()->removeSubgroup(trips);
    EXPECT_EQ(catalogue->rootGroup()->retainCount(), rootCount + 1);
    trips->cleanup();
    EXPECT_EQ(catalogue->rootGroup()->retainCount(), rootCount);
    EXPECT_TRUE(trips->content.empty());
    EXPECT_TRUE(trips->subgroups.empty());
    // Trips and Italy gave their references back; the catalogue keeps its own.
    EXPECT_EQ(b->retainCount(), bCount - 2);
    EXPECT_EQ(catalogue->items().count(b->urlID()), 1u);
    trips->release();

    // A counted group that dies in place uncounts what it held.
    family->cleanup();
    catalogue->rootGroup()->removeSubgroup(family);
    EXPECT_EQ(a->nGroup, 0);
}

TEST_F(GroupTreeTest, SorterIDsAreHandedOutOnceFromTheCatalogueCounter)
{
    // The first request takes the counter's value, 1, and moves the counter on to 2. A second
    // request returns the stored ID and leaves the counter alone, so positions already saved under
    // the ID stay valid.
    EXPECT_EQ(catalogue->groupSorterCounter(), 1);
    EXPECT_EQ(trips->gragGroupSorterID(), 1);
    EXPECT_EQ(catalogue->groupSorterCounter(), 2);
    EXPECT_EQ(trips->gragGroupSorterID(), 1);
    EXPECT_EQ(catalogue->groupSorterCounter(), 2);

    // A group without a catalogue has no counter to draw from and gets 0, the value sortID also
    // has in a group that never asked. Handing out IDs does not enter them in usedSorterIDs()
    // either.
    MediaBrowserGroup loose(nullptr, nullptr);
    EXPECT_EQ(loose.gragGroupSorterID(), 0);
    EXPECT_TRUE(catalogue->usedSorterIDs().empty());
}

TEST_F(GroupTreeTest, PositionsOfGroupsThatWereNotReadArePruned)
{
    // The keys are sorter IDs, the values places in the manual order. Only 1 and 3 are marked as
    // used, so the entry for 2 goes; the entry for 0 stays although 0 is not in the set.
    a->changeManualPositions() = { { 0, 5 }, { 1, 6 }, { 2, 7 }, { 3, 8 } };
    catalogue->usedSorterIDs() = { 1, 3 };
    catalogue->optimizeManualSorterDictionaries();
    EXPECT_EQ(a->manualPositions(), (MediaBrowserFile::Positions { { 0, 5 }, { 1, 6 }, { 3, 8 } }));
}

TEST_F(GroupTreeTest, MovingToAnotherCatalogueExchangesItemsAndKeepsTheManualOrder)
{
    MediaBrowserLibrary* other = newCatalogue("Other");
    addGroup(other, other->rootGroup(), "Theirs", { "/tree/a.jpg" });
    MediaBrowserFile* theirA = itemOf(other, "/tree/a.jpg");
    // Trips gets ID 1 in the first catalogue, and the other counter is set to 20. The two IDs
    // cannot be confused then, and the checks show that positions move from key 1 to key 20.
    int oldSortID = trips->gragGroupSorterID();
    a->changeManualPositions()[oldSortID] = 4;
    b->changeManualPositions()[oldSortID] = 9;
    other->setGroupSorterCounter(20);

    // The test's reference carries the group between the two trees, where no parent holds it.
    // relinkToLibrary() comes after the append and does the rest: items, counts, sorter ID and the
    // subgroups' catalogue.
    trips->retain();
    catalogue->rootGroup()->removeSubgroup(trips);
    other->rootGroup()->appendSubgroup(trips);
    trips->relinkToLibrary(other);
    trips->release();

    EXPECT_EQ(trips->sortID, 20);
    EXPECT_EQ(italy->catalogue(), other);
    // URL IDs are the same in both catalogues, so the key stays while the item behind it changes.
    // The other catalogue already had an item for a, which is used; for b it had none, so it makes
    // its own instead of taking over the first one's.
    EXPECT_EQ(trips->content[a->urlID()], theirA);
    EXPECT_EQ(manualPositionOf(theirA, 20), 4);
    MediaBrowserFile* theirB = itemOf(other, "/tree/b.jpg");
    ASSERT_NE(theirB, nullptr);
    EXPECT_NE(theirB, b);
    EXPECT_EQ(manualPositionOf(theirB, 20), 9);
    // The first catalogue lost the counts; its items and their positions are its own.
    EXPECT_EQ(counts(), (std::vector<int> { 1, 0, 1 }));
    EXPECT_EQ(a->manualPositions().count(20), 0u);
    expectCatalogueInvariants(other);

    // Moving it to the catalogue it is in already changes nothing.
    trips->relinkToLibrary(other);
    // A second relink that did its work again would draw 21 from the counter.
    EXPECT_EQ(trips->sortID, 20);

    other->rootGroup()->removeSubgroup(trips);
    other->terminate();
    other->release();
}

// A group taken out of the tree while its items still count there, as an undone move leaves it
// for its undo record, is deleted later by the deletion thread: after its catalogue, or before.
TEST_F(GroupTreeTest, AGroupTakenOutOfTheTreeUncountsOnlyWhileItsCatalogueLives)
{
    // No detach() here, so the items are still counted when the group loses its last reference.
    // The count drops only as the pool deletes it: a goes from 2 to 1, and b and c are left alone.
    family->retain();
    catalogue->rootGroup()->removeSubgroup(family);
    family->release();
    ObjectPool::shared().deleteUnheldNow();
    EXPECT_EQ(counts(), (std::vector<int> { 1, 2, 2 }));

    MediaBrowserLibrary* other = newCatalogue("Other");
    MediaBrowserGroup* theirs = addGroup(other, other->rootGroup(), "Theirs", { "/tree/a.jpg" });
    theirs->retain();
    other->rootGroup()->removeSubgroup(theirs);
    // Now the catalogue goes first and the group after it. Deleting the group must not reach back
    // to a catalogue that is gone, and the first catalogue's counts stay at {1, 2, 2}.
    other->terminate();
    other->release();
    ObjectPool::shared().deleteUnheldNow();
    theirs->release();
    ObjectPool::shared().deleteUnheldNow();
    EXPECT_EQ(counts(), (std::vector<int> { 1, 2, 2 }));
}

TEST_F(GroupTreeTest, CopyingToAnotherCatalogueGivesAFreshSorterIDThere)
{
    MediaBrowserLibrary* other = newCatalogue("Other");
    int sortID = trips->gragGroupSorterID();
    a->changeManualPositions()[sortID] = 3;
    other->setGroupSorterCounter(7);
    trips->name = String("Trips 2009");
    trips->altImage = b->urlID();

    // The copy comes back floating and outside any tree, so the caller has to append it. Its items
    // are those of the other catalogue, made there where needed, which is why the source's counts
    // stay at {2, 2, 2}.
    MediaBrowserGroup* copy = trips->duplicate(true, other);
    EXPECT_TRUE(copy->isFloating());
    other->rootGroup()->appendSubgroup(copy);
    EXPECT_EQ(copy->superGroup(), other->rootGroup());
    EXPECT_EQ(copy->name, String("Trips 2009"));
    EXPECT_EQ(copy->altImage, b->urlID());
    // Trips had a sorter ID, so its copy draws a new one, 7, and a's position 3 is entered under 7
    // on the other catalogue's item. Italy never had one, so its copy keeps 0 and uses up no
    // number.
    EXPECT_EQ(copy->sortID, 7);
    ASSERT_EQ(namesUnder(copy), (std::vector<std::string> { "Italy" }));
    EXPECT_EQ(copy->subgroups[0]->superGroup(), copy);
    EXPECT_EQ(copy->subgroups[0]->sortID, 0);
    MediaBrowserFile* theirA = itemOf(other, "/tree/a.jpg");
    ASSERT_NE(theirA, nullptr);
    EXPECT_NE(theirA, a);
    EXPECT_EQ(manualPositionOf(theirA, 7), 3);
    EXPECT_EQ(a->manualPositions().count(7), 0u);
    EXPECT_EQ(counts(), (std::vector<int> { 2, 2, 2 }));
    expectCatalogueInvariants(other);
    expectCatalogueInvariants(catalogue);

    other->terminate();
    other->release();
}

TEST_F(GroupTreeTest, AnUncountedCopySharesTheItemsWithoutCountingThem)
{
    // Without a target the copy stays in the source's catalogue and points to the same items.
    // Since it never raised nGroup, its deletion must not lower it: the counts are {2, 2, 2}
    // before and after.
    MediaBrowserGroup* copy = trips->duplicate(false, nullptr);
    EXPECT_EQ(copy->catalogue(), catalogue);
    EXPECT_FALSE(copy->counted);
    EXPECT_EQ(copy->content[a->urlID()], a);
    EXPECT_EQ(counts(), (std::vector<int> { 2, 2, 2 }));
    EXPECT_EQ(copy->sortID, 0);
    deleteObject(copy);
    EXPECT_EQ(counts(), (std::vector<int> { 2, 2, 2 }));
}

namespace {

// A disk-folder group over a real folder, with an image service that takes ".jpg".
class DiskFolderTest : public GroupTreeTest {
protected:
    // Only one.jpg and two.jpg belong to the group. The rest are decoys for the folder listing: a
    // type no service takes, a hidden file, and a directory whose name ends in ".jpg". Picked
    // raises a's count from 2 to 3. The catalogue is made current because queued announcements are
    // dropped for any other.
    void SetUp() override
    {
        GroupTreeTest::SetUp();
        for (const char* name : { "one.jpg", "two.jpg", "notes.txt", ".hidden.jpg" })
            std::ofstream(folder / name) << "x";
        std::filesystem::create_directory(folder / "sub.jpg");
        folderPath = String(folder.path().c_str());
        disk = addGroup(catalogue, catalogue->rootGroup(), "Disk",
            { (folder / "one.jpg").c_str(), (folder / "two.jpg").c_str() }, DISKGROUP);
        disk->path = folderPath;
        // A group of the user's that an older catalogue holds in the mirror.
        picked = addGroup(catalogue, disk, "Picked", { "/tree/a.jpg" });
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::addLibrary(catalogue);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        catalogue->registerChangeListener(&listener);
        MediaBrowserGroup::setAbsenceGraceForTesting(grace);
    }
    void TearDown() override
    {
        // The grace is a static setting shared by all groups, so the old value must be put back or
        // later tests would run with 0.2 seconds.
        MediaBrowserGroup::setAbsenceGraceForTesting(defaultGrace);
        catalogue->unregisterChangeListener(&listener);
        GroupTreeTest::TearDown();
    }
    // A missing file is given this long to come back.
    static constexpr double grace = 0.2;

    // Calls handle() directly with the folder's path as the sender, so the group has been updated
    // when this returns. Announcements still wait for the next tick.
    void folderChanged(const String& path)
    {
        auto* sender = new String(path);
        Message message(-15, sender);
        catalogue->handle(&message);
    }

    MediaServerFixture server { { new ExtensionService("ImageService", ".jpg", MediaTypeImage) } };
    TemporaryFolder folder;
    String folderPath;
    MediaBrowserGroup* disk { nullptr };
    MediaBrowserGroup* picked { nullptr };
    RecordingListener listener;
    // Read while the fixture is constructed, before SetUp() shortens the grace, so it holds the
    // value TearDown() has to restore.
    const double defaultGrace { MediaBrowserGroup::absenceGrace() };
};

} // namespace

TEST_F(DiskFolderTest, AFileThatLeftTheFolderLeavesTheGroupAndTheCatalogue)
{
    std::filesystem::remove(folder / "two.jpg");
    // The ID must be fetched now: after the second report the catalogue has no item for this path
    // to ask.
    int twoID = itemOf(catalogue, (folder / "two.jpg").c_str())->urlID();
    folderChanged(folderPath);
    // Missed once, it may still come back; once the grace is over it is gone.
    EXPECT_EQ(disk->content.size(), 2u);
    // Time alone removes nothing. The first report notes the absence, and a further report after
    // the 0.2 seconds finds the file still missing and drops it.
    Thread::sleep(grace + 0.05);
    folderChanged(folderPath);

    ASSERT_EQ(disk->content.size(), 1u);
    EXPECT_EQ(disk->content.begin()->second->url(), String((folder / "one.jpg").c_str()));
    EXPECT_EQ(catalogue->items().count(twoID), 0u);
    // The user's group is no file of the folder: it stays, with its item.
    EXPECT_EQ(disk->subgroups, (std::vector<MediaBrowserGroup*> { picked }));
    EXPECT_EQ(a->nGroup, 3);
    expectCatalogueInvariants(catalogue);
    // Nothing is told before the tick, and then there is one entry: the first report, which only
    // noted the absence, queued none.
    EXPECT_TRUE(listener.calls().empty());
    catalogue->mainThreadSpendTime();
    EXPECT_EQ(listener.calls(), (std::vector<std::string> { "modified:Disk" })) << "the file, at the second report";
}

TEST_F(DiskFolderTest, AFileSavedByDeletingOrMovingItAsideAndWritingItAgainKeepsItsItem)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> takeAway;
    };
    const Case cases[] {
        { "deleted", [](const std::string& path) { std::filesystem::remove(path); } },
        { "moved aside", [](const std::string& path) { std::filesystem::rename(path, path + "~"); } },
    };
    for (const Case& test : cases) {
        std::string path = folder / "two.jpg";
        MediaBrowserFile* two = itemOf(catalogue, path.c_str());
        ASSERT_NE(two, nullptr) << test.what;
        // The moved copy ends in ".jpg~", which the image service does not take, so it does not
        // enter the group as a new file. In both cases the first report sees the path missing and
        // the second sees it back.
        test.takeAway(path);
        folderChanged(folderPath);
        std::ofstream(path) << "saved again";
        folderChanged(folderPath);
        // Long after, the item is the one it was.
        Thread::sleep(grace + 0.05);
        // By now more than the grace has passed since the first miss. The item survives only if
        // the second report ended that absence; a start time left standing would remove it here.
        folderChanged(folderPath);
        EXPECT_EQ(disk->content.size(), 2u) << test.what;
        EXPECT_EQ(itemOf(catalogue, path.c_str()), two) << test.what;
        expectCatalogueInvariants(catalogue);
    }
    // A full rebuild (the catalogue read, the group put back) takes the folder as it is.
    std::filesystem::remove(folder / "two.jpg");
    // Whoever calls rebuildDiskFolder() takes the lock around it, while the folder messages above
    // are sent without it. The rebuild knows no grace: two.jpg goes at once, without an earlier
    // miss.
    catalogue->lock(true);
    disk->rebuildDiskFolder();
    catalogue->unlock(true);
    EXPECT_EQ(disk->content.size(), 1u);
}

namespace {

// Records which files lost their metadata record.
class RecordRemovals : public MBMetadataDatabase {
public:
    // Constructing the object makes it the main database, so the catalogue's record changes come
    // here from then on.
    RecordRemovals() { setMainDatabase(this); }
    void setMetadataForURL(int urlID, MBMetadata* record) override
    {
        // A null record stands for removal. Calls that carry a record are not noted.
        if (!record)
            removed.push_back(MediaServer::server()->IDtoUrl(urlID).asCString());
    }
    std::vector<std::string> removed;
};

} // namespace

TEST_F(DiskFolderTest, ANewOrRewrittenFileOfTheFolderKeepsItsMetadataRecord)
{
    TemporaryFolder previews;
    // The previews get a temporary folder of their own, so the cache's files do not turn up in the
    // folder under test.
    server->initPreviewCache(String(previews.path().c_str()), String("PreviewDatabase.tyc"));
    auto* store = new RecordRemovals;
    // Rewritten: missed once, then back; new: a path the group never held.
    std::string two = folder / "two.jpg";
    std::filesystem::remove(two);
    folderChanged(folderPath);
    std::ofstream(two) << "written again";
    std::ofstream(folder / "three.jpg") << "new";
    folderChanged(folderPath);
    // removed[0] is evaluated only when the check fails, and then the vector has an element; gtest
    // skips the message of a check that holds.
    EXPECT_TRUE(store->removed.empty()) << "the user's fields and unwritten edits went with " << store->removed[0];
    MBMetadataDatabase::cleanup();
}

// Opening a pipe for reading blocks until somebody writes to it, so an import that tried one could
// hang. The extension is not enough to go by; the kind of file counts too.
TEST_F(DiskFolderTest, PipesAndSocketsWithAMediaExtensionNeverBecomeItems)
{
    std::string pipe = folder / "pipe.jpg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string socketPath = folder / "socket.jpg";
    int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address { };
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The strict comparison leaves room for the closing zero that
    // strcpy() writes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind() alone creates the socket's entry in the folder; nothing has to listen on it.
    ASSERT_EQ(bind(socketFile, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::ofstream(folder / "three.jpg") << "x";

    std::set<String, StringLess> found;
    ASSERT_TRUE(MediaBrowserGroup::listDiskFolder(folderPath, found));
    std::set<std::string> names;
    for (const String& path : found)
        names.insert(path.lastPathComponent().asCString());
    // Seven other entries compete with nothing here but their kind: notes.txt, .hidden.jpg,
    // sub.jpg, the pipe and the socket are left out, and three plain ".jpg" files remain.
    EXPECT_EQ(names, (std::set<std::string> { "one.jpg", "two.jpg", "three.jpg" }));
    // Neither a rebuild nor a change report hands them to an import.
    catalogue->lock(true);
    disk->rebuildDiskFolder();
    catalogue->unlock(true);
    folderChanged(folderPath);
    for (auto& [urlID, item] : catalogue->items()) {
        EXPECT_NE(item->url(), String(pipe.c_str()));
        EXPECT_NE(item->url(), String(socketPath.c_str()));
    }
    close(socketFile);
}

TEST_F(DiskFolderTest, MessagesForOtherOrVanishedFoldersChangeNothing)
{
    // The path is compared as it stands: the same folder with a slash at the end does not match
    // the group's path.
    String withSlash = folderPath;
    withSlash += "/";
    folderChanged(withSlash);
    folderChanged(String("/no/such/folder"));
    // With the folder itself gone, the report leaves both files in the group and queues no
    // announcement.
    std::filesystem::remove_all(folder.path());
    folderChanged(folderPath);
    EXPECT_EQ(disk->content.size(), 2u);
    EXPECT_EQ(disk->subgroups.size(), 1u);
    catalogue->mainThreadSpendTime();
    EXPECT_TRUE(listener.calls().empty());
}

TEST_F(DiskFolderTest, EmptyingKeepsTheFolderAndIsAnnouncedOnlyWhenSomethingWent)
{
    // Emptying drops the group's own files but keeps its path, so it can be filled again, and
    // keeps Picked with its item. The second call finds nothing to remove and queues nothing,
    // which is why the tick tells only one change.
    disk->emptyDiskFolder();
    EXPECT_TRUE(disk->content.empty());
    EXPECT_EQ(disk->subgroups, (std::vector<MediaBrowserGroup*> { picked }));
    EXPECT_EQ(picked->content.size(), 1u);
    EXPECT_EQ(disk->path, folderPath);
    disk->emptyDiskFolder();
    // A group of another kind is not touched.
    trips->emptyDiskFolder();
    EXPECT_EQ(trips->content.size(), 2u);
    catalogue->mainThreadSpendTime();
    EXPECT_EQ(listener.calls(), (std::vector<std::string> { "modified:Disk" }));
    expectCatalogueInvariants(catalogue);
}
