// A catalogue being opened reads again the files changed since its copy of them was written,
// and opens once those reads are over: its items then show what the files hold, not the copy's
// older values, and the unchanged files are not read.

#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"
#include "../media/MediaTestSupport.h"

#include "media/MediaPreview.h"
#include "media/MediaType.h"
#include "metadata/MetadataStoreSupport.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/File.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Reads a file asked for again on a thread of its own a little later, as a worker busy with
// other files does: its preview is stored with the rating the file holds, then announced.
class LateReader : public ExtensionService {
public:
    explicit LateReader(const char* rating)
        : ExtensionService("Late", ".jpg", MediaTypeImage)
        , m_rating(rating)
    {
    }
    ~LateReader() override { finish(); }

    void recheckMedia(Media* media) override
    {
        ExtensionService::recheckMedia(media);
        String url = media->url;
        MediaBrowserLibrary* catalogue = reading;
        m_reads.emplace_back([this, url, catalogue] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            auto* preview = new MediaPreview;
            preview->retain();
            preview->mediaType = MediaTypeImage;
            preview->fileSize = 16;
            std::vector<PreviewMetadata> entries { { PreviewMetadata_XMPRights, 0, String("xmp:Rating"), String(m_rating) } };
            previewCachedWithEntries(catalogue, url, preview, entries);
            catalogue->previewArrived(url, preview);
            preview->release();
        });
    }
    void finish()
    {
        for (std::thread& read : m_reads)
            read.join();
        m_reads.clear();
    }

    // The catalogue the reads are announced to.
    MediaBrowserLibrary* reading { nullptr };

private:
    const char* m_rating;
    std::vector<std::thread> m_reads;
};

} // namespace

TEST_F(CatalogueListTest, AFileChangedSinceTheCataloguesCopyIsReadBeforeTheCatalogueOpens)
{
    auto* reader = new LateReader("5");
    MediaServerFixture server({ reader });
    MetadataStoreFixture store;
    TemporaryFolder disk;
    std::string changed = disk.path() + "/changed.jpg";
    std::string unchanged = disk.path() + "/unchanged.jpg";
    std::ofstream(changed) << "rated elsewhere\n";
    std::ofstream(unchanged) << "as it was\n";

    MediaBrowserLibrary* catalogue = EndedCatalogue::make("Reread");
    addGroup(catalogue, catalogue->rootGroup(), "G", { changed.c_str(), unchanged.c_str() });
    // As the catalogue's copy holds them: the changed file had another size then.
    for (const std::string& path : { changed, unchanged }) {
        MediaBrowserFile* item = itemOf(catalogue, path.c_str());
        item->mediaType = MediaTypeImage;
        item->rate = 2;
        item->fileSize = int64_t(std::filesystem::file_size(path));
        Date modified;
        File::dates(String(path.c_str()), nullptr, &modified);
        item->modifDate = modified;
    }
    itemOf(catalogue, changed.c_str())->fileSize = 9;
    reader->reading = catalogue;

    catalogue->rereadChangedFiles();
    EXPECT_EQ(itemOf(catalogue, changed.c_str())->rate, 5);
    EXPECT_EQ(itemOf(catalogue, changed.c_str())->fileSize, 16);
    EXPECT_EQ(itemOf(catalogue, unchanged.c_str())->rate, 2);
    EXPECT_EQ(reader->rechecks, 1) << "only the changed file is read again";

    reader->finish();
    ASSERT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
}
