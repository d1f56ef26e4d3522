// The tree view as the ColumnListSource of its columns: every question of a column becomes one
// about the column's super object, and a drag that starts in a column is followed so that a
// moved folder never opens inside itself and the column the drag uses stays alive.

#include "ui/TreeView.h"

#include "core/RWLockGuards.h"
#include "core/RetainedValue.h"
#include "platform/linux/Event.h"
#include "ui/ColumnListView.h"
#include "ui/TableSource.h"
#include "ui/TreeSource.h"

namespace orvel {

namespace {

using TreeSourceHold = SourceLockHold<TreeSource>;

} // namespace

// A local copy makes the null test and the call use the same pointer. unlock reads the field
// again, so the source must not change between the two calls.
void TreeView::lock()
{
    if (TreeSource* data = source)
        data->lock();
}

void TreeView::unlock()
{
    if (TreeSource* data = source)
        data->unlock();
}

// A column on the path is answered from its own super object. One that left the path during a drag
// gets the children of dragLevel, or, before that is set, the answer of dragColumn. The recursion
// ends after one step, since the second call has column equal to dragColumn.
int TreeView::nObjects(ColumnListView* column)
{
    ReadLockHold hold(treeLock);
    if (!source)
        return 0;
    if (Object* super = liveSuperObjectNoLock(column))
        return source->nObjects(this, super);
    if (dragLevel)
        return source->nObjects(this, dragLevel);
    if (dragColumn && dragColumn != column)
        return nObjects(dragColumn);
    return 0;
}

// Takes the same steps as nObjects, but a null answer is not final: when the super object has no
// child at index, dragLevel and then dragColumn are asked.
Object* TreeView::object(ColumnListView* column, int index)
{
    ReadLockHold hold(treeLock);
    if (!source)
        return nullptr;
    if (Object* super = liveSuperObjectNoLock(column)) {
        if (Object* found = source->object(this, super, index))
            return found;
    }
    if (dragLevel) {
        if (Object* found = source->object(this, dragLevel, index))
            return found;
    }
    if (dragColumn && dragColumn != column)
        return object(dragColumn, index);
    return nullptr;
}

void TreeView::objectsReplacedBy(ColumnListView* column, const std::vector<Object*>& objects)
{
    // tableToSuperObject hands over a reference, which RetainedValue gives back. It is declared
    // before the lock hold, so the source is unlocked before the release, which may delete the
    // object.
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return;
    TreeSourceHold dataHold(source);
    source->objectsReplacedBy(this, super.get(), objects);
}

// After a move drag to another view the column asks for its selection to be deleted; the
// source moves the objects itself when they are dropped, so nothing reaches it here.
void TreeView::objectsDeleteSelection(ColumnListView* column, UndoAction** undo)
{
    {
        // dragLevel is set from notifyDragDidStart until clearDragNoLock, so a non-null value
        // means a drag is still running.
        ReadLockHold hold(treeLock);
        if (dragLevel)
            return;
    }
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return;
    TreeSourceHold dataHold(source);
    source->objectsDeleteSelection(this, super.get(), column, undo);
}

void TreeView::notifyContextualMenuWillBegin(ColumnListView* column, int index)
{
    ReadLockHold hold(treeLock);
    if (!source || columns.empty())
        return;
    TreeSourceHold dataHold(source);
    source->notifyContextualMenuWillBegin(this, column, column, index, liveSuperObjectNoLock(column));
}

bool TreeView::acceptDropOver(ColumnListView* column, int index)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return false;
    TreeSourceHold dataHold(source);
    return source->acceptDropOver(this, super.get(), index);
}

void TreeView::notifyDropRefused(ColumnListView* column, int index)
{
    RetainedValue super(tableToSuperObject(column));
    if (super.get() && source)
        source->notifyDropRefused(this, super.get(), index);
}

