// The column list's layout, selection, mouse, keys, edit commands, menus and renaming; its
// drag and drop is in ColumnListViewDrag.cpp.

#include "ui/ColumnListView.h"

#include "core/List.h"
#include "core/RWLockGuards.h"
#include "core/Timer.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "ui/Cell.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/TableLocalLockHold.h"
#include "ui/TextField.h"
#include "ui/TreeView.h"

#include <cmath>

namespace orvel {

namespace {

// The ids must stay one unbroken run: doHandleMenuMessage and doUpdateMenuItem recognise the
// list's commands by testing that an id lies between ScrollToSelectionCommand, the lowest, and
// CopyCommand, the highest.
enum EditCommand : int {
    CopyCommand = -100,
    CutCommand = -101,
    PasteCommand = -102,
    SelectAllCommand = -103,
    DeselectAllCommand = -104,
    DeleteCommand = -105,
    RenameCommand = -106,
    ScrollToSelectionCommand = -107,
};

// The modifier bits tested both in a click's event and in a zone selection's modifiers.
constexpr int shiftBit = 0x10;
constexpr int commandBit = 0x20;

// Set on the drawing thread for the length of one table drawing. Being per thread, it stays null
// for a hit test on the main thread even while another thread draws the same list.
thread_local const ColumnListView* listBeingDrawn = nullptr;

using ListSourceHold = SourceLockHold<ColumnListSource>;

} // namespace

ColumnListView::ColumnListView()
{
    quietDropHighlight = true;
    // The list is its own table source: the table's questions about cells come back to drawCell
    // and object below, which turn column and row into an index for the ColumnListSource.
    source = this;
    // One field serves every rename. It waits hidden until beginFieldEdit places it over a cell,
    // and reports to handle.
    renameField = new TextField;
    renameField->link(this);
    renameField->setVisible(false);
    {
        WriteLockHold hold(renameField->controlLock());
        renameField->messageHandler = this;
        renameField->font = GetDefaultFont(DefaultFontSmall);
        renameField->skin = TextFieldSkinMiddleUnderline;
        renameField->editFlags = TextFieldHideOnExit | TextFieldSendOnExit;
    }
}

ColumnListView::~ColumnListView()
{
    {
        WriteLockHold hold(renameField->controlLock());
        // Cleared before anything else goes, so that the field cannot report to a list that is
        // being destroyed.
        renameField->messageHandler = nullptr;
    }
    WriteLockHold hold(tableLock);
    releaseDisplayList();
    if (placeholder)
        placeholder->release();
    placeholder = nullptr;
    // A rename that was begun but not finished still holds a reference to its object.
    if (renameTarget)
        renameTarget->release();
    renameTarget = nullptr;
}

// Builds the list inside a scroll view, the caller's or a new one, and returns the list, not the
// scroll view. Source, frame and row height all enter into the layout, so the closing calibrate
// comes after they are set.
ColumnListView* ColumnListView::createColumnListView(View* parent, ColumnListSource* listSource, int rowHeight,
    Rectangle frame, int frameFlags, bool zoneSelection, bool fullScreenLook, ScrollView* scrollView)
{
    ScrollView* scroll = scrollView ? scrollView : new ScrollView;
    scroll->link(parent);
    scroll->setFrame(frame);
    scroll->setFrameFlags(frameFlags);
    scroll->setCenterVertically(true);
    scroll->zoneSelectionEnabled = zoneSelection;
    if (fullScreenLook) {
        scroll->scrollbarSkin = ScrollbarSkinFullScreen;
        scroll->cornerColor = &UIFullScreenBackColor;
    }
    auto* list = new ColumnListView;
    list->link(scroll);
    list->setColumnListSource(listSource);
    Rectangle f = scroll->frame();
    // The list gets the scroll view's size, placed at 1, 1: a scroll view of 200 by 100 gives { 1,
    // 1, 201, 101 }.
    list->setFrame({ 1, 1, f.right - f.left + 1, f.bottom - f.top + 1 });
    list->setRowsHeight(rowHeight);
    list->setFrameFlags(FrameBottomFollowsHeight);
    list->calibrate();
    scroll->calibrate();
    return list;
}

void ColumnListView::lock()
{
    if (ColumnListSource* data = listSource)
        data->lock();
}

void ColumnListView::unlock()
{
    if (ColumnListSource* data = listSource)
        data->unlock();
}

// A list that is a column of a tree takes the tree's lock first, then its own, and lets them go in
// reverse. The write pair keeps the same order; mixing the two orders could leave two threads
// waiting for each other.
void ColumnListView::localLock()
{
    if (ownerTree)
        ownerTree->treeLock.lock();
    tableLock.lock();
}

void ColumnListView::localUnlock()
{
    tableLock.unlock();
    if (ownerTree)
        ownerTree->treeLock.unlock();
}

void ColumnListView::localWriteLock()
{
    if (ownerTree)
        ownerTree->treeLock.writeLock();
    tableLock.writeLock();
}

void ColumnListView::localWriteUnlock()
{
    tableLock.writeUnlock();
    if (ownerTree)
        ownerTree->treeLock.writeUnlock();
}

void ColumnListView::setColumnListSource(ColumnListSource* newSource)
{
    {
        // The write lock ends with this block because calibrate starts with the frame lock, which
        // comes before the table's lock in the order used here.
        TableLocalWriteHold hold(*this);
        listSource = newSource;
    }
    calibrate();
}

// Layout.

bool ColumnListView::drawingOnThisThread() const
{
    return listBeingDrawn == this;
}

// Answers how many rows a column has: as many as fit whole in the visible height, no more than
// there are objects, and at least 1 when there is an object and some height. With 100 visible and
// rows of 30 that is 3, with two objects 2, and with 20 visible it is 1. A missing super view or
// source gives 0, which callers must test before dividing.
int ColumnListView::nRows(TableView* table)
{
    View* super = superView();
    if (!super || !listSource)
        return 0;
    int n = 0;
    int height = 0;
    {
        TableLocalReadHold hold(*this);
        ListSourceHold dataHold(listSource);
        // Any table other than the list itself is the drag image's, for which the source is asked
        // with a null list.
        n = table == this ? nObjects() : listSource->nObjects(nullptr);
        height = rowHeightValue;
    }
    if (n < 1)
        return 0;
    int visible = int(super->heightWithoutScroller());
    if (visible < 1 || height < 1)
        return 0;
    int fit = visible / height;
    if (n < fit)
        return n;
    return fit == 0 ? 1 : fit;
}

// A non-empty displayList takes the place of the source's objects, here and in object(int) alike,
// so counts and indices match. An empty one means the source is asked.
int ColumnListView::nObjects()
{
    TableLocalReadHold hold(*this);
    if (!displayList.empty())
        return int(displayList.size());
    if (!listSource)
        return 0;
    ListSourceHold dataHold(listSource);
    return listSource->nObjects(this);
}

Object* ColumnListView::object(int index)
{
    TableLocalReadHold hold(*this);
    if (!displayList.empty()) {
        if (index < 0 || index >= int(displayList.size()))
            return nullptr;
        // Retained to match what the source hands out, so the caller releases the result whichever
        // branch it came from.
        return displayList[size_t(index)]->retain();
    }
    if (!listSource || index < 0)
        return nullptr;
    ListSourceHold dataHold(listSource);
    return listSource->object(this, index);
}

// The drawing caches hold only inside the drawing that filled them; hit tests and drops on
// the main thread ask for the current counts, or a click could land on an object that is gone.
bool ColumnListView::drawCell(TableView* table, int column, int row)
{
    if (!listSource || column < 0 || row < 0)
        return false;
    if (table != this)
        return column * dragRowsPerColumn + row < dragObjectCount;
    if (drawingOnThisThread())
        return column * rowsPerColumn + row < objectCount;
    // Cells are numbered down each column: with 3 rows, column 2 and row 1 is index 7. The last
    // column may be partly empty, so the index is checked against the count.
    return column * nRows(this) + row < nObjects();
}

Object* ColumnListView::object(TableView* table, int column, int row)
{
    if (table == this) {
        // Must be the same row count drawCell used, or the cell tested and the object fetched
        // would differ.
        int rows = drawingOnThisThread() ? rowsPerColumn : nRows(this);
        return object(column * rows + row);
    }
    if (!listSource)
        return nullptr;
    ListSourceHold dataHold(listSource);
    return listSource->object(nullptr, column * dragRowsPerColumn + row);
}

// Lays out the columns for the current count and height, then places the selection again. Locks
// are taken in the order frame, structure, table source, table, list source.
void ColumnListView::calibrate()
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    // Before the table's own lock, as every path through the table takes them.
    ReadLockHold sourceHold(sourceLock);
    TableLocalWriteHold hold(*this);
    // Changing the columns or the frame can lead back here through notifyFrameChanged. Three
    // nested runs are let through and a fourth returns at once, which ends the recursion.
    if (calibrateDepth > 2)
        return;
    ++calibrateDepth;
    if (ColumnListSource* data = listSource) {
        ListSourceHold dataHold(data);
        int n = nObjects();
        int rows = n > 0 ? nRows(this) : 0;
        if (n > 0 && rows > 0) {
            setNColumns(0, false);
            // Rounded up so that a part-filled column counts: 10 objects at 4 rows give (10 + 3) /
            // 4 = 3 columns.
            setNColumns((n + rows - 1) / rows, false);
            if (columnsFitWidth)
                fitColumnsToWidth();
            TableView::calibrate();
        } else {
            // With no objects or no room for a row, the list shrinks to nothing, and the row count
            // stays out of the division above.
            setFrame({ 0, 0, 0, 0 });
            if (n > 0)
                TableView::calibrate();
        }
    }
    // The selection is kept by index, and the cell an index falls in depends on the rows per
    // column, so the cells are worked out again after each layout.
    indexToTableSelection();
    --calibrateDepth;
    // Remembered last, after the layout has changed the frame, for notifyFrameChanged to compare
    // with.
    calibratedFrame = frame();
}

