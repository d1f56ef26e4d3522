// A catalogue read back from its file has each file read again that changed on disk since the
// catalogue's copy of it was written, so that the file's own metadata comes into its record.

#include "CatalogTestSupport.h"
#include "core/Date.h"
#include "media/MediaTestSupport.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/File.h"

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
        File::dates(item->url(), nullptr, &item->modifDate);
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
        { "partdate.jpg", [](const std::string&, MediaBrowserFile& item) { item.modifDate.second = -1; }, false },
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
