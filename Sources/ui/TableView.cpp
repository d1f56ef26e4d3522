// The table's geometry, selection and mouse handling; drawing, dragging and dropping are in
// TableViewDrawing.cpp and TableViewDrop.cpp.

#include "ui/TableView.h"

#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "ui/Cell.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/TableHightlightDropView.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr int selectAllCommand = -103;
constexpr int deselectAllCommand = -104;

// The table tests one bit of each modifier group.
constexpr int shiftBit = 0x10;
constexpr int commandBit = 0x20;

} // namespace

TableView::TableView()
    : defaultCell(new Cell)
{
    defaultCell->retain();
}

// Gives back one reference per column, the default cell and the dragged objects. The source is not
// owned and is left alone.
TableView::~TableView()
{
    TableHightlightDropView* highlight = nullptr;
    {
        WriteLockHold hold(tableLock);
        for (Cell* cell : columnCells)
            cell->release();
        columnCells.clear();
        columnWidths.clear();
        if (defaultCell)
            defaultCell->release();
        defaultCell = nullptr;
        for (Object* object : draggedObjects)
            object->release();
        draggedObjects.clear();
        highlight = highlightView;
        highlightView = nullptr;
    }
    if (highlight) {
        highlight->unlink();
        highlight->release();
    }
}

// The scroll view comes first, since the table links into it and starts from its frame. It
// calibrates last, once source, row height and columns have given the table its size.
TableView* TableView::createTableView(View* parent, TableSource* source, int nColumns, int rowHeight,
    Rectangle frame, int frameFlags)
{
    auto* scroll = new ScrollView;
    scroll->link(parent);
    scroll->setFrame(frame);
    scroll->setFrameFlags(frameFlags);
    scroll->setCenterHorizontally(true);
    scroll->setCenterVertically(true);
    auto* table = new TableView;
    table->link(scroll);
    table->setTableSource(source);
    table->setFrame(scroll->frame());
    table->setRowsHeight(rowHeight);
    table->setNColumns(nColumns, true);
    table->calibrate();
    scroll->calibrate();
    return table;
}

void TableView::tableWriteLock()
{
    tableLock.writeLock();
}

void TableView::tableWriteUnlock()
{
    tableLock.writeUnlock();
}

void TableView::localLock()
{
    tableLock.lock();
}

void TableView::localUnlock()
{
    tableLock.unlock();
}

void TableView::localWriteLock()
{
    tableLock.writeLock();
}

void TableView::localWriteUnlock()
{
    tableLock.writeUnlock();
}

// The lock covers only the reading of the pointer, so the caller must know that the source
// outlives its use.
TableSource* TableView::tableSource()
{
    ReadLockHold hold(sourceLock);
    return source;
}

// Keeps columnCells and columnWidths the same length, because the other methods index both with
// one column number. Going from 3 columns to 5 adds two with the default cell and width; going to
// 2 drops the last.
void TableView::setNColumns(int n, bool recalibrate)
{
    {
        WriteLockHold hold(tableLock);
        if (n <= 0) {
            for (Cell* cell : columnCells)
                cell->release();
            columnCells.clear();
            columnWidths.clear();
        }
        while (int(columnCells.size()) < n) {
            // Each slot holds its own reference, though new slots share one cell, because slots
            // are released one by one.
            defaultCell->retain();
            columnCells.push_back(defaultCell);
            columnWidths.push_back(defaultColumnWidth);
        }
        while (int(columnCells.size()) > n && !columnCells.empty()) {
            columnCells.back()->release();
            columnCells.pop_back();
            columnWidths.pop_back();
        }
    }
    // Called outside the hold, since calibrate() takes sourceLock, which comes before tableLock in
    // the lock order.
    if (recalibrate)
        calibrate();
}

void TableView::setColumnWidth(int column, int width)
{
    {
        WriteLockHold hold(tableLock);
        if (column >= 0 && column < int(columnWidths.size()))
            columnWidths[size_t(column)] = width;
    }
    calibrate();
}

void TableView::setColumnsWidth(int width, bool recalibrate)
{
    {
        WriteLockHold hold(tableLock);
        defaultColumnWidth = width;
        std::fill(columnWidths.begin(), columnWidths.end(), width);
    }
    if (recalibrate)
        calibrate();
}

int TableView::columnWidth(int column)
{
    ReadLockHold hold(tableLock);
    if (column < 0 || column >= int(columnWidths.size()))
        return 0;
    return columnWidths[size_t(column)];
}

int TableView::columnCount()
{
    ReadLockHold hold(tableLock);
    return int(columnCells.size());
}

