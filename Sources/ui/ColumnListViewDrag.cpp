// The column list as a drag source (move or copy of the selected objects) and as a drop
// target: drops onto objects, and the live reorder of insert-at drops, which opens a gap where
// the objects will land and hands the source the complete new order on release.

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"
#include "ui/TableLocalLockHold.h"

namespace orvel {

namespace {

using ListSourceHold = SourceLockHold<ColumnListSource>;

void releaseAll(std::vector<Object*>& objects)
{
    for (Object* object : objects)
        object->release();
    objects.clear();
}

} // namespace

void ColumnListView::releaseDisplayList()
{
    releaseAll(displayList);
}

Object* ColumnListView::placeholderObject()
{
    // One placeholder serves the whole view, created on first use and held by the view's own
    // reference. dropFullUpdate recognises the gap by this pointer, so each place in displayList
    // that shows it must hold a retain of its own, which releaseDisplayList gives back.
    if (!placeholder)
        placeholder = (new Object)->retain();
    return placeholder;
}

// Source side.

void ColumnListView::mouseDrag(const Event& e)
{
    {
        // Moved with the button down: the click was not a plain one.
        TableLocalWriteHold hold(*this);
        reduceOnRelease = -1;
    }
    RootView* root = rootView();
    if (!dragEnabled || !mouseDownOnCell || !root)
        return;
    copyDrag = e.modifiers & OptionModifier;
    bool move = moveOnDrag && !copyDrag;
    {
        // Locks are taken in one order: frame, structure, table-local, then list source.
        // notifyDroppingStart and notifyDropFinished follow it too; a different order in one place
        // could deadlock two threads.
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        TableLocalWriteHold hold(*this);
        ListSourceHold dataHold(listSource);
        if (listSource)
            listSource->notifyDragWillStart(this);
        // Kept because the live reorder changes selectedIndices while the mouse moves;
        // exitDropHighlight and noticeDragFinished can then put this set back.
        if (move)
            savedIndices = selectedIndices;
        draggedIndices = copyDrag ? std::set<int> {} : selectedIndices;
        // The drag image asks for its cells through these.
        dragObjectCount = listSource ? listSource->nObjects(this) : 0;
        dragRowsPerColumn = nRows(this);
    }
    if (!startDragOfSelection(e))
        return;
    // A copy is told through noticeClearedDragFinished, so that nothing gets deleted.
    if (copyDrag)
        root->clearDragSource();
    dragSourceIsSelf = !copyDrag;
    {
        TableLocalWriteHold hold(*this);
        ListSourceHold dataHold(listSource);
        if (move && listSource) {
            // object() hands over a reference that the caller must release. draggedObjects keeps
            // one per distinct object until noticeDragFinished; if indices 2 and 5 yield the same
            // object, the second insert fails and its reference goes back at once.
            for (int index : selectedIndices) {
                Object* dragged = listSource->object(this, index);
                if (dragged && !draggedObjects.insert(dragged).second)
                    dragged->release();
            }
        }
    }
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        TableLocalWriteHold hold(*this);
        ListSourceHold dataHold(listSource);
        if (listSource)
            listSource->notifyDragDidStart(this);
    }
    // A tree level's rows being moved are no longer its selection: the tree follows the drop.
    if (move && ownerTree)
        deselectAll();
    refresh(false);
}

// For a move to another view, takes the dragged entries out of the source by handing it the order
// that remains. A drop on this list itself is left out, since dropFullUpdate can then replace the
// whole order. Of five objects with 1 and 3 dragged, the source is left with the old 0, 2 and 4.
void ColumnListView::noticeDragWillDropToView(View* target)
{
    if (target == this || !moveOnDrag || !listSource || copyDrag)
        return;
    {
        TableLocalWriteHold hold(*this);
        ListSourceHold dataHold(listSource);
        const std::set<int>& dragged = effectiveSelectionNoLock();
        std::vector<Object*> remaining;
        int n = listSource->nObjects(this);
        for (int i = 0; i < n; ++i) {
            if (dragged.count(i))
                continue;
            if (Object* kept = listSource->object(this, i))
                remaining.push_back(kept);
        }
        listSource->objectsReplacedBy(this, remaining);
        releaseAll(remaining);
        // Both sets hold positions in the old order: with 1 and 3 gone, index 1 would now name the
        // old 2. An empty savedIndices also means that noticeDragFinished restores an empty
        // selection before it calls objectsDeleteSelection.
        selectedIndices.clear();
        savedIndices.clear();
    }
    calibrate();
}

