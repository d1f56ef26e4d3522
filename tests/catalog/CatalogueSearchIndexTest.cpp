#include "CatalogTestSupport.h"

#include "catalog/CatalogueSearchIndex.h"
#include "catalog/MediaFileConditionTest.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "core/Data.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "thesaurus/MBThesaurus.h"

#include <cstring>
#include <string>

using namespace orvel;

namespace {

MediaFileFindConditionBlock blockOf(int field, int condition, const char* value)
{
    MediaFileFindConditionBlock block;
    block.Conditions = { conditionOf(field, condition, value) };
    return block;
}

void loadThesaurus(const char* tabText)
{
    Data text;
    text.assign(tabText, (long long)std::strlen(tabText));
    MBThesaurus::defaultThesaurus()->tabDeserializeFromStream(text, false);
}

MBMetadata* recordOf(std::map<int, const char*> fields, std::initializer_list<const char*> keywords)
{
    auto* record = new MBMetadata;
    for (auto& [id, text] : fields)
        record->fields[id] = MBMetadata::stringToKey(String(text));
    for (const char* word : keywords)
        record->keywords.insert(MBThesaurus::stringToKey(String(word)));
    return record;
}

// Items whose names, record texts and keywords fold (accents, case, units beyond Latin-1) and
// whose numbers sit at the edges: a size past 32 bits, a surface that wraps, a rejected rate.
// The last item has no record yet.
class SearchIndexTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        loadThesaurus("Places\n\tParis\n\tLondon\nSea\n\tBoats\n\t\t{Ships}\n");
        catalogue = newCatalogue("Index");
        addGroup(catalogue, catalogue->rootGroup(), "All",
            { "/p/café.jpg", "/p/CLIP É.mov", "/p/img_0042.jpg", "/p/Ωmega straße.tif", "/p/a" });
        const struct {
            const char* path;
            int width, height, rate;
            int64_t size;
            int type;
            MBMetadata* record;
        } values[] = {
            { "/p/café.jpg", 4000, 3000, 5, 5'000'000'000, MediaTypeImage,
                recordOf({ { StaticMetadata_IPTCHeadline, "Café au lait" }, { StaticMetadata_IPTCCaptionAbstract, "" } },
                    { "Boats", "London" }) },
            { "/p/CLIP É.mov", 1920, 1080, 0, 0, MediaTypeMovie,
                recordOf({ { StaticMetadata_IPTCHeadline, "CAFÉ" } }, { "Ships" }) },
            { "/p/img_0042.jpg", 640, 480, 3, 640, MediaTypeImage,
                recordOf({ { StaticMetadata_IPTCCaptionAbstract, "Ωmega straße" } }, { "Paris" }) },
            { "/p/Ωmega straße.tif", 70000, 70000, -1, -7, MediaTypeNotImported,
                recordOf({ { StaticMetadata_IPTCHeadline, "img_0042" } }, { }) },
            { "/p/a", 0, 0, 1, 1, MediaTypeNotImported, nullptr },
        };
        for (const auto& value : values) {
            MediaBrowserFile* item = itemOf(catalogue, value.path);
            item->width = value.width;
            item->height = value.height;
            item->rate = value.rate;
            item->fileSize = value.size;
            item->mediaType = value.type;
            if (value.record)
                item->setMetadata(value.record);
        }
    }
    void TearDown() override
    {
        catalogue->terminate();
        catalogue->release();
        CatalogueListTest::TearDown();
        loadThesaurus("");
    }

    // Compares every item's answer through the index with its answer alone; the number of
    // lists the index answered by id alone.
    int compareWithTheItemsOwnTest(
        const std::shared_ptr<const CatalogueSearchIndex>& index, std::vector<MediaFileFindConditionBlock> blocks)
    {
        MediaFileConditionTest alone(blocks, nullptr);
        MediaFileConditionTest indexed(blocks, nullptr, index.get());
        for (auto& [urlID, item] : catalogue->items()) {
            bool expected = alone.test(*item);
            EXPECT_EQ(indexed.test(*item), expected) << item->url().asCString();
            if (indexed.answersByID()) {
                EXPECT_EQ(indexed.testIndexed(urlID), expected) << item->url().asCString();
            }
        }
        return indexed.answersByID() ? 1 : 0;
    }

    // A new index, the change count moved.
    std::shared_ptr<const CatalogueSearchIndex> freshIndex()
    {
        catalogue->lock(true);
        catalogue->unlock(true);
        catalogue->lock(false);
        std::shared_ptr<const CatalogueSearchIndex> index = catalogue->searchIndex();
        catalogue->unlock(false);
        return index;
    }

    MediaBrowserLibrary* catalogue { nullptr };
};