// Widens the columns so that as many as fit at the default width fill the visible width without a
// gap.
void ColumnListView::fitColumnsToWidth()
{
    View* super = superView();
    int visible = super ? int(super->widthWithoutScroller()) : 0;
    if (visible < 1 || defaultColumnWidth < 1)
        return;
    int fit = visible / defaultColumnWidth;
    if (fit < 1)
        return;
    // Each run of `fit` columns spans the visible width to the pixel.
    WriteLockHold hold(tableLock);
    for (size_t column = 0; column < columnWidths.size(); ++column) {
        int place = int(column % size_t(fit));
        // Taking the difference of two rounded edges spreads the remainder. A width of 100 for 3
        // columns gives 33, 66 - 33 = 33 and 100 - 66 = 34, which add up to 100.
        columnWidths[column] = visible * (place + 1) / fit - visible * place / fit;
    }
}

// A frame that has moved but kept its size needs no new layout, so scrolling does not pay for one.
// An empty remembered frame has nothing to compare and leads to calibrate.
void ColumnListView::notifyFrameChanged()
{
    Rectangle f = frame();
    Rectangle last = calibratedFrame;
    if (!isEmptyRect(last) && last.right - last.left == f.right - f.left && last.bottom - last.top == f.bottom - f.top)
        return;
    calibrate();
}

