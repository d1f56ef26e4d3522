/*
 * Drives the browser's preview grid over a small catalogue and compares what it shows, counts,
 * selects, rates and plays with expected text. FakeSources stands between test and grid: a test
 * sets its public fields as input, has the grid rebuild with calibrate(), then reads
 * displayFiles() through shown() or the calls FakeSources recorded. Sort mode, search text,
 * orientation and rejected switch stay in the grid and its controls from one rebuild to the next,
 * so the table-driven tests set them again as they need them. GridSelectionTest adds a window and
 * a list view on top of the same fixture for the tests that select.
 */
#include "BatchJobRecorder.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/CatalogTestSupport.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "thesaurus/MBThesaurus.h"
#include "core/UndoManager.h"
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// The folders panel, the search pane and the status line as the grid sees them.
class FakeSources : public MBPreviewContentSources {
public:
    // The rows are positions in the list that groups() returns, so in this fixture 0 is Trips, 1
    // is Family and 2 is Smart.
    void folderSelection(std::set<int>& selected) override { selected = rows; }
    // The level getters hand out a reference the caller has to release, while groups() below
    // returns bare pointers that the caller must not release.
    MediaBrowserGroup* currentLevel() override { return retained(level); }
    MediaBrowserGroup* currentSelectedLevel() override { return retained(selectedLevel); }
    std::vector<MediaBrowserGroup*> groups() override { return listed; }
    void gradConditions(std::vector<MediaFileFindConditionBlock>& blocks) override { blocks = conditions; }
    // The conditions passed in are ignored: an item matches when its path contains conditionMatch,
    // with find() giving a position of 0 or more for a hit.
    bool testAgainstConditionList(MediaBrowserFile* item, std::vector<MediaFileFindConditionBlock>&, Dictionary*) override
    {
        return item->url().find(String(conditionMatch)) >= 0;
    }
    void displayTitleMessage(const String& text, int) override { status = text.asCString(); }
    // Stores the display name, which for /m/a.jpg is "a", so tests compare plays with the same
    // names that shown() yields.
    void displayFile(MediaBrowserFile* item) override { played.push_back(item->displayName().asCString()); }
    void togglePlayback() override { ++toggles; }
    void applyStarsToSelection(int stars) override { rated.push_back(stars); }
    // Calls are appended with a trailing space, so several of them would read as one sequence,
    // such as "open reveal ".
    void openOrRevealSelection(bool open) override { opened += open ? "open " : "reveal "; }

    // Passes null through, since a test may leave level or selectedLevel unset.
    static MediaBrowserGroup* retained(MediaBrowserGroup* group)
    {
        if (group)
            group->retain();
        return group;
    }

    std::set<int> rows;
    MediaBrowserGroup* level { nullptr };
    MediaBrowserGroup* selectedLevel { nullptr };
    std::vector<MediaBrowserGroup*> listed;
    std::vector<MediaFileFindConditionBlock> conditions;
    // A search condition stand-in: the path holds this text.
    const char* conditionMatch { "" };
    std::string status;
    std::vector<std::string> played;
    int toggles { 0 };
    std::vector<int> rated;
    std::string opened;
};

// One row of the fixture's table. A rate of -1 marks a rejected item and 0 an unrated one; codec
// goes to the sound or the video codec depending on type.
struct Properties {
    const char* path;
    int type;
    int rate;
    int width, height;
    int64_t size;
    const char* codec;
};

// root
//   Trips: a.jpg, clip.mov
//     Sub: b.pdf, song.mp3
//   Family: a.jpg, bad.jpg (rejected), Élan.jpg
//   Smart (smart group): clip.mov
class GridContentTest : public testing::Test {
protected:
    // The catalogue must be current and marked loaded before groups are added and the grid is
    // used. The rows have to be filled in after the groups, because itemOf() finds the items that
    // addGroup() brought in.
    void SetUp() override
    {
        MediaServer::cleanup();
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        MediaBrowserGroup* root = catalogue->rootGroup();
        // /m/a.jpg is named again under Family, so selecting both groups gathers the same item
        // twice and the grid has to drop one of the two.
        trips = addGroup(catalogue, root, "Trips", { "/m/a.jpg", "/m/clip.mov" });
        addGroup(catalogue, trips, "Sub", { "/m/b.pdf", "/m/song.mp3" });
        // The escapes are the two UTF-8 bytes of É. A hex escape runs on over any following hex
        // digit, so this spelling works because "l" is not one; a name going on with a to f or a
        // digit would need the literal split.
        family = addGroup(catalogue, root, "Family", { "/m/a.jpg", "/m/bad.jpg", "/m/\xC3\x89lan.jpg" });
        addGroup(catalogue, root, "Smart", { "/m/clip.mov" }, SMARTGROUP);
        // The numbers differ enough to give each sort its own order: sizes run b 100, a 500, song
        // 3000, clip 9000, and surfaces song 0, Élan 60,000, b 480,000, a 786,432, clip 2,073,600.
        // Changing one shifts the expected lists of several tests.
        const Properties properties[] = {
            { "/m/a.jpg", MediaTypeImage, 2, 1024, 768, 500, "jpeg" },
            { "/m/clip.mov", MediaTypeMovie, 0, 1920, 1080, 9000, "h264" },
            { "/m/b.pdf", MediaTypeDocument, 0, 600, 800, 100, "" },
            { "/m/song.mp3", MediaTypeSound, 5, 0, 0, 3000, "" },
            { "/m/bad.jpg", MediaTypeImage, -1, 640, 480, 50, "jpeg" },
            { "/m/\xC3\x89lan.jpg", MediaTypeImage, 1, 300, 200, 700, "png" },
        };
        for (const Properties& p : properties) {
            MediaBrowserFile* item = itemOf(catalogue, p.path);
            ASSERT_NE(item, nullptr) << p.path;
            item->mediaType = p.type;
            item->rate = p.rate;
            item->width = p.width;
            item->height = p.height;
            item->fileSize = p.size;
            if (p.type == MediaTypeSound)
                item->setSoundCodec(String(p.codec));
            else
                item->setVideoCodec(String(p.codec));
        }
        // Root is the level used when no folder row is selected, and its subgroups, in the order
        // they were added, are what the row numbers point into.
        sources.level = root;
        sources.listed = root->subgroups;
        search = new TextField;
        // The fixture takes its own reference to each control, so they last until TearDown()
        // releases them whatever the grid does with its pointers.
        search->retain();
        orientation = new Button;
        orientation->retain();
        grid.setQuickSearchField(search);
        grid.setSortOrientationButton(orientation);
    }
    // The controls are detached from the grid before they are released, because the grid member
    // itself is destroyed after TearDown() and must not be left with pointers to them.
    void TearDown() override
    {
        grid.setQuickSearchField(nullptr);
        grid.setSortOrientationButton(nullptr);
        search->release();
        orientation->release();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
    }