// Every operator on every field the index knows, over texts that fold or not, empty ones and
// numbers at the edges: the item's answer through the index is the one it gets alone. Record
// fields are answered once by an index that has not seen the last item's record and once by
// one that has.
TEST_F(SearchIndexTest, AnswersEveryOperatorAsTheItemsOwnTest)
{
    const int fields[] = { StaticMetadata_IPTCHeadline, StaticMetadata_IPTCCaptionAbstract, StaticMetadata_Type,
        StaticMetadata_Name, StaticMetadata_FilePath, StaticMetadata_Width, StaticMetadata_Height, StaticMetadata_Rate,
        StaticMetadata_FileSize, StaticMetadata_SurfaceSize };
    const char* values[] = { "", "CAF", "café", "CAFE", "É", "É.MOV", "clip", "CLIP É", "IMG_0042", "A", "ΩMEGA",
        "STRASSE", "straße", "STRAßE", "/P/", "/p/", "/P/CAFÉ.JPG", "/P/CAFE.JPG", ".JPG", "/", "0", "-1", "640", "4000",
        "900000000", "5000000000", "99999999999", "abc", "CAFÉ AU LAIT", "AU", "Image", "IMAGE", "MOV",
        "cafe\xCC\x81", "/P/CAFE\xCC\x81.JPG", "\xCC\x81" };
    MediaBrowserFile* unrecorded = itemOf(catalogue, "/p/a");
    ASSERT_EQ(unrecorded->metadata(), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "before the last record" : "with every record");
        std::shared_ptr<const CatalogueSearchIndex> index = freshIndex();
        catalogue->lock(true);
        ASSERT_TRUE(index->complete());
        ASSERT_EQ(index->count(), catalogue->items().size());
        if (pass == 0) {
            EXPECT_EQ(index->recordValues(StaticMetadata_IPTCHeadline).slots[size_t(unrecorded->urlID())],
                CatalogueSearchIndex::noRecord);
            EXPECT_EQ(index->keywords().hasRecord[size_t(unrecorded->urlID())], 0);
            EXPECT_EQ(index->recordValues(StaticMetadata_IPTCCaptionAbstract).slots[size_t(unrecorded->urlID())],
                CatalogueSearchIndex::noRecord);
        }
        int answeredByID = 0;
        for (int field : fields) {
            for (int condition = 1; condition <= 11; ++condition) {
                if (condition == 10)
                    continue;
                for (const char* value : values) {
                    SCOPED_TRACE(std::to_string(field) + " " + std::to_string(condition) + " \"" + value + "\"");
                    answeredByID += compareWithTheItemsOwnTest(index, { blockOf(field, condition, value) });
                }
            }
        }
        catalogue->unlock(true);
        // Only the record fields wait for the last record.
        EXPECT_GT(answeredByID, pass == 0 ? 200 : 300);
        ASSERT_NE(unrecorded->metadata(), nullptr);
    }
}

