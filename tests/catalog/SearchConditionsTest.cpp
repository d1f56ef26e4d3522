/*
 * Runs catalogue searches over a small fixed catalogue and compares the names of the items found
 * with expected sets. Helpers turn field, condition and value into blocks, and a list of blocks is
 * either tested against single items or stored as the conditions of a smart group that is then
 * rebuilt. A keyword cache passed along with a list doubles as a probe, since its entries show
 * which keyword conditions were really resolved. The tests share one fixture, which loads the
 * default thesaurus and builds the catalogue before each test and empties both afterwards. Smart
 * groups fill only on a rebuild, and a rebuild by flag needs smartRebuild to be set first.
 */
#include "CatalogTestSupport.h"

#include "catalog/MediaFileFindConditionBlock.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "media/MediaPreview.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataMessage.h"
#include "metadata/MetadataFieldID.h"
#include "thesaurus/MBThesaurus.h"

#include <cstring>
#include <set>
#include <string>

using namespace orvel;

namespace {

using namespace MediaFileCondition;

// Field numbers for the values kept in an item's userMetadata. No item of the fixture is given
// missingUserField, so a test on it reads a field that is absent rather than one that is blank.
constexpr int personField = 3;
constexpr int resolutionField = 4;
constexpr int missingUserField = 7;

// Passes 0 as the field because a keyword condition is decided by its path alone. The path is also
// the key under which the cache stores the entries found, so tests look it up with exactly the
// same text.
MediaFileFindConditionBlockField keywordsIn(const char* path) { return conditionOf(0, KeywordsAreIn, path); }

// By default a block needs all its conditions to hold; with any set, one is enough. Extend says
// how the block joins the one after it, true for OR and false for AND, so it has no effect on the
// last block of a list. Flags matter to keyword conditions here: 1 lets synonyms count, 2 leaves
// them out.
MediaFileFindConditionBlock blockOf(std::vector<MediaFileFindConditionBlockField> conditions, bool any = false,
    bool extend = true, int flags = 0)
{
    MediaFileFindConditionBlock block;
    block.Conditions = std::move(conditions);
    block.AnyField = any;
    block.Extend = extend;
    block.Flags = flags;
    return block;
}

// Conditions that hold, or fail, for every item.
MediaFileFindConditionBlockField holds() { return conditionOf(StaticMetadata_Name, DoesNotContain, "ZZZ"); }
// Both rely on no item name containing ZZZ; a new fixture item or a rename that brought it in
// would turn these constants around.
MediaFileFindConditionBlockField fails() { return conditionOf(StaticMetadata_Name, Contains, "ZZZ"); }

// Keyword keys come from MBThesaurus, whereas the texts of fields get theirs from MBMetadata. The
// two kinds are not interchangeable in a record.
std::set<int> keysOf(std::initializer_list<const char*> words)
{
    std::set<int> keys;
    for (const char* word : words)
        keys.insert(MBThesaurus::stringToKey(String(word)));
    return keys;
}

// Works on the shared default thesaurus, not on one owned by the test, so whatever is loaded stays
// there until the next load.
void loadThesaurus(const char* tabText)
{
    Data text;
    text.assign(tabText, (long long)std::strlen(tabText));
    MBThesaurus::defaultThesaurus()->tabDeserializeFromStream(text, false);
}

// Three items under a group "Trips" (the photos) and a group "Clips" (the movie):
//   img_0042   640 x 480, rate 3, made 31.12.2007 23:59:59, Person "Anna", City "Paris", keyword Paris
//   café       4000 x 3000, rate 5, made 15.6.2008 12:00:00, Resolution "99 dpi", keywords Boats, London
//   CLIP É     a movie of 61 s at 29.97 frames per second, made 1.1.2008 0:00:00, keyword Ships
class SearchTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        // Tabs give the depth, so Paris is reached as PLACES/PARIS. The braces make Ships a
        // synonym of Boats: the movie, which carries only Ships, is found under SEA/BOATS when
        // synonyms count and missed when they don't.
        loadThesaurus("Places\n\tParis\n\tLondon\nSea\n\tBoats\n\t\t{Ships}\n");
        catalogue = newCatalogue("Search");
        trips = addGroup(catalogue, catalogue->rootGroup(), "Trips", { "/pics/img_0042.jpg", "/pics/café.jpg" });
        clips = addGroup(catalogue, catalogue->rootGroup(), "Clips", { "/movies/CLIP É.mov" });
        photo = itemOf(catalogue, "/pics/img_0042.jpg");
        cafe = itemOf(catalogue, "/pics/café.jpg");
        clip = itemOf(catalogue, "/movies/CLIP É.mov");

        photo->mediaType = MediaTypeImage;
        photo->width = 640;
        photo->height = 480;
        photo->rate = 3;
        // The time is written with the hour last: 59, 59, 23 stands for 23:59:59. This puts the
        // photo one second before the movie's date, so year, month and day all differ although the
        // two are almost simultaneous.
        photo->creationDate = Date { 31, 12, 2007, 59, 59, 23 };
        photo->userMetadata[personField] = MBMetadata::stringToKey(String("Anna"));
        attachRecord(photo, { { StaticMetadata_IPTCCity, "Paris" } }, { "Paris" });

