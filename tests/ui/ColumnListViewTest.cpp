/*
 * Drives a column list view through its layout, mouse, keyboard, menu, rename, rubber-band and
 * drawing paths, without a real window. A test usually builds a recording source, hands it to
 * makeList, sends events straight to the list's handlers, then compares the source's log and the
 * selected indices with exact expectations. The log is ordered text, so a missing, extra or
 * misplaced notification fails the comparison. The fixture shares one root view and one current
 * list, and makeList has to run before the click helpers, which read the current list's row count.
 */
#include "ListTestSupport.h"

#include "core/List.h"
#include "render/Palette.h"
#include "ui/Cell.h"
#include "ui/PullDownMenu.h"
#include "ui/DrawCallRecorder.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvel;
using namespace orvel::test;

namespace {

// The list is created with this row height, and the click helper and the expected rectangles are
// computed from it.
constexpr int rowHeight = 24;
// The width a column has when columnsFitWidth is not set. The click helper relies on it, so it
// does not suit lists with stretched columns.
constexpr int columnWidth = 128;

class ColumnListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test holds its own reference from here until TearDown gives it back, so the root
        // outlives whatever a test does to its sub-views.
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 800, 600 });
    }
    void TearDown() override { root->release(); }

    // A scroll view 400 wide, so that three columns fit without a horizontal bar.
    ColumnListView* makeList(RecordingListSource& data, float height = 100)
    {
        // Replaces the current list, so a test that calls this twice goes on with the newer one.
        // The default height of 100 holds four whole rows of 24, or three once a horizontal bar
        // takes its share.
        list = ColumnListView::createColumnListView(root, &data, rowHeight, { 0, 0, 400, height }, 0, false, false,
            nullptr);
        // Creation may already have talked to the source. Emptying the log here lets a test
        // compare it from its own first action.
        data.log.clear();
        return list;
    }

    // The centre of an index's cell, in the list's coordinates.
    Event clickAt(int index, int modifiers = 0)
    {
        // Indices run down a column first. With four rows, index 5 is column 1, row 1, and the
        // event lands at x 128 + 64 = 192, y 24 + 12 = 36. The list needs at least one row, since
        // the count is a divisor.
        int rows = list->nRows(list);
        int column = index / rows;
        int row = index % rows;
        // Ages the previous click by a second, well past the double-click limit, so successive
        // helper clicks on one cell stay single clicks. This happens whenever an event is built,
        // also for releases and drags.
        list->lastClickTime -= 1;
        return listMouse(LeftMouseDown, column * columnWidth + 64, row * rowHeight + 12, modifiers);
    }

    // Calls the press handler directly; no release follows unless the test sends one.
    void click(int index, int modifiers = 0) { list->leftMouseDown(clickAt(index, modifiers)); }

    // Gives the selection as ascending, comma-separated text such as "2,3,5", and an empty string
    // when nothing is selected. The set does the sorting, so the order of the clicks does not
    // show.
    std::string selected()
    {
        std::set<int> indices;
        list->getMultiSelection(indices);
        return joined(indices);
    }

    // Owned through the reference taken in SetUp.
    RootView* root { nullptr };
    // Borrowed from the view tree, with no reference taken here.
    ColumnListView* list { nullptr };
};