void TreeView::cellClicked(ColumnListView* column, int index, const Event& e)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return;
    Object* child = nullptr;
    {
        TreeSourceHold dataHold(source);
        source->cellClicked(this, super.get(), index, e);
        // Looked up after the source has handled the click, so index counts in the children as the
        // handler left them.
        child = childAt(super.get(), index);
    }
    RetainedValue clicked(child);
    // Navigation waits until the source is unlocked, because its lock comes last in the lock
    // order. With two rows selected the path stays as it is.
    if (clicked.get() && column->nSelected() == 1)
        setCurrentLevel(clicked.get(), true, true);
}

void TreeView::cellDoubleClicked(ColumnListView* column, int index, const Event& e)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return;
    TreeSourceHold dataHold(source);
    source->cellDoubleClicked(this, super.get(), index, e);
}

bool TreeView::enterKeyToDoubleClicked()
{
    TreeSource* data = source;
    TreeSourceHold dataHold(data);
    return data && data->enterKeyToDoubleClicked();
}

bool TreeView::enterKeyToClicked()
{
    TreeSource* data = source;
    TreeSourceHold dataHold(data);
    return data && data->enterKeyToClicked();
}

bool TreeView::supportEditField(ColumnListView* column)
{
    // The super object only decides whether the column can answer at all; the source is asked
    // about the whole tree view. The two clipboard questions below work the same way.
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return false;
    TreeSourceHold dataHold(source);
    return source->supportEditField(this);
}

void TreeView::renameObject(ColumnListView* column, Object* renamed, String name)
{
    RetainedValue super(tableToSuperObject(column));
    if (super.get() && source) {
        // The hold is confined to this block, so calibrate, which takes the source's lock and then
        // treeLock, starts without it. It runs even when nothing was renamed.
        TreeSourceHold dataHold(source);
        source->renameObject(this, renamed, name);
    }
    calibrate();
}

bool TreeView::canPasteCurrentClipboard(ColumnListView* column)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return false;
    TreeSourceHold dataHold(source);
    return source->canPasteCurrentClipboard(this);
}

bool TreeView::supportClipboardCopy(ColumnListView* column)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return false;
    TreeSourceHold dataHold(source);
    return source->supportClipboardCopy(this);
}

void TreeView::objectsCopySelection(ColumnListView* column)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return;
    TreeSourceHold dataHold(source);
    source->objectsCopySelection(this, super.get(), column);
}

void TreeView::objectsPaste(ColumnListView* column)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return;
    TreeSourceHold dataHold(source);
    source->objectsPaste(this, super.get(), column);
}

void TreeView::notifyKeyDown(ColumnListView*, const Event& e)
{
    ReadLockHold hold(treeLock);
    if (!source)
        return;
    TreeSourceHold dataHold(source);
    source->notifyKeyDown(this, e);
}

// Menus.

Object* TreeView::menuObjectNoLock(Object* super, int index)
{
    if (!super)
        return nullptr;
    // A negative index names no row, so the super object itself is meant. Both returns give a
    // reference that the caller must release.
    if (index < 0)
        return super->retain();
    return childAt(super, index);
}

// The handler runs without the tree's locks: commands change the tree.
bool TreeView::notifyHandleMenuMessage(ColumnListView* column, int index, int command, bool contextual)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return false;
    Object* target = nullptr;
    {
        ReadLockHold hold(treeLock);
        TreeSourceHold dataHold(source);
        target = menuObjectNoLock(super.get(), index);
    }
    // This reference keeps the object alive once both locks are gone, even if the command removes
    // it from the tree.
    RetainedValue object(target);
    if (!object.get())
        return false;
    return source->notifyHandleMenuMessage(this, object.get(), command, contextual, column);
}

bool TreeView::notifyUpdateMenuItem(ColumnListView* column, int index, MenuItem* item, bool contextual)
{
    RetainedValue super(tableToSuperObject(column));
    if (!super.get() || !source)
        return false;
    ReadLockHold hold(treeLock);
    TreeSourceHold dataHold(source);
    RetainedValue object(menuObjectNoLock(super.get(), index));
    return object.get() && source->notifyUpdateMenuItem(this, object.get(), item, contextual);
}

