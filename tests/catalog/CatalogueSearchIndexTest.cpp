#include "CatalogTestSupport.h"

#include "catalog/CatalogueSearchIndex.h"
#include "catalog/MediaFileConditionTest.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "metadata/MetadataFieldID.h"

#include <string>

using namespace orvel;

namespace {

MediaFileFindConditionBlock blockOf(int field, int condition, const char* value)
{
    MediaFileFindConditionBlockField test;
    test.MetadataID = field;
    test.Condition = condition;
    test.setValue(String(value));
    MediaFileFindConditionBlock block;
    block.Conditions = { test };
    return block;
}

// Items whose names fold (accents, case, units beyond Latin-1) and whose numbers sit at the
// edges: a size past 32 bits, a surface that wraps, a rejected rate.
class SearchIndexTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        catalogue = newCatalogue("Index");
        addGroup(catalogue, catalogue->rootGroup(), "All",
            { "/p/café.jpg", "/p/CLIP É.mov", "/p/img_0042.jpg", "/p/Ωmega straße.tif", "/p/a" });
        const struct {
            const char* path;
            int width, height, rate;
            int64_t size;
        } values[] = {
            { "/p/café.jpg", 4000, 3000, 5, 5'000'000'000 },
            { "/p/CLIP É.mov", 1920, 1080, 0, 0 },
            { "/p/img_0042.jpg", 640, 480, 3, 640 },
            { "/p/Ωmega straße.tif", 70000, 70000, -1, -7 },
            { "/p/a", 0, 0, 1, 1 },
        };
        for (const auto& value : values) {
            MediaBrowserFile* item = itemOf(catalogue, value.path);
            item->width = value.width;
            item->height = value.height;
            item->rate = value.rate;
            item->fileSize = value.size;
        }
    }
    void TearDown() override
    {
        catalogue->terminate();
        catalogue->release();
        CatalogueListTest::TearDown();
    }

    MediaBrowserLibrary* catalogue { nullptr };
};

// Every operator on every field the index knows, over texts that fold or not, empty ones and
// numbers at the edges: the item's answer through the index is the one it gets alone.
TEST_F(SearchIndexTest, AnswersEveryOperatorAsTheItemsOwnTest)
{
    const int fields[] = { StaticMetadata_Name, StaticMetadata_FilePath, StaticMetadata_Width, StaticMetadata_Height, StaticMetadata_Rate,
        StaticMetadata_FileSize, StaticMetadata_SurfaceSize };
    const char* values[] = { "", "CAF", "café", "CAFE", "É", "É.MOV", "clip", "CLIP É", "IMG_0042", "A", "ΩMEGA",
        "STRASSE", "straße", "STRAßE", "/P/", "/p/", "/P/CAFÉ.JPG", "/P/CAFE.JPG", ".JPG", "/", "0", "-1", "640", "4000", "900000000", "5000000000", "99999999999", "abc" };
    catalogue->lock(true);
    std::shared_ptr<const CatalogueSearchIndex> index = catalogue->searchIndex();
    ASSERT_TRUE(index->complete());
    ASSERT_EQ(index->count(), catalogue->items().size());
    int indexedCases = 0;
    for (int field : fields) {
        for (int condition = 1; condition <= 11; ++condition) {
            if (condition == 10)
                continue;
            for (const char* value : values) {
                SCOPED_TRACE(std::to_string(field) + " " + std::to_string(condition) + " \"" + value + "\"");
                std::vector<MediaFileFindConditionBlock> blocks { blockOf(field, condition, value) };
                if (CatalogueSearchIndex::answers(blocks.front().Conditions.front()))
                    ++indexedCases;
                MediaFileConditionTest alone(blocks, nullptr);
                MediaFileConditionTest indexed(blocks, nullptr, index.get());
                for (auto& [urlID, item] : catalogue->items()) {
                    bool expected = alone.test(*item);
                    EXPECT_EQ(indexed.test(*item), expected) << item->url().asCString();
                    if (indexed.answersByID()) {
                        EXPECT_EQ(indexed.testIndexed(urlID), expected) << item->url().asCString();
                    }
                }
            }
        }
    }
    catalogue->unlock(true);
    EXPECT_GT(indexedCases, 200);
}

// Kept while nothing changes, made again after a hold of the write lock, in which a field may
// have been written in place; a smart group sees a change made that way.
TEST_F(SearchIndexTest, IsMadeAgainOnceTheCatalogueChanged)
{
    catalogue->lock(false);
    std::shared_ptr<const CatalogueSearchIndex> first = catalogue->searchIndex();
    EXPECT_EQ(catalogue->searchIndex(), first);
    catalogue->unlock(false);

    MediaBrowserFile* photo = itemOf(catalogue, "/p/img_0042.jpg");
    catalogue->lock(true);
    photo->width = 5000;
    catalogue->unlock(true);
    catalogue->lock(false);
    std::shared_ptr<const CatalogueSearchIndex> second = catalogue->searchIndex();
    catalogue->unlock(false);
    EXPECT_NE(second, first);

    auto* wide = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
    wide->type = SMARTGROUP;
    wide->conditions = { blockOf(StaticMetadata_Width, 7, "4500") };
    catalogue->rootGroup()->appendSubgroup(wide);
    wide->smartRebuild = true;
    catalogue->rebuildSmartFolders();
    EXPECT_EQ(wide->content.size(), 2u);
    EXPECT_EQ(wide->content.count(photo->urlID()), 1u);

    photo->width = 10;
    wide->smartRebuild = true;
    wide->rebuildSmartFolder();
    EXPECT_EQ(wide->content.size(), 1u);
    EXPECT_EQ(wide->content.count(photo->urlID()), 0u);
    expectCatalogueInvariants(catalogue);
}

} // namespace
