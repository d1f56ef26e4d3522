/*
 * Builds the keyword panel in a view under a root view and checks mainly its thesaurus side: where
 * the controls sit at several sizes, when the search field shows, how a search goes through its
 * matches, and how edits made in the panel or elsewhere reach the tree. Most tests act through the
 * controls, so the controller's own handling runs, and then read the views' state, the tree's
 * current path or an outline of the entries. The thesaurus and the undo manager are process-wide,
 * so SetUp() loads the tree and installs a new manager for each test.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "browser/MBKeywordsController.h"
#include "core/RWLockGuards.h"
#include "core/UndoManager.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"
#include "ui/SearchField.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

float widthOf(Rectangle r) { return r.right - r.left; }
float heightOf(Rectangle r) { return r.bottom - r.top; }

const char* const testTree = "Europe\n"
                             "\tFrance\n"
                             "\t\tParis\n"
                             "\t\t\t{Lutetia}\n"
                             "\t\tParis - 2\n"
                             "\t\tParisian\n"
                             "\t\t\u00e9cole\n"
                             "\tPARIS\n"
                             "Asia\n"
                             "\t\u00c9cole\n";

// The panel built in a view of a window-sized root, over the process's thesaurus.
class MBKeywordsControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        TextData text(testTree);
        thesaurus()->tabDeserializeFromStream(text, false);
        UndoManager::setCurrentUndoManager(new UndoManager);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1200, 900 });
        panel = new View;
        panel->setFrame({ 0, 0, 400, 700 });
        panel->link(root);
        controller = new MBKeywordsController(nullptr, panel);
    }
    void TearDown() override
    {
        // The controller goes before the views it works with. The first responder is cleared
        // before the subviews are deleted, so the root is not left pointing at one of them.
        delete controller;
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        UndoManager::setCurrentUndoManager(nullptr);
    }

    static MBThesaurus* thesaurus() { return MBThesaurus::defaultThesaurus(); }
    // Gives null as soon as a word is not found, and the root for an empty list.
    static MBThesaurusEntry* at(std::initializer_list<const char*> words)
    {
        MBThesaurusEntry* entry = thesaurus()->root();
        for (const char* word : words)
            entry = entry ? childNamed(entry, word) : nullptr;
        return entry;
    }

    // The pane is reached as the search field's parent, so the test depends on the field lying
    // directly in it.
    View* upperPane() const { return controller->searchField->superView(); }
    std::string shownPath() const { return controller->thesaurusTree->currentPathAsString().asCString(); }
    void typeSearch(const char* text) { controller->searchField->setStringValue(String(text), 0, true); }
    void nextMatch() { controller->searchField->nextArrowButton->setDoubleValue(1, 0, true); }
    // Flips whatever state the button is in, so a test that needs a certain mode has to look at
    // isDown() first.
    void toggleEditMode() { controller->editModeButton->setDown(!controller->editModeButton->isDown(), true); }

    RootView* root { nullptr };
    View* panel { nullptr };
    MBKeywordsController* controller { nullptr };
};

TEST_F(MBKeywordsControllerTest, ThePanelsViewsKeepTheirPlaceRelativeToTheirPane)
{
    // The second size is wider and lower than the first, so a position that fits one size by
    // chance fails at the other.
    for (Rectangle size : { Rectangle { 0, 0, 400, 700 }, Rectangle { 0, 0, 600, 500 } }) {
        panel->setFrame(size);
        Rectangle pane = upperPane()->frame();
        float w = widthOf(pane);
        float h = heightOf(pane);
        EXPECT_GT(h, heightOf(size) / 2) << "the thesaurus takes most of the height";
        // The button and the menu keep their distance from the right and bottom edges, the search
        // field from the left and bottom. In a pane 400 wide the menu runs from 198 to 358 and the
        // button from 368 to 388. The tree ends at h - 32, 7 above the row of controls.
        EXPECT_EQ(controller->editModeButton->frame(), (Rectangle { w - 32, h - 25, w - 12, h - 5 }));
        EXPECT_EQ(controller->addToThesaurusMenu->frame(), (Rectangle { w - 202, h - 25, w - 42, h - 5 }));
        EXPECT_EQ(controller->searchField->frame(), (Rectangle { 10, h - 25, 150, h - 5 }));
        EXPECT_EQ(controller->thesaurusTree->superView()->frame(), (Rectangle { 0, 10, w, h - 32 }));

        // The list's direct parent is the view whose frame is checked below; the pane is one level
        // further up.
        View* lower = controller->keywordList->superView()->superView();
        Rectangle listPane = lower->frame();
        EXPECT_GT(listPane.top, pane.bottom) << "the keywords lie below the thesaurus";
        EXPECT_EQ(controller->keywordList->superView()->frame(),
            (Rectangle { 0, 32, widthOf(listPane), heightOf(listPane) }));
    }

    EXPECT_FALSE(controller->addToThesaurusMenu->isVisible());
    EXPECT_FALSE(controller->thesaurusTree->editMode());
    EXPECT_EQ(controller->searchField->autoFillKey, String("MediaBrowserThesaurusSearch"));
    ColumnListView* list = controller->keywordList;
    EXPECT_EQ(list->dropAcceptedTypes(), TypeSet { MBThesaurusEntry::classTypeAsID() });
    EXPECT_EQ(list->dropFlags[MBThesaurusEntry::classTypeAsID()], 1);
    EXPECT_FALSE(list->dragEnabled);
    EXPECT_FALSE(list->moveOnDrag);
    EXPECT_EQ(list->defaultColumnWidth, 180);
    EXPECT_EQ(controller->nObjects(list), 0);
    EXPECT_TRUE(controller->noSelectionCaption->isVisible()) << "no file is selected";
    EXPECT_FALSE(list->superView()->isVisible());
}

TEST_F(MBKeywordsControllerTest, TheSearchFieldNeedsMoreRoomInEditMode)
{
    struct Case {
        float width;
        bool editMode;
        bool shown;
    };
    // The limits follow from the layout: the field ends at 150 and needs 8 free before the next
    // control. Without edit mode that is the button at w - 32, which is 158 at a width of 190; in
    // edit mode it is the menu at w - 202, which is 158 at 360. One less in width hides the field.
    const Case cases[] = {
        { 189, false, false },
        { 190, false, true },
        { 300, true, false },
        { 300, false, true },
        { 359, true, false },
        { 360, true, true },
    };
    for (const Case& c : cases) {
        if (controller->editModeButton->isDown() != c.editMode)
            toggleEditMode();
        panel->setFrame({ 0, 0, c.width, 700 });
        EXPECT_EQ(controller->searchField->isVisible(), c.shown) << c.width << (c.editMode ? " editing" : "");
        EXPECT_EQ(controller->addToThesaurusMenu->isVisible(), c.editMode);
        EXPECT_EQ(controller->thesaurusTree->editMode(), c.editMode);
    }

    // Switching alone applies the rule to the panel's width.
    panel->setFrame({ 0, 0, 300, 700 });
    // The last case left edit mode on, so this call ends it and the field fits at 300. The second
    // call starts it again and hides the field, with no resize in between.
    toggleEditMode();
    EXPECT_TRUE(controller->searchField->isVisible());
    toggleEditMode();
    EXPECT_FALSE(controller->searchField->isVisible());
}

TEST_F(MBKeywordsControllerTest, SearchingShowsWholeWordMatchesInTurn)
{
    // France's Paris comes before PARIS, which is a sibling of France, so an entry's children are
    // searched before the entries that follow it.
    typeSearch("paris");
    EXPECT_EQ(shownPath(), "Europe/France/Paris");
    nextMatch();
    EXPECT_EQ(shownPath(), "Europe/PARIS") << "case aside; \"Paris - 2\" and \"Parisian\" are no matches";
    nextMatch();
    EXPECT_EQ(shownPath(), "Europe/France/Paris") << "the next arrow wraps to the first match";

    struct Case {
        const char* text;
        const char* shown;
    };
    // Asia's word is found first although Europe stands first in the loaded text, because the tree
    // is sorted. The accent may be missing or typed as a separate combining mark.
    const Case cases[] = {
        // Asia's \u00c9cole and France's \u00e9cole are both the word, whatever its case.
        { "ecole", "Asia/\u00c9cole" },
        { "ECOLE", "Asia/\u00c9cole" },
        { "E\u0301COLE", "Asia/\u00c9cole" },
        { "lutetia", "Europe/France/Paris/Lutetia" },
        { "Pari", "Europe/France/Paris/Lutetia" }, // no match: the tree stays
    };
    // The cases share one tree and depend on their order: "Pari" expects the path that "lutetia"
    // left.
    for (const Case& c : cases) {
        typeSearch(c.text);
        EXPECT_EQ(shownPath(), c.shown) << c.text;
    }
    EXPECT_EQ(controller->searchIndex, 0);
}

TEST_F(MBKeywordsControllerTest, AddToThesaurusPutsEntriesUnderTheShownLevel)
{
    toggleEditMode();
    controller->thesaurusTree->setPathFromString(String("Europe/France"));
    {
        // No file is selected, so the rows are put in by hand under the list's write lock. The
        // vector and the set must hold the same words. The hold ends with the block, before the
        // list view works on the new rows.
        WriteLockHold hold(controller->listLock);
        controller->shownKeywords = { String("Gaul"), String("Paris"), String("Zoo") };
        controller->shownKeywordSet.insert(controller->shownKeywords.begin(), controller->shownKeywords.end());
    }
    controller->keywordList->calibrate();
    // Rows 0 and 1 are Gaul and Paris; Zoo is not selected and must not turn up in the tree.
    controller->keywordList->setMultiSelection(std::set<int> { 0, 1 });
    // Item 1 adds the selected words as synonyms under France, the level shown. Paris and "Paris -
    // 2" are taken there, so the second word becomes "Paris - 3".
    controller->addToThesaurusMenu->menuSelected(1);
    EXPECT_EQ(outline(at({ "Europe", "France" })),
        "\u00e9cole | Paris({Lutetia}) | Paris - 2 | Parisian | {Gaul} | {Paris - 3}")
        << "two synonyms, sorted in, an existing word numbered";
    EXPECT_TRUE(thesaurus()->isDirty());

    UndoManager* history = UndoManager::currentUndoManager();
    // One undo() takes both synonyms away, so the menu command is a single step.
    history->undo();
    EXPECT_EQ(outline(at({ "Europe", "France" })), "\u00e9cole | Paris({Lutetia}) | Paris - 2 | Parisian");

    controller->keywordList->deselectAll();
    // Item 2 adds a new entry instead of the selected words; the brackets in the outline mark it
    // as a category.
    controller->addToThesaurusMenu->menuSelected(2);
    EXPECT_EQ(outline(at({ "Europe", "France" })), "\u00e9cole | Paris({Lutetia}) | Paris - 2 | Parisian | [Untitled]");
    // The last column lists the children of France, the end of the shown path, so the field for
    // the name must open there.
    ColumnListView* france = controller->thesaurusTree->columnList().back();
    ASSERT_NE(france->renameFieldView(), nullptr);
    EXPECT_TRUE(france->renameFieldView()->isVisible()) << "the new word is named at once";
    // Gives back the reference that currentUndoManager() returned.
    history->release();
}

TEST_F(MBKeywordsControllerTest, TheThesaurusSideFollowsEditsMadeElsewhere)
{
    controller->thesaurusTree->setPathFromString(String("Asia"));
    ColumnListView* asia = controller->thesaurusTree->columnList().at(1);
    ASSERT_EQ(asia->nObjects(), 1);
    {
        // The constructor hangs the entry under Asia, so the tree's write lock is held for it. The
        // block ends the hold before setDirty(), which makes the view rebuild its columns from
        // that tree.
        WriteLockHold hold(thesaurus()->treeLock);
        new MBThesaurusEntry(String("Japan"), at({ "Asia" }));
    }
    thesaurus()->setDirty();
    // Fetched again, since the rebuild may have put another view in place of the column held until
    // now.
    asia = controller->thesaurusTree->columnList().at(1);
    EXPECT_EQ(asia->nObjects(), 2) << "the column was rebuilt at the change";
    EXPECT_EQ(shownPath(), "Asia");
}

} // namespace