void ColumnListView::noticeDragFinished(bool aborted, View* target, UndoAction** undo)
{
    {
        WriteLockHold frameHold(setFrameLock());
        TableLocalWriteHold hold(*this);
        releaseDisplayList();
        for (Object* dragged : draggedObjects)
            dragged->release();
        draggedObjects.clear();
        selectedIndices = savedIndices;
        savedIndices.clear();
        draggedIndices.clear();
        dragSourceIsSelf = false;
        if (ColumnListSource* data = listSource) {
            ListSourceHold dataHold(data);
            bool movedAway = !aborted && target && target != this && moveOnDrag && !copyDrag;
            if (movedAway)
                data->objectsDeleteSelection(this, undo);
            data->notifyDragDidEnd(this, aborted);
        }
    }
    // The restored selection must show again.
    indexToTableSelection();
    copyDrag = false;
}

// The root view tells the target of the drop itself, after this call.
void ColumnListView::noticeClearedDragFinished(bool aborted, View*)
{
    {
        // Nothing is restored or released here, as mouseDrag fills savedIndices and draggedObjects
        // only for a move.
        WriteLockHold frameHold(setFrameLock());
        TableLocalWriteHold hold(*this);
        if (ColumnListSource* data = listSource) {
            ListSourceHold dataHold(data);
            data->notifyDragDidEnd(this, aborted);
        }
    }
    copyDrag = false;
    dragSourceIsSelf = false;
}

// Target side.

bool ColumnListView::checkAcceptDropAt(TableCellCoord c)
{
    TableLocalReadHold hold(*this);
    ColumnListSource* data = listSource;
    if (!data)
        return false;
    ListSourceHold dataHold(data);
    return data->acceptDropOver(this, indexOf(c));
}

void ColumnListView::noticeDropRefused(float x, float y)
{
    TableCellCoord cell = pointToCellCoord(int(x), int(y));
    int index = -1;
    ColumnListSource* data = nullptr;
    {
        TableLocalReadHold hold(*this);
        data = listSource;
        if (!data)
            return;
        ListSourceHold dataHold(data);
        index = indexOf(cell);
    }
    data->notifyDropRefused(this, index);
}

void ColumnListView::enterDropHighlight(float x, float y, const TypeSet& types)
{
    WriteLockHold frameHold(setFrameLock());
    recalibrateAfterDrop = false;
    TableView::enterDropHighlight(x, y, types);
    bool keepSelection = behaviourFlags & ListDropKeepsSelection;
    if (!dropOverAt) {
        if (keepSelection)
            return;
        bool tell = false;
        {
            TableLocalWriteHold hold(*this);
            bool onto = !(dropBetweenColumns || dropBetweenRows || dropOverInto);
            if (onto && dropTarget.column >= 0) {
                // In a tree level the hovered row alone is selected, so that its folder opens.
                if (ownerTree)
                    selectedIndices.clear();
                selectedIndices.insert(indexOf(dropTarget));
            }
            // The highlight is entered again as the mouse moves, so the source hears of the
            // selection only when it differs from the last one reported. The call itself waits
            // until the table-local hold has ended.
            if (listSource && notifiedIndices != selectedIndices) {
                notifiedIndices = selectedIndices;
                tell = true;
            }
        }
        if (tell) {
            ListSourceHold dataHold(listSource);
            listSource->notifySelectionChanged(this);
        }
        return;
    }
    RootView* root = rootView();
    if (dropTarget.column >= 0 && root && root->dragInProgress() && listSource)
        buildLiveReorder();
    refresh(false);
}

namespace {

// The nearest selected index below and above t in 0..size-1, -1 where there is none.
void nearestSelected(const std::set<int>& selected, int t, int size, int& below, int& above)
{
    // Leaves t itself unexamined, since the caller has already ruled it out. With {1, 6} selected,
    // t = 4 and size 8, below becomes 1 and above 6.
    below = above = -1;
    for (int i = t - 1; i >= 0 && below < 0; --i) {
        if (selected.count(i))
            below = i;
    }
    for (int i = t + 1; i < size && above < 0; ++i) {
        if (selected.count(i))
            above = i;
    }
}

} // namespace

