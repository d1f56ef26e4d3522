// A catalogue read back from its file has each file read again that changed on disk since the
// catalogue's copy of it was written, so that the file's own metadata comes into its record.

#include "CatalogTestSupport.h"
#include "core/Date.h"
#include "media/MediaPreview.h"
#include "media/MediaTestSupport.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/File.h"

#include <ctime>
#include <fstream>
#include <sys/stat.h>

using namespace orvel;

namespace {

class ChangedFilesRereadTest : public testing::Test {
protected:
    void TearDown() override
    {
        catalogue->terminate();
        catalogue->release();
    }

    std::string write(const char* name, const char* content)
    {
        std::string path = folder / name;
        std::ofstream(path) << content;
        return path;
    }

    // The item as a catalogue saved now would hold it.
    void recordAsOnDisk(MediaBrowserFile* item)
    {
        item->mediaType = MediaTypeImage;
        item->fileSize = File::fileSize(item->url());
        Date modified;
        RacyFileTime look;
        File::dates(item->url(), nullptr, &modified, &look);
        item->modifDate = modified;
        item->setModificationLook(look);
    }

    static void setModified(const std::string& path, time_t second, long nanoseconds)
    {
        timespec times[2] = { { 0, UTIME_OMIT }, { second, nanoseconds } };
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

    // The second after the file system's clock, which files are stamped with: a file dated in it
    // now is racy for a second at least.
    static time_t nextSecond()
    {
        timespec now { };
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec + 1;
    }

    // The catalogue's item of a file dated in the next second, recorded as on disk: racy.
    MediaBrowserFile* racyItemOf(const std::string& path)
    {
        setModified(path, nextSecond(), 100);
        addGroup(catalogue, catalogue->rootGroup(), "Pictures", { path.c_str() });
        MediaBrowserFile* item = itemOf(catalogue, path.c_str());
        recordAsOnDisk(item);
        return item;
    }

    // The modification date of the file's item in the catalogue file, as a catalogue reading it
    // gets it.
    Date savedModificationDate(const std::string& catalogueFile, const std::string& path)
    {
        MediaBrowserLibrary* reader = newCatalogue("Reader");
        Date saved;
        if (reader->load(String(catalogueFile.c_str()), String()))
            if (MediaBrowserFile* item = itemOf(reader, path.c_str()))
                saved = item->modifDate;
        reader->terminate();
        reader->release();
        return saved;
    }

    bool wasReread(const std::string& path)
    {
        Media* media = server->getMedia(server->urlToID(String(path.c_str()), false), MediaRequestLookupOnly);
        if (media)
            media->release();
        return media != nullptr;
    }

    MediaServerFixture server { { new ExtensionService("ImageService", ".jpg", MediaTypeImage) } };
    TemporaryFolder folder;
    MediaBrowserLibrary* catalogue { newCatalogue("Reread") };
};

} // namespace

TEST_F(ChangedFilesRereadTest, OnlyFilesWhoseTimeOrSizeChangedAreReadAgain)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path, MediaBrowserFile& item)> change;
        bool reread;
    };
    const Case cases[] {
        { "same.jpg", [](const std::string&, MediaBrowserFile&) { }, false },
        { "longer.jpg", [](const std::string& path, MediaBrowserFile&) { std::ofstream(path, std::ios::app) << "more"; },
            true },
        // Another rating written over one of the same length: only the time tells.
        { "rewritten.jpg",
            [](const std::string& path, MediaBrowserFile&) {
                timespec times[2] = { { 0, UTIME_OMIT }, { 1700000000, 0 } };
                utimensat(AT_FDCWD, path.c_str(), times, 0);
            },
            true },
        { "offline.jpg", [](const std::string& path, MediaBrowserFile&) { std::filesystem::remove(path); }, false },
        // Read from the file anyway: its preview is asked for as every missing one is.
        { "unread.jpg", [](const std::string&, MediaBrowserFile& item) { item.mediaType = MediaTypeNotImported; },
            false },
        // Given only in part (an old catalogue): what it gives still matches.
        { "partdate.jpg", [](const std::string&, MediaBrowserFile& item) {
            Date partial = item.modifDate;
            partial.second = -1;
            item.modifDate = partial;
        }, false },
    };
    std::vector<std::string> paths;
    for (const Case& test : cases)
        paths.push_back(write(test.name, "a picture"));
    std::vector<const char*> names;
    for (const std::string& path : paths)
        names.push_back(path.c_str());
    addGroup(catalogue, catalogue->rootGroup(), "Pictures", names);
    for (size_t index = 0; index < paths.size(); ++index) {
        MediaBrowserFile* item = itemOf(catalogue, paths[index].c_str());
        recordAsOnDisk(item);
        cases[index].change(paths[index], *item);
    }

    catalogue->rereadChangedFiles();
    for (size_t index = 0; index < paths.size(); ++index)
        EXPECT_EQ(wasReread(paths[index]), cases[index].reread) << cases[index].name;
}