        cafe->mediaType = MediaTypeImage;
        cafe->width = 4000;
        cafe->height = 3000;
        cafe->rate = 5;
        cafe->creationDate = Date { 15, 6, 2008, 0, 0, 12 };
        // Begins with a number so that the text can also be compared as one: it reads as 99, which
        // is below 100 and above 50.
        cafe->userMetadata[resolutionField] = MBMetadata::stringToKey(String("99 dpi"));
        attachRecord(cafe, { }, { "Boats", "London" });

        clip->mediaType = MediaTypeMovie;
        clip->setDuration(61.0);
        // A fraction is needed here, as the frame rate is compared as a whole number: 29.97 has to
        // match 29.
        clip->setFps(29.97);
        clip->creationDate = Date { 1, 1, 2008, 0, 0, 0 };
        attachRecord(clip, { }, { "Ships" });
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp: the catalogue is given up first and the shared
        // thesaurus is overwritten with an empty text last, so the entries of one test are not
        // left for the next.
        catalogue->terminate();
        catalogue->release();
        CatalogueListTest::TearDown();
        loadThesaurus("");
    }

    // Gives the item a whole new record instead of adding to the one it has. A test that calls
    // this again must therefore repeat the keywords it wants to keep. User fields are untouched,
    // since they live in the item's userMetadata and not in the record. The record is not released
    // here; it is left to the item.
    static void attachRecord(MediaBrowserFile* item, std::map<int, const char*> fields,
        std::initializer_list<const char*> keywords)
    {
        auto* record = new MBMetadata;
        for (auto& [id, text] : fields)
            record->fields[id] = MBMetadata::stringToKey(String(text));
        record->keywords = keysOf(keywords);
        item->setMetadata(record);
    }

    // The names of the items that satisfy the list.
    std::set<std::string> matching(std::vector<MediaFileFindConditionBlock> blocks, Dictionary* cache = nullptr)
    {
        // Asks each item on its own, without any smart group. The result is a set of display
        // names, so two items renamed to the same name would count as one. With the default null
        // cache the keyword paths are resolved without being remembered.
        std::set<std::string> names;
        for (MediaBrowserFile* item : { photo, cafe, clip })
            if (item->testAgainstConditionList(blocks, cache))
                names.insert(item->displayName().asCString());
        return names;
    }

    static std::set<std::string> namesIn(MediaBrowserGroup* group)
    {
        std::set<std::string> names;
        for (auto& [urlID, item] : group->files())
            names.insert(item->displayName().asCString());
        return names;
    }

    // The group is created empty and its conditions are set afterwards, so nothing is tested yet.
    // It starts with smartRebuild set, which is why tests can run the first rebuild without
    // raising the flag.
    MediaBrowserGroup* smartGroup(MediaBrowserGroup* parent, const char* name,
        std::vector<MediaFileFindConditionBlock> blocks)
    {
        MediaBrowserGroup* group = addGroup(catalogue, parent, name, { }, SMARTGROUP);
        group->conditions = std::move(blocks);
        return group;
    }

    // The group and item pointers are borrowed from the catalogue and must not be used once
    // TearDown has released it.
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* trips { nullptr };
    MediaBrowserGroup* clips { nullptr };
    MediaBrowserFile* photo { nullptr };
    MediaBrowserFile* cafe { nullptr };
    MediaBrowserFile* clip { nullptr };
};

// Display names keep their case and accents and drop the folder and extension, although the
// conditions compare folded texts.
const std::set<std::string> everyItem { "img_0042", "café", "CLIP É" };
const std::set<std::string> noItem { };

// One row of a table: a single condition and the names it must select. The value is text for every
// kind of field, and the field decides whether it is read as text, number or date.
struct ConditionCase {
    const char* what;
    int field;
    int condition;
    const char* value;
    std::set<std::string> expected;
};

} // namespace

