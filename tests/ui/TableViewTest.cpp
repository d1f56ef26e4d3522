#include "ListTestSupport.h"

#include "ui/Cell.h"
#include "ui/ScrollView.h"
#include "ui/TableHightlightDropView.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// A grid of named items, "column.row", that logs what the table tells it.
class GridSource : public TableSource {
public:
    GridSource(int columns, int rows)
        : rows(rows)
    {
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r)
                items.push_back(static_cast<Item*>(
                    (new Item(std::to_string(c) + "." + std::to_string(r)))->retain()));
        }
    }
    ~GridSource()
    {
        for (Item* item : items)
            item->release();
    }
    int nRows(TableView*) override { return rows; }
    bool drawCell(TableView*, int column, int row) override { return !missing.count({ column, row }); }
    Object* object(TableView*, int column, int row) override
    {
        size_t index = size_t(column * rows + row);
        return index < items.size() ? items[index]->retain() : nullptr;
    }
    void objectsDropped(TableView*, int column, int row, const std::vector<Object*>&, int mode, UndoAction**) override
    {
        log.push_back("dropped " + std::to_string(column) + "," + std::to_string(row) + " mode "
            + std::to_string(mode));
    }
    void notifySelectionChanged(TableView* table) override
    {
        std::set<TableCellCoord> cells;
        table->getMultiSelection(cells);
        log.push_back("selection " + std::to_string(cells.size()));
    }
    void cellClicked(TableView*, int column, int row, const Event&) override
    {
        log.push_back("clicked " + std::to_string(column) + "," + std::to_string(row));
    }
    void cellDoubleClicked(TableView*, int column, int row, const Event&) override
    {
        log.push_back("doubleClicked " + std::to_string(column) + "," + std::to_string(row));
    }

    int rows;
    std::vector<Item*> items;
    std::set<TableCellCoord> missing;
    std::vector<std::string> log;
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 800, 600 });
    }
    void TearDown() override { root->release(); }

    // Three columns of 128 and rows of 16.
    TableView* makeTable(GridSource* data)
    {
        table = TableView::createTableView(root, data, 3, 16, { 0, 0, 500, 300 }, 0);
        if (data)
            data->log.clear();
        return table;
    }

    void click(int x, int y, int modifiers = 0)
    {
        table->lastClickTime -= 1;
        table->leftMouseDown(listMouse(LeftMouseDown, x, y, modifiers));
    }

    std::set<TableCellCoord> selection()
    {
        std::set<TableCellCoord> cells;
        table->getMultiSelection(cells);
        return cells;
    }

    RootView* root { nullptr };
    TableView* table { nullptr };
};

