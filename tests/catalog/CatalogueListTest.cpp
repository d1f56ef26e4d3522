/*
 * Drives the shared state of MediaBrowserLibrary, the sorted list itsLibraries and the pointer
 * itsCurrentLibrary, through adding, switching, loading and ending catalogues. The list and the
 * current role hold separate references, so a catalogue can be current without being listed, and
 * several tests prove who owns what by counting references. Placeholders add a second path:
 * becoming current starts a load, and notifyLibraryLoaded later puts the loaded copy where the
 * placeholder stood. The fixture points the home folder and preferences at a temporary folder
 * before a test touches them, because switching stores the current index there.
 */
#include "CatalogTestSupport.h"

#include "core/Preferences.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "core/List.h"
#include "media/MediaServer.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"

using namespace orvel;

namespace {

// Counts the loads it is asked for.
class PlaceholderCatalogue : public MediaBrowserLibrary {
public:
    void load(bool inBackground) override
    {
        ++loads;
        // The bool adds 0 or 1, so backgroundLoads equals loads when every request was a
        // background one.
        backgroundLoads += inBackground;
    }
    int loads { 0 };
    int backgroundLoads { 0 };
};

class CurrentCatalogueTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        // The variables must be set before Preferences::init, so that a path derived from them
        // lies in the temporary folder and not in the home of whoever runs the tests.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
    }
    void TearDown() override
    {
        // The base class cleans up while the preferences are still initialised, since changing the
        // current catalogue writes to them.
        CatalogueListTest::TearDown();
        Preferences::cleanup();
    }

    // Listed catalogues, loaded, made in this order; the list holds the only references.
    std::vector<MediaBrowserLibrary*> listed(std::vector<const char*> names)
    {
        std::vector<MediaBrowserLibrary*> made;
        for (const char* name : names) {
            MediaBrowserLibrary* catalogue = newCatalogue(name);
            // A catalogue that is not loaded would be asked to load when made current, and would
            // count as possibly holding any file. Marking it loaded keeps both effects out of the
            // tests that use this helper.
            catalogue->setLoadState(LibraryLoaded);
            MediaBrowserLibrary::addLibrary(catalogue);
            catalogue->release();
            made.push_back(catalogue);
        }
        // The pointers are borrowed and stand in the order of the names given, which is often not
        // the order of the list.
        return made;
    }
    std::vector<std::string> listNames() const
    {
        std::vector<std::string> names;
        for (MediaBrowserLibrary* catalogue : MediaBrowserLibrary::itsLibraries)
            names.push_back(catalogue->name().asCString());
        return names;
    }

    TemporaryFolder home;
};

} // namespace

TEST_F(CurrentCatalogueTest, TheListIsOrderedByCodeUnits)
{
    // The order is by character code: "A" is 65 and "a" is 97, so "Ab" comes before "a", where a
    // dictionary order would keep the two single letters together. The empty name sorts first.
    listed({ "b", "A", "a", "Ab", "" });
    EXPECT_EQ(listNames(), (std::vector<std::string> { "", "A", "Ab", "a", "b" }));
}

TEST_F(CurrentCatalogueTest, TheCurrentIndexCountsUnlistedAsTheLength)
{
    // With an empty list and no current catalogue the index is the length, 0, which can't be told
    // from a valid first index by its value alone.
    EXPECT_EQ(MediaBrowserLibrary::currentLibraryIndex(), 0);
    auto catalogues = listed({ "One", "Two" });
    MediaBrowserLibrary* loose = newCatalogue("Loose");
    loose->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::setCurrentLibrary(loose);
    // Two catalogues are listed at 0 and 1, so 2 means that the current one is not among them.
    EXPECT_EQ(MediaBrowserLibrary::currentLibraryIndex(), 2);
    // An unlisted catalogue stores no index.
    EXPECT_EQ(Preferences::integerValue("MEDIABROWSER_CURRENTLIB", -7), -7);
    // The list never took this catalogue, so the test ends it and gives back its own reference.
    loose->terminate();
    loose->release();
}