TEST_F(ColumnListViewTest, ObjectsFlowDownThenIntoTheNextColumn)
{
    // Four rows of 24 fit into a height of 100, so ten objects fill columns of 4, 4 and 2. The
    // list is then 3 * 128 = 384 wide and 96 high, which fits the 400 by 100 view without a bar.
    RecordingListSource data(10);
    makeList(data);
    EXPECT_EQ(list->nRows(list), 4);
    EXPECT_EQ(list->columnCount(), 3);
    Rectangle f = list->frame();
    EXPECT_EQ(f.right - f.left, 3 * columnWidth);
    EXPECT_EQ(f.bottom - f.top, 4 * rowHeight);
    EXPECT_EQ(list->indexToCellRect(5), (Rectangle { 128, 24, 256, 48 }));
    EXPECT_FALSE(list->superScrollViewCanShowVScroller());
    EXPECT_EQ(list->pointToCellCoord(128 + 64, 24 + 12), (TableCellCoord { 1, 1 }));
    // Column 2, row 2 would be index 2 * 4 + 2 = 10. The point is inside the list's frame, yet the
    // last column ends after index 9.
    EXPECT_FALSE(list->pointToCellCoord(256 + 64, 2 * 24 + 12).isCell()) << "index 10 does not exist";

    RecordingListSource few(3);
    makeList(few);
    // The row count is also limited by the number of objects: four rows would fit, but three
    // objects need three.
    EXPECT_EQ(list->nRows(list), 3);
    EXPECT_EQ(list->columnCount(), 1);

    RecordingListSource tall(3);
    makeList(tall, 10);
    EXPECT_EQ(list->nRows(list), 1) << "a scroll view lower than a row still shows one row per column";
    EXPECT_TRUE(list->superScrollViewCanShowVScroller());

    RecordingListSource none(0);
    makeList(none);
    // With no objects the list shrinks to an empty frame instead of keeping one blank cell.
    EXPECT_EQ(list->frame(), Rectangle {});
}

// Columns that fit the width share the visible width among as many as fit whole at the default
// width; each run of them spans it to the pixel, and a narrower view keeps the default width.
TEST_F(ColumnListViewTest, ColumnsThatFitTheWidthShareTheVisibleWidth)
{
    struct Case {
        float width;
        std::vector<int> widths;
    };
    // At 400, three default columns fit and 400 / 3 is not whole, so the run is 133, 133, 134 and
    // sums to 400 exactly. At 300 two fit and get 150 each. At 100 not even one fits, so the
    // default 128 stays.
    const Case cases[] = {
        { 400, { 133, 133, 134, 133, 133, 134, 133, 133, 134 } },
        { 384, { 128, 128, 128, 128, 128, 128, 128, 128, 128 } },
        { 300, { 150, 150, 150, 150, 150, 150, 150, 150, 150 } },
        { 100, { 128, 128, 128, 128, 128, 128, 128, 128, 128 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Three rows above the horizontal bar: nine columns.
        RecordingListSource data(26);
        list = ColumnListView::createColumnListView(root, &data, rowHeight, { 0, 0, c.width, 100 }, 0, false, false,
            nullptr);
        // The list was laid out at creation with the flag still off, so calibrate has to run again
        // before the widths can change.
        list->columnsFitWidth = true;
        list->calibrate();
        std::vector<int> widths;
        for (int column = 0; column < list->columnCount(); ++column)
            widths.push_back(list->columnWidth(column));
        EXPECT_EQ(widths, c.widths);
        // The first index of column 3 must start where the first three widths end. This ties the
        // cell rectangles to columnWidth: a layout that multiplied one rounded width would give
        // 399 instead of 400 in the first case.
        Rectangle third = list->indexToCellRect(3 * list->nRows(list));
        EXPECT_EQ(third.left, widths[0] + widths[1] + widths[2]);
        // The list was given the address of this pass's source, so its scroll view leaves the tree
        // before that source goes out of scope.
        list->superView()->unlink();
    }
}

TEST_F(ColumnListViewTest, ClicksSelectAndReportOnlyRealChanges)
{
    RecordingListSource data(10);
    makeList(data);
    click(2);
    // The second click on the selected cell logs "clicked 2" but no "selection 2", because the
    // selection stays the same.
    click(2);
    click(5, CommandModifiers);
    // The first selected index is 2, not the last clicked 5, so the range runs from 2 to 7 and
    // fills in 3, 4 and 6.
    click(7, ShiftModifiers);
    EXPECT_EQ(selected(), "2,3,4,5,6,7") << "shift adds from the first selected index";
    click(4);
    EXPECT_EQ(selected(), "2,3,4,5,6,7") << "a click on a selected object keeps the selection for a drag";
    // With the command modifier a click on a selected cell takes it out at once, while the plain
    // click just before left all six selected.
    click(4, CommandModifiers);
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 2", "clicked 2", "clicked 2", "selection 2,5",
                            "clicked 5", "selection 2,3,4,5,6,7", "clicked 7", "clicked 4", "selection 2,3,5,6,7",
                            "clicked 4" }));

    // Leaves the shift-click that follows without a first selected index to extend from.
    list->deselectAll();
    data.log.clear();
    click(3, ShiftModifiers);
    EXPECT_EQ(selected(), "") << "shift with nothing selected selects nothing";

    // With this flag the command and shift clicks behave as plain ones, so each replaces the
    // selection and just the last index, 8, remains.
    list->behaviourFlags = ListIgnoreClickModifiers;
    click(1);
    click(6, CommandModifiers);
    click(8, ShiftModifiers);
    EXPECT_EQ(selected(), "8");
}

