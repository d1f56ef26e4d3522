/*
 * Drags objects between column lists, a probe view and empty window space, and checks what a list
 * shows on the way and what its source is told at the end. A test builds lists with makeList(),
 * starts with startDrag() or startOutsideDrag(), moves with hoverOver() or dragUpdate() and ends
 * with dragRelease(). That call returns false when a view took the drop and true when none did; in
 * the second case finishAnyAbortingDrag() has to run before the state is checked. The sources'
 * logs are cleared shortly before the step under test, so that their first or last entry belongs
 * to it.
 */
#include "render/GLTestSupport.h"

#include "ListTestSupport.h"

#include "core/UndoManager.h"
#include "platform/linux/Window.h"
#include "ui/DragProbeView.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Passed to the lists as their cell height and used again to work out pointer positions. A frame
// 130 high has room for five rows, which take 120.
constexpr int rowHeight = 24;

// Two lists and a plain target in a window; drags move through the window's own drag and drop,
// called at window positions as its event routing calls it.
class ColumnListDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_GL();
        window = new Window;
        window->init({ 100, 100, 500, 400 }, "lists", WindowTypeNormal, false, 0, 0);
        root = window->rootView();
        // Leaves the corner around (390, 290) free of the probe and the lists, for releases that
        // nothing should take.
        root->setFrame({ 0, 0, 400, 300 });
        root->renderThreadSpendTime();
        // Covers x 250 to 350 and y 0 to 100, so the tests reach its middle with (300, 50). It
        // must accept the type the lists drag.
        probe = new DragProbeView("probe", { 250, 0, 350, 100 }, probeLog);
        probe->link(root);
        probe->setDropAcceptedTypes({ itemType });
    }

    void TearDown() override
    {
        // The window is still null if SetUp() ended at its GL requirement, and TearDown() runs
        // even then.
        if (!window)
            return;
        // A failed ASSERT can leave a test in the middle of a drag. The drag and any abort it
        // leads to are finished before the window goes.
        root->finishDrag(true, nullptr, nullptr);
        root->finishAnyAbortingDrag();
        window->die();
        Window::mainThreadPeriodical();
    }

    // With dropFlags 0 the list serves only as the start of a drag. The log is cleared last, so
    // entries written while the list is set up don't count.
    ColumnListView* makeList(RecordingListSource& data, Rectangle frame, int dropFlags)
    {
        ColumnListView* list = ColumnListView::createColumnListView(root, &data, rowHeight, frame, 0, false, false,
            nullptr);
        list->dragEnabled = true;
        list->setTableDropFlags(itemType, dropFlags);
        data.log.clear();
        return list;
    }

    // The centre of an index's cell in the window.
    static void windowPoint(ColumnListView* list, int index, int& x, int& y)
    {
        int rows = list->nRows(list);
        Rectangle abs = list->absRect();
        // Cells fill a column from top to bottom before the next one starts. With 5 rows, index 6
        // is column 1, row 1, and its centre lies 192 right of and 36 below the list's corner.
        x = int(abs.left) + (index / rows) * 128 + 64;
        y = int(abs.top) + (index % rows) * rowHeight + 12;
    }

    // Presses on an object and drags it away a little.
    void startDrag(ColumnListView* list, int index, int modifiers = 0)
    {
        int x = 0;
        int y = 0;
        windowPoint(list, index, x, y);
        startListDrag(list, x, y, modifiers);
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void.
        ASSERT_TRUE(root->dragInProgress());
    }

    // A drag of a new item from outside any list.
    void startOutsideDrag(const char* name)
    {
        // The image is not linked to the window; it only carries the item and its type. The type
        // has to be the one the lists have drop flags for. The drag starts at the image's centre,
        // over empty window space.
        auto* image = new View;
        image->setFrame({ 380, 280, 390, 290 });
        auto* item = new Item(name);
        image->addDragObject(item);
        image->setDragTypes({ itemType });
        root->startDrag(image, 385, 285, nullptr);
    }

    // True when the place under the pointer would take the drop, false for example over an index
    // the source refuses.
    bool hoverOver(ColumnListView* list, int index)
    {
        int x = 0;
        int y = 0;
        windowPoint(list, index, x, y);
        return window->dragUpdate(x, y);
    }

    // The set sorts the indices, so the text does not depend on the order of selecting. No
    // selection gives an empty string.
    static std::string selected(ColumnListView* list)
    {
        std::set<int> indices;
        list->getMultiSelection(indices);
        return joined(indices);
    }

    Window* window { nullptr };
    RootView* root { nullptr };
    DragProbeView* probe { nullptr };
    // Handed to the probe when it is made, which adds entries such as "probe:dropFinished".
    DragLog probeLog;
};