    // Joins the display names with single spaces in grid order, so one string checks both
    // membership and sorting. The list is read under the grid's lock because the grid hands out
    // its own list.
    std::string shown()
    {
        std::string names;
        grid.lock();
        for (MediaBrowserFile* item : grid.displayFiles())
            names.append(names.empty() ? "" : " ").append(item->displayName().asCString());
        grid.unlock();
        return names;
    }
    MediaBrowserFile* item(const char* path) { return itemOf(catalogue, path); }

    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* trips { nullptr };
    MediaBrowserGroup* family { nullptr };
    FakeSources sources;
    // Declared after sources because it keeps a pointer to it: members are built in order and
    // destroyed in reverse, so sources outlives the grid.
    MBPreviewController grid { &sources };
    TextField* search { nullptr };
    Button* orientation { nullptr };
};

TEST_F(GridContentTest, GatheringFilteringAndSorting)
{
    // One rebuild with its inputs and expected result. An empty status means the status line is
    // not compared for that case.
    struct Case {
        const char* what;
        std::set<int> rows;
        const char* search;
        int sortMode;
        bool inverse;
        bool showRejected;
        std::string expected;
        std::string status;
    };
    // Rejected items are counted apart from the search: "mov" matches clip alone, yet the status
    // still reads "1 Clip / 1 Rejected" for bad.jpg. With the rejected shown, bad counts in both
    // numbers, giving 3 Clips and 1 Rejected for Family. Trips holds no rejected item, and there
    // the rejected part is left out. "1024" finds a by its width, while "1024x" finds nothing, so
    // width and height are not searched as one joined text.
    const Case cases[] = {
        // Capital accented letters are not folded: they sort after the plain letters.
        { "two groups sharing an item list it once", { 0, 1 }, "", SortByName, false, false,
            "a b clip song \xC3\x89lan", "5 Clips / 1 Rejected  (1 Movie, 1 Sound, 2 Images, 1 Document)" },
        { "rejected items shown and still counted", { 1 }, "", SortByName, false, true, "a bad \xC3\x89lan",
            "3 Clips / 1 Rejected  (3 Images)" },
        { "name descending", { 0 }, "", SortByName, true, false, "song clip b a", "4 Clips  (1 Movie, 1 Sound, 1 Image, 1 Document)" },
        { "no folder selected: the current level", {}, "", SortByPath, false, false, "a b clip song \xC3\x89lan",
            "5 Clips / 1 Rejected  (1 Movie, 1 Sound, 2 Images, 1 Document)" },
        { "selected rows outside the list are ignored", { 1, 7 }, "", SortByName, false, false, "a \xC3\x89lan",
            "2 Clips / 1 Rejected  (2 Images)" },
        { "type order", { 0 }, "", SortByType, false, false, "a clip song b", "" },
        { "file size descending", { 0 }, "", SortByFileSize, true, false, "clip song a b", "" },
        { "surface size", { 0, 1 }, "", SortBySurfaceSize, false, false, "song \xC3\x89lan b a clip", "" },
        { "rate", { 0, 1 }, "", SortByRate, false, true, "bad b clip \xC3\x89lan a song", "" },
        { "codec, plain code-unit order", { 1 }, "", SortByCodec, false, false, "a \xC3\x89lan", "" },
        { "quick search on a type name", {}, "mov", SortByName, false, false, "clip", "1 Clip / 1 Rejected  (1 Movie)" },
        { "quick search on a codec, any case", {}, "PNG", SortByName, false, false, "\xC3\x89lan", "" },
        { "quick search on a pixel size", {}, "1024", SortByName, false, false, "a", "" },
        { "a pixel size and a letter", {}, "1024x", SortByName, false, false, "", "" },
        { "quick search on a date, separators included", {}, "0.0 0:", SortByName, false, false,
            "a b clip song \xC3\x89lan", "" },
        { "a small accent finds its capital", {}, "\xC3\xA9lan", SortByName, false, false, "\xC3\x89lan",
            "1 Clip / 1 Rejected  (1 Image)" },
        { "quick search finding nothing", {}, "zzz", SortByName, false, false, "", "0 Clips / 1 Rejected" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sources.rows = c.rows;
        search->setStringValue(String(c.search), 0, false);
        grid.setSortMode(c.sortMode);
        // The button held down means descending order.
        orientation->setDown(c.inverse, false);
        grid.setShowRejected(c.showRejected);
        // The first argument lets the grid skip the rebuild when the folders selection has not
        // changed, and the second keeps the selection; both are false here so that each case is
        // rebuilt afresh.
        grid.calibrate(false, false);
        EXPECT_EQ(shown(), c.expected);
        if (!c.status.empty()) {
            EXPECT_EQ(sources.status, c.status);
        }
    }
}

// The quick search answers for each interned value and keyword once per rebuild: items that
// share one, and items whose values differ, must each still be found by their own.
TEST_F(GridContentTest, QuickSearchFindsSharedAndOwnMetadataValues)
{
    // Strings are interned to keys, so a.jpg and clip.mov hold the very same value, while "harbour
    // walk" below is a value of its own that merely begins alike. "harb" must find all three items
    // and "walk" just the song.
    long long harbour = MBMetadata::stringToKey(String("Harbour"));
    item("/m/a.jpg")->userMetadata[1] = harbour;
    item("/m/clip.mov")->userMetadata[1] = harbour;
    auto* record = new MBMetadata;
    record->fields[0x02000005] = MBMetadata::stringToKey(String("harbour walk"));
    record->keywords.insert(MBThesaurus::stringToKey(String("Boats")));
    item("/m/song.mp3")->setMetadata(record);
    // Gives up the reference that new returned, once the record is attached to its item.
    record->release();
    auto* other = new MBMetadata;
    other->keywords.insert(MBThesaurus::stringToKey(String("Boats")));
    item("/m/b.pdf")->setMetadata(other);
    other->release();
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = { { "harb", "a clip song" }, { "walk", "song" }, { "boat", "b song" }, { "ships", "" } };
    grid.setSortMode(SortByName);
    for (const auto& c : cases) {
        search->setStringValue(String(c.typed), 0, false);
        grid.calibrate(false, false);
        EXPECT_EQ(shown(), c.shown) << c.typed;
    }
}

// The quick search answers the items the catalogue's search index holds from the index, and
// narrows a text that only grew to the items shown last: each step must show what searching
// every item itself shows, through changes made under the catalogue's lock, records that come
// or are replaced without it, and an item the index does not hold.
TEST_F(GridContentTest, QuickSearchFromTheIndexFindsWhatEachItemWouldShow)
{
    // Wraps a change so that it runs under the catalogue's lock. Nothing happens while the table
    // is built; the change runs when the loop calls step.change().
    auto locked = [this](std::function<void()> change) { return underCatalogueLock(catalogue, std::move(change)); };
    // Builds a record with an optional field value and an optional keyword, null leaving either
    // out. The caller owns the result, and attach() below releases that reference after handing
    // the record to the item.
    auto recordOf = [](const char* field, const char* keyword) {
        auto* record = new MBMetadata;
        if (field)
            record->fields[0x02000005] = MBMetadata::stringToKey(String(field));
        if (keyword)
            record->keywords.insert(MBThesaurus::stringToKey(String(keyword)));
        return record;
    };
    auto attach = [this](const char* path, MBMetadata* record) {
        item(path)->setMetadata(record);
        record->release();
    };
    // Created outside any group, so it is unknown to the grid until a later step puts it into
    // Family's content.
    MediaBrowserFile* loose = newItem("/x/loose.jpg");
    loose->retain();
    loose->mediaType = MediaTypeImage;
    // Taken by reference because the later steps change the catalogue's own filter through it.
    MediaLibraryDisplayFilter& filter = catalogue->displayFilter();
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* typed;
        bool showRejected;
        const char* shown;
    };
    // The steps build on one another and cannot be reordered: later ones rely on earlier renames,
    // records and the item added to Family, and the narrowing ones on the text typed just before.
    // "10" matches a by its width 1024 and clip by its height 1080, "102" leaves a, and "102x"
    // leaves nothing. After "images hidden" has shown nothing for "jp", the next step types the
    // longer "jpg" with the filter cleared; narrowing from that empty list would wrongly stay
    // empty, so a changed filter or rejected switch must lead to a full search.
    const Step steps[] = {
        { "a codec, any case", [] {}, "JPEG", false, "a" },
        { "the rejected item shown", [] {}, "jpeg", true, "a bad" },
        { "a type name or a path", [] {}, "mov", false, "clip" },
        { "a type name", [] {}, "IMAG", false, "a \xC3\x89lan" },
        { "a name, any case", [] {}, "CLIP", false, "clip" },
        { "sizes", [] {}, "10", false, "a clip" },
        { "sizes, narrowed", [] {}, "102", false, "a" },
        { "a size and a letter", [] {}, "102x", false, "" },
        { "a size or a name", [] {}, "3", false, "song \xC3\x89lan" },
        { "a capital accent", [] {}, "\xC3\x89LAN", false, "\xC3\x89lan" },
        { "a small accent finds its capital", [] {}, "\xC3\xA9lan", false, "\xC3\x89lan" },
        { "a date, separators included", [] {}, "0.0 0:", false, "a b clip song \xC3\x89lan" },
        { "values and keywords", locked([&] {
              // Three ways to carry a searchable text: a value set by the user, a record's field
              // and a record's keyword. "harb" reaches a and song, and the keyword on b answers
              // the following step.
              item("/m/a.jpg")->userMetadata[1] = MBMetadata::stringToKey(String("Harbour"));
              attach("/m/song.mp3", recordOf("harbour walk", nullptr));
              attach("/m/b.pdf", recordOf(nullptr, "Boats"));
          }),
            "harb", false, "a song" },
        { "a keyword", [] {}, "boat", false, "b" },
        { "a record that came after the index", [&] { attach("/m/\xC3\x89lan.jpg", recordOf("quay", nullptr)); },
            "qua", false, "\xC3\x89lan" },
        { "narrowed to it", [] {}, "quay", false, "\xC3\x89lan" },
        { "a record replaced", [&] { attach("/m/song.mp3", recordOf("pier", nullptr)); }, "harb", false, "a" },
        { "the new record", [] {}, "pier", false, "song" },
        { "renamed, an accent folded", locked([&] { item("/m/b.pdf")->setURL(String("/m/caf\xC3\xA9.pdf"), false); }),
            "CAFE", false, "caf\xC3\xA9" },
        { "a codec changed", locked([&] { item("/m/a.jpg")->setVideoCodec(String("webp")); }), "WEB", false, "a" },
        { "an item the index does not hold", locked([&] { family->content[loose->urlID()] = loose; }), "loo", false,
            "loose" },
        { "narrowed, the item the index does not hold", [] {}, "loos", false, "loose" },
        { "widened", [] {}, "jp", false, "a loose \xC3\x89lan" },
        { "images hidden", locked([&] { filter[MediaLibraryDisplayType { MediaTypeImage, false }]; }), "jp", false,
            "" },
        { "all shown again", locked([&] { filter.clear(); }), "jpg", true, "a bad loose \xC3\x89lan" },
        { "narrowed with the rejected item", [] {}, "jpg", true, "a bad loose \xC3\x89lan" },
        { "narrowed without it", [] {}, "bad", false, "" },
    };
    // Records, as a search loads them, so that the index answers: all but Élan's, which comes later.
    for (const char* path : { "/m/a.jpg", "/m/clip.mov", "/m/b.pdf", "/m/song.mp3", "/m/bad.jpg" })
        attach(path, recordOf(nullptr, nullptr));
    grid.setSortMode(SortByName);
    // Trips and Family together; Smart stays out, and clip is found through Trips.
    sources.rows = { 0, 1 };
    // The change comes before the switch, the text and the rebuild, so each result reflects the
    // state after it. The catalogue is not reset between steps.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        grid.setShowRejected(step.showRejected);
        search->setStringValue(String(step.typed), 0, false);
        grid.calibrate(false, false);
        EXPECT_EQ(shown(), step.shown);
    }
}