// A plain click on a cell of a larger selection keeps it whole while the button is down, for a
// drag, and leaves only that cell selected when the button goes up without one.
TEST_F(ColumnListViewTest, APlainClickInASelectionReducesItWhenTheButtonGoesUpWithoutADrag)
{
    RecordingListSource data(10);
    makeList(data);
    // Builds the release from the same helper as the press, so both carry the same point, and
    // changes the type alone.
    auto release = [&](int index) {
        Event up = clickAt(index);
        up.type = LeftMouseUp;
        list->leftMouseUp(up);
    };
    // The gestures run one after another on the same list. "a release alone" therefore also shows
    // that no earlier press has left a reduction waiting for the next release.
    struct Case {
        const char* what;
        std::function<void()> gesture;
        const char* selected;
    } cases[] = {
        { "click and release", [&] { click(4); release(4); }, "4" },
        { "a drag between", [&] { click(4); list->mouseDrag(clickAt(5)); release(5); }, "2,3,4,5" },
        { "command-click", [&] { click(4, CommandModifiers); release(4); }, "2,3,5" },
        { "shift-click", [&] { click(4, ShiftModifiers); release(4); }, "2,3,4,5" },
        { "on a cell outside", [&] { click(7); release(7); }, "7" },
        { "a release alone", [&] { release(4); }, "2,3,4,5" },
    };
    for (const Case& c : cases) {
        // Each gesture starts from the same four cells. Command-click ends at 2,3,5 because the
        // press removes 4 and the release must not select it again. Shift-click covers 2 to 4,
        // which are selected already.
        list->setMultiSelection({ 2, 3, 4, 5 });
        c.gesture();
        EXPECT_EQ(selected(), c.selected) << c.what;
    }

    // A right click acts on the whole selection: its release reduces nothing.
    list->setContextualMenuItems({ MenuItem(-105, String("Delete"), false, 0, 0, orvel_LanguageAny) },
        PullDownMenuSkinNormal);
    list->setMultiSelection({ 2, 3, 4, 5 });
    Event right = clickAt(4);
    right.type = RightMouseDown;
    list->rightMouseDown(right);
    // This release goes through leftMouseUp, so a reduction left pending by the right press would
    // show up as a selection of just 4.
    release(4);
    EXPECT_EQ(selected(), "2,3,4,5");
}

// Whether the source's lock is held while it hears of a new selection.
class LockWatchingSource : public RecordingListSource {
public:
    using RecordingListSource::RecordingListSource;
    // Counts nesting instead of locking anything: above zero means the list is between a lock and
    // its unlock.
    void lock() override { ++depth; }
    void unlock() override { --depth; }
    bool reportsSelectionUnlocked() override { return unlocked; }
    void notifySelectionChanged(ColumnListView* list) override
    {
        // The base class logs the report as usual; the depth is then noted while the list's call
        // is still in progress.
        RecordingListSource::notifySelectionChanged(list);
        depthsAtReport.push_back(depth);
    }
    int depth { 0 };
    // The answer given to the list when it asks whether to report without the lock.
    bool unlocked { false };
    std::vector<int> depthsAtReport;
};

TEST_F(ColumnListViewTest, TheSelectionIsReportedUnderTheSourcesLockUnlessTheSourceAsksOtherwise)
{
    for (bool unlocked : { false, true }) {
        LockWatchingSource data(10);
        data.unlocked = unlocked;
        makeList(data);
        click(2);
        list->setMultiSelection(std::set<int> { 4, 5 });
        // Two changes are made, one by a click and one by setMultiSelection, so two depths are
        // expected: 1 and 1 under the lock, 0 and 0 without it. A depth of 2 would mean the list
        // had locked twice.
        EXPECT_EQ(data.depthsAtReport, std::vector<int>(2, unlocked ? 0 : 1)) << unlocked;
        // Each lock call has been matched by an unlock, whichever way the report was made.
        EXPECT_EQ(data.depth, 0);
    }
}

