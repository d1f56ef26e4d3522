/*
 * Fills the search pane's form the way a user would and compares what the grid then shows. Typing
 * or choosing rebuilds the pane's last condition block; the grid reads the blocks through the
 * host, filters the catalogue and sorts the result by name, which is how the expected texts are
 * written. AND and OR add blocks, Back drops the latest, and a smart group can be made from the
 * blocks or fill the form with its own. The current catalogue and the default thesaurus are global
 * and have to be in place before the pane is made.
 */
#include "browser/PaneTestSupport.h"
#include "browser/panes/MBMetadataMenu.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Data.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/PopupButton.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>

using namespace orvel;

namespace {

std::string text(const String& s) { return s.asCString(); }

// Goes through unsigned char because std::tolower is undefined for negative values, which bytes
// above 127 can be in a plain char.
std::string lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The folders panel and the browser as the search pane sees them; the grid reads the pane's
// conditions through it as the browser's sources do.
class SearchHost : public SearchingFolderSources, public MBPaneHost {
public:
    MBPreviewController* previewController() override { return grid; }
    // Gives a group only when exactly one row is selected and it lies within the level's
    // subgroups. The cast turns a negative row into a huge number, so that is refused as well. The
    // group comes with a reference for the caller.
    MediaBrowserGroup* findUniqueSelectedGroup() override
    {
        if (rows.size() != 1 || !level || size_t(*rows.begin()) >= level->subgroups.size())
            return nullptr;
        return retained(level->subgroups[size_t(*rows.begin())]);
    }
    bool hasFolderSelection() override { return !rows.empty(); }
    // Makes no group, just keeps the name and the blocks of the latest call for a test to look at
    // or to put into the smart group itself.
    void newSmartFolder(const String& name, const std::vector<MediaFileFindConditionBlock>& blocks) override
    {
        madeName = text(name);
        made = blocks;
    }
    // The top level is shown by having no row selected, which is how a test can tell that it was
    // asked for.
    void showCatalogueTopLevel() override { rows.clear(); }
    void setSearchTabMarked(bool marked) override { tabMarked = marked; }

    MBPreviewController* grid { nullptr };
    std::string madeName;
    std::vector<MediaFileFindConditionBlock> made;
    bool tabMarked { false };
};

// Reads a thesaurus from text in which tabs give the depth and braces mark a synonym of the
// keyword above. It goes into the default thesaurus, in place of what an earlier call loaded.
void loadThesaurus(const char* tabText)
{
    Data data;
    data.assign(tabText, (long long)std::strlen(tabText));
    MBThesaurus::defaultThesaurus()->tabDeserializeFromStream(data, false);
}

// Under "Trips": boat.jpg (image, 2000 bytes, keyword Boats), ship.mov (movie, 1 500 000 bytes,
// keyword Ships, a synonym of Boats), song.mp3 (sound); "Smart" is a smart group.
class SearchPaneTest : public testing::Test {
protected:
    void SetUp() override
    {
        MediaServer::cleanup();
        // Loaded before the records are made, whose keywords are stored as keys and not as text.
        loadThesaurus("Sea\n\tBoats\n\t\t{Ships}\n");
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        root = catalogue->rootGroup();
        addGroup(catalogue, root, "Trips", { "/m/boat.jpg", "/m/ship.mov", "/m/song.mp3" });
        // Added second, so it is row 1 for the host, with Trips as row 0.
        smart = addGroup(catalogue, root, "Smart", { }, SMARTGROUP);
        // The sizes are far apart or match a typed size exactly: 297 is "0.297 KB" and 2000 is "2
        // kb". This lets a case tell "smaller" from "equal".
        struct Props {
            const char* path;
            int type;
            int64_t size;
            const char* keyword;
        } props[] = {
            { "/m/boat.jpg", MediaTypeImage, 2000, "Boats" },
            { "/m/ship.mov", MediaTypeMovie, 1500000, "Ships" },
            { "/m/song.mp3", MediaTypeSound, 297, nullptr },
        };
        for (const Props& p : props) {
            MediaBrowserFile* item = itemOf(catalogue, p.path);
            item->mediaType = p.type;
            item->fileSize = p.size;
            item->width = p.type == MediaTypeSound ? 0 : 640;
            // The sound gets a record too, but one without keywords.
            auto* record = new MBMetadata;
            if (p.keyword)
                record->keywords.insert(MBThesaurus::stringToKey(String(p.keyword)));
            item->setMetadata(record);
        }
        host.level = root;
        host.rows = { 0 };
        host.grid = &panes.grid;
    }
    void TearDown() override
    {
        // The grid still reads its conditions through the host, so the host has to forget the pane
        // before it is deleted.
        host.search = nullptr;
        delete pane;
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
    }