// One index keeps its last answers: asked in turn for conditions that differ from the last one
// in one part only (the test, the field, the value or its case), and asked again, it answers each
// as the item would.
TEST_F(SearchIndexTest, KeptAnswersAnswerOnlyTheConditionTheyWereFor)
{
    using namespace MediaFileCondition;
    struct Asked {
        int field;
        int condition;
        const char* value;
    };
    const Asked asked[] = {
        { StaticMetadata_Name, Contains, "CAF" },
        { StaticMetadata_Name, DoesNotContain, "CAF" },
        { StaticMetadata_FilePath, DoesNotContain, "CAF" },
        { StaticMetadata_FilePath, DoesNotContain, "MOV" },
        { StaticMetadata_FilePath, Contains, "/P/" },
        { StaticMetadata_Name, Contains, "/P/" },
        { StaticMetadata_Name, IsEqualTo, "A" },
        { StaticMetadata_Name, IsEqualTo, "a" },
        { StaticMetadata_Width, IsBiggerThan, "1500" },
        { StaticMetadata_Height, IsBiggerThan, "1500" },
        { StaticMetadata_Height, IsSmallerThan, "1500" },
    };
    std::shared_ptr<const CatalogueSearchIndex> index = freshIndex();
    catalogue->lock(true);
    for (int round = 0; round < 2; ++round) {
        for (const Asked& condition : asked) {
            SCOPED_TRACE(std::to_string(condition.field) + " " + std::to_string(condition.condition) + " \""
                + condition.value + "\"");
            compareWithTheItemsOwnTest(index, { blockOf(condition.field, condition.condition, condition.value) });
        }
    }
    catalogue->unlock(true);
}

// Keyword conditions in each match mode, alone, side by side in any and all blocks, with a
// record field: the answers through the index are the item's own, also for the item whose
// record the first index has not seen.
TEST_F(SearchIndexTest, AnswersKeywordConditionsAsTheItemsOwnTest)
{
    const char* paths[] = { "PLACES/PARIS", "PLACES", "PLACES/PARIS;LONDON", "SEA/BOATS", "SEA", "SEA/BOATS/SHIPS",
        "NOWHERE/X", "" };
    const int modes[] = { 0, 1, 2, 4, 8 };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "before the last record" : "with every record");
        std::shared_ptr<const CatalogueSearchIndex> index = freshIndex();
        catalogue->lock(true);
        int answeredByID = 0;
        for (const char* path : paths) {
            for (int mode : modes) {
                for (bool any : { false, true }) {
                    SCOPED_TRACE(std::string(path) + " mode " + std::to_string(mode) + (any ? " any" : " all"));
                    MediaFileFindConditionBlock block;
                    block.AnyField = any;
                    block.Flags = mode;
                    block.Conditions = { conditionOf(0, MediaFileCondition::KeywordsAreIn, path) };
                    answeredByID += compareWithTheItemsOwnTest(index, { block });
                    block.Conditions.push_back(conditionOf(0, MediaFileCondition::KeywordsAreIn, "PLACES/LONDON"));
                    block.Conditions.push_back(
                        conditionOf(StaticMetadata_IPTCHeadline, MediaFileCondition::Contains, "CAF"));
                    answeredByID += compareWithTheItemsOwnTest(index, { block });
                }
            }
        }
        catalogue->unlock(true);
        // Before the last record, only the lists whose paths name no entry need no record.
        EXPECT_EQ(answeredByID, pass == 0 ? 20 : 160);
    }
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

// A record replaced, locked or not, makes the index again, and its answers come from the new
// record; a first record arriving needs none, its item being asked.
TEST_F(SearchIndexTest, ARecordReplacedMakesTheIndexAgain)
{
    const std::vector<MediaFileFindConditionBlock> harbour { blockOf(
        StaticMetadata_IPTCHeadline, MediaFileCondition::Contains, "HARBOUR") };
    MediaBrowserFile* photo = itemOf(catalogue, "/p/img_0042.jpg");
    MediaBrowserFile* unrecorded = itemOf(catalogue, "/p/a");
    auto indexedAnswer = [&](MediaBrowserFile* item) {
        catalogue->lock(false);
        std::shared_ptr<const CatalogueSearchIndex> index = catalogue->searchIndex();
        MediaFileConditionTest test(harbour, nullptr, index.get());
        bool answer = test.test(*item);
        catalogue->unlock(false);
        return std::make_pair(index, answer);
    };
    auto [first, before] = indexedAnswer(photo);
    EXPECT_FALSE(before);

    photo->setMetadata(recordOf({ { StaticMetadata_IPTCHeadline, "Harbour at night" } }, { }));
    auto [second, after] = indexedAnswer(photo);
    EXPECT_NE(second, first);
    EXPECT_TRUE(after);

    unrecorded->setMetadata(recordOf({ { StaticMetadata_IPTCHeadline, "Harbour" } }, { }));
    auto [third, arrived] = indexedAnswer(unrecorded);
    EXPECT_EQ(third, second);
    EXPECT_TRUE(arrived);
}