TEST_F(ColumnListViewTest, RefusedClickChangesNothingAndClicksBetweenCellsMissEverything)
{
    RecordingListSource data(10);
    makeList(data);
    // The source turns the click down. Neither the selection nor the log may change, so the list
    // has to ask before it selects.
    data.clicksValid = false;
    click(3);
    EXPECT_EQ(selected(), "");
    EXPECT_TRUE(data.log.empty());

    data.clicksValid = true;
    // The six-pixel side margins and the three-pixel top margin of a cell are nobody's.
    for (auto [x, y] : { std::pair { 5, 12 }, std::pair { 123, 12 }, std::pair { 64, 2 }, std::pair { 64, 23 },
             std::pair { 128, 12 } }) {
        // The points lie just inside the margins: x 5 and 123 at the sides, y 2 at the top, y 23
        // in the last pixel line of the row, and x 128 at the left edge of the next column.
        EXPECT_FALSE(list->handleMouseEvent(listMouse(LeftMouseDown, x, y))) << x << "," << y;
        // The press is also sent directly, past the hit test, and must still do nothing.
        list->leftMouseDown(listMouse(LeftMouseDown, x, y));
    }
    EXPECT_TRUE(data.log.empty());
    // The first pixel that belongs to the cell: six in from the left and three down.
    EXPECT_TRUE(list->handleMouseEvent(listMouse(LeftMouseDown, 6, 3)));
}

TEST_F(ColumnListViewTest, DoubleClicksNeedLessThanAThirdOfASecondAndTwoPixels)
{
    RecordingListSource data(4);
    makeList(data);
    list->behaviourFlags = ListDoubleClickRenames;
    data.renames = true;
    // Sent directly and not through the click helper, which would age the previous click and make
    // a double click impossible.
    Event e = listMouse(LeftMouseDown, 64, 12);
    list->leftMouseDown(e);
    list->leftMouseDown(e);
    // The second press completed a double click, so this third one starts afresh and counts as a
    // single click, not as another double.
    list->leftMouseDown(e);
    // Moves the last click 0.4 seconds back, beyond the limit of a third of a second, without
    // making the test wait.
    list->lastClickTime -= 0.4;
    list->leftMouseDown(e);
    Event moved = e;
    // Quick enough, but exactly two pixels away, which is already too far.
    moved.localX += 2;
    list->leftMouseDown(moved);
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 0", "clicked 0", "doubleClicked 0", "clicked 0",
                            "clicked 0", "clicked 0" }));
    EXPECT_TRUE(list->renameFieldView()->isVisible()) << "flag 8 renames on a double click";
}

TEST_F(ColumnListViewTest, ArrowKeysMoveBySteps)
{
    RecordingListSource data(10);
    makeList(data);
    struct Case {
        int from;
        const char* key;
        int to;
    };
    // With ten objects in four rows, left and right move by 4: 5 goes to 9, while 7 stays because
    // 11 does not exist. Down from 3 goes on to 4 at the top of the next column. With nothing
    // selected, counting starts at -1, so right lands on 3 and down on 0, while up and left select
    // nothing.
    for (Case c : { Case { 5, "RIGHTARROW", 9 }, Case { 7, "RIGHTARROW", 7 }, Case { 5, "LEFTARROW", 1 },
             Case { 1, "LEFTARROW", 1 }, Case { 0, "UPARROW", 0 }, Case { 3, "DOWNARROW", 4 },
             Case { -1, "DOWNARROW", 0 }, Case { -1, "RIGHTARROW", 3 }, Case { -1, "UPARROW", -1 },
             Case { -1, "LEFTARROW", -1 } }) {
        if (c.from < 0)
            list->deselectAll();
        else
            list->setSelection(c.from);
        // Drops what setting up the starting selection reported, so the log holds the key's
        // effects alone.
        data.log.clear();
        list->keyDown(listKey(c.key));
        // Neither an index nor the -1 for no selection, so a call that left the variable untouched
        // would fail the comparison.
        int now = -2;
        list->selection(now);
        EXPECT_EQ(now, c.to) << c.key << " from " << c.from;
        std::vector<std::string> expected { std::string("key ") + c.key };
        // A key that moves nothing is still offered to the source, but reports no selection
        // change.
        if (c.to != c.from)
            expected.insert(expected.end(), { "selection " + std::to_string(c.to), "keyChangedSelection" });
        EXPECT_EQ(data.log, expected) << c.key << " from " << c.from;
    }
}