TEST_F(GridContentTest, RebuildsSortItemsRenamedOrAddedSinceTheLastOne)
{
    // Each step changes the items between two rebuilds of the same groups in the same order.
    struct Step {
        const char* what;
        std::function<void()> change;
        int sortMode;
        bool inverse;
        std::string expected;
    };
    // The first rename keeps the length, song to alto, so comparing lengths alone would miss it
    // and leave the item at its old place. zz9 sorts before zz10, by name and by path alike:
    // digits are compared as numbers, where a plain character order would put zz10 first. The last
    // step looks the item up as /m/alto.mp3, the path that the second step gave it.
    const Step steps[] = {
        { "as loaded", [] {}, SortByName, false, "a b clip song \xC3\x89lan" },
        { "a rename to a name of the same length", [this] { item("/m/song.mp3")->setURL(String("/m/alto.mp3"), false); },
            SortByName, false, "a alto b clip \xC3\x89lan" },
        { "a rename to a longer name", [this] { item("/m/b.pdf")->setURL(String("/m/zz10.pdf"), false); }, SortByName,
            false, "a alto clip zz10 \xC3\x89lan" },
        { "an item added to a shown group", [this] { addGroup(catalogue, trips, "More", { "/m/zz9.jpg" }); },
            SortByName, false, "a alto clip zz9 zz10 \xC3\x89lan" },
        { "descending", [] {}, SortByName, true, "\xC3\x89lan zz10 zz9 clip alto a" },
        { "by path", [] {}, SortByPath, false, "a alto clip zz9 zz10 \xC3\x89lan" },
        { "a rename by path", [this] { item("/m/alto.mp3")->setURL(String("/m/d.mp3"), false); }, SortByPath, false,
            "a clip d zz9 zz10 \xC3\x89lan" },
    };
    sources.rows = { 0, 1 };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Renames go to the items directly and the grid is not told of them, so the rebuild itself
        // has to notice that an earlier order no longer holds.
        step.change();
        grid.setSortMode(step.sortMode);
        orientation->setDown(step.inverse, false);
        grid.calibrate(false, false);
        EXPECT_EQ(shown(), step.expected);
    }
}