void TreeView::notifyContextualMenuWillBegin(const Event&)
{
    ReadLockHold hold(treeLock);
    if (!source || columns.empty())
        return;
    TreeSourceHold dataHold(source);
    // No row is involved, so the index is -1, the object is the current level and the list is the
    // rightmost column.
    source->notifyContextualMenuWillBegin(this, this, columns.back(), -1, currentLevel);
}

void TreeView::updateContextualMenuItem(MenuItem* item)
{
    ReadLockHold hold(treeLock);
    if (!source || columns.empty())
        return;
    TreeSourceHold dataHold(source);
    // The source has the first say, and the last column is tried only when it answers false.
    // Commands follow the same order in handleContextualMenuMessage.
    if (!source->notifyUpdateMenuItem(this, currentLevel, item, true))
        columns.back()->updateContextualMenuItem(item);
}

void TreeView::handleContextualMenuMessage(int command)
{
    ReadLockHold hold(treeLock);
    if (!source || columns.empty())
        return;
    TreeSourceHold dataHold(source);
    if (!source->notifyHandleMenuMessage(this, currentLevel, command, true, columns.back()))
        columns.back()->handleContextualMenuMessage(command);
}

// Drag and drop.

void TreeView::notifyDragWillStart(ColumnListView* column)
{
    std::set<Object*> selected;
    column->getSelectedObjects(selected);
    bool singleFolder = column->nSelected() == 1;
    {
        WriteLockHold hold(treeLock);
        // draggedObjects owns a reference to each entry, so leftovers of an earlier drag are
        // released before it is overwritten.
        for (Object* dragged : draggedObjects)
            dragged->release();
        draggedObjects = selected;
        // The reference is held on the superview, which in turn keeps the column while the path
        // closes it. A second drag from the same column reuses the reference already held.
        if (dragColumn != column) {
            if (dragColumn && dragColumn->superView())
                dragColumn->superView()->release();
            if (column->superView())
                column->superView()->retain();
            dragColumn = column;
        }
        dragIsCopy = column->copyDrag;
        dragSingleFolder = singleFolder;
    }
    if (!source)
        return;
    TreeSourceHold dataHold(source);
    // The flag was set from the count alone. One folder leaves it true; one leaf, which has no
    // column to close, sets it back to false.
    if (singleFolder && !selected.empty() && source->isLeaf(this, *selected.begin())) {
        WriteLockHold hold(treeLock);
        dragSingleFolder = false;
    }
    source->notifyDragWillStart(this);
}

// A single dragged folder has its column open: close it, so that it cannot be dropped into
// itself or its children.
void TreeView::notifyDragDidStart(ColumnListView*)
{
    Object* parent = nullptr;
    {
        ReadLockHold hold(treeLock);
        // With the path root, A, B and B dragged out of A's column, the current level goes back to
        // A and B's column closes. The root has nowhere to go back to.
        if (dragSingleFolder && currentLevel != rootLevel && source) {
            TreeSourceHold dataHold(source);
            parent = source->superObject(this, currentLevel);
        }
    }
    if (parent)
        setCurrentLevel(parent, true, true);
    WriteLockHold hold(treeLock);
    // Read after the folder was closed, so it is the level that stays open. The new reference
    // comes first, since the old dragLevel may be the same object.
    Object* level = currentLevel;
    if (level)
        level->retain();
    if (dragLevel)
        dragLevel->release();
    dragLevel = level;
}

// Callers hold treeLock for writing and take setFrameLock before it, since a column may be
// unlinked. With keepDragged the references pass to the caller, who must release them; with null
// they are released here.
void TreeView::clearDragNoLock(std::vector<Object*>* keepDragged)
{
    for (Object* dragged : draggedObjects) {
        if (keepDragged)
            keepDragged->push_back(dragged);
        else
            dragged->release();
    }
    draggedObjects.clear();
    if (dragColumn) {
        // A column hidden for the drag is not shown again by the path: it leaves the tree.
        View* scroll = dragColumn->superView();
        if (scroll && !liveSuperObjectNoLock(dragColumn))
            scroll->unlink();
        // Gives back the reference from notifyDragWillStart, after the unlink, so that the scroll
        // view is still alive for it.
        if (scroll)
            scroll->release();
    }
    dragColumn = nullptr;
    if (dragLevel)
        dragLevel->release();
    dragLevel = nullptr;
    dropInTree = false;
}