// Each row becomes a list of one block with one condition, so neither joins nor the any/all choice
// can influence the outcome.
TEST_F(SearchTest, EachFieldKindAndComparisonSelectsTheItemsItShould)
{
    // An empty value is found at the start and end of every text but counts as contained in none,
    // so DoesNotContain with it selects everything. Numbers are also searchable as text: "40"
    // occurs in both 640 and 4000. For dates, "1.1.2008" against the movie agrees on year, month
    // and day and then meets an unset time, so the movie is neither before nor after it. "2008"
    // stops after the year, so the café item of June 2008 is equal to it but not after it. The
    // cast on 0xFF000001 is needed because the literal doesn't fit an int.
    const ConditionCase cases[] = {
        // Texts: the item's side folded, the stored value folded already.
        { "contains, case folded", StaticMetadata_Name, Contains, "IMG", { "img_0042" } },
        { "contains, accents folded", StaticMetadata_Name, Contains, "E", { "café", "CLIP É" } },
        // A value stored unfolded still matches where it is contained: both sides are folded.
        { "contains, value not folded", StaticMetadata_Name, Contains, "img_", { "img_0042" } },
        { "contains, accented value not folded", StaticMetadata_Name, Contains, "fé", { "café" } },
        { "path contains, value not folded", StaticMetadata_FilePath, Contains, "/pics/caf", { "café" } },
        { "an upper-case accent folds as well", StaticMetadata_Name, Contains, "clip e", { "CLIP É" } },
        { "ends with an upper-case accent", StaticMetadata_Name, EndsWith, "P \xC3\xA9", { "CLIP É" } },
        { "a value decomposed", StaticMetadata_Name, IsEqualTo, "cafe\xCC\x81", { "café" } },
        { "a path value decomposed", StaticMetadata_FilePath, BeginsWith, "/PICS/CAFE\xCC\x81", { "café" } },
        { "contains nothing", StaticMetadata_Name, Contains, "", noItem },
        { "does not contain nothing", StaticMetadata_Name, DoesNotContain, "", everyItem },
        { "begins with nothing", StaticMetadata_Name, BeginsWith, "", everyItem },
        { "ends with nothing", StaticMetadata_Name, EndsWith, "", everyItem },
        { "does not contain", StaticMetadata_Name, DoesNotContain, "IMG", { "café", "CLIP É" } },
        { "begins with", StaticMetadata_Name, BeginsWith, "CAF", { "café" } },
        { "ends with", StaticMetadata_Name, EndsWith, "0042", { "img_0042" } },
        { "equal text", StaticMetadata_Name, IsEqualTo, "CAFE", { "café" } },
        { "equal needs the whole text", StaticMetadata_Name, IsEqualTo, "CAF", noItem },
        { "type text", StaticMetadata_Type, IsEqualTo, "MOVIE", { "CLIP É" } },
        { "path", StaticMetadata_FilePath, BeginsWith, "/PICS/", { "img_0042", "café" } },
        { "user field", personField, IsEqualTo, "ANNA", { "img_0042" } },
        { "store field", StaticMetadata_IPTCCity, Contains, "PAR", { "img_0042" } },
        // Texts as numbers: a text without a leading number counts as 0.
        { "text smaller", resolutionField, IsSmallerThan, "100", everyItem },
        { "text bigger", resolutionField, IsBiggerThan, "50", { "café" } },
        // Integers, numbers.
        { "width equal to a value with a unit", StaticMetadata_Width, IsEqualTo, "640px", { "img_0042" } },
        { "width bigger", StaticMetadata_Width, IsBiggerThan, "640", { "café" } },
        { "width as text", StaticMetadata_Width, Contains, "40", { "img_0042", "café" } },
        { "surface", StaticMetadata_SurfaceSize, IsEqualTo, "12000000", { "café" } },
        { "rating", StaticMetadata_Rate, IsSmallerThan, "4", { "img_0042", "CLIP É" } },
        { "duration bigger", StaticMetadata_Duration, IsBiggerThan, "60.5", { "CLIP É" } },
        { "duration as text", StaticMetadata_Duration, BeginsWith, "61.000000000000000", { "CLIP É" } },
        { "frames per second truncated", StaticMetadata_FPS, IsEqualTo, "29", { "CLIP É" } },
        // Dates, compared year first; a part unset on either side ends the comparison as a failure.
        { "before a day", StaticMetadata_CreationDate, Before, "1.1.2008", { "img_0042" } },
        { "after a day", StaticMetadata_CreationDate, After, "1.1.2008", { "café" } },
        { "before a year", StaticMetadata_CreationDate, Before, "2008", { "img_0042" } },
        { "after a year fails within it", StaticMetadata_CreationDate, After, "2008", noItem },
        { "equal to a year", StaticMetadata_CreationDate, IsEqualTo, "2008", { "café", "CLIP É" } },
        { "equal to a full date", StaticMetadata_CreationDate, IsEqualTo, "1.1.2008 0:0:0", { "CLIP É" } },
        { "date as text", StaticMetadata_CreationDate, Contains, "12.2007", { "img_0042" } },
        { "smaller date is earlier", StaticMetadata_CreationDate, IsSmallerThan, "1.1.2008", { "img_0042" } },
        { "bigger date is later", StaticMetadata_CreationDate, IsBiggerThan, "1.6.2008", { "café" } },
        { "after an empty date", StaticMetadata_CreationDate, After, "", noItem },
        { "before an empty date", StaticMetadata_CreationDate, Before, "", noItem },
        { "a text field read as a date", resolutionField, After, "2008", noItem },
        { "a word is no date", StaticMetadata_CreationDate, After, "soon", noItem },
        { "a word read as a date", personField, Before, "2008", noItem },
        // Emptiness: only texts are ever empty.
        { "a user field the item lacks", missingUserField, IsEmpty, "", everyItem },
        { "a user field held", personField, IsEmpty, "", { "café", "CLIP É" } },
        { "width is never empty", StaticMetadata_Width, IsEmpty, "", noItem },
        // Malformed conditions.
        { "code 0", StaticMetadata_Name, 0, "", noItem },
        { "code 12", StaticMetadata_Name, 12, "", noItem },
        { "negative code", StaticMetadata_Name, -3, "", noItem },
        { "unknown built-in field is empty text", 0x010000FF, IsEmpty, "", everyItem },
        { "unknown built-in field contains nothing", 0x010000FF, Contains, "A", noItem },
        { "unknown store field", int(0xFF000001), IsEqualTo, "", everyItem },
        { "a number that is no number", StaticMetadata_Width, IsSmallerThan, "many", noItem },
    };
    for (const ConditionCase& test : cases) {
        // Adds the row's label to a failure message; without it a failed comparison in the loop
        // would not say which row it came from.
        SCOPED_TRACE(test.what);
        EXPECT_EQ(matching({ blockOf({ conditionOf(test.field, test.condition, test.value) }) }), test.expected);
    }
}