TEST_F(ColumnListViewTest, HomeEndAndPageKeysMoveAsInEveryList)
{
    // Three rows above the horizontal bar and fourteen columns, three of them in sight: a page
    // is nine cells.
    RecordingListSource data(40);
    makeList(data);
    ASSERT_EQ(list->nRows(list), 3);
    struct Case {
        int from;
        const char* key;
        int modifiers;
        int to;
    };
    // Page moves are clamped at both ends: 36 + 9 becomes 39 and 5 - 9 becomes 0. With nothing
    // selected, page down gives -1 + 9 = 8, and page up lands on 0, unlike the up arrow, which
    // leaves the list unselected. The control modifier makes no difference to Home and End.
    for (Case c : { Case { 5, "END", 0, 39 }, Case { 5, "END", ControlModifier, 39 }, Case { 5, "HOME", 0, 0 },
             Case { 30, "HOME", ControlModifier, 0 }, Case { 0, "PAGEDOWN", 0, 9 }, Case { 36, "PAGEDOWN", 0, 39 },
             Case { 20, "PAGEUP", 0, 11 }, Case { 5, "PAGEUP", 0, 0 }, Case { -1, "PAGEDOWN", 0, 8 },
             Case { -1, "END", 0, 39 }, Case { -1, "PAGEUP", 0, 0 } }) {
        if (c.from < 0)
            list->deselectAll();
        else
            list->setSelection(c.from);
        Event key = listKey(c.key);
        key.modifiers = c.modifiers;
        list->keyDown(key);
        int now = -2;
        list->selection(now);
        EXPECT_EQ(now, c.to) << c.key << " from " << c.from;
        // The cell it lands on is in sight.
        auto* scroll = static_cast<ScrollView*>(list->superView());
        // The cell is in the list's coordinates and the visible part in absolute ones, so the
        // list's absolute left edge is added. That edge moves as the view scrolls, which is why it
        // is read after the key.
        Rectangle cell = list->indexToCellRect(c.to);
        Rectangle visible = scroll->absVisibleRect();
        EXPECT_GE(cell.left + list->absRect().left, visible.left) << c.key << " from " << c.from;
        EXPECT_LE(cell.right + list->absRect().left, visible.right) << c.key << " from " << c.from;
    }
}

TEST_F(ColumnListViewTest, ReturnSpaceAndDeleteFollowTheBehaviourFlags)
{
    RecordingListSource data(4);
    makeList(data);
    data.renames = true;
    // All three Return flags are set together, so a single key press has to click, double-click
    // and open the rename field.
    list->behaviourFlags = ListReturnClicks | ListReturnDoubleClicks | ListReturnRenames | ListSpaceDoubleClicks;
    list->keyDown(listKey("RETURN"));
    EXPECT_EQ(data.log, (std::vector<std::string> { "key RETURN" })) << "nothing selected";

    list->setSelection(2);
    data.log.clear();
    list->keyDown(listKey("RETURN"));
    list->keyDown(listKey(" "));
    list->keyDown(listKey("DELETE"));
    // "key  " is the word key, a blank and the space key itself. Each key reaches the source
    // before the list acts on it, and delete works here although none of the flags set above is
    // about it.
    EXPECT_EQ(data.log, (std::vector<std::string> { "key RETURN", "clicked 2", "doubleClicked 2", "key  ",
                            "doubleClicked 2", "key DELETE", "delete 2" }));
    EXPECT_TRUE(list->renameFieldView()->isVisible());
    // The field is filled with the selected object's name, and the source's objects are named
    // after their index.
    EXPECT_EQ(list->renameFieldView()->text(), "2");
}

