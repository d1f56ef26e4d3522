#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

class ColumnListView;
struct MenuItem;
class Object;
class TreeView;
class UndoAction;
class View;
struct Event;

// The data behind a TreeView: a tree of objects known by pointer. The tree view never owns
// its source. lock() is taken around every series of calls and must be re-entrant on the
// calling thread. Contract: superObject of a leaf is never null; object hands out a new
// reference on every call; rootObject stays the same object until notifyRootChanged.
class TreeSource {
public:
    virtual void lock() { }
    virtual void unlock() { }
    // Not retained for the caller.
    virtual Object* rootObject(TreeView*) = 0;
    // Not retained; null above the root.
    virtual Object* superObject(TreeView*, Object*) = 0;
    // True for objects that never open a column of their own.
    virtual bool isLeaf(TreeView*, Object*) = 0;
    virtual int nObjects(TreeView*, Object* super) = 0;
    // Retained for the caller; null when there is none.
    virtual Object* object(TreeView*, Object* super, int index) = 0;
    // Dropped into the column of super, with the column's index and mode.
    virtual void objectsDropped(TreeView*, Object*, int, const std::vector<Object*>&, int, UndoAction**) { }
    virtual void objectsReplacedBy(TreeView*, Object*, const std::vector<Object*>&) { }
    virtual void objectsDeleteSelection(TreeView*, Object*, ColumnListView*, UndoAction**) { }
    virtual void objectsCopySelection(TreeView*, Object*, ColumnListView*) { }
    virtual void objectsPaste(TreeView*, Object*, ColumnListView*) { }
    virtual bool canPasteCurrentClipboard(TreeView*) { return false; }
    virtual bool supportClipboardCopy(TreeView*) { return false; }
    virtual void notifyCurrentLevelChanged(TreeView*, Object*) { }
    virtual void notifyCurrentLevelSelectionChanged(TreeView*) { }
    virtual void notifyDragWillStart(TreeView*) { }
    // aborted: given up without a drop.
    virtual void notifyDragDidEnd(TreeView*, bool) { }
    // A key that a column does not handle itself.
    virtual void notifyKeyDown(TreeView*, const Event&) { }
    // A menu command for an object; true when handled.
    virtual bool notifyHandleMenuMessage(TreeView*, Object*, int, bool, ColumnListView*) { return false; }
    virtual bool notifyUpdateMenuItem(TreeView*, Object*, MenuItem*, bool) { return false; }
    // index is -1 when the menu is not over a row.
    virtual void notifyContextualMenuWillBegin(TreeView*, View*, ColumnListView*, int, Object*) { }
    virtual bool acceptDropOver(TreeView*, Object*, int) { return true; }
    // The same as ColumnListSource's, for the column showing the super object.
    virtual void notifyDropRefused(TreeView*, Object*, int) { }
    virtual void cellClicked(TreeView*, Object*, int, const Event&) { }
    virtual void cellDoubleClicked(TreeView*, Object*, int, const Event&) { }
    virtual bool enterKeyToDoubleClicked() { return false; }
    virtual bool enterKeyToClicked() { return false; }
    virtual bool supportEditField(TreeView*) { return false; }
    // The object itself got a new name by in-place editing.
    virtual void renameObject(TreeView*, Object*, String) { }

protected:
    ~TreeSource() = default;
};

} // namespace orvel