    // Left to the tests, since one of them takes the current catalogue away first. The host needs
    // the pane as well, because that is where the grid gets the conditions.
    void makePane()
    {
        pane = new MBSearchController(panes.zone, &host);
        host.search = pane;
    }
    // As typing reports it.
    void type(int id, const char* value) { pane->valueFields.at(id)->setStringValue(String(value), 0, true); }
    // As a click on the item with that id in the open pop-up chooses it.
    static void choose(PopupButton* popup, int id)
    {
        // menuSelected takes a place in the list, not an id, so the id is looked up first.
        std::vector<MenuItem> items = popup->items();
        for (size_t index = 0; index < items.size(); ++index) {
            if (items[index].menuID == id) {
                popup->menuSelected(int(index));
                return;
            }
        }
        // An id that is not offered fails the test and leaves the pop-up as it was.
        ADD_FAILURE() << "no item " << id;
    }
    // The title the pop-up's face shows: its item whose id is the value.
    static std::string shownTitle(PopupButton* popup)
    {
        for (const MenuItem& item : popup->items())
            if (item.menuID == int(popup->doubleValue(0)))
                return text(item.titles[0]);
        // No item has the pop-up's value. The empty text matches no title, so the comparison
        // fails.
        return "";
    }
    void condition(int id, int code) { choose(pane->conditionPopups.at(id), code); }
    // Hands the pane the message of a changed control directly, without a mouse event.
    void click(Control* control)
    {
        ControlMessage message(ControlValueChanged, control);
        pane->handle(&message);
    }
    // What the pane would hand to the grid, written out as text, so that a stored value can be
    // looked for in it.
    std::string blocksText()
    {
        std::vector<MediaFileFindConditionBlock> blocks;
        pane->gradConditions(blocks);
        return text(MediaBrowserFile::conditionListToString(blocks, catalogue));
    }

    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* root { nullptr };
    MediaBrowserGroup* smart { nullptr };
    // The host comes before panes, which takes its address when the fixture is made.
    SearchHost host;
    PaneWindow panes { &host, { 0, 0, 500, 600 } };
    MBSearchController* pane { nullptr };
};

TEST(SearchPaneSizes, UnitsBecomeBytesRoundedAfterTheRangeCheck)
{
    // Numbers are read the same way whatever the desktop's locale.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Units count in thousands: 1.5 MB is 1500000, and 0.0015 KB is 1.5 bytes, rounded to 2. Of
    // two sizes the first counts, and a unit without a number is 0. A number outside the range is
    // not multiplied and merely loses its unit: -3KB gives -3, and 99999999 TB keeps the blank
    // before its unit.
    struct Case {
        const char* typed;
        const char* bytes;
    } cases[] = {
        { "1.5 MB", "1500000" }, { "2KB", "2000" }, { "1 TB", "1000000000000" }, { "2048", "2048" },
        { "3KB 2MB", "3000" }, { "0.297 KB", "297" }, { "0.0015 KB", "2" }, { "-3KB", "-3" }, { "MB", "0" },
        { "99999999 TB", "99999999 " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(MBSearchController::sizeInBytes(String(c.typed))), c.bytes) << c.typed;
    // setlocale gives null where the German locale is not installed. The sizes were then read in
    // the locale already in force, and there is nothing to set back.
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST_F(SearchPaneTest, EachConditionOfTheFormFiltersTheGrid)
{
    makePane();
    // The size cases sit close to their limits. "2 kb" is 2000, exactly the size of boat.jpg, so
    // "smaller" finds just the song with 297 bytes. "1.9KB" is 1900, so "bigger" finds the boat
    // again beside the ship. The type is compared by its name, whatever the case of the letters.
    struct Case {
        int field;
        int condition;
        const char* value;
        const char* shown;
    } cases[] = {
        { StaticMetadata_Name, 1, "o", "boat song" },
        { StaticMetadata_Name, 2, "o", "ship" },
        { StaticMetadata_Name, 3, "sh", "ship" },
        { StaticMetadata_Name, 4, "ng", "song" },
        { StaticMetadata_Name, 5, "BOAT", "boat" },
        { StaticMetadata_FileSize, 6, "2 kb", "song" },
        { StaticMetadata_FileSize, 7, "1.9KB", "boat ship" },
        { StaticMetadata_FileSize, 5, "0.297 KB", "song" },
        { StaticMetadata_Width, 7, "100", "boat ship" },
        { StaticMetadata_Type, 5, "movie", "ship" },
    };
    for (const Case& c : cases) {
        // Clearing first leaves a case with its own condition alone. The operator is then chosen
        // while the field is still empty, and must still hold when the text comes.
        click(pane->clearButton);
        condition(c.field, c.condition);
        type(c.field, c.value);
        EXPECT_EQ(panes.shown(), c.shown) << c.field << " " << c.condition << " " << c.value;
    }
    // The last case is still in the form here. A condition in it marks the tab and enables AND;
    // clearing must undo both.
    EXPECT_TRUE(host.tabMarked);
    EXPECT_TRUE(pane->andButton->enabled.load());
    click(pane->clearButton);
    EXPECT_EQ(panes.shown(), "boat ship song");
    EXPECT_FALSE(host.tabMarked);
    EXPECT_FALSE(pane->andButton->enabled.load());
    // The form's text is stored in capitals, as catalogue files hold it: café as CAFE. A text
    // that fold would make find other items stays as typed: "ð" is no "O".
    type(StaticMetadata_Name, "caf\xC3\xA9");
    EXPECT_NE(blocksText().find("Contains CAFE"), std::string::npos) << blocksText();
    type(StaticMetadata_Name, "\xC3\xB0ing");
    EXPECT_NE(blocksText().find("Contains \xC3\xB0ing"), std::string::npos) << blocksText();
}

// Each operator chosen with the mouse is the one the pop-up shows, the one the condition line
// names, the one the grid applies and the one a smart group made of the form keeps; so are the
// match choices.
TEST_F(SearchPaneTest, TheOperatorChosenIsTheOneShownAppliedAndKept)
{
    makePane();
    // For the dates shown is null: the fixture sets no creation dates, so there the operator is
    // checked and the grid's list is not. "Contains" works on numbers by their digits: 640
    // contains 64, and the sound's width of 0 does not.
    struct Case {
        int field;
        int condition;
        const char* title;
        const char* value;
        const char* shown;
    } cases[] = {
        { StaticMetadata_Name, 1, "Contains", "o", "boat song" },
        { StaticMetadata_Name, 2, "Does not contain", "o", "ship" },
        { StaticMetadata_Name, 3, "Begins With", "sh", "ship" },
        { StaticMetadata_Name, 4, "Ends With", "ng", "song" },
        { StaticMetadata_Name, 5, "Is Equal To", "boat", "boat" },
        { StaticMetadata_Width, 5, "Is Equal To", "640", "boat ship" },
        { StaticMetadata_Width, 6, "Is Smaller Than", "100", "song" },
        { StaticMetadata_Width, 7, "Is Bigger Than", "100", "boat ship" },
        { StaticMetadata_Width, 1, "Contains", "64", "boat ship" },
        { StaticMetadata_CreationDate, 8, "Is Before", "1.1.1990", nullptr },
        { StaticMetadata_CreationDate, 9, "Is After", "1.1.1990", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        click(pane->clearButton);
        // Here the text comes before the operator, the other way round from the test above, so
        // choosing an operator has to rebuild a condition that already exists.
        type(c.field, c.value);
        condition(c.field, c.condition);
        PopupButton* popup = pane->conditionPopups.at(c.field);
        EXPECT_EQ(shownTitle(popup), c.title);
        // An assertion that ends the test, because the next check reads the first condition.
        ASSERT_EQ(pane->conditionBlocks.back().Conditions.size(), 1u);
        EXPECT_EQ(pane->conditionBlocks.back().Conditions.front().Condition, c.condition);
        // The line writes "Does Not Contain" where the pop-up has "Does not contain".
        EXPECT_NE(lowered(text(pane->conditionsCaption->caption())).find(lowered(std::string(" ") + c.title + " ")),
            std::string::npos)
            << text(pane->conditionsCaption->caption());
        if (c.shown) {
            EXPECT_EQ(panes.shown(), c.shown);
        }
        // Row 0 is an ordinary group, so the button makes a new smart group, and the host keeps
        // the blocks it was given.
        click(pane->smartFolderButton);
        ASSERT_EQ(host.made.size(), 1u);
        ASSERT_EQ(host.made.front().Conditions.size(), 1u);
        EXPECT_EQ(host.made.front().Conditions.front().Condition, c.condition);
    }

    click(pane->clearButton);
    // "o" finds the boat and the song, "movie" finds the ship. No item meets both conditions, but
    // each item meets one of them, so the two choices give opposite results.
    type(StaticMetadata_Name, "o");
    type(StaticMetadata_Type, "movie");
    struct Match {
        int item;
        const char* title;
        bool any;
        const char* shown;
    } matches[] = { { 1, "All conditions:", false, "" }, { 2, "Any conditions:", true, "boat ship song" } };
    for (const Match& m : matches) {
        choose(pane->matchPopup, m.item);
        EXPECT_EQ(shownTitle(pane->matchPopup), m.title);
        EXPECT_EQ(pane->conditionBlocks.back().AnyField, m.any) << m.title;
        EXPECT_EQ(panes.shown(), m.shown) << m.title;
    }
    // A smart group filling the form shows its operators again.
    click(pane->clearButton);
    type(StaticMetadata_Width, "100");
    condition(StaticMetadata_Width, 6);
    choose(pane->matchPopup, 1);
    click(pane->smartFolderButton);
    // The host makes no group of its own, so the blocks it kept are put into the smart group by
    // hand.
    smart->conditions = host.made;
    click(pane->clearButton);
    // Set to the other choice on purpose, so that the title checked below can come only from the
    // smart group.
    choose(pane->matchPopup, 2);
    host.rows = { 1 };
    pane->folderSelectionChanged();
    EXPECT_EQ(shownTitle(pane->conditionPopups.at(StaticMetadata_Width)), "Is Smaller Than");
    // The group has no condition on the name, so that row shows the operator it starts with.
    EXPECT_EQ(shownTitle(pane->conditionPopups.at(StaticMetadata_Name)), "Contains");
    EXPECT_EQ(shownTitle(pane->matchPopup), "All conditions:");
}

// A keystroke that only narrows the text filters what the last one showed: an item changed in
// between, under the catalogue's write lock, must still be found as a fresh filter finds it.
TEST_F(SearchPaneTest, TypingOnFindsWhatAFreshFilterFinds)
{
    makePane();
    // Wraps a change so that it runs under the catalogue's lock when the step comes up, not while
    // the table is being filled.
    auto locked = [this](std::function<void()> change) { return underCatalogueLock(catalogue, std::move(change)); };
    // Path and rate are captured by value because the inner function runs long after this call has
    // returned.
    auto rateOf = [this](const char* path, int rate) { return [=, this] { itemOf(catalogue, path)->rate = rate; }; };
    // The order of the steps is the test. After "o" the grid shows boat and song; the ship is then
    // renamed to shoal and "oa" is typed. Narrowing the last list would miss the shoal, which was
    // not in it. The last step is built the same way: the boat returns after a list without it,
    // just as the text gets narrower.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* typed;
        const char* shown;
    };
    const Step steps[] = {
        { "a first text", [] {}, "o", "boat song" },
        { "narrowed", [] {}, "oa", "boat" },
        { "widened", [] {}, "o", "boat song" },
        { "a name found after a rename", locked([this] { itemOf(catalogue, "/m/ship.mov")->setURL(String("/m/shoal.mov"), false); }),
            "oa", "boat shoal" },
        { "an item rejected", locked(rateOf("/m/boat.jpg", -1)), "o", "shoal song" },
        { "an item taken back", locked(rateOf("/m/boat.jpg", 0)), "oa", "boat shoal" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change by itself need not refresh the grid; the typing after it starts the search
        // that is compared.
        step.change();
        type(StaticMetadata_Name, step.typed);
        EXPECT_EQ(panes.shown(), step.shown);
    }
}

TEST_F(SearchPaneTest, AndOrBlocksAndBack)
{
    makePane();
    type(StaticMetadata_Name, "o");
    // AND closes the block with "o" and opens an empty one, so the form is blank again while the
    // first condition still counts. The link is kept in the closed block, as Extend being false.
    click(pane->andButton);
    EXPECT_EQ(pane->conditionBlocks.size(), 2u);
    EXPECT_FALSE(pane->conditionBlocks.front().Extend);
    EXPECT_TRUE(pane->valueFields.at(StaticMetadata_Name)->text().isEmpty());
    EXPECT_TRUE(pane->backButton->enabled.load());
    type(StaticMetadata_Type, "image");
    // Both blocks apply: "o" leaves the boat and the song, and of these only the boat is an image.
    EXPECT_EQ(panes.shown(), "boat");
    // Back drops the newest block and fills the form from the one before. The name comes back as
    // stored, in capitals.
    click(pane->backButton);
    EXPECT_EQ(pane->conditionBlocks.size(), 1u);
    EXPECT_EQ(text(pane->valueFields.at(StaticMetadata_Name)->text()), "O");
    EXPECT_EQ(panes.shown(), "boat song");
    click(pane->orButton);
    type(StaticMetadata_Type, "movie");
    // The first block gives the boat and the song, and OR adds the ship, which has no "o" in its
    // name.
    EXPECT_EQ(panes.shown(), "boat ship song");
    EXPECT_NE(text(pane->conditionsCaption->caption()).find(" OR "), std::string::npos);
}

TEST_F(SearchPaneTest, KeywordModesWithSynonyms)
{
    makePane();
    // The choice decides which rows the pane has, and updateFieldsVisibilty then shows or hides
    // the controls accordingly.
    pane->setChoice(MBMetadataMenu::searchKeywords);
    pane->updateFieldsVisibilty();
    EXPECT_TRUE(pane->keywordModePopup->isVisible());
    EXPECT_FALSE(pane->valueFields.at(StaticMetadata_Name)->isVisible());
    pane->keywordTree->setPathFromString(String("Sea/Boats"));
    // Ships is a synonym of Boats, so modes 13 and 11 find the ship too, while 14 and 12 stay with
    // the keyword itself. The pop-up's ids and the flags stored in the block are different
    // numbers, for example 12 and 8.
    struct Case {
        int mode;
        int flags;
        const char* shown;
    } cases[] = { { 13, 1, "boat ship" }, { 14, 2, "boat" }, { 12, 8, "boat" }, { 11, 4, "boat ship" } };
    for (const Case& c : cases) {
        choose(pane->keywordModePopup, c.mode);
        EXPECT_EQ(pane->conditionBlocks.back().Flags, c.flags);
        ASSERT_FALSE(pane->conditionBlocks.back().Conditions.empty());
        // The condition's code is 10 in each of the modes; what tells them apart is the block's
        // flags.
        EXPECT_EQ(pane->conditionBlocks.back().Conditions.front().Condition, 10);
        EXPECT_EQ(panes.shown(), c.shown) << c.mode;
    }
}

// Each keystroke resolves the keyword path in the thesaurus as it then stands: nothing resolved
// by the last one is kept.
TEST_F(SearchPaneTest, AThesaurusChangedBetweenKeystrokesChangesWhatAKeywordShows)
{
    makePane();
    pane->setChoice(MBMetadataMenu::searchKeywords);
    pane->updateFieldsVisibilty();
    // Ships and Boats are by turns synonyms and separate keywords. The records keep the keys made
    // in SetUp, so a changed result comes from the thesaurus alone. The last path names both
    // keywords, parted by a semicolon, and finds both items although neither is a synonym any
    // more.
    struct Step {
        const char* thesaurus;
        const char* path;
        const char* shown;
    } steps[] = {
        { "Sea\n\tBoats\n\t\t{Ships}\n", "Sea/Boats", "boat ship" },
        { "Sea\n\tBoats\n\tShips\n", "Sea/Boats", "boat" },
        { "Sea\n\tShips\n\t\t{Boats}\n", "Sea/Ships", "boat ship" },
        { "Sea\n\tShips\n\tBoats\n", "Sea/Ships", "ship" },
        { "Sea\n\tShips\n\tBoats\n", "Sea/Ships;Boats", "boat ship" },
    };
    for (const Step& step : steps) {
        // The thesaurus has to be in place before the path is set, and choosing the mode then
        // starts the search.
        loadThesaurus(step.thesaurus);
        pane->keywordTree->setPathFromString(String(step.path));
        choose(pane->keywordModePopup, 13);
        EXPECT_EQ(panes.shown(), step.shown) << step.thesaurus << " " << step.path;
    }
}

// A record replaced without the catalogue's lock, as keywords are given, is searched as it now
// stands by the next search, whatever the last one kept.
TEST_F(SearchPaneTest, ARecordReplacedIsSearchedAsItNowStands)
{
    makePane();
    pane->setChoice(MBMetadataMenu::searchKeywords);
    pane->updateFieldsVisibilty();
    pane->keywordTree->setPathFromString(String("Sea/Boats"));
    // This mode leaves synonyms out, so the boat alone is found at first.
    choose(pane->keywordModePopup, 14);
    EXPECT_EQ(panes.shown(), "boat");
    auto* record = new MBMetadata;
    record->keywords.insert(MBThesaurus::stringToKey(String("Boats")));
    itemOf(catalogue, "/m/song.mp3")->setMetadata(record);
    // The same mode is chosen again: the condition has not changed, so the song can appear only if
    // the new record was read.
    choose(pane->keywordModePopup, 14);
    EXPECT_EQ(panes.shown(), "boat song");
}

TEST_F(SearchPaneTest, SmartGroupsAreMadeUpdatedAndFillTheForm)
{
    makePane();
    type(StaticMetadata_Name, "o");
    // Trips is selected, an ordinary group, so the form can become a new smart group but has none
    // to update.
    EXPECT_TRUE(pane->canCreateSmartFolder());
    EXPECT_FALSE(pane->canUpdateSmartFolder());
    click(pane->smartFolderButton);
    EXPECT_EQ(host.madeName, "Untitled");
    ASSERT_EQ(host.made.size(), 1u);
    EXPECT_EQ(host.made.front().Conditions.size(), 1u);

    // Selecting the smart group: the update puts the list into it and refills its items.
    host.rows = { 1 };
    EXPECT_TRUE(pane->canUpdateSmartFolder());
    // The same call that makes a smart group updates the selected one when it can. The group then
    // holds the one condition and, refilled at once, the boat and the song.
    pane->createSmartFolder();
    EXPECT_EQ(smart->conditions.size(), 1u);
    EXPECT_EQ(smart->files().size(), 2u);

    // Selected afterwards, a smart group fills the form; another group clears it.
    click(pane->clearButton);
    // The host's rows are plain data and report nothing, so the pane has to be told that the
    // selection changed.
    pane->folderSelectionChanged();
    EXPECT_EQ(text(pane->valueFields.at(StaticMetadata_Name)->text()), "O");
    EXPECT_TRUE(pane->filledFromGroup);
    // The form was filled from the smart group, so moving to an ordinary group empties it again.
    host.rows = { 0 };
    pane->folderSelectionChanged();
    EXPECT_TRUE(pane->valueFields.at(StaticMetadata_Name)->text().isEmpty());
    // An empty form still has one block without conditions. Code that reads the last block relies
    // on there being one.
    EXPECT_EQ(pane->conditionBlocks.size(), 1u);
    EXPECT_TRUE(pane->conditionBlocks.front().Conditions.empty());
}

TEST_F(SearchPaneTest, FindSimilarFilesFillsTheFileInfoRows)
{
    makePane();
    host.rows = { 0 };
    // Fills the rows from a file's properties. Showing the top level clears the host's selection,
    // so the search covers the whole catalogue.
    pane->findSimilarFiles(MediaTypeMovie, String("h264"), 1500000, 640, 0, 12.5);
    EXPECT_TRUE(host.rows.empty());
    EXPECT_EQ(pane->choice(), 1);
    const MediaFileFindConditionBlock& block = pane->conditionBlocks.back();
    EXPECT_FALSE(block.AnyField);
    std::string conditions;
    for (const MediaFileFindConditionBlockField& c : block.Conditions)
        conditions += std::to_string(c.Condition) + ":" + text(c.Value) + " ";
    // Each condition is "is equal to", code 5. For the movie the 0 becomes a condition as well,
    // and the fraction is written with 15 decimals.
    EXPECT_EQ(conditions, "5:MOVIE 5:H264 5:640 5:0 5:1500000 5:12.500000000000000 ");
    // All the conditions have to hold. The fixture gives the ship the same size and width but no
    // codec, so nothing is shown.
    EXPECT_EQ(panes.shown(), "");

    // For a sound, the empty codec and the zeros add no conditions. Type and size remain, and 297
    // bytes are the song's. The block is fetched anew below because the call may have replaced the
    // one referred to above.
    pane->findSimilarFiles(MediaTypeSound, String(), 297, 0, 0, 0);
    EXPECT_EQ(pane->conditionBlocks.back().Conditions.size(), 2u);
    EXPECT_EQ(panes.shown(), "song");
}

TEST_F(SearchPaneTest, WithoutACurrentCatalogueThePaneIsEmpty)
{
    // Done before the pane is made, which builds its fields from the current catalogue. Clearing
    // must then work with no field at all.
    MediaBrowserLibrary::setCurrentLibrary(nullptr);
    makePane();
    EXPECT_TRUE(pane->searchFields.empty());
    click(pane->clearButton);
    EXPECT_FALSE(pane->canCreateSmartFolder());
}

} // namespace

// Decided by id through the catalogue's search index, with the last list's references handed
// over and the ranks found by id, the grid shows what a grid testing item by item shows, in the
// same order, and holds one reference to each item it shows.
TEST_F(SearchPaneTest, TheGridDecidesByIdAsItemByItem)
{
    makePane();
    // Has the same level, rows and pane as the main host, but makes its grid test each item
    // instead of asking the catalogue's index. It gives the result to compare with.
    struct ItemByItem : SearchingFolderSources {
        bool testsCatalogueConditions() override { return false; }
    } plainHost;
    plainHost.level = root;
    plainHost.rows = { 0 };
    plainHost.search = pane;
    PaneWindow plain(&plainHost);
    MediaBrowserFile* boat = itemOf(catalogue, "/m/boat.jpg");
    MediaBrowserFile* ship = itemOf(catalogue, "/m/ship.mov");
    MediaBrowserFile* song = itemOf(catalogue, "/m/song.mp3");
    // Counts an item's references without those of the two grids' lists. An item both grids show
    // has two more than a hidden one, and taking these off gives the same number either way. A
    // reference leaked or given back twice when lists change would move it.
    auto referencesBeyondShown = [&] {
        std::vector<int> counts;
        for (MediaBrowserFile* item : { boat, ship, song }) {
            int shown = 0;
            for (MBPreviewController* grid : { &panes.grid, &plain.grid }) {
                grid->lock();
                shown += int(std::count(grid->displayFiles().begin(), grid->displayFiles().end(), item));
                grid->unlock();
            }
            counts.push_back(item->retainCount() - shown);
        }
        return counts;
    };
    auto locked = [this](std::function<void()> change) { return underCatalogueLock(catalogue, std::move(change)); };
    // Held by reference, so the steps below change the catalogue's own filter. Naming a key with
    // the index operator is enough to add its entry.
    MediaLibraryDisplayFilter& filter = catalogue->displayFilter();
    // The step that hides a codec needs an item that has one.
    song->setSoundCodec(String("mp3"));
    // After the first step the boat is called wboat, so by name the order is ship, song, wboat,
    // although the boat was added first. The steps take the text through narrower, wider and
    // unrelated values in both orders, since each may build on the list before it.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* typed;
        bool inverse;
        const char* shown;
    };
    // Named out of the order of their ids, so that an order kept from reaching them shows.
    const Step steps[] = {
        { "a first text", locked([&] { boat->setURL(String("/m/wboat.jpg"), false); }),
            "o", false, "song wboat" },
        { "inverse", [] {}, "o", true, "wboat song" },
        { "narrowed, inverse", [] {}, "oa", true, "wboat" },
        { "widened", [] {}, "", false, "ship song wboat" },
        { "another text", [] {}, "s", false, "ship song" },
        { "widened again", [] {}, "", false, "ship song wboat" },
        { "a rejected item", locked([&] { ship->rate = -1; }), "s", false, "song" },
        { "a kind hidden", locked([&] { filter[MediaLibraryDisplayType { MediaTypeImage, false }]; }), "o", false,
            "song" },
        { "a codec hidden", locked([&] {
              // Drops the entry for images from the step before, so that the codec is the only
              // thing hidden and wboat is back.
              filter.clear();
              // The entry hides one codec and not the whole kind: the song goes because it has
              // this codec.
              filter[MediaLibraryDisplayType { MediaTypeSound, true }].insert(
                  MediaLibraryDisplayCodec { String("mp3"), false });
          }),
            "o", false, "wboat" },
        { "all shown again", locked([&] {
              // Takes back the hidden codec and the rejection together, so all three items return,
              // in inverse order.
              filter.clear();
              ship->rate = 0;
          }),
            "", true, "wboat song ship" },
        { "a text, inverse", [] {}, "o", true, "wboat song" },
        { "narrowed again", [] {}, "oa", true, "wboat" },
        { "widened, inverse", [] {}, "o", true, "wboat song" },
        { "in order again", [] {}, "", false, "ship song wboat" },
        { "a text in order", [] {}, "s", false, "ship song" },
    };
    std::vector<int> before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Both grids get the same order before the text is typed, so that the one search covers
        // both changes.
        for (PaneWindow* window : { &panes, &plain })
            window->orientation->setDown(step.inverse, false);
        type(StaticMetadata_Name, step.typed);
        // The pane's host knows only the first grid, so typing does not reach this one and it is
        // told to filter again by hand.
        plain.grid.calibrate(false, false);
        EXPECT_EQ(panes.shown(), step.shown);
        EXPECT_EQ(plain.shown(), step.shown);
        // The first step gives the counts that the later ones are measured against.
        if (before.empty())
            before = referencesBeyondShown();
        EXPECT_EQ(referencesBeyondShown(), before);
    }
}