TEST_F(ColumnListViewTest, RenamingInPlaceHandsTheNewNameToTheSource)
{
    RecordingListSource data(4);
    makeList(data);
    data.renames = true;
    list->setSelection(1);
    TextField* field = list->renameFieldView();
    MenuItem renameItem(-106, String("Rename"), false, 0, 0, orvel_LanguageAny);
    // The item is created disabled; the list enables it because one object is selected and the
    // source allows renaming.
    list->updateMenuItem(&renameItem);
    ASSERT_TRUE(renameItem.enabled);
    list->handleMenuMessage(-106);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(root->firstResponder(), field);
    // The field covers the inside of the cell without its margins, the same area that takes
    // clicks.
    EXPECT_EQ(field->frame(), Cell::innerBox(list->indexToCellRect(1)));
    EXPECT_EQ(field->selStart, 0);
    EXPECT_EQ(field->selEnd, 1) << "the whole name is selected";

    data.log.clear();
    field->setStringValue(String("renamed"), 0, false);
    // Taking the keyboard away is what ends the edit: the new name goes to the source, the field
    // hides and the list becomes first responder.
    root->setFirstResponder(nullptr);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(root->firstResponder(), list) << "the list takes the keyboard back";
    EXPECT_EQ(data.log, (std::vector<std::string> { "rename 1 to renamed" }));

    data.log.clear();
    // Opens the field directly on index 2, without the menu command or a change of selection.
    list->beginFieldEdit(2);
    field->setStringValue(String(""), 0, false);
    root->setFirstResponder(nullptr);
    EXPECT_TRUE(data.log.empty()) << "an empty name renames nothing";
}

TEST_F(ColumnListViewTest, EditCommandsAreEnabledByTheSelectionAndTheSource)
{
    RecordingListSource data(3);
    makeList(data);
    struct Case {
        int id;
        std::set<int> selection;
        int flags;
        bool supports;
        bool enabled;
    };
    // Of three objects, -103 is offered while one is still unselected and refused when all are
    // selected. -106 needs exactly one selected object. -102 ignores the selection and asks the
    // source alone. Flags 196 turn -103 off, and -104 is on with 256 but off with 452, which is
    // 256 + 196.
    const Case cases[] = {
        { -100, {}, 0, true, false },
        { -100, { 1 }, 0, false, false },
        { -101, { 1 }, 0, true, true },
        { -102, {}, 0, true, true },
        { -102, {}, 0, false, false },
        { -103, { 0, 1 }, 0, false, true },
        { -103, { 0, 1, 2 }, 0, false, false },
        { -103, { 0 }, 196, false, false },
        { -104, { 0 }, 256, false, true },
        { -104, { 0 }, 452, false, false },
        { -105, { 2 }, 0, false, true },
        { -106, { 0 }, 0, true, true },
        { -106, { 0, 1 }, 0, true, false },
        { -107, {}, 0, false, false },
        { -107, { 1 }, 0, false, true },
    };
    for (const Case& c : cases) {
        list->setMultiSelection(c.selection);
        list->behaviourFlags = c.flags;
        // One column of the table drives all three answers of the source, which is enough because
        // a row tests a single command.
        data.copies = data.canPaste = data.renames = c.supports;
        MenuItem item(c.id, String("x"), false, 0, 0, orvel_LanguageAny);
        list->updateMenuItem(&item);
        EXPECT_EQ(item.enabled, c.enabled) << c.id << " with " << joined(c.selection) << " flags " << c.flags;
    }
}