TEST_F(CurrentCatalogueTest, SwitchingStoresTheIndexAndMovesTheReferences)
{
    // Sorted, the list is One, Three, Two. The catalogue made second therefore has index 2 and the
    // one made third has index 1, which the numbers below rely on.
    auto catalogues = listed({ "One", "Two", "Three" });
    MediaBrowserLibrary* two = catalogues[1];
    MediaBrowserLibrary* three = catalogues[2];
    // Counts are compared with this starting value, so the test depends on the change and not on
    // how many references a listed catalogue has.
    int twoCount = two->retainCount();

    MediaBrowserLibrary::setCurrentLibrary(2);
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, two);
    EXPECT_EQ(MediaBrowserLibrary::currentLibraryIndex(), 2);
    EXPECT_EQ(Preferences::integerValue("MEDIABROWSER_CURRENTLIB", -1), 2);
    EXPECT_EQ(two->retainCount(), twoCount + 1);

    // Current again, or an index outside the list: nothing moves.
    Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", 9);
    // The 9 just written is a marker. If this call or one in the loop stored an index again, the
    // marker would be overwritten.
    MediaBrowserLibrary::setCurrentLibrary(two);
    // Valid indexes are 0 to 2, so -1 and 3 lie just outside the range on either side.
    for (int index : { -1, 3, 100 })
        MediaBrowserLibrary::setCurrentLibrary(index);
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, two);
    EXPECT_EQ(Preferences::integerValue("MEDIABROWSER_CURRENTLIB", -1), 9);
    EXPECT_EQ(two->retainCount(), twoCount + 1);

    // A real switch gives back the reference on the old catalogue and stores the new index, 1 for
    // Three.
    MediaBrowserLibrary::setCurrentLibrary(three);
    EXPECT_EQ(two->retainCount(), twoCount);
    EXPECT_EQ(Preferences::integerValue("MEDIABROWSER_CURRENTLIB", -1), 1);

    GetCurrentLibraryAutoRelease current;
    EXPECT_EQ(current.library, three);
}

TEST_F(CurrentCatalogueTest, APlaceholderMadeCurrentStartsItsBackgroundLoad)
{
    auto* placeholder = new PlaceholderCatalogue;
    placeholder->setName(String("Later"));
    MediaBrowserLibrary::addLibrary(placeholder);
    MediaBrowserLibrary::setCurrentLibrary(placeholder);
    EXPECT_EQ(placeholder->loads, 1);
    EXPECT_EQ(placeholder->backgroundLoads, 1);
    // The state is set by hand because the overridden load only counts and leaves the state alone.
    placeholder->setLoadState(LibraryLoadingInBackground);
    MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
    // Passing null first makes this a real switch; a call for the catalogue that is already
    // current would do nothing and prove nothing. The load count stays at 1 because a load is
    // already under way.
    MediaBrowserLibrary::setCurrentLibrary(placeholder);
    EXPECT_EQ(placeholder->loads, 1);
}

TEST_F(CurrentCatalogueTest, DirtyCataloguesAreOfferedInListOrder)
{
    // The list order is a, b, c, so catalogues[1] ("a") must come before catalogues[0] ("c") in
    // the result, although "c" is marked dirty first.
    auto catalogues = listed({ "c", "a", "b" });
    List dirty;
    MediaBrowserLibrary::addDirtyLibrariesToList(dirty);
    EXPECT_EQ(dirty.length(), 0);
    EXPECT_FALSE(MediaBrowserLibrary::oneLibraryDirty());

    catalogues[0]->setDirty();
    catalogues[1]->setDirty();
    // The List takes its own reference to what it is given, which shows below as one more than
    // this count.
    int count = catalogues[0]->retainCount();
    MediaBrowserLibrary::addDirtyLibrariesToList(dirty);
    EXPECT_TRUE(MediaBrowserLibrary::oneLibraryDirty());
    ASSERT_EQ(dirty.length(), 2);
    EXPECT_EQ(dirty.objectAtPosNoRetain(0), catalogues[1]);
    EXPECT_EQ(dirty.objectAtPosNoRetain(1), catalogues[0]);
    EXPECT_EQ(catalogues[0]->retainCount(), count + 1);
    dirty.removeAll();
}

TEST_F(CurrentCatalogueTest, ALoadedCopyTakesThePlaceholdersPlaceAndListeners)
{
    listed({ "Alpha", "Omega" });
    auto* placeholder = new PlaceholderCatalogue;
    placeholder->setName(String("Middle"));
    MediaBrowserLibrary::addLibrary(placeholder);
    // Alpha, Middle, Omega is the list order, so the placeholder is at index 1 and is current as
    // well. Both roles must pass to the copy.
    MediaBrowserLibrary::setCurrentLibrary(placeholder);
    RecordingListener listener;
    placeholder->registerChangeListener(&listener);

    MediaBrowserLibrary* copy = newCatalogue("Middle");
    placeholder->setLoadingCopy(copy);
    // From here the placeholder's loadingCopy link is what keeps the copy alive.
    copy->release();
    placeholder->retain(); // the loader thread's reference
    placeholder->notifyLibraryLoaded();

    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, copy);
    EXPECT_EQ(MediaBrowserLibrary::itsLibraries[1], copy);
    EXPECT_EQ(MediaBrowserLibrary::itsLibraries.size(), 3u);
    EXPECT_EQ(copy->loadState(), LibraryLoaded);
    EXPECT_EQ(placeholder->loadingCopy(), nullptr);
    // Four references were held: by the test, the list, the current role and the loader thread.
    // The last three are given up during the handover, which leaves the one from new.
    EXPECT_EQ(placeholder->retainCount(), 1);
    // One reference is the list's and the other the current role's; the loadingCopy link no longer
    // holds one.
    EXPECT_EQ(copy->retainCount(), 2);
    EXPECT_EQ(listener.calls(), (std::vector<std::string> { "loaded:" }));
    // The listener was registered with the placeholder, yet it hears the copy, so the registration
    // has moved. That is also why it is unregistered from the copy below, before it goes out of
    // scope.
    copy->notifyGroupRefresh(copy->rootGroup());
    EXPECT_EQ(listener.calls().back(), "refresh:Catalog");
    // The copy no longer reports its progress to the placeholder it replaced.
    copy->updateLoadingPercent(100.0);
    EXPECT_EQ(placeholder->loadingPercent(), 0.0);
    copy->unregisterChangeListener(&listener);
    placeholder->release();
}

