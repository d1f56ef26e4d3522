/*
 * Checks that a catalogue keeps the user's changes apart from data derived from the media files,
 * and which of the two a save writes. Catalogues come from listed(), which marks them loaded and
 * adds them to the static list itsLibraries, where the static calls saveDerivedData() and
 * addDirtyLibrariesToList() find them. TearDown empties that list again, so one test's catalogues
 * do not reach the next.
 */
#include "CatalogueFixture.h"

#include "core/List.h"
#include "media/MediaPreview.h"

#include <filesystem>

using namespace orvel;

namespace {

// What the program reads from the files after a save (an imported file's preview, a record's
// orientation) is saved without asking: a catalogue the user left as saved is not modified.
class CatalogueDerivedDataTest : public CatalogueFileTestBase {
protected:
    MediaBrowserLibrary* listed(const char* name)
    {
        // A catalogue that is not loaded has nothing to save, so without the load state the saves
        // below would write no file.
        MediaBrowserLibrary* catalogue = fixture(name);
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::itsLibraries.push_back(catalogue);
        return catalogue;
    }
    void TearDown() override
    {
        // The list is static and outlives the test, so it is emptied before the base class takes
        // the rest down.
        MediaBrowserLibrary::itsLibraries.clear();
        CatalogueFileTestBase::TearDown();
    }
    bool saved(const char* name) const { return std::filesystem::exists(pathOf((std::string(name) + ".tyd").c_str())); }
};

} // namespace

TEST_F(CatalogueDerivedDataTest, DerivedDataAloneIsSavedUnaskedAndNeverCountsAsAChange)
{
    MediaBrowserLibrary* derived = listed("Derived");
    MediaBrowserLibrary* changed = listed("Changed");
    MediaBrowserLibrary* clean = listed("Clean");
    derived->setDerivedDirty();
    changed->setDerivedDirty();
    changed->setDirty();

    EXPECT_FALSE(derived->isDirty());
    EXPECT_TRUE(derived->isRecoveryDirty());
    List dirty;
    MediaBrowserLibrary::addDirtyLibrariesToList(dirty);
    ASSERT_EQ(dirty.length(), 1) << "only the user's changes are asked about";
    EXPECT_EQ(dirty.objectAtPosNoRetain(0), changed);

    // The quit's part: the user's changes wait for the user's answer.
    EXPECT_TRUE(MediaBrowserLibrary::saveDerivedData());
    EXPECT_TRUE(saved("Derived"));
    EXPECT_FALSE(derived->hasUnsavedDerivedData());
    // This one has derived data too, but its file would take the user's changes along, so it is
    // left for save().
    EXPECT_FALSE(saved("Changed"));
    EXPECT_TRUE(changed->isDirty());
    EXPECT_FALSE(saved("Clean"));

    // A save writes both kinds.
    EXPECT_TRUE(changed->save());
    EXPECT_FALSE(changed->isDirty());
    EXPECT_FALSE(changed->hasUnsavedDerivedData());
    EXPECT_TRUE(clean->save());
    EXPECT_FALSE(saved("Clean")) << "nothing needed writing";
}

TEST_F(CatalogueDerivedDataTest, APreviewArrivingAfterASaveLeavesTheCatalogueUnmodified)
{
    MediaBrowserLibrary* imported = listed("Imported");
    MediaBrowserFile* item = imported->subscribeFile(newItem("/Pictures/new.jpg"), false);
    imported->setDirty();
    ASSERT_TRUE(imported->save());

    auto* preview = new MediaPreview;
    // The test's own reference, given back by the release() after previewArrived().
    preview->retain();
    preview->mediaType = MediaTypeImage;
    preview->width = 640;
    preview->height = 480;
    preview->fileSize = 1234;
    imported->previewArrived(item->url(), preview);
    preview->release();

    EXPECT_EQ(item->width, 640);
    EXPECT_FALSE(imported->isDirty());
    EXPECT_TRUE(imported->hasUnsavedDerivedData());
    EXPECT_TRUE(MediaBrowserLibrary::saveDerivedData());
    EXPECT_FALSE(imported->hasUnsavedDerivedData());

    // A second object of the same name reads the file back, so width and size are known to have
    // reached the disk.
    MediaBrowserLibrary* reopened = catalogue("Imported");
    reopened->load(false);
    EXPECT_FALSE(reopened->isDirty());
    auto found = reopened->items().find(item->urlID());
    ASSERT_NE(found, reopened->items().end());
    EXPECT_EQ(found->second->width, 640);
    EXPECT_EQ(found->second->fileSize, 1234);
}