TEST_F(ColumnListViewTest, EditCommandsGoToTheSourceUnlessItHandlesThemFirst)
{
    RecordingListSource data(3);
    makeList(data);
    list->setSelection(1);
    data.log.clear();
    for (int id : { -100, -101, -105, -102 })
        list->handleMenuMessage(id);
    // The source is offered every command first, with -1 as there is no cell under a pointer. Then
    // the list acts: -101 copies before it deletes, so the objects still exist when they are
    // copied.
    EXPECT_EQ(data.log, (std::vector<std::string> { "menu -100 at -1", "copy", "menu -101 at -1", "copy",
                            "delete 1", "menu -105 at -1", "delete 1", "menu -102 at -1", "paste" }));

    data.log.clear();
    // Once the source says it has handled a command, the list does nothing more: no delete is
    // logged, and -103 leaves the selection at 1.
    data.handlesMenus = true;
    list->handleMenuMessage(-105);
    list->handleMenuMessage(-103);
    EXPECT_EQ(data.log, (std::vector<std::string> { "menu -105 at -1", "menu -103 at -1" }));
    EXPECT_EQ(selected(), "1");

    data.handlesMenus = false;
    list->handleMenuMessage(-103);
    EXPECT_EQ(selected(), "0,1,2");
}

TEST_F(ColumnListViewTest, ContextualCommandsCarryTheIndexUnderThePointer)
{
    RecordingListSource data(3);
    makeList(data);
    // y 36 is in row 1, so the list remembers index 1 and passes it on with the command that
    // follows. This call by itself selects nothing, hence the empty list after "delete ".
    list->notifyContextualMenuWillBegin(listMouse(RightMouseDown, 64, 24 + 12));
    list->handleContextualMenuMessage(-105);
    // Three rows end at y 72, so y 80 is below the last cell and the reported index is -1.
    list->notifyContextualMenuWillBegin(listMouse(RightMouseDown, 64, 80));
    MenuItem other(42, String("x"), false, 0, 0, orvel_LanguageAny);
    list->updateContextualMenuItem(&other);
    EXPECT_FALSE(other.enabled) << "an item nobody handles is disabled";
    EXPECT_EQ(data.log, (std::vector<std::string> { "contextualMenu 1", "menu -105 at 1 contextual", "delete ",
                            "contextualMenu -1" }));
}

TEST_F(ColumnListViewTest, SelectionQueriesAndScrollingToAnIndex)
{
    RecordingListSource data(40);
    makeList(data);
    list->setMultiSelection(std::set<int> { 3, 30 });
    List objects;
    list->getSelectedObjects(objects);
    ASSERT_EQ(objects.length(), 2);
    // The objects come in index order, so position 1 holds the object of index 30.
    EXPECT_EQ(objects.objectAtPosNoRetain(1), data.items[30]);
    // Replaces both selected objects with the one given, just as a plain selection by index would.
    list->selectObject(data.items[7]);
    EXPECT_EQ(selected(), "7");
    EXPECT_EQ(list->nSelected(), 1);

    // Ten columns in a view 400 wide: the last one is out of sight until scrolled to.
    auto* scroll = static_cast<ScrollView*>(list->superView());
    Rectangle cell = list->indexToCellRect(39);
    // Makes sure the cell really starts out of sight; otherwise the checks after the scroll would
    // prove nothing.
    ASSERT_GT(cell.right + list->absRect().left, scroll->absVisibleRect().right);
    list->scrollToIndex(39);
    Rectangle visible = scroll->absVisibleRect();
    Rectangle abs = list->absRect();
    EXPECT_GE(cell.left + abs.left, visible.left);
    EXPECT_LE(cell.right + abs.left, visible.right);
}

TEST_F(ColumnListViewTest, RubberBandAddsOrTogglesAgainstWhatWasSelected)
{
    RecordingListSource data(10);
    makeList(data);
    list->setMultiSelection(std::set<int> { 0, 5 });
    // Rows 0-1 of columns 0 and 1: indices 0, 1, 4, 5.
    Rectangle zone { 10, 5, 140, 30 };
    // The start call fixes the selection that updates are measured against, here 0 and 5. With
    // these modifiers the touched cells are toggled: 0 and 5 go out, 1 and 4 come in.
    list->handleZoneSelection(ZoneSelectionStart, zone, 0x02 | 0x20);
    list->handleZoneSelection(ZoneSelectionUpdate, zone, 0x02 | 0x20);
    EXPECT_EQ(selected(), "1,4");
    // A new start takes 1 and 4 as its base. Without modifiers the zone adds, so nothing is lost
    // and 0 and 5 come back.
    list->handleZoneSelection(ZoneSelectionStart, zone, 0);
    list->handleZoneSelection(ZoneSelectionUpdate, zone, 0);
    EXPECT_EQ(selected(), "0,1,4,5");
}