// Records which items' metadata a rebuild asks to have loaded at once.
class RequestRecordingStore : public MBMetadataDatabase {
public:
    // Creating the store is enough to make it the main metadata database, which the grid's
    // requests then go to.
    RequestRecordingStore() { setMainDatabase(this); }
    void setMetadataForURL(int, MBMetadata*) override { }
    // Notes the request and loads nothing, so the items still lack their metadata at the next
    // search and the same set is asked for again.
    void requireMetadataNow(const std::set<int>& urlIDs) override { requested.push_back(urlIDs); }
    std::vector<std::set<int>> requested;
};

TEST_F(GridContentTest, ASearchLoadsTheMissingMetadataOfTheItemsBelowPlainGroupsAtOnce)
{
    // Trips gains a disk folder with a subfolder of its own.
    MediaBrowserGroup* disk = addGroup(catalogue, trips, "Disk", { "/m/disk.jpg" }, DISKGROUP);
    // Deeper lies below a disk folder rather than a plain group, which keeps deep.jpg out of the
    // request although it is still gathered and shown.
    addGroup(catalogue, disk, "Deeper", { "/m/deep.jpg" });
    item("/m/disk.jpg")->mediaType = MediaTypeImage;
    item("/m/deep.jpg")->mediaType = MediaTypeImage;
    auto* record = new MBMetadata;
    // An empty record is enough: what counts is that the item has one, not what is in it.
    item("/m/a.jpg")->setMetadata(record);
    item("/m/b.pdf")->mediaType = MediaTypeNotImported;
    auto idOf = [this](const char* path) { return item(path)->urlID(); };
    // Neither the item with a record, nor the one not imported, nor those below the disk folder's own.
    const std::set<int> expected = { idOf("/m/clip.mov"), idOf("/m/song.mp3"), idOf("/m/disk.jpg") };
    auto* store = new RequestRecordingStore;
    sources.rows = { 0 };
    struct Case {
        const char* search;
        std::vector<std::set<int>> requested;
    };
    // Without search text no metadata is needed and nothing is requested. With text there is
    // exactly one request holding the whole set, whether the search then finds something ("jpg")
    // or not ("zzz").
    const Case cases[] = { { "", {} }, { "zzz", { expected } }, { "jpg", { expected } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        store->requested.clear();
        search->setStringValue(String(c.search), 0, false);
        grid.calibrate(false, false);
        EXPECT_EQ(store->requested, c.requested);
    }
    // Every item below the disk folder is still shown.
    EXPECT_EQ(shown(), "a deep disk");
    // Comes after the last read of store, which must not be used once the database has been
    // cleaned up.
    MBMetadataDatabase::cleanup();
}

TEST_F(GridContentTest, ManualOrderPutsPositionedItemsFirstWhateverTheOrientation)
{
    // Positions are stored on the item under the group's sorter id, so an item that lies in
    // several groups can have its own place in each.
    int sorter = trips->gragGroupSorterID();
    item("/m/clip.mov")->changeManualPositions()[sorter] = 0;
    item("/m/a.jpg")->changeManualPositions()[sorter] = 1;
    sources.rows = { 0 };
    // Manual order needs the group whose positions apply, and the grid gets it from the selected
    // level rather than from the rows.
    sources.selectedLevel = trips;
    grid.setSortMode(SortManually);
    for (bool inverse : { false, true }) {
        orientation->setDown(inverse, false);
        grid.calibrate(false, false);
        // The others follow in gathering order: the subgroup first, by URL id.
        EXPECT_EQ(shown(), "clip a b song");
    }
}

TEST_F(GridContentTest, LockedGroupsLastImportAndSmartGroups)
{
    sources.rows = { 0 };
    // Locked groups take the place of the folders selection: row 0 is Trips, yet Family's items
    // are shown, with bad left out as rejected.
    grid.setLockedGroups({ family });
    family->retain();
    grid.calibrate(false, false);
    EXPECT_EQ(shown(), "a \xC3\x89lan");

    // The last import wins over the locked groups and the folders selection.
    MediaBrowserFile* song = item("/m/song.mp3");
    song->retain();
    catalogue->itsLastImportFiles()[song->urlID()] = song;
    grid.setDisplayLastImportMode(true);
    grid.calibrate(false, false);
    EXPECT_EQ(shown(), "song");
    grid.setDisplayLastImportMode(false);
    family->release();
    grid.setLockedGroups({});

    // A single smart group shows its content; searched, the level it lies in.
    sources.rows = { 2 };
    grid.calibrate(false, false);
    EXPECT_EQ(shown(), "clip");
    MediaFileFindConditionBlock block;
    // The block carries one default condition so that the grid has something to search by;
    // FakeSources then decides on the path alone. Searching from root finds a, bad and Élan, of
    // which bad is hidden as rejected, while clip, the smart group's own content, does not match.
    block.Conditions.emplace_back();
    sources.conditions = { block };
    sources.conditionMatch = ".jpg";
    grid.calibrate(false, false);
    EXPECT_EQ(shown(), "a \xC3\x89lan");
}

TEST_F(GridContentTest, TheDisplayFilterHidesKindsAndCodecs)
{
    sources.rows = { 0, 1 };
    MediaLibraryDisplayFilter& filter = catalogue->displayFilter();
    // The image entry decides by codec: jpeg is on and png is off, so a stays and Élan goes. The
    // sound entry is switched off as a whole and hides song. Movies and documents have no entry
    // and are shown.
    filter[MediaLibraryDisplayType { MediaTypeImage, true }] = { MediaLibraryDisplayCodec { String("png"), false },
        MediaLibraryDisplayCodec { String("jpeg"), true } };
    filter[MediaLibraryDisplayType { MediaTypeSound, false }] = {};
    grid.calibrate(false, false);
    EXPECT_EQ(shown(), "a b clip");
    // Items hidden by the filter drop out of the counts altogether, unlike the rejected one, which
    // is still reported.
    EXPECT_EQ(sources.status, "3 Clips / 1 Rejected  (1 Movie, 1 Image, 1 Document)");
}

// An item whose first read is under way has no kind yet: it is counted under none, never as
// "Not Imported"; one whose read ended without a kind (or that a catalogue file brought so) is.
// Once a preview brings the kind, a new one or one the cache held already, the status line
// counts it so without another rebuild.
TEST_F(GridContentTest, TheStatusLineCountsKindsAgainAsPreviewsArrive)
{
    struct Case {
        bool readPending;
        const char* before;
    };
    // The total stays at 5 in both cases. With the read pending, the kinds add up to 4, since
    // a.jpg belongs to none of them yet.
    const Case cases[] = {
        { true, "5 Clips / 1 Rejected  (1 Movie, 1 Sound, 1 Image, 1 Document)" },
        { false, "5 Clips / 1 Rejected  (1 Movie, 1 Sound, 1 Image, 1 Not Imported, 1 Document)" },
    };
    sources.rows = { 0, 1 };
    MediaBrowserFile* picture = item("/m/a.jpg");
    // The real kind is kept because each of the four rounds overwrites it first and puts it back
    // later as the arriving preview's result.
    int kind = picture->mediaType;
    for (const Case& c : cases)
    for (bool cached : { false, true }) {
        SCOPED_TRACE(std::string(c.readPending ? "read under way" : "read without a kind")
            + (cached ? ", a cached preview" : ", a new preview"));
        picture->mediaType = MediaTypeNotImported;
        picture->firstReadPending = c.readPending;
        grid.calibrate(false, false);
        EXPECT_EQ(sources.status, c.before);
        // Counts again only after something was reported as arrived, so calling it with no news
        // must leave the line alone.
        grid.refreshStaleSummary();
        EXPECT_EQ(sources.status, c.before) << "nothing arrived: nothing is counted again";
        // The kind has to be in place before the notification and the refresh, because the recount
        // reads it from the item.
        picture->mediaType = kind;
        picture->firstReadPending = false;
        if (cached)
            grid.notifyItemChanged();
        else
            grid.notifyPreviewArrived(picture->urlID());
        grid.refreshStaleSummary();
        EXPECT_EQ(sources.status, "5 Clips / 1 Rejected  (1 Movie, 1 Sound, 2 Images, 1 Document)");
    }
}

TEST_F(GridContentTest, UnknownDateFieldsSortFirstAndLargeSurfacesOrder)
{
    MediaBrowserFile* a = item("/m/a.jpg");
    MediaBrowserFile* b = item("/m/b.pdf");
    MediaBrowserFile* c = item("/m/song.mp3");
    a->creationDate = Date { 1, 2, 2020, 0, 0, 10 };
    b->creationDate = Date { 1, 2, 2020, 0, 0, 11 };
    // The dates differ in their last field alone, 10 against 11, and that must be enough to order
    // them.
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesByCreationDate(a, b));
    EXPECT_FALSE(MBPreviewController::compareDisplayFilesByCreationDate(b, a));
    // An unknown year sorts before every known one; equal to nothing else, the order stays
    // transitive (a date equal to both a and c while a < c would break the sort).
    c->creationDate = Date { 1, 2, 2020, 0, 0, 11 };
    b->creationDate = Date { 1, 2, -1, 0, 0, 11 };
    // b has the later last field, 11 against 10, but its unknown year decides first.
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesByCreationDate(b, a));
    EXPECT_FALSE(MBPreviewController::compareDisplayFilesByCreationDate(a, b));
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesByCreationDate(b, c));
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesByCreationDate(a, c));
    c->creationDate = Date { 1, 2, 2020, 0, 0, -1 };
    // An unknown part sorts first at its own place too: c and a share the year 2020, and -1 comes
    // before 10. Against b, whose year is unknown, c still comes later, as the year is compared
    // before the smaller parts.
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesByCreationDate(c, a));
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesByCreationDate(b, c));
    // Surfaces beyond the int range still order: 50000 x 50000 after 1000 x 1000.
    a->width = a->height = 50000;
    b->width = b->height = 1000;
    // 50000 x 50000 is 2,500,000,000, above the 2,147,483,647 a 32-bit int can hold, so the
    // product has to be formed in a wider type.
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesBySurfaceSize(b, a));
    EXPECT_FALSE(MBPreviewController::compareDisplayFilesBySurfaceSize(a, b));
    a->modifDate = Date { 5, 1, 2021, 0, 0, 0 };
    b->modifDate = Date { 4, 2, 2021, 0, 0, 0 };
    // The month outweighs the day: the fields start with day and month, so this is 5 January
    // before 4 February.
    EXPECT_TRUE(MBPreviewController::compareDisplayFilesByModifDate(a, b));
}