TEST_F(SearchTest, TheFoldedNameFollowsTheItemsPath)
{
    auto named = [&](int condition, const char* value) {
        return matching({ blockOf({ conditionOf(StaticMetadata_Name, condition, value) }) });
    };
    // Searching by name before the path changes is part of the test: a folded name remembered from
    // this query would show up below as a match on the old text.
    ASSERT_EQ(named(IsEqualTo, "CAFE"), (std::set<std::string> { "café" }));
    // The item is identified by its present ID and handed its new path. The pointer stays valid,
    // and the queries that follow go through the same object.
    catalogue->mediaMoved(String("/pics/Thé noir.jpg"), cafe->urlID());
    EXPECT_EQ(named(IsEqualTo, "CAFE"), noItem);
    EXPECT_EQ(named(Contains, "caf"), noItem);
    EXPECT_EQ(named(IsEqualTo, "THE NOIR"), (std::set<std::string> { "Thé noir" }));
    EXPECT_EQ(named(BeginsWith, "THE"), (std::set<std::string> { "Thé noir" }));
    EXPECT_EQ(named(EndsWith, "NOIR"), (std::set<std::string> { "Thé noir" }));
    EXPECT_EQ(named(Contains, "é n"), (std::set<std::string> { "Thé noir" }));
    // Changes the path on the item directly, not through the catalogue. Only the digits and the
    // case differ, so the check for 0042 is what proves that the old name is gone.
    photo->setURL(String("/pics/IMG_0043.JPG"), false);
    EXPECT_EQ(named(IsEqualTo, "IMG_0043"), (std::set<std::string> { "IMG_0043" }));
    EXPECT_EQ(named(Contains, "0042"), noItem);
    // A copy keeps the name it was made with, and its own after a rename.
    MediaBrowserFile* copy = photo->duplicate();
    // Renaming the copy must leave the original alone: OTHER has to match the copy, while photo
    // still answers as IMG_0043.
    copy->setURL(String("/pics/other.jpg"), false);
    std::vector<MediaFileFindConditionBlock> blocks { blockOf({ conditionOf(StaticMetadata_Name, IsEqualTo, "OTHER") }) };
    EXPECT_TRUE(copy->testAgainstConditionList(blocks, nullptr));
    EXPECT_FALSE(photo->testAgainstConditionList(blocks, nullptr));
    // The copy was never put into the catalogue by this test, so TearDown would not reach it and
    // it is deleted here.
    deleteObject(copy);
}