TEST_F(ColumnListViewTest, RightClickSelectsFirstAndIsNeverADoubleClick)
{
    RecordingListSource data(4);
    makeList(data);
    Event right = listMouse(RightMouseDown, 64, 24 + 12);
    list->rightMouseDown(right);
    EXPECT_TRUE(data.log.empty()) << "without a contextual menu a right click does nothing";

    list->setContextualMenuItems({ MenuItem(-105, String("Delete"), false, 0, 0, orvel_LanguageAny) },
        PullDownMenuSkinNormal);
    // A left press on the same point just before the right one meets both the time and the
    // distance limit of a double click. The right press must still be logged as "clicked 1".
    list->leftMouseDown(listMouse(LeftMouseDown, 64, 24 + 12));
    list->rightMouseDown(right);
    list->rightMouseUp(listMouse(RightMouseUp, 64, 24 + 12));
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 1", "clicked 1", "clicked 1", "contextualMenu 1" }));
    EXPECT_FALSE(list->mouseDownOnCell) << "no drag follows a right click";
}

// Asks the list to draw its whole frame and collects the texts. As the area to draw leaves nothing
// out, a missing text means that the list itself skipped the cell.
std::set<std::string> drawnTexts(ColumnListView* list)
{
    DrawCallRecorder recorder;
    Rectangle f = list->frame();
    list->drawContent(&recorder, { 0, 0, f.right - f.left, f.bottom - f.top });
    std::set<std::string> texts;
    for (const DrawCallRecorder::Call& call : recorder.ofKind("text"))
        texts.insert(call.text.asCString());
    return texts;
}

TEST_F(ColumnListViewTest, DrawingVisitsVisibleCellsAndSkipsHiddenAndDraggedObjects)
{
    RecordingListSource data(40);
    makeList(data);
    std::set<std::string> texts = drawnTexts(list);
    EXPECT_TRUE(texts.count("0"));
    EXPECT_FALSE(texts.count("39")) << "far outside the visible part";
    list->scrollToIndex(39);
    texts = drawnTexts(list);
    EXPECT_TRUE(texts.count("39"));
    EXPECT_FALSE(texts.count("0"));

    // Scrolls back first, so that cells 1 and 2 would be drawn if they were neither dragged nor
    // hidden.
    list->scrollToIndex(0);
    // The set gets a reference of its own to the object, while hiddenObject is a plain pointer.
    list->draggedObjects.insert(data.items[1]->retain());
    list->hiddenObject = data.items[2];
    texts = drawnTexts(list);
    EXPECT_TRUE(texts.count("0"));
    EXPECT_FALSE(texts.count("1"));
    EXPECT_FALSE(texts.count("2"));
}

TEST_F(ColumnListViewTest, TheDragImageShowsOnlySelectedCells)
{
    auto* cell = new Cell;
    cell->retain();
    Item item("photo");
    // The item lives on the stack. The extra reference keeps a retain and release during drawing
    // from bringing its count to zero.
    item.retain();
    Rectangle r { 0, 0, 128, 24 };
    DrawCallRecorder unselected;
    // The two draw calls differ in one argument, the flag for a selected cell, so that flag alone
    // decides whether anything is drawn.
    cell->draw(&unselected, nullptr, &item, r, 0, 0, false, r, r, true, true, 1, false);
    EXPECT_TRUE(unselected.calls.empty());

    DrawCallRecorder selected;
    cell->draw(&selected, nullptr, &item, r, 0, 0, true, r, r, true, true, 1, false);
    std::vector<DrawCallRecorder::Call> texts = selected.ofKind("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "photo");
    EXPECT_EQ(texts[0].colors[0], UISelectedText);
    EXPECT_EQ(texts[0].x, 64);
    // The cell width less the two six-pixel side margins and two more pixels: 114. The text is
    // centred at 64, half the width.
    EXPECT_EQ(texts[0].widthLimit, 128 - 12 - 2);
    cell->release();
}

} // namespace