void TreeView::objectsDropped(ColumnListView* column, int index, const std::vector<Object*>& objects, int mode,
    UndoAction** undo)
{
    Object* super = tableToSuperObject(column);
    if (!super)
        return;
    if (!source) {
        super->release();
        return;
    }
    {
        TreeSourceHold dataHold(source);
        source->objectsDropped(this, super, index, objects, mode, undo);
    }
    bool copy = false;
    {
        // Unlinking a hidden drag column needs the frame lock before the tree's.
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold hold(treeLock);
        // For a move this tells notifyDragDidEnd to open the new place. A copy is finished here:
        // clearDragNoLock resets the flag, so the end of the drag does not navigate again.
        dropInTree = true;
        copy = dragIsCopy;
        if (copy)
            clearDragNoLock(nullptr);
    }
    if (!copy) {
        super->release();
        return;
    }
    Object* target = super;
    {
        TreeSourceHold dataHold(source);
        // A drop on a row opens that child; an index without a child opens the super object.
        // Either way target carries one reference, released at the end.
        if (Object* child = childAt(super, index)) {
            super->release();
            target = child;
        }
    }
    setCurrentLevel(target, true, true);
    calibrate();
    {
        WriteLockHold hold(treeLock);
        dragIsCopy = false;
    }
    target->release();
}

// A moved folder ends as the current level at its new place; moved leaves, or several moved
// objects, end selected in the column of their new parent.
void TreeView::notifyDragDidEnd(ColumnListView* column, bool aborted)
{
    Object* target = nullptr;
    bool severalMoved = false;
    std::vector<Object*> dragged;
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold hold(treeLock);
        if (aborted && dragLevel) {
            // Has to come before clearDragNoLock, which releases dragLevel and sets it to null.
            setCurrentLevel(dragLevel, true, true);
        } else if (dropInTree && !dragIsCopy && !draggedObjects.empty()) {
            // The set is ordered by address, so with several objects this is an arbitrary one. It
            // then serves only to find the parent they were moved to.
            target = (*draggedObjects.begin())->retain();
            severalMoved = draggedObjects.size() >= 2;
        }
        clearDragNoLock(&dragged);
    }
    bool parentChosen = false;
    std::set<int> toSelect;
    if (TreeSource* data = source) {
        TreeSourceHold dataHold(data);
        data->notifyDragDidEnd(this, aborted);
        if (target && (severalMoved || data->isLeaf(this, target))) {
            Object* parent = data->superObject(this, target);
            target->release();
            // superObject's result is not owned here, so it is retained to become the target. A
            // null parent leaves target null, and nothing is opened.
            target = parent ? parent->retain() : nullptr;
            parentChosen = true;
            std::set<Object*> moved(dragged.begin(), dragged.end());
            // If the new parent's children are X, M, Y, N and M and N were moved, toSelect becomes
            // 1 and 3.
            for (int i = 0, n = target ? data->nObjects(this, target) : 0; i < n; ++i) {
                Object* child = data->object(this, target, i);
                if (child && moved.count(child))
                    toSelect.insert(i);
                if (child)
                    child->release();
            }
        }
    }
    notifySelectionChanged(column);
    for (Object* object : dragged)
        object->release();
    if (target) {
        setCurrentLevel(target, true, true);
        target->release();
        // The columns are rebuilt before the selection is set, because the rows to select are in
        // the new level's column.
        calibrate();
        if (parentChosen)
            setSelectionForCurrentLevel(toSelect);
    }
    WriteLockHold hold(treeLock);
    // clearDragNoLock leaves this flag alone, so it is reset here after every drag, aborted or
    // not.
    dragIsCopy = false;
}

} // namespace orvel