TEST_F(TableViewTest, FrameCoversEveryCellAndHitsLandOnTheInnerBoxOnly)
{
    GridSource data(3, 4);
    data.missing = { { 2, 3 } };
    makeTable(&data);
    Rectangle f = table->frame();
    EXPECT_EQ(f.right - f.left, 384);
    EXPECT_EQ(f.bottom - f.top, 64);
    struct Case {
        int x, y;
        TableCellCoord expected;
    };
    const TableCellCoord none {};
    for (Case c : { Case { 5, 8, none }, Case { 6, 8, { 0, 0 } }, Case { 121, 8, { 0, 0 } }, Case { 122, 8, none },
             Case { 128, 8, none }, Case { 134, 8, { 1, 0 } }, Case { 60, 2, none }, Case { 60, 3, { 0, 0 } },
             Case { 60, 14, { 0, 0 } }, Case { 60, 15, none }, Case { 60, 16 * 4 + 8, none }, Case { -1, 8, none },
             Case { 385, 8, none }, Case { 300, 16 * 3 + 8, none }, Case { 300, 16 * 2 + 8, { 2, 2 } } })
        EXPECT_EQ(table->pointToCellCoord(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(table->cellCoordToRectangle({ 1, 2 }), (Rectangle { 128, 32, 256, 48 }));

    table->setColumnWidth(-1, 50);
    EXPECT_EQ(table->columnWidth(0), 128);
    EXPECT_EQ(table->columnWidth(3), 0);
    table->setNColumns(0, true);
    EXPECT_EQ(table->columnCount(), 0);
    EXPECT_FALSE(table->pointToCellCoord(60, 8).isCell());
}

TEST_F(TableViewTest, OneWidthForEveryColumnAndThoseMadeLater)
{
    GridSource data(3, 4);
    makeTable(&data);
    table->setColumnsWidth(100, false);
    // Laid out by the next calibration only.
    EXPECT_EQ(table->frame().right - table->frame().left, 384);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(table->columnWidth(column), 100) << column;
    table->calibrate();
    EXPECT_EQ(table->frame().right - table->frame().left, 300);

    table->setNColumns(5, false);
    table->setColumnsWidth(60, true);
    EXPECT_EQ(table->frame().right - table->frame().left, 300);
    table->setNColumns(6, true);
    EXPECT_EQ(table->columnWidth(5), 60);
    EXPECT_EQ(table->frame().right - table->frame().left, 360);
}

TEST_F(TableViewTest, WithoutSourceOrRowsTheTableIsEmpty)
{
    for (int rows : { -1, 0 }) {
        GridSource data(3, 0);
        makeTable(rows < 0 ? nullptr : &data);
        bool flag = true;
        EXPECT_FALSE(table->pointToCellCoord(60, 8).isCell());
        EXPECT_FALSE(table->pointInsertOverCellCoord(60, 8, TableDropInsertAt, &flag).isCell());
        table->dropMargins[1] = 4;
        EXPECT_FALSE(table->pointBetweenCellCoord(60, 1, TableDropBetweenRows, &flag).isCell());
        MenuItem item(-103, String("Select All"), false, 0, 0, orvel_LanguageAny);
        table->updateMenuItem(&item);
        EXPECT_FALSE(item.enabled);
        table->selectAll();
        EXPECT_TRUE(selection().empty());
        table->superView()->unlink();
    }
}

TEST_F(TableViewTest, ClicksSelectCellsByModifiers)
{
    GridSource data(3, 4);
    makeTable(&data);
    click(200, 8);
    click(60, 40, ShiftModifiers);
    EXPECT_EQ(selection(), (std::set<TableCellCoord> { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 1 }, { 1, 2 } }))
        << "shift adds the rectangle from the first selected cell";
    click(200, 24);
    EXPECT_EQ(selection().size(), 6u) << "a click on a selected cell keeps the selection";
    click(200, 24, CommandModifiers);
    EXPECT_EQ(selection().size(), 5u);
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 1", "clicked 1,0", "selection 6", "clicked 0,2",
                            "clicked 1,1", "selection 5", "clicked 1,1" }));

    table->deselectAll();
    click(60, 8, ShiftModifiers);
    EXPECT_TRUE(selection().empty()) << "shift with nothing selected selects nothing";
}

TEST_F(TableViewTest, DoubleClicksNeedHalfASecondAndLessThanTwoPixels)
{
    GridSource data(3, 4);
    makeTable(&data);
    Event e = listMouse(LeftMouseDown, 60, 8);
    table->leftMouseDown(e);
    table->lastClickTime -= 0.4;
    table->leftMouseDown(e);
    table->leftMouseDown(e);
    Event moved = e;
    moved.localY += 2;
    table->leftMouseDown(moved);
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 1", "clicked 0,0", "doubleClicked 0,0", "clicked 0,0",
                            "clicked 0,0" }));
}

TEST_F(TableViewTest, SelectAllSelectsEveryCellAndTellsTheSourceOnce)
{
    GridSource data(3, 4);
    makeTable(&data);
    MenuItem item(-103, String("Select All"), false, 0, 0, orvel_LanguageAny);
    table->updateMenuItem(&item);
    EXPECT_TRUE(item.enabled);
    table->handleMenuMessage(-103);
    EXPECT_EQ(selection().size(), 12u);
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 12" }));
    TableCellCoord first;
    table->selection(first);
    EXPECT_EQ(first, (TableCellCoord { 0, 0 }));
}