void TableView::setRowsHeight(int height)
{
    {
        WriteLockHold hold(tableLock);
        rowHeightValue = height;
    }
    calibrate();
}

int TableView::rowHeight()
{
    ReadLockHold hold(tableLock);
    return rowHeightValue;
}

void TableView::setCellForColumn(Cell* cell, int column)
{
    if (!cell)
        return;
    {
        WriteLockHold hold(tableLock);
        if (column < 0 || column >= int(columnCells.size()))
            return;
        // Retained before the old cell is released, so setting the same cell again cannot free it.
        cell->retain();
        columnCells[size_t(column)]->release();
        columnCells[size_t(column)] = cell;
    }
    refresh(false);
}

// Existing columns keep their cell. Null is ignored, so setNColumns() can rely on having a default
// cell.
void TableView::setDefaultCell(Cell* cell)
{
    if (!cell)
        return;
    WriteLockHold hold(tableLock);
    cell->retain();
    if (defaultCell)
        defaultCell->release();
    defaultCell = cell;
}

// Takes no ownership. The write lock is given up before calibrate(), which takes the same lock for
// reading.
void TableView::setTableSource(TableSource* newSource)
{
    {
        WriteLockHold hold(sourceLock);
        source = newSource;
    }
    calibrate();
}

int TableView::totalWidthNoLock() const
{
    int total = 0;
    for (int w : columnWidths)
        total += w;
    return total;
}

// Columns of 100 and 50 with 10 rows of 16 give a frame of 150 by 160. Without a source there is
// no row count and the frame stays as it was.
void TableView::calibrate()
{
    ReadLockHold sourceHold(sourceLock);
    if (!source)
        return;
    Rectangle current;
    int rows = 0;
    int totalWidth = 0;
    int height = 0;
    {
        ReadLockHold tableHold(tableLock);
        SourceLockHold<TableSource> dataHold(source);
        current = frame();
        rows = source->nRows(this);
        totalWidth = totalWidthNoLock();
        height = rowHeightValue;
    }
    setFrame({ current.left, current.top, current.left + float(totalWidth), current.top + float(rows * height) });
}

// With columns of 100 and 50 and rows of 16, cell (1, 2) has left 100, top 32, right 150 and
// bottom 48. The row is not checked, so a row equal to nRows gives the strip just below the last
// one.
Rectangle TableView::cellCoordToRectangle(TableCellCoord c)
{
    ReadLockHold hold(tableLock);
    float top = float(c.row * rowHeightValue);
    float bottom = top + float(rowHeightValue);
    if (c.column < 0 || c.column >= int(columnWidths.size()))
        return { float(totalWidthNoLock()), top, 0, bottom };
    int left = 0;
    for (int i = 0; i < c.column; ++i)
        left += columnWidths[size_t(i)];
    return { float(left), top, float(left + columnWidths[size_t(c.column)]), bottom };
}

// With columns of 100 and 50, x 100 is in column 0, x 101 and x 150 are in column 1 with left 100,
// and x 151 gives -1. left may be null and is written only when a column is found.
int TableView::columnAtNoLock(int x, int* left) const
{
    int start = 0;
    for (size_t i = 0; i < columnWidths.size(); ++i) {
        int end = start + columnWidths[i];
        // Both edges belong to the column; on a shared edge the earlier one wins.
        if (x >= start && x <= end) {
            if (left)
                *left = start;
            return int(i);
        }
        start = end;
    }
    return -1;
}

int TableView::nRowsNoLock()
{
    return source ? source->nRows(this) : 0;
}

// Under sourceLock, tableLock and the source's lock.
TableCellCoord TableView::hitCellNoLock(int x, int y, Rectangle* cellRect, Object** object)
{
    if (!source || rowHeightValue <= 0)
        return {};
    int rows = nRowsNoLock();
    int left = 0;
    int column = columnAtNoLock(x, &left);
    // A negative y must be refused before the division, which truncates toward zero: with rows of
    // 16, y -5 would land in row 0.
    if (rows <= 0 || column < 0 || y < 0)
        return {};
    int row = y / rowHeightValue;
    if (row >= rows || !source->drawCell(this, column, row))
        return {};
    Rectangle r { float(left), float(row * rowHeightValue), float(left + columnWidths[size_t(column)]),
        float((row + 1) * rowHeightValue) };
    Object* shown = source->object(this, column, row);
    // The cell itself decides whether this one-unit probe hits it; lying inside its rectangle is
    // not enough.
    Rectangle probe { float(x), float(y), float(x + 1), float(y + 1) };
    bool hit = columnCells[size_t(column)]->hitTest(probe, this, shown, r, column, row);
    if (hit && cellRect)
        *cellRect = r;
    // The source's reference passes to the caller only on a hit, and only if the caller asked for
    // the object; otherwise it is released here.
    if (hit && object)
        *object = shown;
    else if (shown)
        shown->release();
    return hit ? TableCellCoord { column, row } : TableCellCoord {};
}