void ColumnListView::drawContent(RenderContext* ctx, Rectangle r)
{
    // Before the table's own lock and the source's, as the table's drawing takes them.
    ReadLockHold sourceHold(sourceLock);
    TableLocalReadHold hold(*this);
    ColumnListSource* data = listSource;
    if (!data)
        return;
    ListSourceHold dataHold(data);
    data->notifyDrawWillBegin(this);
    // Counted once for the whole drawing, under the source's lock, so that each cell drawn is
    // tested against the same numbers. drawCell and object use them while listBeingDrawn names
    // this list.
    rowsPerColumn = nRows(this);
    objectCount = nObjects();
    if (rowsPerColumn != 0 && objectCount != 0) {
        listBeingDrawn = this;
        TableView::drawContent(ctx, r);
        // Reset as soon as the table has drawn; later calls on this thread must ask for current
        // counts again.
        listBeingDrawn = nullptr;
    }
    data->notifyDrawDidEnd(this);
}

// With two or more rows, nRows has made sure that they fit the visible height. A single row may be
// taller than the view, and then there is something to scroll to.
bool ColumnListView::superScrollViewCanShowVScroller()
{
    return nRows(this) == 1;
}

// The inverse of indexOf: with 3 rows, index 7 is column 2, row 1. A negative index or a list
// without rows gives an empty rectangle.
Rectangle ColumnListView::indexToCellRect(int index)
{
    int rows = nRows(this);
    if (rows == 0 || index < 0)
        return {};
    return cellCoordToRectangle({ index / rows, index % rows });
}

void ColumnListView::scrollToIndex(int index)
{
    if (nRows(this) == 0 || index < 0)
        return;
    scrollToRect(indexToCellRect(index));
}

int ColumnListView::indexOf(TableCellCoord c)
{
    return c.isCell() ? c.column * nRows(this) + c.row : -1;
}

// Measures the text of every object the source has, not just those in view, so the cost grows with
// the list. Null objects are skipped, and each one fetched is released after measuring.
int ColumnListView::maxTextWidth(Font* font)
{
    if (!listSource || !font)
        return 0;
    int widest = 0;
    TableLocalReadHold hold(*this);
    ListSourceHold dataHold(listSource);
    int n = listSource->nObjects(this);
    for (int i = 0; i < n; ++i) {
        Object* shown = listSource->object(this, i);
        if (!shown)
            continue;
        widest = std::max(widest, int(font->stringWidth(shown->asString())));
        shown->release();
    }
    return widest;
}

// Selection.

const std::set<int>& ColumnListView::effectiveSelectionNoLock() const
{
    // Non-empty savedIndices stand in for the selection, except in a tree's column. The result
    // refers to a member, so the caller must hold the table's lock for as long as it uses it.
    return savedIndices.empty() || ownerTree ? selectedIndices : savedIndices;
}