// Times are kept to the second: a record taken within its file's second misses a change made
// later in that second, to the same size. Before a save, once the second is over, such a file
// is looked at again, to the nanosecond, and read again only when it changed.
TEST_F(ChangedFilesRereadTest, ARacyRecordIsLookedAtAgainOnceItsSecondIsOver)
{
    struct Case {
        const char* name;
        time_t second;
        bool changedWithinTheSecond;
        bool reread;
    };
    const time_t racy = nextSecond();
    const Case cases[] {
        { "racychanged.jpg", racy, true, true },
        { "racysame.jpg", racy, false, false },
        // Taken after its second: no write can share that second any more, so the file is not
        // looked at again, and the change made here by hand within it stays unseen.
        { "settled.jpg", 1700000000, true, false },
    };
    std::vector<std::string> paths;
    for (const Case& test : cases) {
        paths.push_back(write(test.name, "a picture"));
        setModified(paths.back(), test.second, 100);
    }
    std::vector<const char*> names;
    for (const std::string& path : paths)
        names.push_back(path.c_str());
    addGroup(catalogue, catalogue->rootGroup(), "Pictures", names);
    for (size_t index = 0; index < paths.size(); ++index) {
        recordAsOnDisk(itemOf(catalogue, paths[index].c_str()));
        if (cases[index].changedWithinTheSecond) {
            std::ofstream(paths[index]) << "a pictura";
            setModified(paths[index], cases[index].second, 200);
        }
    }
    for (size_t index = 0; index < paths.size(); ++index)
        ASSERT_EQ(itemOf(catalogue, paths[index].c_str())->modificationLook().isRacy(), cases[index].second == racy)
            << cases[index].name;

    catalogue->settleRacyRecords(MediaBrowserLibrary::UnsettledRecords::WaitForThem);
    for (size_t index = 0; index < paths.size(); ++index) {
        MediaBrowserFile* item = itemOf(catalogue, paths[index].c_str());
        EXPECT_EQ(wasReread(paths[index]), cases[index].reread) << cases[index].name;
        EXPECT_FALSE(item->modificationLook().isRacy()) << cases[index].name;
        // Until its new record comes, the next start must read it again.
        EXPECT_EQ(item->savesUndated(), cases[index].reread) << cases[index].name;
    }
}

// The user's save does not keep the main thread waiting for a record's second to end: the
// record goes out undated, which the next start would read the file again for, and the
// catalogue stays to be saved. The quit's save waits, settles the record and saves its date.
TEST_F(ChangedFilesRereadTest, ARecordSavedBeforeItsSecondEndedIsSavedUndatedUntilASaveSettlesIt)
{
    std::string path = write("racy.jpg", "a picture");
    MediaBrowserFile* item = racyItemOf(path);
    std::string saved = folder / "Reread.tyd";

    ASSERT_TRUE(catalogue->save(String(saved.c_str()), true, MediaBrowserLibrary::UnsettledRecords::SaveUndated));
    EXPECT_EQ(savedModificationDate(saved, path).asString().asCString(), Date {}.asString().asCString());
    EXPECT_TRUE(catalogue->hasUnsavedDerivedData());

    ASSERT_TRUE(catalogue->save(String(saved.c_str()), true, MediaBrowserLibrary::UnsettledRecords::WaitForThem));
    EXPECT_EQ(savedModificationDate(saved, path).asString().asCString(), item->modifDate.date().asString().asCString());
    EXPECT_FALSE(catalogue->hasUnsavedDerivedData());
    EXPECT_FALSE(wasReread(path));
}

// A preview stored in this run brings the look that gave its date, and with it the file's new
// record; one read back from the store brings none, and the item's racy look stands.
TEST_F(ChangedFilesRereadTest, OnlyAPreviewStoredInThisRunReplacesTheItemsLook)
{
    std::string path = write("racy.jpg", "a picture");
    MediaBrowserFile* item = racyItemOf(path);
    auto arrive = [&](bool storedNow) {
        auto* preview = new MediaPreview;
        preview->retain();
        preview->mediaType = MediaTypeImage;
        preview->fileSize = File::fileSize(String(path.c_str()));
        File::dates(String(path.c_str()), nullptr, &preview->modifDate, storedNow ? &preview->modificationLook : nullptr);
        catalogue->previewArrived(String(path.c_str()), preview);
        preview->release();
    };

    arrive(false);
    EXPECT_TRUE(item->modificationLook().isRacy());
    EXPECT_TRUE(item->savesUndated());

    // Read again after a change found by a save.
    item->olderThanFile = true;
    setModified(path, 1700000000, 0);
    arrive(true);
    EXPECT_FALSE(item->modificationLook().isRacy());
    EXPECT_FALSE(item->savesUndated());
}