class GridSelectionTest : public GridContentTest {
protected:
    // Adds the list view with the grid as its owner, which the base fixture does without; tests on
    // the base class therefore rebuild with no list view at all.
    void SetUp() override
    {
        GridContentTest::SetUp();
        window = new RootView;
        window->retain();
        window->setFrame({ 0, 0, 800, 600 });
        grid.setListView(ColumnListView::createColumnListView(window, &grid, 40, { 0, 0, 400, 300 }, 0, false, false, nullptr));
    }
    // Undoes SetUp() in reverse: the grid lets go of the list view before the window is released,
    // and the catalogue goes last.
    void TearDown() override
    {
        grid.setListView(nullptr);
        window->release();
        GridContentTest::TearDown();
    }
    // Indices come out of the set in ascending order, so the names read in display order.
    // getFileAtIndex() returns a reference that has to be released for each item.
    std::string selectedNames()
    {
        std::set<int> indices;
        grid.listView()->getMultiSelection(indices);
        std::string names;
        for (int index : indices) {
            MediaBrowserFile* file = grid.getFileAtIndex(index);
            names.append(names.empty() ? "" : " ").append(file->displayName().asCString());
            file->release();
        }
        return names;
    }

    RootView* window { nullptr };
};

TEST_F(GridSelectionTest, NextSelectionOrKeptSelectionAfterARebuild)
{
    sources.rows = { 0 };
    grid.calibrate(false, false);
    ASSERT_EQ(shown(), "a b clip song");

    // bad.jpg is not in Trips, so that id finds no row and just song gets selected. The pending
    // ids are used up by one rebuild, including those that matched nothing.
    std::vector<Object*> next { item("/m/song.mp3"), item("/m/bad.jpg") };
    grid.setNextCalibrateSelection(next);
    grid.calibrate(false, false);
    EXPECT_EQ(selectedNames(), "song");
    EXPECT_TRUE(grid.nextSelectionURLIDs().empty());

    // Kept by identity across another order; the pending ids are dropped.
    grid.setNextCalibrateSelection({ item("/m/a.jpg") });
    grid.setSortMode(SortByFileSize);
    // Asked to keep the selection, the rebuild prefers it to the pending a.jpg. In size order song
    // moves from row 3 to row 2, so keeping the row number would have selected clip.
    grid.calibrate(false, true);
    EXPECT_EQ(shown(), "b a song clip");
    EXPECT_EQ(selectedNames(), "song");
    EXPECT_TRUE(grid.nextSelectionURLIDs().empty());

    // The same folders selection without a search: nothing is rebuilt.
    grid.setSortMode(SortByName);
    // The first argument allows the rebuild to be skipped, so the size order stays although the
    // mode is now by name, and song stays selected although the second argument is false.
    grid.calibrate(true, false);
    EXPECT_EQ(shown(), "b a song clip");
    EXPECT_EQ(selectedNames(), "song");

    // Another folders selection clears the selection.
    sources.rows = { 1 };
    // The changed rows force the rebuild that the previous call skipped, and the name order set
    // earlier takes effect with it.
    grid.calibrate(true, true);
    EXPECT_EQ(shown(), "a \xC3\x89lan");
    EXPECT_EQ(selectedNames(), "");
}