// The way in for a whole new selection. The write lock is let go before indexToTableSelection,
// which has to count rows without it.
void ColumnListView::replaceSelection(const std::set<int>& indices)
{
    {
        TableLocalWriteHold hold(*this);
        selectedIndices = indices;
    }
    indexToTableSelection();
    refresh(false);
}

void ColumnListView::indexToTableSelection()
{
    // Counted before this list's write lock, as the count takes the source's lock: a thread that
    // holds the source and asks this list for its selection (the grid, under the catalogue's
    // lock, asking the folders panel) would wait for this one, which would wait for the source
    // behind a writer.
    int rows = nRows(this);
    {
        TableLocalWriteHold hold(*this);
        // Rebuilt from nothing. When there are no rows the cells stay empty but the indices are
        // kept, so the next layout with rows can show them again.
        selectedCells.clear();
        if (rows > 0) {
            for (int index : selectedIndices)
                selectedCells.insert({ index / rows, index % rows });
        }
    }
    notifySelectionChanged(this);
    refresh(false);
}

// Reports the selection to the source if it differs from the one last reported. The decision is
// made under the write lock and the report goes out after it, so that the source can ask the list
// for its selection.
void ColumnListView::notifySelectionChanged(TableView*)
{
    bool tell = false;
    {
        WriteLockHold frameHold(setFrameLock());
        TableLocalWriteHold hold(*this);
        int added = -1;
        // A drop between, over into or over at cells has no single target cell to show as
        // selected.
        bool onto = !(dropBetweenColumns || dropBetweenRows || dropOverInto || dropOverAt);
        if (onto && dropTarget.column >= 0) {
            int target = indexOf(dropTarget);
            // The target is remembered just when it was newly inserted. With 2 selected and a drop
            // over 5, {2, 5} is recorded and 5 is taken out again; a drop over 2 itself must not
            // deselect it.
            if (selectedIndices.insert(target).second)
                added = target;
        }
        if (listSource && notifiedIndices != selectedIndices) {
            notifiedIndices = selectedIndices;
            tell = true;
        }
        // The source sees the drop target as selected; the list's own selection stays as it was.
        if (added >= 0)
            selectedIndices.erase(added);
    }
    if (!tell || !listSource)
        return;
    // A tree view rebuilds its columns on this report, under the frame lock, which must not be
    // waited for with the source's lock held: it takes the source's lock itself.
    if (ownerTree || listSource->reportsSelectionUnlocked()) {
        listSource->notifySelectionChanged(this);
        return;
    }
    ListSourceHold dataHold(listSource);
    listSource->notifySelectionChanged(this);
}

void ColumnListView::setSelection(int index)
{
    replaceSelection({ index });
}

void ColumnListView::setMultiSelection(const std::set<int>& indices)
{
    replaceSelection(indices);
}

void ColumnListView::getMultiSelection(std::set<int>& out)
{
    TableLocalReadHold hold(*this);
    out = effectiveSelectionNoLock();
}

void ColumnListView::selection(int& index)
{
    TableLocalReadHold hold(*this);
    const std::set<int>& current = effectiveSelectionNoLock();
    // The set is ordered, so this is the lowest selected index, not the one clicked last; -1 means
    // none.
    index = current.empty() ? -1 : *current.begin();
}

int ColumnListView::nSelected()
{
    TableLocalReadHold hold(*this);
    return int(effectiveSelectionNoLock().size());
}

void ColumnListView::selectAll()
{
    if (!listSource)
        return;
    std::set<int> all;
    for (int i = 0, n = nObjects(); i < n; ++i)
        all.insert(i);
    replaceSelection(all);
}

void ColumnListView::deselectAll()
{
    replaceSelection({});
}

// Finds the object by identity, not by its text, and stops at the first match. When it is not in
// the list, the empty set found clears the selection.
void ColumnListView::selectObject(Object* wanted)
{
    if (!listSource)
        return;
    std::set<int> found;
    {
        TableLocalReadHold hold(*this);
        ListSourceHold dataHold(listSource);
        int n = listSource->nObjects(this);
        for (int i = 0; i < n && found.empty(); ++i) {
            Object* candidate = listSource->object(this, i);
            if (candidate == wanted)
                found.insert(i);
            if (candidate)
                candidate->release();
        }
    }
    replaceSelection(found);
}

void ColumnListView::getSelectedObjects(List& out)
{
    std::set<int> indices;
    getMultiSelection(indices);
    for (int index : indices) {
        if (Object* selected = object(index)) {
            out.add(selected);
            // The reference that object took is given back once the object is in the list.
            selected->release();
        }
    }
}