// Returns the set itself, not a copy, because buildLiveReorder edits it in place as entries move.
// The caller must keep the table-local lock for as long as it uses the reference.
std::set<int>& ColumnListView::movingIndicesNoLock()
{
    return behaviourFlags & ListDropKeepsSelection ? reorderIndices : selectedIndices;
}

// Under setFrameLock() (write). Rebuilt on every mouse move from the source's current order.
// The selection carries the dragged entries, unless the list keeps its own selection through
// drops: then the entries dragged from here, and nothing of the user's selection, move.
void ColumnListView::buildLiveReorder()
{
    bool keepSelection = behaviourFlags & ListDropKeepsSelection;
    bool reportSelection = false;
    {
        TableLocalWriteHold hold(*this);
        if (keepSelection)
            reorderIndices = dragSourceIsSelf ? draggedIndices : std::set<int> {};
        else if (!dragSourceIsSelf)
            selectedIndices.clear();
        // The last preview moved the selection onto the hovered entry: the order is rebuilt
        // from the source's, so the dragged entries must move again, not the hovered one.
        else if (!ownerTree)
            selectedIndices = draggedIndices;
        std::set<int>& moving = movingIndicesNoLock();
        releaseDisplayList();
        int n = 0;
        {
            ListSourceHold dataHold(listSource);
            n = listSource->nObjects(this);
            for (int i = 0; i < n; ++i) {
                Object* shown = listSource->object(this, i);
                // A null object still takes its place in the order.
                displayList.push_back(shown ? shown : placeholderObject()->retain());
            }
        }
        int rows = nRows(this);
        dragObjectCount = n;
        dragRowsPerColumn = rows;
        // Entries run down one column and then into the next: with 10 rows, column 2 and row 3
        // give entry 23.
        int t = rows * dropTarget.column + dropTarget.row;
        auto appendPlaceholder = [&] {
            displayList.push_back(placeholderObject()->retain());
            hiddenObject = placeholder;
            calibrate();
            recalibrateAfterDrop = true;
        };
        // Past the last entry there is nothing to shift, so the placeholder alone marks the
        // landing place at the end. If t already names a dragged entry, neither branch runs and
        // the order stays as it is.
        if (t >= n) {
            appendPlaceholder();
        } else if (!moving.count(t)) {
            int below = -1;
            int above = -1;
            nearestSelected(moving, t, int(displayList.size()), below, above);
            // Nothing from this list is moving, so an appended placeholder stands in for the
            // dragged entry. With A, B, C and t = 1 it joins at index 3 and is then moved, giving
            // A, gap, B, C.
            if (below < 0 && above < 0) {
                appendPlaceholder();
                int gap = int(displayList.size()) - 1;
                moving.insert(gap);
                above = gap;
            }
            // The nearer moving entry goes to the target, and a tie goes to the lower one: t = 4
            // between 2 and 6 takes 2. As no other moving entry lies between from and t, the
            // remaining indices in moving stay right after the shift.
            int from = below < 0 ? above : above < 0 ? below : (t - below <= above - t ? below : above);
            Object* entry = displayList[size_t(from)];
            displayList.erase(displayList.begin() + from);
            displayList.insert(displayList.begin() + t, entry);
            moving.erase(from);
            moving.insert(t);
            reportSelection = !keepSelection;
        }
        // Set even when nothing was shifted, because dropCanFullUpdate takes -1 to mean that there
        // is no preview.
        insertionIndex = t;
    }
    if (reportSelection)
        indexToTableSelection();
}

void ColumnListView::exitDropHighlight()
{
    bool keepSelection = behaviourFlags & ListDropKeepsSelection;
    {
        TableLocalWriteHold hold(*this);
        releaseDisplayList();
        reorderIndices.clear();
        if (moveOnDrag && !copyDrag && !keepSelection && !ownerTree)
            selectedIndices = savedIndices;
        insertionIndex = -1;
    }
    if (!keepSelection)
        indexToTableSelection();
    TableView::exitDropHighlight();
}

void ColumnListView::terminateDropHighlight()
{
    if (!(behaviourFlags & ListDropKeepsSelection) && !ownerTree) {
        {
            TableLocalWriteHold hold(*this);
            selectedIndices.clear();
        }
        indexToTableSelection();
    }
    if (recalibrateAfterDrop) {
        recalibrateAfterDrop = false;
        calibrate();
    }
}

bool ColumnListView::dropRequireFullUpdate(const TypeSet& types)
{
    return nObjects() > 0 && (dropFlagsFor(types) & (TableDropInsertInto | TableDropInsertAt));
}

