#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"
#include "../media/Eventually.h"
#include "../media/MediaTestSupport.h"

#include "catalog/CatalogueSearchIndex.h"
#include "catalog/MBImportPathThread.h"
#include "core/Preferences.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataStoreSupport.h"
#include "metadata/PreviewMetadata.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Canvas.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace orvel;

namespace {

// Files whose previews and records the caches hold from an earlier read: a catalogue that
// imports them again finds them there, without reading the files.
class KnownFilesImportTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        openPreviewCache();
    }
    void TearDown() override
    {
        CatalogueListTest::TearDown();
        Preferences::cleanup();
    }

    void openPreviewCache() { server->initPreviewCache(String(previews.path().c_str()), String("PreviewDatabase.tyc")); }

    // A listed catalogue, current, as the program's own.
    MediaBrowserLibrary* listedCatalogue(const char* name)
    {
        MediaBrowserLibrary* catalogue = EndedCatalogue::make(name);
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::addLibrary(catalogue);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        return catalogue;
    }

    // The file's first read, as a preview builder ends it: its preview and the entries of
    // its metadata go to the cache, which takes the entries into the file's stored record.
    void readForTheFirstTime(const std::string& path, int rating)
    {
        auto* preview = new MediaPreview;
        preview->retain();
        preview->mediaType = MediaTypeImage;
        preview->videoCodec = String("JPEG");
        preview->width = 300;
        preview->height = 200;
        auto* canvas = new Canvas;
        canvas->setSize(30, 20);
        std::fill_n(canvas->lockPixels(false), 30 * 20, 0xFF336699u);
        canvas->unlockPixels();
        preview->setCanvas(canvas);
        std::vector<PreviewMetadata> entries = {
            { PreviewMetadata_XMPRights, 0, String("xmp:Rating"), String(std::to_string(rating).c_str()) },
        };
        server->previewCache()->addPreview(String(path.c_str()), preview, &entries, nullptr);
        preview->release();
    }

    // Unlisted, ended and gone.
    bool end(MediaBrowserLibrary* catalogue)
    {
        MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
        MediaBrowserLibrary::terminateAll();
        return EndedCatalogue::endAndWait({ catalogue });
    }

    void import(MediaBrowserLibrary* catalogue, const std::string& folder, int flags)
    {
        MediaBrowserGroup* target = addGroup(catalogue, catalogue->rootGroup(), "Target");
        MediaBrowserFile* dropped = newItem(folder.c_str());
        dropped->retain();
        std::vector<Object*> objects { dropped };
        catalogue->importFiles(objects, target, flags, nullptr);
        dropped->release();
        ASSERT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }));
    }

    // The ratings the items show, by file name.
    std::map<std::string, int> ratingsShown(MediaBrowserLibrary* catalogue)
    {
        std::map<std::string, int> shown;
        catalogue->lock(false);
        for (auto& [urlID, item] : catalogue->items())
            shown[std::filesystem::path(item->url().asCString()).filename().string()] = item->rate;
        catalogue->unlock(false);
        return shown;
    }

    // The files a search for ratings above `floor` finds, by file name.
    std::set<std::string> ratedAbove(MediaBrowserLibrary* catalogue, const char* floor)
    {
        std::vector<uint8_t> marks;
        catalogue->lock(false);
        std::shared_ptr<const CatalogueSearchIndex> index = catalogue->searchIndex();
        marks.assign(index->idLimit(), 0);
        index->answer(conditionOf(StaticMetadata_Rate, MediaFileCondition::IsBiggerThan, floor), marks);
        std::set<std::string> found;
        for (size_t urlID = 0; urlID < marks.size(); ++urlID)
            if (marks[urlID])
                found.insert(std::filesystem::path(index->itemAt(urlID)->url().asCString()).filename().string());
        catalogue->unlock(false);
        return found;
    }

    TemporaryFolder home;
    TemporaryFolder previews;
    TemporaryFolder disk;
    MediaServerFixture server { { new ExtensionService("JPEG", ".jpg", MediaTypeImage) } };
    MetadataStoreFixture metadataStore;
};

} // namespace

// The catalogue of the first read was never saved, or ended before the read (a quit while the
// previews are made); the next one makes new items of the same files, whose previews come
// from the cache without their records.
TEST_F(KnownFilesImportTest, ItemsMadeAgainForKnownFilesShowTheirStoredRatings)
{
    struct Case {
        const char* name;
        bool restarted;
        int flags;
        bool readAfterTheEnd;
    };
    const Case cases[] = {
        { "at a later start", true, 0, false },
        { "at a later start, with its folders", true, MBImportPathThread::keepFolderHierarchy, false },
        { "into a second catalogue of the same run", false, 0, false },
        { "read with no catalogue left to hear of it", true, 0, true },
    };
    const std::map<std::string, int> ratings { { "a.jpg", 1 }, { "b.jpg", 3 }, { "c.jpg", 5 } };
    int run = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string folder = disk / ("Shoot" + std::to_string(++run));
        std::filesystem::create_directories(folder);
        for (auto& [name, rating] : ratings)
            std::ofstream(folder + "/" + name) << "picture rated " << rating;

        MediaBrowserLibrary* first = listedCatalogue("First");
        if (test.readAfterTheEnd)
            ASSERT_TRUE(end(first));
        // Counted before the reads, whose records may be announced as soon as they are made.
        size_t announced = metadataStore.log.idCount() + ratings.size();
        for (auto& [name, rating] : ratings)
            readForTheFirstTime(folder + "/" + name, rating);
        ASSERT_TRUE(eventually([&] {
            metadataStore.store()->periodicalCheck();
            return metadataStore.log.idCount() >= announced;
        }));
        if (!test.readAfterTheEnd)
            ASSERT_TRUE(end(first));
        if (test.restarted) {
            // The store saves what it holds as it closes.
            metadataStore.reopen();
            openPreviewCache();
        }

        MediaBrowserLibrary* again = listedCatalogue("Again");
        import(again, folder, test.flags);
        ASSERT_EQ(ratingsShown(again).size(), ratings.size());
        // Records still on disk come in the store's announcements, batched until its check.
        EXPECT_TRUE(eventually([&] {
            metadataStore.store()->periodicalCheck();
            return ratingsShown(again) == ratings;
        })) << "shown: " << ::testing::PrintToString(ratingsShown(again));
        EXPECT_EQ(ratedAbove(again, "2"), (std::set<std::string> { "b.jpg", "c.jpg" }));
        ASSERT_TRUE(end(again));
    }
}