// Unlike the List form, this one passes its references on: the caller must release each object in
// the set.
void ColumnListView::getSelectedObjects(std::set<Object*>& out)
{
    std::set<int> indices;
    getMultiSelection(indices);
    for (int index : indices) {
        Object* selected = object(index);
        // The set already holds a reference to an object met twice, so the extra one is released
        // here.
        if (selected && !out.insert(selected).second)
            selected->release();
    }
}

// Mouse.

void ColumnListView::leftMouseDown(const Event& e)
{
    Rectangle cellRect;
    int hitX = 0;
    int hitY = 0;
    Object* clicked = nullptr;
    // The object under the pointer comes back retained, so each way out from here has to release
    // it.
    TableCellCoord c = pointToCellCoord(int(e.localX), int(e.localY), &cellRect, &hitX, &hitY, &clicked);
    if (!c.isCell()) {
        if (clicked)
            clicked->release();
        return;
    }
    bool valid = true;
    {
        WriteLockHold frameHold(setFrameLock());
        TableLocalReadHold hold(*this);
        if (listSource && clicked) {
            ListSourceHold dataHold(listSource);
            // The source may refuse the click before the selection has changed at all.
            valid = listSource->validateCellClick(this, clicked, cellRect, hitX, hitY);
        }
    }
    if (clicked)
        clicked->release();
    if (!valid)
        return;

    int index = 0;
    {
        TableLocalWriteHold hold(*this);
        mouseDownOnCell = true;
        reduceOnRelease = -1;
        index = indexOf(c);
        // With the flag set, a click with shift or command held counts as a plain one.
        int modifiers = (behaviourFlags & ListIgnoreClickModifiers) ? 0 : e.modifiers;
        if (modifiers & commandBit) {
            // A command click toggles: erase reports 0 when the index was not selected, and then
            // it is added.
            if (!selectedIndices.erase(index))
                selectedIndices.insert(index);
        } else if (modifiers & shiftBit) {
            const std::set<int>& current = effectiveSelectionNoLock();
            if (!current.empty()) {
                // A shift click runs from the lowest selected index to the clicked one and adds to
                // what is there: 3 and 5 with a click on 7 give 3 to 7.
                int anchor = *current.begin();
                for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
                    selectedIndices.insert(i);
            }
        } else if (!selectedIndices.count(index)) {
            selectedIndices = { index };
        } else if (selectedIndices.size() > 1 && !rightClickInProgress) {
            // Kept whole for a drag of the selection until the button goes up.
            reduceOnRelease = index;
        }
    }
    // Done before the click is passed on, so that the source already knows the new selection when
    // cellClicked or cellDoubleClicked arrives.
    indexToTableSelection();

    bool rename = false;
    {
        WriteLockHold frameHold(setFrameLock());
        TableLocalReadHold hold(*this);
        if (ColumnListSource* data = listSource) {
            ListSourceHold dataHold(data);
            // Counted again, because the source may have changed its objects in answer to the
            // selection report.
            if (index >= 0 && index < data->nObjects(this)) {
                double now = Timer::timeStamp();
                bool isDouble = now - lastClickTime <= listDoubleClickInterval
                    && std::fabs(e.localX - lastClickX) < doubleClickDistance
                    && std::fabs(e.localY - lastClickY) < doubleClickDistance && !rightClickInProgress;
                if (isDouble) {
                    data->cellDoubleClicked(this, index, e);
                    rename = behaviourFlags & ListDoubleClickRenames;
                    // Clears the remembered time, so that a third quick click starts a new pair
                    // and is not a second double click.
                    now = 0;
                } else {
                    data->cellClicked(this, index, e);
                }
                lastClickTime = now;
                lastClickX = e.localX;
                lastClickY = e.localY;
            }
        }
    }
    // Begun after the locks above are released, as beginFieldEdit takes the structure lock for
    // writing, which comes before the table's lock.
    if (rename)
        beginFieldEdit(index);
    refresh(false);
}

void ColumnListView::leftMouseUp(const Event& e)
{
    bool reduce = false;
    {
        TableLocalWriteHold hold(*this);
        int index = reduceOnRelease;
        reduceOnRelease = -1;
        // Checked again, since the selection can have changed between press and release; a
        // selection already down to one needs no second report.
        if (index >= 0 && selectedIndices.count(index) && selectedIndices.size() > 1) {
            selectedIndices = { index };
            reduce = true;
        }
    }
    if (reduce)
        indexToTableSelection();
    TableView::leftMouseUp(e);
}