// The list is worked through with a running result. Where that result already settles the join, as
// in true OR or false AND, the next block is skipped untested, but its own Extend still decides
// how the block after it joins. With true OR b1 AND b2, b1 is skipped, its AND is applied to the
// running true, and b2 gives the answer.
TEST_F(SearchTest, BlocksJoinLeftToRightAndSkipWhatCannotChangeTheResult)
{
    // Each block carries a keyword probe of its own: the cache shows which blocks were tested.
    auto probed = [](int index, MediaFileFindConditionBlockField decider, bool extend) {
        // These paths name no thesaurus entry, and such a condition holds in an all block, so the
        // decider alone settles the result. The keyword condition must come first: after a failing
        // decider the block would stop early and leave no trace in the cache.
        std::string path = "PROBE/" + std::to_string(index);
        return blockOf({ keywordsIn(path.c_str()), decider }, false, extend);
    };
    // A block without conditions has no probe, so its position can never appear in the tested set.
    auto empty = [](bool extend) { return blockOf({ }, false, extend); };
    // Expects both the answer and the positions of the blocks that were tested, since a correct
    // answer alone would not show that a block was skipped.
    struct ListCase {
        const char* what;
        std::vector<MediaFileFindConditionBlock> blocks;
        bool expected;
        std::set<int> tested;
    };
    const ListCase cases[] = {
        { "empty list", { }, true, { } },
        { "only empty blocks", { empty(false), empty(true) }, true, { } },
        { "true OR b1 AND b2 is b2", { probed(0, holds(), true), probed(1, holds(), false), probed(2, fails(), true) },
            false, { 0, 2 } },
        { "false AND b1 OR b2 is b2", { probed(0, fails(), false), probed(1, holds(), true), probed(2, holds(), true) },
            true, { 0, 2 } },
        { "false AND b1", { probed(0, fails(), false), probed(1, holds(), false) }, false, { 0 } },
        { "true OR b1", { probed(0, holds(), true), probed(1, fails(), true) }, true, { 0 } },
        { "true AND b1", { probed(0, holds(), false), probed(1, fails(), true) }, false, { 0, 1 } },
        { "false OR b1", { probed(0, fails(), true), probed(1, holds(), true) }, true, { 0, 1 } },
        { "no precedence: (true OR b1) AND b2", { probed(0, holds(), true), probed(1, holds(), false),
            probed(2, fails(), false) }, false, { 0, 2 } },
        { "an empty block is passed over", { probed(0, holds(), false), empty(false), probed(2, fails(), true) },
            false, { 0, 2 } },
        { "a skip passes an empty block it reaches", { probed(0, fails(), false), probed(1, holds(), true),
            empty(true), probed(3, holds(), true) }, true, { 0, 3 } },
    };
    for (const ListCase& test : cases) {
        SCOPED_TRACE(test.what);
        // Every row needs a fresh cache, because all rows use the same probe paths and entries
        // left by one would be counted as tested in the next.
        auto* cache = new Dictionary;
        cache->retain();
        std::vector<MediaFileFindConditionBlock> blocks = test.blocks;
        EXPECT_EQ(photo->testAgainstConditionList(blocks, cache), test.expected);
        std::set<int> tested;
        // Four is the length of the longest list in the table; a longer one needs a higher bound
        // or its last probes go unnoticed.
        for (int index = 0; index < 4; ++index) {
            String key(("PROBE/" + std::to_string(index)).c_str());
            if (Object* entry = cache->object(key)) {
                tested.insert(index);
                // Balances the reference that came with the lookup; the cache keeps its own until
                // it is released.
                entry->release();
            }
        }
        EXPECT_EQ(tested, test.tested);
        cache->release();
    }
}

TEST_F(SearchTest, AnyAndAllBlocksStopAtTheDecidingCondition)
{
    EXPECT_EQ(matching({ blockOf({ fails(), holds() }, true) }), everyItem);
    EXPECT_EQ(matching({ blockOf({ fails(), holds() }, false) }), noItem);
    // The photo fails both conditions, being 640 wide and having no duration above 1. The café
    // item passes on its width of 4000 and the movie on its 61 seconds, so each is let in by a
    // different condition.
    EXPECT_EQ(matching({ blockOf({ conditionOf(StaticMetadata_Width, IsBiggerThan, "1000"),
                  conditionOf(StaticMetadata_Duration, IsBiggerThan, "1") }, true) }),
        (std::set<std::string> { "café", "CLIP É" }));

    // Once a condition decided the block, the keyword condition after it is not resolved.
    auto* cache = new Dictionary;
    cache->retain();
    // The photo does carry the keyword Paris, so the block is true whichever condition is looked
    // at. Only the empty cache tells that the second one was left out.
    std::vector<MediaFileFindConditionBlock> blocks { blockOf({ holds(), keywordsIn("PLACES/PARIS") }, true) };
    EXPECT_TRUE(photo->testAgainstConditionList(blocks, cache));
    EXPECT_EQ(cache->length(), 0);
    cache->release();
}

TEST_F(SearchTest, KeywordConditionsMatchTheEntriesTheirPathNames)
{
    struct KeywordCase {
        const char* what;
        MediaFileFindConditionBlock block;
        std::set<std::string> expected;
    };
    // A path that resolves to no entry adds no requirement, which satisfies an all block but gives
    // an any block nothing to succeed on. A semicolon lists siblings below the same parent:
    // PLACES/PARIS;LONDON asks for Paris and London. In an all block an item needs both, and the
    // photo has only Paris and the café item only London, so none is left. A path that stops at
    // PLACES takes in the entries below it.
    const KeywordCase cases[] = {
        { "a path with no entry holds an all block", blockOf({ keywordsIn("NOWHERE/X") }, false), everyItem },
        { "and fails an any block", blockOf({ keywordsIn("NOWHERE/X") }, true), noItem },
        { "an entry", blockOf({ keywordsIn("PLACES/PARIS") }), { "img_0042" } },
        { "an entry's hierarchy", blockOf({ keywordsIn("PLACES") }), { "img_0042", "café" } },
        { "two siblings, all", blockOf({ keywordsIn("PLACES/PARIS;LONDON") }, false), noItem },
        { "two siblings, any", blockOf({ keywordsIn("PLACES/PARIS;LONDON") }, true), { "img_0042", "café" } },
        { "with synonyms", blockOf({ keywordsIn("SEA/BOATS") }, false, true, 1), { "café", "CLIP É" } },
        { "without synonyms", blockOf({ keywordsIn("SEA/BOATS") }, false, true, 2), { "café" } },
        { "keywords and a field", blockOf({ keywordsIn("SEA/BOATS"), conditionOf(StaticMetadata_Rate, IsEqualTo, "5") }),
            { "café" } },
    };
    for (const KeywordCase& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(matching({ test.block }), test.expected);
    }
}

