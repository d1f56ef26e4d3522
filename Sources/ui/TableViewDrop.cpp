// The table as a drag source (a ghost of the selected cells) and as a drop target (where a
// drag would land, from the drop flags of the dragged types).

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "ui/Cell.h"
#include "ui/RootView.h"
#include "ui/TableHightlightDropView.h"
#include "ui/TableView.h"

namespace orvel {

namespace {

constexpr int betweenFlags = TableDropBetweenColumns | TableDropBetweenRows;
constexpr int insertFlags = TableDropInsertInto | TableDropInsertAt;

} // namespace

// Drag source.

TableView* TableView::newGhost()
{
    // The ghost is a second table over the same source, with the same selection. The selection and
    // the source must be in place before generateDragInfos runs on it, since that walks the
    // ghost's selected cells and returns at once without a source.
    auto* ghost = new TableView;
    {
        ReadLockHold hold(tableLock);
        ghost->setMultiSelection(selectedCells);
        ghost->setDefaultCell(defaultCell);
    }
    ghost->setTableSource(tableSource());
    {
        WriteLockHold frameHold(setFrameLock());
        ghost->setFrame(absRect());
        ghost->generateDragInfos();
    }
    {
        ReadLockHold hold(tableLock);
        WriteLockHold ghostHold(ghost->tableLock);
        // The ghost lets go of its own column cells before the pointers are overwritten, then
        // retains the shared ones, so that either table can release its cells without taking them
        // from the other.
        for (Cell* cell : ghost->columnCells)
            cell->release();
        ghost->columnCells = columnCells;
        for (Cell* cell : ghost->columnCells)
            cell->retain();
        ghost->columnWidths = columnWidths;
        ghost->rowHeightValue = rowHeightValue;
    }
    ghost->calibrate();
    return ghost;
}

bool TableView::startDragOfSelection(const Event& e)
{
    mouseDownOnCell = false;
    RootView* root = rootView();
    if (!root)
        return false;
    // Built before the frame and structure locks are taken here: newGhost takes and releases the
    // frame lock itself.
    TableView* ghost = newGhost();
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    root->startDrag(ghost, int(e.x), int(e.y), this);
    return true;
}

// Rebuilds the dragged objects and their types from the selected cells. The old objects are
// cleared first, so calling it again does not add to an earlier drag.
void TableView::generateDragInfos()
{
    ReadLockHold sourceHold(sourceLock);
    if (!source)
        return;
    WriteLockHold tableHold(tableLock);
    SourceLockHold<TableSource> dataHold(source);
    clearDragObjects();
    TypeSet types;
    int rows = nRowsNoLock();
    for (const TableCellCoord& c : selectedCells) {
        // The selection may name rows the source no longer has; with 10 rows, a selected row 10 is
        // passed over.
        if (c.row < 0 || c.row >= rows)
            continue;
        Object* object = source->object(this, c.column, c.row);
        if (!object)
            continue;
        addDragObject(object);
        // The type is read while the reference is still held. Types form a set, so five cells of
        // one type leave a single entry.
        types.insert(object->typeAsID());
        object->release();
    }
    setDragTypes(types);
}

// Drop target.

int TableView::dropFlagsFor(const TypeSet& types)
{
    ReadLockHold hold(tableLock);
    int flags = 0;
    // Flags of the types are joined: if one type may land on a cell and another between rows, both
    // kinds are tried. A type without an entry adds nothing, and an empty set gives 0.
    for (ObjectTypeID type : types) {
        auto found = dropFlags.find(type);
        if (found != dropFlags.end())
            flags |= found->second;
    }
    return flags;
}

// Looks for a landing place other than a cell itself. The insert test runs second, and when it
// hits, its position stands and between goes back to false, so at most one of between and insert
// comes out true.
TableCellCoord TableView::findDropPosition(int x, int y, int flags, bool& between, bool& horizontal, bool& insert,
    bool& into)
{
    between = insert = horizontal = into = false;
    TableCellCoord pos;
    if (flags & betweenFlags) {
        pos = pointBetweenCellCoord(x, y, flags, &horizontal);
        between = pos.isCell();
    }
    if (flags & insertFlags) {
        pos = pointInsertOverCellCoord(x, y, flags, &into);
        insert = pos.isCell();
        if (insert)
            between = false;
    }
    return pos;
}

// Tells by object identity, not by coordinates, whether the cell shows something that is being
// dragged. Without a source or a running drag the answer is false.
bool TableView::isDraggedObjectAt(TableCellCoord c)
{
    ReadLockHold sourceHold(sourceLock);
    ReadLockHold tableHold(tableLock);
    if (!source || draggedObjects.empty() || c.column < 0 || c.column >= int(columnCells.size()) || c.row < 0)
        return false;
    SourceLockHold<TableSource> dataHold(source);
    // An insertion position past the end shows no object.
    if (c.row >= nRowsNoLock())
        return false;
    Object* object = source->object(this, c.column, c.row);
    bool dragged = object && draggedObjects.count(object);
    if (object)
        object->release();
    return dragged;
}

void TableView::showHighlightView(TableCellCoord c, Rectangle cellRect, Object* object)
{
    RootView* root = rootView();
    if (!root)
        return;
    TableHightlightDropView* view = nullptr;
    {
        WriteLockHold hold(tableLock);
        // Created on the first highlight and kept for later ones; hideHighlightView only empties
        // and hides it.
        if (!highlightView) {
            highlightView = new TableHightlightDropView;
            highlightView->retain();
            highlightView->table = this;
            highlightView->link(root);
        }
        view = highlightView;
        Rectangle abs = absRect();
        // The view hangs from the root, not from the table, so the cell's rectangle is moved by
        // the table's absolute corner: a cell at left 10 in a table at left 100 goes to 110.
        view->setFrame(truncated(offset(cellRect, abs.left, abs.top)));
        Cell* cell = c.column < int(columnCells.size()) ? columnCells[size_t(c.column)] : nullptr;
        view->show(cell, object, c);
    }
    // The local pointer lets these calls run after the table lock is released.
    view->moveToFront();
    view->setVisible(true);
}

void TableView::hideHighlightView()
{
    TableHightlightDropView* view = nullptr;
    {
        WriteLockHold hold(tableLock);
        view = highlightView;
        if (view)
            view->show(nullptr, nullptr);
    }
    if (view)
        view->setVisible(false);
}

// Decides whether a drag over this point may be dropped. Types that cannot land on a cell need
// only a between or insert position, or leave to drop on the whole table. Otherwise such a
// position is tried first, and refused where it holds a dragged object; last comes the cell under
// the point.
bool TableView::dropAccept(float x, float y, const TypeSet& types, const std::vector<Object*>&)
{
    int flags = dropFlagsFor(types);
    bool between = false;
    bool horizontal = false;
    bool insert = false;
    bool into = false;
    TableCellCoord pos = findDropPosition(int(x), int(y), flags, between, horizontal, insert, into);
    if (!(flags & TableDropOntoCell))
        return pos.isCell() || (flags & TableDropWholeTable);
    if (pos.isCell())
        return !isDraggedObjectAt(pos);
    Rectangle cellRect;
    Object* object = nullptr;
    pos = pointToCellCoord(int(x), int(y), &cellRect, nullptr, nullptr, &object);
    bool accepted = false;
    // Asked before the position is known to be a cell, so a refusal here also rules out a drop on
    // the whole table.
    if (!checkAcceptDropAt(pos))
        accepted = false;
    else if (!pos.isCell())
        accepted = flags & TableDropWholeTable;
    else if (object && draggedObjects.count(object))
        accepted = false;
    else {
        showHighlightView(pos, cellRect, object);
        accepted = true;
    }
    if (object)
        object->release();
    return accepted;
}

void TableView::enterDropHighlight(float x, float y, const TypeSet& types)
{
    int flags = dropFlagsFor(types);
    bool between = false;
    bool horizontal = false;
    bool insert = false;
    bool into = false;
    TableCellCoord pos = findDropPosition(int(x), int(y), flags, between, horizontal, insert, into);
    bool refused = false;
    // A between or insert position goes before the cell under the point, which is tried only when
    // neither was found. A refusal is remembered, so that the whole table is not highlighted
    // instead.
    if (!pos.isCell() && (flags & TableDropOntoCell)) {
        TableCellCoord onto = pointToCellCoord(int(x), int(y));
        if (!checkAcceptDropAt(onto))
            refused = true;
        else if (onto.isCell())
            pos = onto;
    }
    {
        // Target and kind change under one lock, so drawContent, which reads them under the same
        // lock, does not pair a new cell with an old kind. Landing on the cell itself leaves all
        // four flags false.
        WriteLockHold hold(tableLock);
        if (pos.isCell()) {
            dropTarget = pos;
            dropBetweenColumns = between && horizontal;
            dropBetweenRows = between && !horizontal;
            dropOverInto = insert && into;
            dropOverAt = insert && !into;
        }
    }
    if (!pos.isCell() && (flags & TableDropWholeTable) && !refused) {
        // A parent that handles the drop zone for its subviews gets the highlight in place of this
        // table; exitDropHighlight makes the same choice, so the one that was lit is cleared.
        View* super = superView();
        if (super && super->handleDropZoneForSubView())
            super->enterDropHighlight(x, y, types);
        else
            wholeTableDropHighlight = true;
    }
    if (!quietDropHighlight)
        notifySourceSelectionChanged();
    refresh(false);
}

void TableView::exitDropHighlight()
{
    {
        WriteLockHold hold(tableLock);
        dropTarget = {};
        dropBetweenColumns = dropBetweenRows = dropOverInto = dropOverAt = false;
    }
    View* super = superView();
    if (super && super->handleDropZoneForSubView())
        super->exitDropHighlight();
    else
        wholeTableDropHighlight = false;
    if (!quietDropHighlight)
        notifySourceSelectionChanged();
    hideHighlightView();
    refresh(false);
}

void TableView::dropObjects(float x, float y, const std::vector<Object*>& objects, UndoAction** undo)
{
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold sourceHold(sourceLock);
        // Nothing to drop, or nowhere to drop it, still takes the highlight away.
        if (!source || objects.empty() || !objects.front()) {
            hideHighlightView();
            return;
        }
        // A drop is decided by its first object's type alone.
        int flags = dropFlagsFor({ objects.front()->typeAsID() });
        bool between = false;
        bool horizontal = false;
        bool insert = false;
        bool into = false;
        TableCellCoord pos = findDropPosition(int(x), int(y), flags, between, horizontal, insert, into);
        if (between)
            flags &= ~betweenFlags;
        if (insert)
            flags &= ~insertFlags;
        if (flags & TableDropOntoCell) {
            pos = pointToCellCoord(int(x), int(y));
            flags = pos.isCell() ? TableDropOntoCell : TableDropWholeTable;
        }
        ReadLockHold tableHold(tableLock);
        SourceLockHold<TableSource> dataHold(source);
        source->objectsDropped(this, pos.column, pos.row, objects, flags, undo);
    }
    // Runs after the block has released its locks, because hideHighlightView takes the table lock
    // for writing and this method held it for reading.
    hideHighlightView();
}

} // namespace orvel