// *object is cleared first, so it is null after a miss; after a hit, an object found there is the
// caller's to release. The other outputs are written only on a hit.
TableCellCoord TableView::pointToCellCoord(int x, int y, Rectangle* cellRect, int* hitX, int* hitY, Object** object)
{
    if (object)
        *object = nullptr;
    ReadLockHold sourceHold(sourceLock);
    ReadLockHold tableHold(tableLock);
    SourceLockHold<TableSource> dataHold(source);
    TableCellCoord c = hitCellNoLock(x, y, cellRect, object);
    if (c.isCell()) {
        if (hitX)
            *hitX = x;
        if (hitY)
            *hitY = y;
    }
    return c;
}

// The margins shrink the cell under the point to an inner rectangle, and a point outside that is
// between cells. With a column from 0 to 100 and side margins of 4, x 2 gives this column and x 98
// the next one. With zero margins no point qualifies.
TableCellCoord TableView::pointBetweenCellCoord(int x, int y, int flags, bool* horizontal)
{
    ReadLockHold sourceHold(sourceLock);
    ReadLockHold tableHold(tableLock);
    SourceLockHold<TableSource> dataHold(source);
    if (!source || rowHeightValue <= 0)
        return {};
    int rows = nRowsNoLock();
    int left = 0;
    int column = columnAtNoLock(x, &left);
    if (rows <= 0 || column < 0 || y < 0)
        return {};
    int row = y / rowHeightValue;
    if (row >= rows || !source->drawCell(this, column, row))
        return {};
    float mLeft = float(left) + dropMargins[0];
    float mTop = float(row * rowHeightValue) + dropMargins[1];
    float mRight = float(left + columnWidths[size_t(column)]) - dropMargins[2];
    float mBottom = float((row + 1) * rowHeightValue) - dropMargins[3];
    TableCellCoord found;
    bool foundHorizontal = false;
    // The right margin of the last column and the bottom margin of the last row give no position,
    // so a position found here lies within the table's columns and rows.
    if (flags & TableDropBetweenColumns) {
        if (float(x) < mLeft)
            found = { column, row }, foundHorizontal = true;
        else if (float(x) > mRight && column + 1 < int(columnWidths.size()))
            found = { column + 1, row }, foundHorizontal = true;
    }
    // Tested second, so in a corner where both kinds apply the position between rows wins.
    if (flags & TableDropBetweenRows) {
        if (float(y) < mTop)
            found = { column, row }, foundHorizontal = false;
        else if (float(y) > mBottom && row + 1 < rows)
            found = { column, row + 1 }, foundHorizontal = false;
    }
    if (found.isCell() && horizontal)
        *horizontal = foundHorizontal;
    return found;
}

// Over a cell, either insert flag gives that cell. Over none, or with neither flag, a table of 3
// columns and 10 rows gives (3, 10). Without a source, rows or a positive row height the result is
// (-1, -1) and *into is not written.
TableCellCoord TableView::pointInsertOverCellCoord(int x, int y, int flags, bool* into)
{
    ReadLockHold sourceHold(sourceLock);
    ReadLockHold tableHold(tableLock);
    SourceLockHold<TableSource> dataHold(source);
    if (!source || rowHeightValue <= 0)
        return {};
    int rows = nRowsNoLock();
    if (rows <= 0)
        return {};
    if (into)
        *into = false;
    TableCellCoord result { int(columnCells.size()), rows };
    int column = columnAtNoLock(x, nullptr);
    int row = y >= 0 ? y / rowHeightValue : -1;
    if (column >= 0 && row >= 0 && row < rows) {
        if (flags & TableDropInsertInto) {
            result = { column, row };
            if (into)
                *into = true;
        }
        // Comes second, so with both flags set the insertion at the cell wins and *into is false.
        if (flags & TableDropInsertAt) {
            result = { column, row };
            if (into)
                *into = false;
        }
    }
    return result;
}

bool TableView::checkAcceptDropAt(TableCellCoord)
{
    return true;
}

void TableView::setTableDropFlags(ObjectTypeID type, int flags)
{
    WriteLockHold hold(tableLock);
    dropFlags[type] = flags;
}

// Selection.