// The path is the cache key, so testing three items with one cache leaves a single entry. What is
// cached is used without asking the thesaurus again, so a cache must not be kept across a change
// to the thesaurus.
TEST_F(SearchTest, TheKeywordCacheResolvesEachPathOnceAndIsTrusted)
{
    auto* cache = new Dictionary;
    cache->retain();
    std::vector<MediaFileFindConditionBlock> blocks { blockOf({ keywordsIn("PLACES/PARIS") }) };
    EXPECT_EQ(matching(blocks, cache), (std::set<std::string> { "img_0042" }));
    ASSERT_EQ(cache->length(), 1);
    Object* entries = cache->object(String("PLACES/PARIS"));
    ASSERT_NE(entries, nullptr);
    // The cached value is a list of the thesaurus entries the path names, here just Paris.
    EXPECT_EQ(static_cast<List*>(entries)->length(), 1);
    entries->release();

    // A cached empty list stands for the path: the all block then holds for everyone.
    cache->setObject(String("PLACES/PARIS"), new List);
    // The replaced list is empty, which has the same effect as a path without an entry. If the
    // path were resolved afresh, only the photo would match.
    EXPECT_EQ(matching(blocks, cache), everyItem);
    cache->release();
}

TEST_F(SearchTest, TheTextFormNamesFieldsConditionsAndJoins)
{
    // User fields have no built-in name, so the text form takes "Person" from the catalogue passed
    // to it.
    catalogue->userFieldIDs() = { personField };
    catalogue->userFieldNames() = { { personField, String("Person") } };
    std::vector<MediaFileFindConditionBlock> blocks {
        blockOf({ conditionOf(StaticMetadata_Name, Contains, "IMG"), conditionOf(StaticMetadata_Rate, IsBiggerThan, "2") },
            true, false),
        blockOf({ keywordsIn("Places/Paris") }),
    };
    // Within the parentheses the any setting chooses OR, and between the blocks the first one's
    // Extend, false, gives AND. The last block's Extend is true but prints nothing, as no block
    // follows.
    EXPECT_EQ(MediaBrowserFile::conditionListToString(blocks, catalogue).asCString(),
        "(Name Contains IMG OR Rate Is Bigger Than 2) AND (Keywords are in Places/Paris)");

    std::vector<MediaFileFindConditionBlock> others {
        blockOf({ conditionOf(personField, IsEqualTo, "ANNA"), conditionOf(StaticMetadata_CreationDate, Before, "2008") },
            false, true),
        blockOf({ conditionOf(0x010000FF, 42, "x") }),
        blockOf({ }),
    };
    // An unknown field and an unknown condition both print as empty names, while the spaces
    // between the parts remain: "(  x)" is two empty names and the value. An empty block is still
    // printed and joined, although testing a list passes over it.
    EXPECT_EQ(MediaBrowserFile::conditionListToString(others, catalogue).asCString(),
        "(Person Is Equal To ANNA AND Creation Date Is Before 2008) OR (  x) OR ()");
    std::vector<MediaFileFindConditionBlock> none;
    // Without blocks there is no field name to look up, so the text is empty even with a null
    // catalogue.
    EXPECT_EQ(MediaBrowserFile::conditionListToString(none, nullptr).asCString(), "");
}