TEST_F(ColumnListDragTest, ReorderWithinAListHandsTheSourceTheWholeNewOrder)
{
    RecordingListSource data(5);
    ColumnListView* list = makeList(data, { 0, 0, 200, 130 }, TableDropInsertAt);
    list->moveOnDrag = true;
    startDrag(list, 2);
    EXPECT_EQ(list->draggedObjects.size(), 1u);
    // Without object 2 the order is 0,1,3,4, and inserting it at index 4 puts it last.
    ASSERT_TRUE(hoverOver(list, 4));
    EXPECT_EQ(names(list->displayList), "0,1,3,4,2") << "the others make room under the pointer";
    EXPECT_EQ(list->insertionIndex, 4);

    int x = 0;
    int y = 0;
    windowPoint(list, 4, x, y);
    // Cleared after the preview, so the comparison below covers the release alone: first the new
    // order, then the emptied selection, then the end of the drag.
    data.log.clear();
    EXPECT_FALSE(window->dragRelease(x, y));
    EXPECT_EQ(data.log, (std::vector<std::string> { "replaced 0,1,3,4,2 selected 4", "selection ", "dragDidEnd" }));
    EXPECT_EQ(selected(list), "") << "the list ends the drop with nothing selected";
    // The display list holds an order only while a preview is shown; afterwards the source's own
    // order counts again.
    EXPECT_TRUE(list->displayList.empty());
    EXPECT_TRUE(list->draggedObjects.empty());
    EXPECT_EQ(list->nObjects(), 5);
}