TEST_F(CurrentCatalogueTest, APlaceholderRemovedMeanwhileOnlyHandsOverTheCurrentRole)
{
    auto* placeholder = new PlaceholderCatalogue;
    placeholder->setName(String("Gone"));
    // Stands for the loader thread's reference, as in the test above. The placeholder is never
    // added to the list here, which gives the state after a removal.
    placeholder->retain();
    MediaBrowserLibrary::setCurrentLibrary(placeholder);
    MediaBrowserLibrary* copy = newCatalogue("Gone");
    placeholder->setLoadingCopy(copy);
    copy->release();
    auto untouched = listed({ "Kept" });

    placeholder->notifyLibraryLoaded();
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, copy);
    EXPECT_EQ(listNames(), (std::vector<std::string> { "Kept" }));
    // Without a place in the list there is no full handover: the link to the copy stays, the
    // copy's load state is unchanged, and its progress still reaches the placeholder.
    EXPECT_EQ(placeholder->loadingCopy(), copy);
    EXPECT_EQ(copy->loadState(), LibraryNotLoaded);
    copy->updateLoadingPercent(50.0);
    EXPECT_EQ(placeholder->loadingPercent(), 50.0);
    // Once the placeholder lets its copy go, the copy reports to it no more.
    placeholder->setLoadingCopy(nullptr);
    copy->updateLoadingPercent(100.0);
    EXPECT_EQ(placeholder->loadingPercent(), 50.0);
    placeholder->terminate();
    placeholder->release();
}

TEST_F(CurrentCatalogueTest, TerminateAllEmptiesTheListAndKeepsTheCurrentOne)
{
    auto catalogues = listed({ "x", "y" });
    MediaBrowserLibrary::setCurrentLibrary(catalogues[0]);
    MediaBrowserLibrary::terminateAll();
    EXPECT_TRUE(MediaBrowserLibrary::itsLibraries.empty());
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, catalogues[0]);
    // The list's reference is gone and the current role's remains. catalogues[1] had no such
    // second holder, so its pointer must not be used after terminateAll.
    EXPECT_EQ(catalogues[0]->retainCount(), 1);
    // The stop is over: no later catalogue's threads are told to stop.
    EXPECT_EQ(abortWorkingThreadsFor.load(), nullptr);
}

TEST_F(CurrentCatalogueTest, AFileCountsAsHeldWhileAListedCatalogueHoldsOrMayHoldIt)
{
    auto held = [](const char* path) { return MediaBrowserLibrary::anyLibraryHolds(String(path)); };
    MediaServer::server();
    // Nothing listed holds nothing.
    EXPECT_FALSE(held("/pictures/a.jpg"));

    MediaBrowserLibrary* catalogue = listed({ "One" }).front();
    addGroup(catalogue, catalogue->rootGroup(), "Trip", { "/pictures/a.jpg" });
    MediaBrowserFile* setAside = newItem("/pictures/failed.jpg");
    setAside->retain();
    // A file in ignoredFiles counts as held even though no group contains it.
    catalogue->ignoredFiles().insert(setAside);
    EXPECT_TRUE(held("/pictures/a.jpg"));
    EXPECT_TRUE(held("/pictures/failed.jpg"));
    EXPECT_FALSE(held("/pictures/other.jpg"));

    // A catalogue not read yet may list any file.
    MediaBrowserLibrary* unread = newCatalogue("Two");
    MediaBrowserLibrary::addLibrary(unread);
    unread->release();
    // The same path gave false a moment ago. Adding one catalogue that is not loaded turns the
    // answer to true, the cautious one.
    EXPECT_TRUE(held("/pictures/other.jpg"));
}