void TableView::notifySourceSelectionChanged()
{
    // sourceLock comes before tableLock in the lock order, so callers release tableLock first.
    ReadLockHold sourceHold(sourceLock);
    if (!source)
        return;
    SourceLockHold<TableSource> dataHold(source);
    source->notifySelectionChanged(this);
}

// c is stored without being checked against the table; deselectAll() is the way to select nothing.
void TableView::setSelection(TableCellCoord c)
{
    {
        ReadLockHold sourceHold(sourceLock);
        WriteLockHold hold(tableLock);
        selectedCells = { c };
    }
    notifySourceSelectionChanged();
    refresh(false);
}

void TableView::setMultiSelection(const std::set<TableCellCoord>& cells)
{
    {
        ReadLockHold sourceHold(sourceLock);
        WriteLockHold hold(tableLock);
        selectedCells = cells;
    }
    notifySourceSelectionChanged();
    refresh(false);
}

void TableView::getMultiSelection(std::set<TableCellCoord>& out)
{
    ReadLockHold hold(tableLock);
    out = selectedCells;
}

void TableView::selection(TableCellCoord& out)
{
    ReadLockHold hold(tableLock);
    out = selectedCells.empty() ? TableCellCoord {} : *selectedCells.begin();
}

// Without a source there is no row count, and the selection stays as it is.
void TableView::selectAll()
{
    {
        ReadLockHold sourceHold(sourceLock);
        if (!source) {
            refresh(false);
            return;
        }
        WriteLockHold hold(tableLock);
        int rows = 0;
        {
            SourceLockHold<TableSource> dataHold(source);
            rows = nRowsNoLock();
        }
        selectedCells.clear();
        for (int column = 0; column < int(columnCells.size()); ++column) {
            for (int row = 0; row < rows; ++row)
                selectedCells.insert({ column, row });
        }
    }
    notifySourceSelectionChanged();
    refresh(false);
}

void TableView::deselectAll()
{
    {
        ReadLockHold sourceHold(sourceLock);
        WriteLockHold hold(tableLock);
        selectedCells.clear();
    }
    notifySourceSelectionChanged();
    refresh(false);
}

// Mouse.

bool TableView::handleMouseEvent(const Event& e)
{
    if (isDragImage())
        return false;
    if (e.type == RightMouseDown)
        return true;
    if (e.type == LeftMouseDown)
        return pointToCellCoord(int(e.localX), int(e.localY)).isCell();
    return false;
}

// Updates the selection, then reports the click, so the source hears of a changed selection before
// cellClicked() or cellDoubleClicked(). If both modifiers are down, command wins over shift.
void TableView::leftMouseDown(const Event& e)
{
    TableCellCoord c = pointToCellCoord(int(e.localX), int(e.localY));
    if (!c.isCell())
        return;
    {
        WriteLockHold hold(tableLock);
        mouseDownOnCell = true;
        bool changed = false;
        if (e.modifiers & commandBit) {
            if (!selectedCells.erase(c))
                selectedCells.insert(c);
            changed = true;
        } else if (e.modifiers & shiftBit) {
            // The anchor is the first selected cell in coordinate order, not the last one clicked.
            // With (1, 3) and (2, 0) selected, a shift press on (0, 5) adds columns 0 to 1 in rows
            // 3 to 5 and deselects nothing. An empty selection has no anchor and stays empty.
            if (!selectedCells.empty()) {
                TableCellCoord anchor = *selectedCells.begin();
                for (int column = std::min(anchor.column, c.column); column <= std::max(anchor.column, c.column);
                     ++column) {
                    for (int row = std::min(anchor.row, c.row); row <= std::max(anchor.row, c.row); ++row)
                        selectedCells.insert({ column, row });
                }
                changed = true;
            }
        } else if (!selectedCells.count(c)) {
            // A click on a selected cell keeps the selection, so that all of it can be dragged.
            selectedCells = { c };
            changed = true;
        }
        double now = Timer::timeStamp();
        if (TableSource* data = source) {
            SourceLockHold<TableSource> dataHold(data);
            if (changed)
                data->notifySelectionChanged(this);
            // The second press must come within 0.5 seconds and less than 2 units away on each
            // axis; a right press never completes a double click.
            bool isDouble = now - lastClickTime <= doubleClickInterval
                && std::fabs(e.localX - lastClickX) < doubleClickDistance
                && std::fabs(e.localY - lastClickY) < doubleClickDistance && !rightClickInProgress;
            if (isDouble) {
                data->cellDoubleClicked(this, c.column, c.row, e);
                // Stored below as the last click time, so a third quick press is measured from 0,
                // not from this one, and does not make another double click.
                now = 0;
            } else {
                data->cellClicked(this, c.column, c.row, e);
            }
        }
        lastClickTime = now;
        lastClickX = e.localX;
        lastClickY = e.localY;
    }
    refresh(false);
}