// Start fixes the selection the zone adds to: the current one with shift or command, otherwise
// none. Update applies the zone to it; other messages change nothing.
void ColumnListView::handleZoneSelection(ZoneSelectionMessage message, Rectangle zone, int modifiers)
{
    if (message == ZoneSelectionStart) {
        {
            TableLocalWriteHold hold(*this);
            if (modifiers & (shiftBit | commandBit)) {
                zoneBaseIndices = selectedIndices;
            } else {
                zoneBaseIndices.clear();
                selectedIndices.clear();
            }
        }
        indexToTableSelection();
        return;
    }
    if (message != ZoneSelectionUpdate)
        return;
    {
        TableLocalWriteHold hold(*this);
        ListSourceHold dataHold(listSource);
        // Each update starts from the base, not from the last result, so cells the zone has left
        // again lose their selection.
        selectedIndices = zoneBaseIndices;
        int rows = nRows(this);
        int n = nObjects();
        if (listSource && rows > 0 && rowHeightValue > 0) {
            int firstRow = std::max(0, int(zone.top) / rowHeightValue);
            // The extra 2 covers rows touched in part at both ends. With rows of 20 and a zone
            // from 30 to 70, rows 1 to 4 are tried, and rectsOverlap drops those outside.
            int endRow = std::min(rows, firstRow + int(zone.bottom - zone.top) / rowHeightValue + 2);
            int left = 0;
            for (int column = 0; column < int(columnWidths.size()); ++column) {
                int right = left + columnWidths[size_t(column)];
                bool reachesZone = float(right) > zone.left && float(left) < zone.right;
                for (int row = firstRow; reachesZone && row < endRow; ++row) {
                    int index = column * rows + row;
                    Rectangle r { float(left), float(row * rowHeightValue), float(right),
                        float((row + 1) * rowHeightValue) };
                    if (index >= n || !rectsOverlap(zone, r))
                        continue;
                    Object* shown = object(index);
                    // The cell has the last word, as it may count just a part of its rectangle as
                    // hit. The object handed to it can be null.
                    bool hit = columnCells[size_t(column)]->hitTest(zone, this, shown, r, column, row);
                    if (shown)
                        shown->release();
                    if (!hit)
                        continue;
                    // With this bit, zone cells that were selected at the start are taken out and
                    // the others added.
                    if ((modifiers & 0x02) && zoneBaseIndices.count(index))
                        selectedIndices.erase(index);
                    else
                        selectedIndices.insert(index);
                }
                left = right;
            }
        }
    }
    indexToTableSelection();
}

// Keys.

namespace {

// Where Home, End, Page Up and Page Down go from `current` (-1: no selection), or -1 for any
// other key. A page is the cells the scroll view shows whole, at least one.
int pageKeyTarget(const String& key, int current, int count, int page)
{
    if (key == "HOME")
        return 0;
    if (key == "END")
        return count - 1;
    if (key == "PAGEUP")
        return std::max(0, current - page);
    // With 10 objects and a page of 4, no selection goes to 3, index 5 to 9, and index 8 stops at
    // 9.
    if (key == "PAGEDOWN")
        return std::min(count - 1, current < 0 ? page - 1 : current + page);
    return -1;
}

} // namespace

// Rows in view times columns in view, taking the first column's width for all: 3 visible rows and
// a width of 250 with columns of 100 give 3 * 2 = 6. Anything that cannot be measured counts as 1,
// so a page key still moves.
int ColumnListView::cellsPerPage(int rows)
{
    View* super = superView();
    int height = rowHeightValue;
    int width = columnWidths.empty() ? 0 : columnWidths.front();
    if (!super || height < 1 || rows < 1)
        return 1;
    int visibleRows = std::clamp(int(super->heightWithoutScroller()) / height, 1, rows);
    int visibleColumns = width > 0 ? std::max(1, int(super->widthWithoutScroller()) / width) : 1;
    return visibleRows * visibleColumns;
}

// Selects and scrolls before taking the frame lock, so the source hears of the new selection first
// and of the key that caused it second.
void ColumnListView::handleArrowResult(int to)
{
    setSelection(to);
    scrollToIndex(to);
    WriteLockHold frameHold(setFrameLock());
    TableLocalReadHold hold(*this);
    if (ColumnListSource* data = listSource) {
        ListSourceHold dataHold(data);
        data->notifyKeyChangedSelection(this);
    }
}