TEST_F(GridSelectionTest, TheSortModeDecidesWhetherItemsMayBeDroppedIntoTheGrid)
{
    grid.setSortMode(SortManually);
    grid.updateSortMode();
    // dropFlags is keyed by the type of what is dragged, here the items' own type.
    EXPECT_EQ(grid.listView()->dropFlags[MediaBrowserFile::classTypeAsID()], 0x20);
    grid.setSortMode(SortByName);
    grid.updateSortMode();
    // No flags left for items: they cannot be dropped.
    EXPECT_EQ(grid.listView()->dropFlags[MediaBrowserFile::classTypeAsID()], 0);
    // Turning off drops of items must leave the entries of other types as they are.
    EXPECT_EQ(grid.listView()->dropFlags[fourCC("THET")], 2);
}

TEST_F(GridSelectionTest, SteppingTheSelection)
{
    sources.rows = { 0 };
    grid.calibrate(false, false);
    ASSERT_EQ(shown(), "a b clip song");
    struct Case {
        const char* what;
        int from;
        int step; // -1, 0, +1 for advanceSelection; 2 next, -2 previous
        std::string selected;
    };
    // advanceSelection() treats no selection as row 0 and then clamps to 0..3: forward from
    // nothing is 0 + 1, so "b", and forward from 3 stays at 3. nextSelection() and
    // previousSelection() wrap instead, so 3 goes to 0 and 0 to 3, and from nothing they start at
    // the first and the last row.
    const Case cases[] = {
        { "forward from nothing skips the first", -1, 1, "b" },
        { "backward from nothing", -1, -1, "a" },
        { "nowhere from nothing", -1, 0, "a" },
        { "forward stops at the end", 3, 1, "song" },
        { "backward stops at the start", 0, -1, "a" },
        { "next from nothing", -1, 2, "a" },
        { "next wraps", 3, 2, "a" },
        { "previous from nothing", -1, -2, "song" },
        { "previous wraps", 0, -2, "song" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from < 0)
            grid.listView()->deselectAll();
        else
            grid.listView()->setSelection(c.from);
        sources.played.clear();
        if (c.step == 2)
            grid.nextSelection();
        else if (c.step == -2)
            grid.previousSelection();
        else
            grid.advanceSelection(c.step);
        EXPECT_EQ(selectedNames(), c.selected);
        // Exactly one item is played per call, also when the selection does not move, as at either
        // end.
        ASSERT_EQ(sources.played.size(), 1u);
        EXPECT_EQ(sources.played[0], c.selected);
    }
}