// A new index takes the names and paths the last one read for the items both hold while no path
// has changed: after a hold of the write lock alone, after an item is added, and after a rename.
TEST_F(SearchIndexTest, TakesTheLastIndexsTextsOnlyWhileTheyStand)
{
    auto expectTextsAnswered = [&](const char* value) {
        SCOPED_TRACE(value);
        for (int field : { StaticMetadata_Name, StaticMetadata_FilePath })
            EXPECT_EQ(compareWithTheItemsOwnTest(freshIndex(), { blockOf(field, MediaFileCondition::Contains, value) }), 1);
    };
    expectTextsAnswered("É");
    expectTextsAnswered("É");

    addGroup(catalogue, catalogue->rootGroup(), "More", { "/p/Écluse.jpg" });
    expectTextsAnswered("É");

    MediaBrowserFile* renamed = itemOf(catalogue, "/p/a");
    catalogue->lock(true);
    renamed->setURL(String("/p/Église.png"), false);
    catalogue->unlock(true);
    expectTextsAnswered("ÉG");
    expectTextsAnswered("É");
}

} // namespace

namespace {

// Texts laid end to end, as the index keeps them.
CatalogueSearchIndex::Texts textsOf(const std::vector<std::u16string>& items)
{
    CatalogueSearchIndex::Texts texts;
    for (const std::u16string& item : items) {
        texts.starts.push_back(uint32_t(texts.units.size()));
        texts.units.insert(texts.units.end(), item.begin(), item.end());
    }
    texts.starts.push_back(uint32_t(texts.units.size()));
    return texts;
}

std::string markedHolders(const CatalogueSearchIndex::Texts& texts, std::u16string_view needle)
{
    std::vector<uint8_t> marks(texts.starts.size() - 1, 0);
    texts.markHolders(needle, marks);
    std::string shown;
    for (uint8_t mark : marks)
        shown += mark ? '1' : '0';
    return shown;
}

} // namespace

// A match is one inside an item's text, never across the end of one into the next, wherever it
// falls in the scan's blocks of units.
TEST(SearchIndexTexts, MarksTheItemsWhoseTextHoldsTheNeedle)
{
    struct Case {
        std::vector<std::u16string> items;
        const char16_t* needle;
        const char* marks;
    };
    const Case cases[] = {
        { { u"ab", u"cd" }, u"bc", "00" },
        { { u"ab", u"", u"abc", u"" }, u"c", "0010" },
        { { u"", u"", u"x" }, u"x", "001" },
        { { u"storm", u"sto", u"rm storm" }, u"storm", "101" },
        { { u"aaaaaaaaaaaaaaaaaaab", u"b" }, u"ab", "10" },
        { { u"abcdefgh", u"ijklmnopq" }, u"hij", "00" },
        { { u"abcdefghi", u"jklmnopqrstuvwxyz" }, u"yz", "01" },
        { { u"short" }, u"longer than it", "0" },
        { { u"Ωmega", u"ωmega" }, u"Ωm", "10" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(markedHolders(textsOf(test.items), test.needle), test.marks) << test.marks;

    // Every needle of up to four units of a small alphabet, against a find in each text alone.
    std::vector<std::u16string> items;
    uint32_t seed = 12345;
    for (int length = 0; length < 40; ++length) {
        std::u16string item;
        for (int at = 0; at < length % 23; ++at) {
            seed = seed * 1103515245u + 12345u;
            item += char16_t(u'a' + (seed >> 16) % 3);
        }
        items.push_back(item);
    }
    CatalogueSearchIndex::Texts texts = textsOf(items);
    std::vector<std::u16string> needles = { u"" };
    for (size_t from = 0; from < needles.size() && needles[from].size() < 4; ++from)
        for (char16_t unit : { u'a', u'b', u'c' })
            needles.push_back(needles[from] + unit);
    for (size_t n = 1; n < needles.size(); ++n) {
        std::string expected;
        for (const std::u16string& item : items)
            expected += item.find(needles[n]) != std::u16string::npos ? '1' : '0';
        EXPECT_EQ(markedHolders(texts, needles[n]), expected) << n;
    }
}