TEST_F(SearchTest, ASmartGroupHoldsTheMatchingItemsBelowItsSuperGroupOnce)
{
    MediaBrowserGroup* big = smartGroup(catalogue->rootGroup(), "Big", { blockOf({ conditionOf(StaticMetadata_Width,
        IsBiggerThan, "100") }) });
    MediaBrowserGroup* inTrips = smartGroup(trips, "Rated", { blockOf({ conditionOf(StaticMetadata_Rate, IsBiggerThan,
        "0") }) });
    // Nested: its candidates are the items of "Big" and of the groups below it.
    MediaBrowserGroup* bigAndTop = smartGroup(big, "Top", { blockOf({ conditionOf(StaticMetadata_Rate, IsEqualTo, "5") }) });
    // Puts the photo into a second plain group, so "Big" meets it twice among its candidates and
    // must still hold it once. The flag raised on the next line shows that a plain group keeps its
    // content when flagged.
    MediaBrowserGroup* plain = addGroup(catalogue, trips, "Plain", { "/pics/img_0042.jpg" });
    plain->smartRebuild = true;

    catalogue->rebuildSmartFolders();
    EXPECT_EQ(namesIn(big), (std::set<std::string> { "img_0042", "café" }));
    EXPECT_EQ(namesIn(bigAndTop), (std::set<std::string> { "café" }));
    // A rebuild clears the flag, so a later change to the items shows only after it has been
    // raised again.
    EXPECT_FALSE(big->smartRebuild);
    // Below a plain group: reached only when rebuilt directly.
    EXPECT_TRUE(namesIn(inTrips).empty());
    EXPECT_TRUE(inTrips->smartRebuild);
    // Started on the group itself, the rebuild takes its candidates from "Trips": the ratings 3
    // and 5 are both above 0, and the movie lies outside.
    inTrips->rebuildSmartFolder();
    EXPECT_EQ(namesIn(inTrips), (std::set<std::string> { "img_0042", "café" }));
    EXPECT_EQ(namesIn(plain), (std::set<std::string> { "img_0042" }));
    expectCatalogueInvariants(catalogue);

    // Rebuilt again: the same content and the same counts.
    std::vector<int> counts { photo->nGroup, cafe->nGroup, clip->nGroup };
    // Without raising both flags the second pass would skip these groups, and unchanged counts
    // would prove nothing about repeated rebuilding.
    big->smartRebuild = true;
    bigAndTop->smartRebuild = true;
    catalogue->rebuildSmartFolders();
    EXPECT_EQ(namesIn(big), (std::set<std::string> { "img_0042", "café" }));
    EXPECT_EQ(namesIn(bigAndTop), (std::set<std::string> { "café" }));
    EXPECT_EQ((std::vector<int> { photo->nGroup, cafe->nGroup, clip->nGroup }), counts);
    expectCatalogueInvariants(catalogue);
}

TEST_F(SearchTest, AClearFlagLeavesTheGroupAndItsSubgroupsAlone)
{
    MediaBrowserGroup* outer = smartGroup(catalogue->rootGroup(), "Outer", { blockOf({ holds() }) });
    MediaBrowserGroup* inner = smartGroup(outer, "Inner", { blockOf({ holds() }) });
    // The clear flag stops the walk at this group. "Inner" is therefore not reached either, and
    // keeps its own flag for a later pass.
    outer->smartRebuild = false;
    catalogue->rebuildSmartFolders();
    EXPECT_TRUE(namesIn(outer).empty());
    EXPECT_TRUE(namesIn(inner).empty());
    EXPECT_TRUE(inner->smartRebuild);

    // A rebuild that drops items gives their counts back.
    outer->smartRebuild = true;
    // Rebuilding "Outer" goes on into its flagged subgroup, so one call fills both.
    outer->rebuildSmartFolder();
    EXPECT_EQ(namesIn(inner), everyItem);
    outer->conditions = { blockOf({ fails() }) };
    outer->smartRebuild = true;
    outer->rebuildSmartFolder();
    EXPECT_TRUE(namesIn(outer).empty());
    // Only the flag of "Outer" was raised again. "Inner" keeps its three items even though the
    // group above it is now empty.
    EXPECT_EQ(namesIn(inner), everyItem);
    expectCatalogueInvariants(catalogue);

    // Other kinds of group never take smart content.
    trips->conditions = { blockOf({ holds() }) };
    // With a condition that holds for everything, smart treatment would have pulled the movie into
    // "Trips"; the group must still have just its two photos.
    trips->smartRebuild = true;
    trips->rebuildSmartFolder();
    EXPECT_EQ(namesIn(trips), (std::set<std::string> { "img_0042", "café" }));
    expectCatalogueInvariants(catalogue);
}

TEST_F(SearchTest, ASmartGroupFollowsChangedItemsArrivedPreviewsAndMetadata)
{
    MediaBrowserGroup* wide = smartGroup(catalogue->rootGroup(), "Wide", { blockOf({ conditionOf(StaticMetadata_Width,
        IsBiggerThan, "1000") }) });
    MediaBrowserGroup* lyon = smartGroup(catalogue->rootGroup(), "Lyon", { blockOf({ conditionOf(StaticMetadata_IPTCCity,
        IsEqualTo, "LYON") }) });
    // Raises both flags by hand before each pass, because the pass before cleared them and the
    // test does not count on a changed item to set them.
    auto rebuild = [&] {
        wide->smartRebuild = true;
        lyon->smartRebuild = true;
        catalogue->rebuildSmartFolders();
    };
    rebuild();
    EXPECT_EQ(namesIn(wide), (std::set<std::string> { "café" }));
    EXPECT_TRUE(namesIn(lyon).empty());

    cafe->width = 900;
    rebuild();
    EXPECT_TRUE(namesIn(wide).empty());

    auto* preview = new MediaPreview;
    // Holds the preview for the test while the catalogue receives it; the matching release follows
    // once it has been delivered.
    preview->retain();
    preview->mediaType = MediaTypeMovie;
    preview->width = 1920;
    preview->height = 1080;
    // The preview is matched to its item by path, and its size reaches the movie: 1920 is above
    // 1000, so "Wide" gains it while the café item, now 900 wide, stays out.
    catalogue->previewArrived(clip->url(), preview);
    preview->release();
    rebuild();
    EXPECT_EQ(namesIn(wide), (std::set<std::string> { "CLIP É" }));

    auto* record = new MBMetadata;
    record->fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey(String("Lyon"));
    auto* message = new MBMetadataMessage;
    // Records in a message are filed under the ID of the item they belong to. This one replaces
    // the photo's city Paris, and "Lyon" then matches the folded value LYON.
    message->add(photo->urlID(), record);
    catalogue->receiveMetadata(message);
    // The message belongs to the test, but the record in it is not deleted here. The query below
    // still reads the city after the message is gone.
    delete message;
    rebuild();
    EXPECT_EQ(namesIn(lyon), (std::set<std::string> { "img_0042" }));
    expectCatalogueInvariants(catalogue);
}