TEST_F(GridSelectionTest, TheSelectionIsMirroredAsURLIDsAndReadInDisplayOrder)
{
    sources.rows = { 0 };
    grid.calibrate(false, false);
    // Selecting in the list view must update the grid's set of URL ids by itself, with no rebuild
    // in between.
    grid.listView()->setMultiSelection(std::set<int> { 3, 1 });
    EXPECT_TRUE(grid.isURLIDSelected(item("/m/song.mp3")->urlID()));
    EXPECT_TRUE(grid.isURLIDSelected(item("/m/b.pdf")->urlID()));
    EXPECT_FALSE(grid.isURLIDSelected(item("/m/a.jpg")->urlID()));

    std::vector<MediaBrowserFile*> files;
    grid.getFiles(files, true);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], item("/m/b.pdf"));
    EXPECT_EQ(files[1], item("/m/song.mp3"));
    // getFiles() appends to the vector: the two selected items are still in it, and the four shown
    // ones make six. Each entry carries its own reference, so an item that is in twice is released
    // twice.
    grid.getFiles(files, false);
    EXPECT_EQ(files.size(), 6u);
    for (MediaBrowserFile* file : files)
        file->release();

    // Rows run from 0 to 3, so 4 is the first one past the end; it and -1 below must yield null
    // rather than read outside the list.
    MediaBrowserFile* outside = grid.getFileAtIndex(4);
    EXPECT_EQ(outside, nullptr);
    EXPECT_EQ(grid.object(grid.listView(), -1), nullptr);
}