TEST_F(TableViewTest, RubberBandSelectsTheCellsItTouches)
{
    GridSource data(3, 4);
    data.missing = { { 1, 1 } };
    makeTable(&data);
    click(60, 8);
    data.log.clear();
    // Columns 0 and 1, rows 0 to 1; cell (1, 1) does not exist.
    Rectangle zone { 100, 4, 140, 20 };
    table->handleZoneSelection(ZoneSelectionStart, zone, CommandModifiers);
    table->handleZoneSelection(ZoneSelectionUpdate, zone, CommandModifiers);
    EXPECT_EQ(selection(), (std::set<TableCellCoord> { { 0, 1 }, { 1, 0 } })) << "command toggles against the start";
    table->handleZoneSelection(ZoneSelectionStart, zone, 0);
    table->handleZoneSelection(ZoneSelectionUpdate, zone, 0);
    EXPECT_EQ(selection(), (std::set<TableCellCoord> { { 0, 0 }, { 0, 1 }, { 1, 0 } }));
    EXPECT_EQ(data.log, (std::vector<std::string> { "selection 2", "selection 0", "selection 3" }));
}

TEST_F(TableViewTest, BetweenAndInsertPositions)
{
    GridSource data(3, 4);
    makeTable(&data);
    bool flag = false;
    EXPECT_FALSE(table->pointBetweenCellCoord(1, 1, TableDropBetweenColumns | TableDropBetweenRows, &flag).isCell())
        << "without margins nothing is between cells";
    for (float& margin : table->dropMargins)
        margin = 4;
    struct Case {
        int x, y, flags;
        TableCellCoord expected;
        bool horizontal;
    };
    const int both = TableDropBetweenColumns | TableDropBetweenRows;
    for (Case c : { Case { 130, 24, TableDropBetweenColumns, { 1, 1 }, true },
             Case { 254, 24, TableDropBetweenColumns, { 2, 1 }, true }, Case { 382, 24, both, {}, false },
             Case { 200, 17, TableDropBetweenRows, { 1, 1 }, false }, Case { 200, 30, TableDropBetweenRows, { 1, 2 }, false },
             Case { 200, 62, TableDropBetweenRows, {}, false }, Case { 130, 17, both, { 1, 1 }, false },
             Case { 200, 24, both, {}, false } }) {
        bool horizontal = !c.horizontal;
        EXPECT_EQ(table->pointBetweenCellCoord(c.x, c.y, c.flags, &horizontal), c.expected) << c.x << "," << c.y;
        if (c.expected.isCell()) {
            EXPECT_EQ(horizontal, c.horizontal) << c.x << "," << c.y;
        }
    }

    bool into = true;
    EXPECT_EQ(table->pointInsertOverCellCoord(60, 100, TableDropInsertAt, &into), (TableCellCoord { 3, 4 }));
    EXPECT_FALSE(into);
    EXPECT_EQ(table->pointInsertOverCellCoord(500, 8, TableDropInsertAt, &into), (TableCellCoord { 3, 4 }));
    EXPECT_EQ(table->pointInsertOverCellCoord(60, 8, TableDropInsertInto, &into), (TableCellCoord { 0, 0 }));
    EXPECT_TRUE(into);
    EXPECT_EQ(table->pointInsertOverCellCoord(60, 8, TableDropInsertInto | TableDropInsertAt, &into),
        (TableCellCoord { 0, 0 }));
    EXPECT_FALSE(into) << "insert at wins";
}