void ColumnListView::keyDown(const Event& e)
{
    // In a column browser the side arrows move between levels.
    if (ownerTree && (e.key == "LEFTARROW" || e.key == "RIGHTARROW")) {
        ownerTree->keyDown(e);
        return;
    }
    // Filled in under the locks below and acted on after they are released, since renaming and
    // selecting take locks of their own.
    int n = 0;
    int current = -1;
    int target = -1;
    bool arrow = false;
    bool rename = false;
    {
        WriteLockHold frameHold(setFrameLock());
        TableLocalReadHold hold(*this);
        ColumnListSource* data = listSource;
        int rows = data ? nRows(this) : 0;
        if (!data || rows == 0)
            return;
        ListSourceHold dataHold(data);
        data->notifyKeyDown(this, e);
        // Taken after notifyKeyDown, so that it includes whatever the source changed there.
        n = data->nObjects(this);
        selection(current);
        const String& key = e.key;
        bool inList = current >= 0 && current < n;
        if (key == "UPARROW")
            target = current - 1, arrow = true;
        else if (key == "DOWNARROW")
            target = current + 1, arrow = true;
        else if (key == "LEFTARROW")
            target = current - rows, arrow = true;
        else if (key == "RIGHTARROW")
            target = current + rows, arrow = true;
        else if (int to = pageKeyTarget(key, current, n, cellsPerPage(rows)); to >= 0)
            target = to, arrow = true;
        else if ((key == "ENTER" || key == "RETURN") && inList) {
            if (behaviourFlags & ListReturnClicks)
                data->cellClicked(this, current, e);
            if (behaviourFlags & ListReturnDoubleClicks)
                data->cellDoubleClicked(this, current, e);
            // The return key can click, double-click and rename at once; each flag is tested by
            // itself. Renaming waits until the locks are gone.
            rename = behaviourFlags & ListReturnRenames;
        } else if (key == " " && inList) {
            if (behaviourFlags & ListSpaceClicks)
                data->cellClicked(this, current, e);
            if (behaviourFlags & ListSpaceDoubleClicks)
                data->cellDoubleClicked(this, current, e);
        } else if (key == "BACKSPACE" || key == "DELETE") {
            data->objectsDeleteSelection(this, nullptr);
        }
    }
    if (rename)
        beginFieldEdit(current);
    // From no selection (-1) only the down and right arrows land inside the list.
    if (arrow && target >= 0 && target < n && target != current)
        handleArrowResult(target);
}

bool ColumnListView::canBecomeFirstResponder()
{
    return true;
}

void ColumnListView::enterFirstResponder()
{
    refresh(false);
}

void ColumnListView::exitFirstResponder()
{
    refresh(false);
}

// Edit commands and menus.

bool ColumnListView::doHandleMenuMessage(int id)
{
    if (id < ScrollToSelectionCommand || id > CopyCommand)
        return false;
    ColumnListSource* data = listSource;
    int current = -1;
    selection(current);
    switch (id) {
    case CopyCommand:
    case CutCommand:
    case DeleteCommand:
        if (data) {
            WriteLockHold frameHold(setFrameLock());
            TableLocalReadHold hold(*this);
            ListSourceHold dataHold(data);
            // Two tests serve three commands: copy runs the first, delete the second, and cut
            // both. The copy has to come first, while the selected objects still exist.
            if (id != DeleteCommand)
                data->objectsCopySelection(this);
            if (id != CopyCommand)
                data->objectsDeleteSelection(this, nullptr);
        }
        break;
    case PasteCommand:
        if (data) {
            WriteLockHold frameHold(setFrameLock());
            ListSourceHold dataHold(data);
            data->objectsPaste(this);
        }
        break;
    case SelectAllCommand:
        selectAll();
        break;
    case DeselectAllCommand:
        deselectAll();
        break;
    case RenameCommand:
        // With several objects selected, this is the first of them; doUpdateMenuItem enables the
        // command for exactly one.
        if (current >= 0)
            beginFieldEdit(current);
        break;
    case ScrollToSelectionCommand:
        if (current >= 0)
            scrollToIndex(current);
        break;
    default:
        break;
    }
    return true;
}

// Returns whether the id is one of the list's own commands, not whether it is enabled. Without a
// source, each of them is disabled.
bool ColumnListView::doUpdateMenuItem(MenuItem* item)
{
    int id = item->menuID;
    if (id < ScrollToSelectionCommand || id > CopyCommand)
        return false;
    TableLocalReadHold hold(*this);
    ColumnListSource* data = listSource;
    if (!data) {
        item->enabled = false;
        return true;
    }
    ListSourceHold dataHold(data);
    int selected = int(effectiveSelectionNoLock().size());
    bool selectCommands = !(behaviourFlags & ListNoSelectAllCommands);
    switch (id) {
    case CopyCommand:
    case CutCommand:
        item->enabled = selected > 0 && data->supportClipboardCopy(this);
        break;
    case PasteCommand:
        item->enabled = data->canPasteCurrentClipboard(this);
        break;
    case SelectAllCommand:
        item->enabled = selectCommands && selected < data->nObjects(this);
        break;
    case DeselectAllCommand:
        item->enabled = selectCommands && selected > 0;
        break;
    case RenameCommand:
        item->enabled = selected == 1 && data->supportEditField(this);
        break;
    default:
        // Delete and scroll to selection need no more than a selected object.
        item->enabled = selected > 0;
        break;
    }
    return true;
}