// Runs the press through leftMouseDown() so that the selection is up to date before View handles
// it. mouseDownOnCell is cleared afterwards, or a later mouseDrag() could start a drag.
void TableView::rightMouseDown(const Event& e)
{
    if (!hasContextualMenu())
        return;
    rightClickInProgress = true;
    leftMouseDown(e);
    rightClickInProgress = false;
    View::rightMouseDown(e);
    mouseDownOnCell = false;
}

void TableView::keyDown(const Event&) { }

bool TableView::canBecomeFirstResponder()
{
    return false;
}

// Needs a press that hit a cell, as recorded by leftMouseDown(), and drags the whole selection,
// not just the pressed cell.
void TableView::mouseDrag(const Event& e)
{
    if (!dragEnabled || !mouseDownOnCell)
        return;
    startDragOfSelection(e);
}

// The start message fixes a base selection, and each update rebuilds the selection from it, so a
// cell that the rubber band leaves returns to its state in the base. Shift or command makes the
// current selection the base; otherwise the base is empty.
void TableView::handleZoneSelection(ZoneSelectionMessage message, Rectangle zone, int modifiers)
{
    if (message == ZoneSelectionStart) {
        bool cleared = false;
        {
            WriteLockHold hold(tableLock);
            if (modifiers & (shiftBit | commandBit)) {
                zoneBaseSelection = selectedCells;
            } else {
                zoneBaseSelection.clear();
                selectedCells.clear();
                cleared = true;
            }
        }
        if (cleared) {
            TableSource* data = source;
            if (data) {
                SourceLockHold<TableSource> dataHold(data);
                data->notifySelectionChanged(this);
            }
        }
        refresh(false);
        return;
    }
    if (message != ZoneSelectionUpdate)
        return;
    bool changed = false;
    {
        ReadLockHold sourceHold(sourceLock);
        WriteLockHold tableHold(tableLock);
        SourceLockHold<TableSource> dataHold(source);
        selectedCells = zoneBaseSelection;
        int rows = nRowsNoLock();
        if (source && rowHeightValue > 0 && rows > 0) {
            int firstRow = std::max(0, int(zone.top) / rowHeightValue);
            // The 2 allows for partly covered rows at both ends. With rows of 16 and a zone from
            // 15 to 33, firstRow is 0 and 18 / 16 + 2 makes endRow 3, which takes in row 2,
            // starting at 32.
            int endRow = std::min(rows, firstRow + int(zone.bottom - zone.top) / rowHeightValue + 2);
            int left = 0;
            for (int column = 0; column < int(columnWidths.size()); ++column) {
                int right = left + columnWidths[size_t(column)];
                if (float(right) > zone.left && float(left) < zone.right) {
                    for (int row = firstRow; row < endRow; ++row) {
                        Rectangle r { float(left), float(row * rowHeightValue), float(right),
                            float((row + 1) * rowHeightValue) };
                        if (!source->drawCell(this, column, row) || !rectsOverlap(zone, r))
                            continue;
                        Object* shown = source->object(this, column, row);
                        bool hit = columnCells[size_t(column)]->hitTest(zone, this, shown, r, column, row);
                        if (shown)
                            shown->release();
                        if (!hit)
                            continue;
                        TableCellCoord c { column, row };
                        // With this bit set, a hit cell of the base is taken out and other hit
                        // cells are added, so the band inverts what it covers.
                        if ((modifiers & 0x02) && zoneBaseSelection.count(c))
                            selectedCells.erase(c);
                        else
                            selectedCells.insert(c);
                    }
                }
                left = right;
            }
        }
        changed = selectedCells != zoneBaseSelection;
        if (changed && source)
            source->notifySelectionChanged(this);
    }
    refresh(false);
}

// Menu commands.

void TableView::handleMenuMessage(int id)
{
    if (id == selectAllCommand)
        selectAll();
    else if (id == deselectAllCommand)
        deselectAll();
    else
        View::handleMenuMessage(id);
}

// Both selection commands depend only on the source having rows, not on what is selected now.
void TableView::updateMenuItem(MenuItem* item)
{
    if (item->menuID != selectAllCommand && item->menuID != deselectAllCommand) {
        View::updateMenuItem(item);
        return;
    }
    ReadLockHold sourceHold(sourceLock);
    SourceLockHold<TableSource> dataHold(source);
    item->enabled = source && source->nRows(this) > 0;
}

} // namespace orvel