bool ColumnListView::dropCanFullUpdate(const std::vector<Object*>&)
{
    TableLocalReadHold hold(*this);
    return listSource && !displayList.empty() && insertionIndex != -1;
}

void ColumnListView::dropFullUpdate(const std::vector<Object*>& objects)
{
    {
        TableLocalWriteHold hold(*this);
        if (!listSource || displayList.empty() || insertionIndex == -1)
            return;
        ListSourceHold dataHold(listSource);
        bool keepSelection = behaviourFlags & ListDropKeepsSelection;
        const std::set<int>& moving = movingIndicesNoLock();
        std::vector<Object*> order;
        std::set<Object*> keptSelection;
        int insertAt = insertionIndex;
        // Builds the order without the moving entries and the placeholder, and turns
        // insertionIndex into a position in that shorter list. For A, B, D, C with A and D moving
        // and insertionIndex 2, only B precedes it, so insertAt is 1; dropping A and D gives B, A,
        // D, C.
        for (int i = 0; i < int(displayList.size()); ++i) {
            Object* entry = displayList[size_t(i)];
            bool taken = !moving.count(i) && entry != placeholder;
            if (taken)
                order.push_back(entry->retain());
            if (i == insertionIndex)
                insertAt = int(order.size());
        }
        if (keepSelection) {
            for (int index : selectedIndices) {
                if (Object* kept = listSource->object(this, index)) {
                    // Remembered by object, since the indices lose their meaning in the new order.
                    // Only pointers are compared later, so the reference is given back at once.
                    keptSelection.insert(kept);
                    kept->release();
                }
            }
        }
        selectedIndices.clear();
        savedIndices.clear();
        reorderIndices.clear();
        // insertionIndex can lie beyond the preview's end, where the loop never meets it: with
        // four entries kept and a target of 7, the drop lands at 4.
        if (insertAt > int(order.size()))
            insertAt = int(order.size());
        for (Object* dropped : objects) {
            order.insert(order.begin() + insertAt, dropped->retain());
            if (!keepSelection)
                selectedIndices.insert(insertAt);
            ++insertAt;
        }
        // The user's selection stays on its objects, wherever the drop moved them.
        if (keepSelection) {
            for (int i = 0; i < int(order.size()); ++i) {
                if (keptSelection.count(order[size_t(i)]))
                    selectedIndices.insert(i);
            }
            // noticeDragFinished copies savedIndices into the selection, so it must already hold
            // the new positions.
            if (dragSourceIsSelf)
                savedIndices = selectedIndices;
        }
        // order holds references of its own, so the preview's can be dropped before the source
        // receives the new order; releaseAll gives them back after that call.
        releaseDisplayList();
        listSource->objectsReplacedBy(this, order);
        insertionIndex = -1;
        releaseAll(order);
    }
    calibrate();
    if (behaviourFlags & ListDropKeepsSelection)
        indexToTableSelection();
}

void ColumnListView::notifyDroppingStart(View*)
{
    // These locks outlast the call: they stay held until the matching notifyDroppingEnd, which
    // releases them in reverse order.
    setFrameLock().writeLock();
    structLock().lock();
    localWriteLock();
    ++droppingDepth;
}

void ColumnListView::notifyDroppingEnd(View*)
{
    // An end without a start would unlock locks that were never taken, so it is ignored. The depth
    // changes while the locks are still held.
    if (droppingDepth == 0)
        return;
    --droppingDepth;
    localWriteUnlock();
    structLock().unlock();
    setFrameLock().writeUnlock();
}

void ColumnListView::objectsDropped(TableView*, int column, int row, const std::vector<Object*>& objects, int mode,
    UndoAction** undo)
{
    TableLocalReadHold hold(*this);
    if (!listSource)
        return;
    // A negative column is passed on as -1, so the source learns that no entry was hit.
    int index = column >= 0 ? nRows(this) * column + row : -1;
    if (!(behaviourFlags & ListDropKeepsSelection) && index >= 0)
        setSelection(index);
    TableLocalWriteHold writeHold(*this);
    ListSourceHold dataHold(listSource);
    listSource->objectsDropped(this, index, objects, mode, undo);
}

void ColumnListView::notifyDropFinished()
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    TableLocalWriteHold hold(*this);
    if (ColumnListSource* data = listSource) {
        ListSourceHold dataHold(data);
        data->notifyDropFinished(this);
    }
}

} // namespace orvel