// The pointer rests on the drop place for several moves: each preview starts again from the
// source's order and moves the dragged object, not the one the last preview put there.
TEST_F(ColumnListDragTest, ReorderHoveredSeveralTimesMovesTheDraggedObjectOnce)
{
    struct Case {
        const char* name;
        bool moveOnDrag;
        std::vector<int> hovered;
    };
    const Case cases[] = {
        { "a list that moves its objects out", true, { 4, 4, 4 } },
        { "a list that only reorders", false, { 4, 4, 4 } },
        { "a list that only reorders, passed over another place", false, { 3, 4, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingListSource data(5);
        ColumnListView* list = makeList(data, { 0, 0, 200, 130 }, TableDropInsertAt);
        list->moveOnDrag = c.moveOnDrag;
        startDrag(list, 2);
        for (int index : c.hovered)
            ASSERT_TRUE(hoverOver(list, index));
        // Taking index 2 out of the last preview, 0,1,3,4,2, would move object 3 and give
        // 0,1,4,2,3. Starting from the source's order gives the same result however often the
        // pointer moves.
        EXPECT_EQ(names(list->displayList), "0,1,3,4,2");

        int x = 0;
        int y = 0;
        windowPoint(list, c.hovered.back(), x, y);
        data.log.clear();
        EXPECT_FALSE(window->dragRelease(x, y));
        ASSERT_FALSE(data.log.empty());
        EXPECT_EQ(data.log.front(), "replaced 0,1,3,4,2 selected 4");
        // Unlinks the scroll view around the list, so that the next round's list, at the same
        // place, gets the pointer.
        list->superView()->unlink();
    }
}

TEST_F(ColumnListDragTest, DropFromElsewhereAfterTheLastObjectOpensAGapAndAppends)
{
    RecordingListSource data(3);
    ColumnListView* list = makeList(data, { 0, 0, 200, 130 }, TableDropInsertAt);
    startOutsideDrag("x");
    Rectangle abs = list->absRect();
    // Below the last object, still over the scroll view that shows the list.
    int x = int(abs.left) + 64;
    // The centre of row 3, while the three objects fill rows 0 to 2.
    int y = int(abs.top) + 3 * rowHeight + 12;
    ASSERT_TRUE(window->dragUpdate(x, y));
    Rectangle grown = list->frame();
    EXPECT_EQ(grown.bottom - grown.top, 4 * rowHeight) << "one cell longer: the gap";
    // The gap is a placeholder entry that takes up a cell but is not drawn.
    EXPECT_EQ(list->hiddenObject, list->placeholder);

    data.log.clear();
    EXPECT_FALSE(window->dragRelease(x, y));
    ASSERT_FALSE(data.log.empty());
    // The placeholder's position, 3, becomes the place of the new item, and the source receives
    // the complete order, not just an insertion.
    EXPECT_EQ(data.log.front(), "replaced 0,1,2,x selected 3");
    EXPECT_EQ(list->nObjects(), 4);
}

TEST_F(ColumnListDragTest, MoveToAnotherViewDeletesThroughTheSourceWithTheDropsUndo)
{
    RecordingListSource data(4);
    ColumnListView* list = makeList(data, { 0, 0, 200, 130 }, 0);
    list->moveOnDrag = true;
    probe->makesUndo = true;
    // The undo manager is not the test's own, so the count is compared with what it held before.
    int undoBefore = UndoManager::currentUndoManager()->actionCount();
    startDrag(list, 1);
    // The press selects and clicks the object before the drag begins, so those two entries come
    // first.
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 1", "clicked 1", "dragWillStart", "dragDidStart" }));
    ASSERT_EQ(list->draggedObjects.size(), 1u);
    EXPECT_EQ(*list->draggedObjects.begin(), data.items[1]) << "not drawn while it is dragged";

    data.log.clear();
    ASSERT_TRUE(window->dragUpdate(300, 50));
    EXPECT_FALSE(window->dragRelease(300, 50));
    EXPECT_EQ(names(probe->dropped), "1");
    EXPECT_EQ(data.log, (std::vector<std::string> { "delete 1 with undo", "dragDidEnd" }));
    EXPECT_TRUE(list->draggedObjects.empty());
    // The probe makes an undo for its drop and the source deletes with that same undo. Drop and
    // deletion thus add one action, not two.
    EXPECT_EQ(UndoManager::currentUndoManager()->actionCount(), undoBefore + 1);
}

TEST_F(ColumnListDragTest, OptionDragCopiesAndTellsTheTargetOnce)
{
    RecordingListSource data(4);
    ColumnListView* list = makeList(data, { 0, 0, 200, 130 }, 0);
    list->moveOnDrag = true;
    // The modifier wins over moveOnDrag: the list is set to move its objects, yet this drag
    // copies.
    startDrag(list, 2, OptionModifier);
    EXPECT_TRUE(list->draggedObjects.empty()) << "copied objects stay visible";
    data.log.clear();
    ASSERT_TRUE(window->dragUpdate(300, 50));
    EXPECT_FALSE(window->dragRelease(300, 50));
    EXPECT_EQ(data.log, (std::vector<std::string> { "dragDidEnd" })) << "nothing is deleted";
    EXPECT_EQ(std::count(probeLog.begin(), probeLog.end(), "probe:dropFinished"), 1);
    // The selection made by the press outlasts a copy, as the object is still in the list.
    EXPECT_EQ(selected(list), "2");
}

TEST_F(ColumnListDragTest, AbortedMoveLeavesTheListAsItWas)
{
    RecordingListSource data(5);
    ColumnListView* list = makeList(data, { 0, 0, 200, 130 }, TableDropInsertAt);
    list->moveOnDrag = true;
    // The drag starts on one of two selected objects, and both have to be selected again after the
    // abort.
    list->setMultiSelection(std::set<int> { 1, 3 });
    startDrag(list, 3);
    // Shows a preview in the list first, so that the abort has a changed order to take back.
    ASSERT_TRUE(hoverOver(list, 0));
    // Released over empty window space: nothing takes it.
    window->dragUpdate(390, 290);
    data.log.clear();
    EXPECT_TRUE(window->dragRelease(390, 290));
    // The release only begins the abort. The list's selection and dragged objects are checked once
    // it is finished.
    root->finishAnyAbortingDrag();
    EXPECT_EQ(selected(list), "1,3");
    EXPECT_TRUE(list->draggedObjects.empty());
    EXPECT_EQ(names(std::vector<Object*>(data.items.begin(), data.items.end())), "0,1,2,3,4");
    // Other entries may appear in the log, so it is searched for the two kinds that would change
    // the source rather than compared as a whole.
    for (const std::string& entry : data.log) {
        EXPECT_EQ(entry.find("replaced"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("delete"), std::string::npos) << entry;
    }
    EXPECT_NE(std::find(data.log.begin(), data.log.end(), "dragDidEnd aborted"), data.log.end());
}

TEST_F(ColumnListDragTest, DropOntoAnObjectSelectsItUnlessTheListKeepsItsSelection)
{
    for (bool keep : { false, true }) {
        SCOPED_TRACE(keep ? "keeps its selection" : "selects the target");
        RecordingListSource from(3);
        RecordingListSource onto(3);
        ColumnListView* source = makeList(from, { 0, 0, 200, 100 }, 0);
        // Placed below the source list, which ends at y 100, so that a pointer position belongs to
        // one list only.
        ColumnListView* target = makeList(onto, { 0, 150, 200, 250 }, TableDropOntoCell);
        if (keep)
            target->behaviourFlags = ListDropKeepsSelection;
        target->setSelection(0);
        onto.log.clear();
        startDrag(source, 2);
        ASSERT_TRUE(hoverOver(target, 1));
        // Hovering adds object 1 to the selected 0 and tells the source. With the flag set the
        // selection is not touched and the log stays empty.
        EXPECT_EQ(onto.log, keep ? std::vector<std::string> {} : std::vector<std::string> { "selection 0,1" })
            << "the hovered object shows as selected";
        int x = 0;
        int y = 0;
        windowPoint(target, 1, x, y);
        EXPECT_FALSE(window->dragRelease(x, y));
        // The first number is the index dropped on, the last the name of the dragged object.
        EXPECT_NE(std::find(onto.log.begin(), onto.log.end(), "dropped 1 mode 2 2"), onto.log.end());
        ASSERT_FALSE(onto.log.empty());
        EXPECT_EQ(onto.log.back(), "dropFinished");
        // The drop replaces the old selection with its target, so 0 is no longer selected, unless
        // the flag keeps it.
        EXPECT_EQ(selected(target), keep ? "0" : "1");
        source->superView()->unlink();
        target->superView()->unlink();
    }
}

// A list that keeps its selection through drops reorders around the dragged entries alone: the
// user's selection neither moves in the preview nor leaves the list with the drop, and it stays
// on its objects.
TEST_F(ColumnListDragTest, LiveReorderOfAListThatKeepsItsSelectionMovesOnlyTheDraggedEntries)
{
    struct Case {
        const char* name;
        bool fromOutside;
        // For a drag from outside this is the object selected beforehand; otherwise it is the one
        // dragged, which the press selects.
        int draggedOrSelected;
        int hovered;
        const char* preview;
        const char* replaced;
        const char* selectedAfter;
    };
    // In the second case object 3 is selected and the new object goes in at index 2, which pushes
    // 3 to index 4. In the first, object 0 lies before the insertion and keeps its index.
    const Case cases[] = {
        { "a new object from elsewhere", true, 0, 2, "0,1,_,2,3,4", "0,1,x,2,3,4", "0" },
        { "a new object beside the selection", true, 3, 2, "0,1,_,2,3,4", "0,1,x,2,3,4", "4" },
        { "an object of the list itself", false, 2, 4, "0,1,3,4,2", "0,1,3,4,2", "4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingListSource data(5);
        ColumnListView* list = makeList(data, { 0, 0, 200, 130 }, TableDropInsertAt);
        list->moveOnDrag = true;
        list->behaviourFlags = ListDropKeepsSelection;
        if (c.fromOutside) {
            list->setSelection(c.draggedOrSelected);
            startOutsideDrag("x");
        } else {
            startDrag(list, c.draggedOrSelected);
        }
        ASSERT_TRUE(hoverOver(list, c.hovered));
        std::string preview;
        // The placeholder stands for the object from outside until the drop and is written as an
        // underscore.
        for (Object* entry : list->displayList)
            preview += std::string(preview.empty() ? "" : ",") + (entry == list->placeholder ? "_" : names({ entry }));
        EXPECT_EQ(preview, c.preview);

        int x = 0;
        int y = 0;
        windowPoint(list, c.hovered, x, y);
        data.log.clear();
        EXPECT_FALSE(window->dragRelease(x, y));
        ASSERT_FALSE(data.log.empty());
        const std::string& replaced = data.log.front();
        // Cut off before the selected part, as the cases state only the order; the selection is
        // checked on the list itself.
        EXPECT_EQ(replaced.substr(0, replaced.find(" selected")), std::string("replaced ") + c.replaced);
        EXPECT_EQ(selected(list), c.selectedAfter) << "the selection follows its objects";
        list->superView()->unlink();
    }
}

TEST_F(ColumnListDragTest, DropBetweenRowsLandsBeforeTheObjectBelow)
{
    RecordingListSource from(3);
    RecordingListSource onto(4);
    ColumnListView* source = makeList(from, { 0, 0, 200, 100 }, 0);
    ColumnListView* target = makeList(onto, { 0, 150, 200, 250 }, TableDropBetweenRows);
    // Sets how near a row's edge the pointer must be for a drop between rows.
    target->dropMargins[1] = target->dropMargins[3] = 4;
    startDrag(source, 1);
    int x = 0;
    int y = 0;
    windowPoint(target, 2, x, y);
    // The centre lies 12 below the cell's top, so this is 2 below it and within the margin of 4.
    // The drop then belongs between rows 1 and 2.
    y -= 10;
    ASSERT_TRUE(window->dragUpdate(x, y));
    EXPECT_TRUE(target->dropBetweenRows);
    // Column 0, row 2: a place between rows is named by the row below it.
    EXPECT_EQ(target->dropTarget, (TableCellCoord { 0, 2 }));
    EXPECT_FALSE(window->dragRelease(x, y));
    EXPECT_NE(std::find(onto.log.begin(), onto.log.end(), "dropped 2 mode 0 1"), onto.log.end());
    // The state that marks a place between rows must not outlast the drop.
    EXPECT_FALSE(target->dropBetweenRows);
}

TEST_F(ColumnListDragTest, HoveringCollectsObjectsUntilTheDragLeavesTheList)
{
    RecordingListSource from(3);
    RecordingListSource onto(4);
    ColumnListView* source = makeList(from, { 0, 0, 200, 100 }, 0);
    ColumnListView* target = makeList(onto, { 0, 150, 200, 250 }, TableDropOntoCell);
    target->setSelection(0);
    onto.refusedDropIndices = { 3 };
    startDrag(source, 0);
    ASSERT_TRUE(hoverOver(target, 1));
    ASSERT_TRUE(hoverOver(target, 2));
    // Objects passed over stay selected: 0 from before, then 1, then 2.
    EXPECT_EQ(selected(target), "0,1,2");
    EXPECT_FALSE(hoverOver(target, 3)) << "the source refuses drops onto it";
    ASSERT_TRUE(window->dragUpdate(300, 50));
    // Leaving for the probe clears the whole selection, including object 0, which was selected
    // before the drag.
    EXPECT_EQ(selected(target), "");
    ASSERT_FALSE(onto.log.empty());
    EXPECT_EQ(onto.log.back(), "selection ");
    // Ends the drag over empty space, so that none is left running when the test returns.
    window->dragRelease(390, 290);
    root->finishAnyAbortingDrag();
}

// Let go over an object the source refuses: nothing is dropped, and the source hears where, so
// that it may say why. A drop it takes, or one let go elsewhere, is no refusal.
TEST_F(ColumnListDragTest, ADropLetGoWhereTheSourceRefusesItIsToldToTheSource)
{
    RecordingListSource from(3);
    RecordingListSource onto(4);
    ColumnListView* source = makeList(from, { 0, 0, 200, 100 }, 0);
    ColumnListView* target = makeList(onto, { 0, 150, 200, 250 }, TableDropOntoCell);
    onto.refusedDropIndices = { 3 };
    // Counts entries that begin with the word. The log is not cleared between the three drags, so
    // the last check covers them all.
    auto refusals = [&] {
        return std::count_if(onto.log.begin(), onto.log.end(), [](const std::string& entry) {
            return entry.rfind("dropRefused", 0) == 0;
        });
    };
    startDrag(source, 0);
    EXPECT_FALSE(hoverOver(target, 3));
    int x = 0;
    int y = 0;
    windowPoint(target, 3, x, y);
    // Nothing took the drop, so the drag aborts, and that has to finish before the next one
    // starts.
    EXPECT_TRUE(window->dragRelease(x, y));
    root->finishAnyAbortingDrag();
    EXPECT_EQ(std::count(onto.log.begin(), onto.log.end(), "dropRefused 3"), 1);
    EXPECT_EQ(std::count_if(onto.log.begin(), onto.log.end(),
                  [](const std::string& entry) { return entry.rfind("dropped", 0) == 0; }),
        0);

    // The same pair of lists again, now over an index the source accepts, and after that a release
    // over empty space. Neither may add to the one refusal.
    startDrag(source, 0);
    ASSERT_TRUE(hoverOver(target, 1));
    windowPoint(target, 1, x, y);
    EXPECT_FALSE(window->dragRelease(x, y));
    startDrag(source, 0);
    window->dragRelease(390, 290);
    root->finishAnyAbortingDrag();
    EXPECT_EQ(refusals(), 1);
}

} // namespace