TEST_F(GridSelectionTest, KeysRatePlayAndZoom)
{
    auto* zoom = new Slider;
    zoom->retain();
    grid.setZoomSlider(zoom);
    auto key = [this](const char* text) {
        Event event;
        event.type = KeyDown;
        event.key = String(text);
        grid.notifyKeyDown(grid.listView(), event);
    };
    // Only the digits standing for a rating get through. 7 is too high, "a" is no digit, and the
    // empty text checks that the key's first character is not read blindly.
    for (const char* stars : { "3", "0", "7", "a", "" })
        key(stars);
    EXPECT_EQ(sources.rated, (std::vector<int> { 3, 0 }));
    key(" ");
    EXPECT_EQ(sources.toggles, 1);

    struct Case {
        double from;
        const char* key;
        double to;
    };
    // A key moves the zoom by 0.2 and the result is held within 0 and 1: 0.5 becomes 0.7, while
    // 0.9 and 0.1 stop at the ends.
    for (Case c : { Case { 0.9, "+", 1.0 }, Case { 0.5, "+", 0.7 }, Case { 0.1, "-", 0.0 } }) {
        zoom->setDoubleValue(c.from, 0, false);
        key(c.key);
        EXPECT_NEAR(zoom->doubleValue(0), c.to, 1e-9) << c.from << c.key;
    }
    // Detached before the release, as the grid would otherwise keep a pointer to a slider that is
    // gone.
    grid.setZoomSlider(nullptr);
    zoom->release();

    Event click;
    grid.cellDoubleClicked(grid.listView(), 0, click);
    EXPECT_EQ(sources.opened, "open ");
}

TEST_F(GridContentTest, ClickingAStarRatesTheItemWithAnUndoStep)
{
    Canvas* star = GetDefaultImage(StarImage);
    ASSERT_NE(star, nullptr);
    // The click positions below are worked out for stars 10 wide; with another image size they
    // would miss.
    ASSERT_EQ(star->width(), 10);
    auto* listMode = new Button;
    listMode->retain();
    grid.setTextModeButton(listMode);
    MediaBrowserFile* a = item("/m/a.jpg");
    // Thumbnail cell 300 x 300: stars from x 230, pitch 12, y 278..288. List row 400 x 64: the
    // inner row ends at 394 x 63, stars from x 331, y 48..58.
    struct Case {
        const char* what;
        bool list;
        Rectangle cell;
        int rate;
        int x, y;
        bool consumed;
        int after;
    };
    // A star covers 10 of its 12 pixels and its far edges lie outside: the third spans x 254 to
    // 263, so 263 still hits, whereas x 240 is the gap after the first and y 288 is just below the
    // row. In the 250 wide cell the first star would begin at x 180, so a click at 181 shows that
    // none is there to hit.
    const Case cases[] = {
        { "third star", false, { 0, 0, 300, 300 }, 0, 230 + 24 + 1, 280, true, 3 },
        { "first star of an item rated 1 clears it", false, { 0, 0, 300, 300 }, 1, 230, 278, true, 0 },
        { "the same rating again", false, { 0, 0, 300, 300 }, 3, 230 + 24 + 9, 287, true, 3 },
        { "the gap after the first star", false, { 0, 0, 300, 300 }, 0, 240, 280, false, 0 },
        { "below the stars", false, { 0, 0, 300, 300 }, 0, 231, 288, false, 0 },
        { "a rejected item", false, { 0, 0, 300, 300 }, -1, 231, 280, false, -1 },
        { "a cell too narrow for stars", false, { 0, 0, 250, 300 }, 0, 181, 280, false, 0 },
        { "fifth star of a list row", true, { 0, 0, 400, 64 }, 2, 331 + 48, 50, true, 5 },
        { "a list row too low for stars", true, { 0, 0, 400, 62 }, 2, 331 + 48, 48, false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listMode->setDown(c.list, false);
        // Set directly on the item, so the starting rate leaves no undo step; the dirty mark and
        // the history are cleared next, and whatever is found afterwards comes from the click.
        a->rate = c.rate;
        catalogue->clearDirty();
        BatchJobRecorder jobs;
        UndoManager* history = UndoManager::currentUndoManager();
        history->clearGroup("_MediaLibrary_");
        // Returns true when the click is to be handled further as an ordinary one, and false when
        // a star took it.
        bool passedOn = grid.validateCellClick(nullptr, a, c.cell, c.x, c.y);
        EXPECT_EQ(!passedOn, c.consumed);
        EXPECT_EQ(a->rate, c.after);
        EXPECT_EQ(catalogue->isDirty(), c.consumed);
        // Giving the same rating again still consumes the click, marks the catalogue and leaves an
        // undo step, but writes no metadata, since the value did not change. The writes are
        // compared before undo and redo run, because those change the rate as well.
        EXPECT_EQ(jobs.metadataWrites(), c.consumed && c.after != c.rate ? std::vector<int> { 1 } : std::vector<int> {});
        String name;
        EXPECT_EQ(history->canUndo(&name), c.consumed);
        if (c.consumed) {
            EXPECT_EQ(name, String("Set Rate"));
            history->undo();
            EXPECT_EQ(a->rate, c.rate);
            history->redo();
            EXPECT_EQ(a->rate, c.after);
        }
        // currentUndoManager() returned a reference, which each round gives back.
        history->release();
    }
    UndoManager* history = UndoManager::currentUndoManager();
    // Removes the steps left by the last consumed click before TearDown() releases the catalogue
    // they refer to.
    history->clearGroup("_MediaLibrary_");
    history->release();
    grid.setTextModeButton(nullptr);
    listMode->release();
}

} // namespace