void ColumnListView::handleMenuMessage(int id)
{
    bool handled = false;
    {
        WriteLockHold frameHold(setFrameLock());
        TableLocalReadHold hold(*this);
        if (ColumnListSource* data = listSource) {
            ListSourceHold dataHold(data);
            // The source is asked first, with -1 and false because this is not the contextual
            // menu. What it leaves goes to the list's edit commands, and then to the view.
            handled = data->notifyHandleMenuMessage(this, -1, id, false);
        }
    }
    if (!handled && !doHandleMenuMessage(id))
        View::handleMenuMessage(id);
}

// The list has the last word on its edit commands, whatever the source set.
void ColumnListView::updateMenuItem(MenuItem* item)
{
    if (ColumnListSource* data = listSource) {
        TableLocalReadHold hold(*this);
        ListSourceHold dataHold(data);
        data->notifyUpdateMenuItem(this, -1, item, false);
    }
    if (!doUpdateMenuItem(item))
        View::updateMenuItem(item);
}

void ColumnListView::notifyContextualMenuWillBegin(const Event& e)
{
    int index = indexOf(pointToCellCoord(int(e.localX), int(e.localY)));
    // Kept because updating the menu's items and handling the chosen one come later, when the
    // pointer may be elsewhere. It is -1 where there is no cell.
    contextIndex = index;
    if (ColumnListSource* data = listSource) {
        ListSourceHold dataHold(data);
        data->notifyContextualMenuWillBegin(this, index);
    }
}

void ColumnListView::updateContextualMenuItem(MenuItem* item)
{
    bool handled = false;
    if (ColumnListSource* data = listSource) {
        TableLocalReadHold hold(*this);
        ListSourceHold dataHold(data);
        // Here the source's answer counts: an item it claims keeps the state it gave. One that
        // neither the source nor the list knows is disabled.
        handled = data->notifyUpdateMenuItem(this, contextIndex, item, true);
    }
    if (!handled && !doUpdateMenuItem(item))
        item->enabled = false;
}

void ColumnListView::handleContextualMenuMessage(int id)
{
    bool handled = false;
    {
        WriteLockHold frameHold(setFrameLock());
        TableLocalReadHold hold(*this);
        if (ColumnListSource* data = listSource) {
            ListSourceHold dataHold(data);
            handled = data->notifyHandleMenuMessage(this, contextIndex, id, true);
        }
    }
    if (!handled)
        doHandleMenuMessage(id);
}

// Renaming in place.

void ColumnListView::beginFieldEdit(int index)
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    RootView* root = rootView();
    Cell* cell = nullptr;
    {
        ReadLockHold hold(tableLock);
        cell = defaultCell;
    }
    // Without a cell to give the field its place, a root view to give it the focus, or an object
    // at the index, no rename starts.
    if (!cell || !root || index < 0 || index >= nObjects())
        return;
    Rectangle r = indexToCellRect(index);
    renameField->setFrame(cell->findTextEditFieldSubFrame(this, r));
    Object* target = nullptr;
    {
        TableLocalReadHold hold(*this);
        ListSourceHold dataHold(listSource);
        target = listSource ? listSource->object(this, index) : nullptr;
    }
    if (renameTarget)
        renameTarget->release();
    // The object is kept, retained, and not its index, so the name reaches the right object even
    // if the list changes during typing. A target left from an earlier rename is released first.
    renameTarget = target;
    renameField->setStringValue(target ? target->asString() : String(), 0, false);
    renameField->selectAll();
    renameField->setVisible(true);
    root->setFirstResponder(renameField);
}

// Hides the field but keeps renameTarget, which is released by the next rename, by handle or by
// the destructor.
void ColumnListView::endFieldEdit()
{
    if (renameField->isVisible())
        renameField->setVisible(false);
}

void ColumnListView::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    // The cast relies on the id test above; reports from other controls are ignored.
    if (static_cast<ControlMessage*>(message)->control != renameField)
        return;
    String text = renameField->text();
    // The source is promised a name that is not empty, so clearing the field leaves the object's
    // name as it was.
    if (text.isEmpty() || !renameTarget)
        return;
    {
        TableLocalReadHold hold(*this);
        if (ColumnListSource* data = listSource) {
            ListSourceHold dataHold(data);
            data->renameObject(this, renameTarget, text);
        }
    }
    renameTarget->release();
    // Emptied before the focus moves: a further report from the field as it loses the focus then
    // finds no target and renames nothing.
    renameTarget = nullptr;
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        // Gives the keys back to the list, so that the arrows work again after a rename.
        if (RootView* root = rootView())
            root->setFirstResponder(this);
    }
    refresh(false);
}

} // namespace orvel