TEST_F(TableViewTest, DropsReachTheSourceWithTheirPositionAndMode)
{
    GridSource data(3, 4);
    makeTable(&data);
    for (float& margin : table->dropMargins)
        margin = 4;
    Item dropped("x");
    dropped.retain();
    struct Case {
        int flags;
        float x, y;
        const char* expected;
    };
    for (Case c : { Case { TableDropInsertAt, 60, 24, "dropped 0,1 mode 0" },
             Case { TableDropInsertAt, 60, 200, "dropped 3,4 mode 0" },
             Case { TableDropOntoCell, 200, 24, "dropped 1,1 mode 2" },
             Case { TableDropOntoCell | TableDropWholeTable, 2, 24, "dropped -1,-1 mode 1" },
             Case { TableDropBetweenRows, 60, 33, "dropped 0,2 mode 0" },
             Case { TableDropBetweenRows | TableDropOntoCell, 60, 40, "dropped 0,2 mode 2" },
             Case { TableDropBetweenRows | TableDropWholeTable, 60, 40, "dropped -1,-1 mode 9" } }) {
        table->setTableDropFlags(itemType, c.flags);
        data.log.clear();
        table->dropObjects(c.x, c.y, { &dropped }, nullptr);
        EXPECT_EQ(data.log, (std::vector<std::string> { c.expected })) << "flags " << c.flags;
    }
}

TEST_F(TableViewTest, DropHighlightShowsTheTargetAndRefusesDraggedObjects)
{
    GridSource data(3, 4);
    makeTable(&data);
    TypeSet types { itemType };
    table->setTableDropFlags(itemType, TableDropInsertAt);
    EXPECT_TRUE(table->dropAccept(60, 200, types, {})) << "insertion positions exist over empty space too";
    table->enterDropHighlight(60, 200, types);
    EXPECT_EQ(table->dropTarget, (TableCellCoord { 3, 4 }));
    EXPECT_TRUE(table->dropOverAt);
    table->exitDropHighlight();
    EXPECT_FALSE(table->dropTarget.isCell());
    EXPECT_FALSE(table->dropOverAt);

    table->setTableDropFlags(itemType, TableDropOntoCell);
    EXPECT_FALSE(table->dropAccept(60, 200, types, {}));
    ASSERT_TRUE(table->dropAccept(200, 24, types, {}));
    ASSERT_NE(table->highlightView, nullptr);
    EXPECT_TRUE(table->highlightView->isVisible());
    Rectangle abs = table->absRect();
    EXPECT_EQ(table->highlightView->frame(), (Rectangle { abs.left + 128, abs.top + 16, abs.left + 256, abs.top + 32 }));
    EXPECT_EQ(table->highlightView->object, data.items[5]);
    EXPECT_TRUE(table->highlightView->transparentForDrop());
    table->exitDropHighlight();
    EXPECT_FALSE(table->highlightView->isVisible());

    table->draggedObjects.insert(data.items[5]->retain());
    EXPECT_FALSE(table->dropAccept(200, 24, types, {})) << "never onto an object being dragged";
}

TEST_F(TableViewTest, DragStartsWithAGhostOfTheSelectedCells)
{
    GridSource data(3, 4);
    makeTable(&data);
    table->dragEnabled = true;
    click(60, 8);
    click(200, 24, CommandModifiers);
    Event drag = listMouse(MouseDrag, 205, 24);
    table->mouseDrag(drag);
    ASSERT_TRUE(root->dragInProgress());
    auto* ghost = dynamic_cast<TableView*>(root->dragView());
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isDragImage());
    EXPECT_EQ(ghost->frame(), table->absRect());
    EXPECT_EQ(names(ghost->dragObjects()), "0.0,1.1");
    EXPECT_EQ(ghost->dragTypes(), TypeSet { itemType });
    EXPECT_FALSE(ghost->handleMouseEvent(listMouse(LeftMouseDown, 60, 8)));

    table->mouseDrag(drag);
    EXPECT_EQ(root->dragView(), ghost) << "one press starts one drag";
    root->finishDrag(true, nullptr, nullptr);
    root->finishAnyAbortingDrag();
}

} // namespace