// A smart group tests its items with one prepared list, which answers for a text once per distinct
// value: items that share a value, lack it or differ only in case and accents must still each
// get their own answer, the one the item alone would get.
TEST_F(SearchTest, ASmartGroupAnswersForSharedValuesAsEachItemAlone)
{
    // Differs from the photo's "Anna" only in case, so the two are distinct stored values that
    // must give the same folded answer. The movie has no such value at all.
    cafe->userMetadata[personField] = MBMetadata::stringToKey(String("anna"));
    // Both records are replaced as a whole, so the keywords are given again. The movie now shares
    // the city Paris with the photo, which puts one stored value on two items.
    attachRecord(cafe, { { StaticMetadata_IPTCCity, "Kraków" } }, { "Boats", "London" });
    attachRecord(clip, { { StaticMetadata_IPTCCity, "Paris" } }, { "Ships" });
    // Lacking a value is an answer too: the movie has no Person, so it is empty and does not
    // contain NN. A city has no leading number and counts as 0, which is below 1 for all three.
    const ConditionCase cases[] = {
        { "user text shared across case", personField, IsEqualTo, "ANNA", { "img_0042", "café" } },
        { "user text lacking", personField, IsEmpty, "", { "CLIP É" } },
        { "user text not contained", personField, DoesNotContain, "NN", { "CLIP É" } },
        { "record text shared", StaticMetadata_IPTCCity, BeginsWith, "PAR", { "img_0042", "CLIP É" } },
        { "record text, accent folded", StaticMetadata_IPTCCity, IsEqualTo, "KRAKOW", { "café" } },
        { "record text ends, accent folded", StaticMetadata_IPTCCity, EndsWith, "KOW", { "café" } },
        { "record text as a number", StaticMetadata_IPTCCity, IsSmallerThan, "1", everyItem },
        { "record text as a date", StaticMetadata_IPTCCity, After, "2008", noItem },
        { "type shared", StaticMetadata_Type, Contains, "AG", { "img_0042", "café" } },
        { "type not shared", StaticMetadata_Type, BeginsWith, "MOV", { "CLIP É" } },
    };
    for (const ConditionCase& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<MediaFileFindConditionBlock> blocks { blockOf({ conditionOf(test.field, test.condition, test.value) }) };
        MediaBrowserGroup* group = smartGroup(catalogue->rootGroup(), test.what, blocks);
        group->rebuildSmartFolder();
        EXPECT_EQ(namesIn(group), test.expected);
        // The same list is tested item by item and must agree with the group, so a wrong answer
        // carried from one item to another would show as a difference.
        EXPECT_EQ(matching(blocks), test.expected);
    }
    expectCatalogueInvariants(catalogue);
}

TEST_F(SearchTest, ARebuildKeepsDropsAndAddsItemsInOnePass)
{
    clip->width = 1920;
    MediaBrowserGroup* wide = smartGroup(catalogue->rootGroup(), "Wide", { blockOf({ conditionOf(StaticMetadata_Width,
        IsBiggerThan, "1000") }) });
    wide->rebuildSmartFolder();
    // Must hold before going on, as at() below throws when the movie is not in the group.
    ASSERT_EQ(namesIn(wide), (std::set<std::string> { "café", "CLIP É" }));
    MediaBrowserFile* kept = wide->content.at(clip->urlID());

    // One item now enters and one leaves, 2000 against 900, while the movie stays at 1920. The
    // single rebuild has to handle all three cases.
    photo->width = 2000;
    cafe->width = 900;
    wide->smartRebuild = true;
    wide->rebuildSmartFolder();
    EXPECT_EQ(namesIn(wide), (std::set<std::string> { "img_0042", "CLIP É" }));
    // The group must still hold the very same object under this ID, not an equal copy.
    EXPECT_EQ(wide->content.at(clip->urlID()), kept);
    // Leaving "Wide" takes back the count that joining it added, so only the membership in "Trips"
    // is left.
    EXPECT_EQ(cafe->nGroup, 1);
    expectCatalogueInvariants(catalogue);
}
