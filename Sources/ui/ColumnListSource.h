#pragma once

#include "core/Rectangle.h"
#include "core/String.h"

#include <vector>

namespace orvel {

class ColumnListView;
class Object;
class UndoAction;
struct Event;
struct MenuItem;

// The data behind a ColumnListView: objects by index, and everything that changes them. The
// list never owns its source and never touches the objects itself. lock() is taken around every
// series of calls and must be re-entrant on the calling thread. The list serving its drag image
// calls nObjects and object with a null list.
class ColumnListSource {
public:
    virtual void lock() { }
    virtual void unlock() { }
    virtual int nObjects(ColumnListView*) = 0;
    // Retained for the caller; may be null.
    virtual Object* object(ColumnListView*, int index) = 0;
    // index is negative for a drop onto no object; the source may leave an undo action in *undo.
    virtual void objectsDropped(ColumnListView*, int, const std::vector<Object*>&, int, UndoAction**) { }
    // The source's objects become exactly these, in this order.
    virtual void objectsReplacedBy(ColumnListView*, const std::vector<Object*>&) { }
    // undo is null from keys and commands.
    virtual void objectsDeleteSelection(ColumnListView*, UndoAction**) { }
    virtual void notifySelectionChanged(ColumnListView*) { }
    // True when the selection report goes out without lock(): a source whose report waits for
    // the frame lock (rebuilding other views) must not hold its data meanwhile, since drawing
    // holds the frame lock and then takes the source's data.
    virtual bool reportsSelectionUnlocked() { return false; }
    virtual void notifyDragWillStart(ColumnListView*) { }
    virtual void notifyDragDidStart(ColumnListView*) { }
    virtual void notifyDragDidEnd(ColumnListView*, bool) { }
    // index is the object under the contextual menu, -1 for other menus; true when handled.
    virtual bool notifyHandleMenuMessage(ColumnListView*, int, int, bool) { return false; }
    virtual bool notifyUpdateMenuItem(ColumnListView*, int, MenuItem*, bool) { return false; }
    virtual void notifyKeyChangedSelection(ColumnListView*) { }
    virtual void notifyContextualMenuWillBegin(ColumnListView*, int) { }
    virtual bool acceptDropOver(ColumnListView*, int) { return true; }
    // The pointer let go of a drag that acceptDropOver refused at the index (-1: where no cell
    // is). Without the source's lock, so that the source may show why.
    virtual void notifyDropRefused(ColumnListView*, int) { }
    virtual void cellClicked(ColumnListView*, int, const Event&) { }
    virtual void cellDoubleClicked(ColumnListView*, int, const Event&) { }
    // False swallows the click.
    virtual bool validateCellClick(ColumnListView*, Object*, Rectangle, int, int) { return true; }
    virtual bool enterKeyToDoubleClicked() { return false; }
    virtual bool enterKeyToClicked() { return false; }
    virtual bool supportEditField(ColumnListView*) { return false; }
    // name is never empty.
    virtual void renameObject(ColumnListView*, Object*, String) { }
    virtual bool canPasteCurrentClipboard(ColumnListView*) { return false; }
    virtual bool supportClipboardCopy(ColumnListView*) { return false; }
    virtual void objectsCopySelection(ColumnListView*) { }
    virtual void objectsPaste(ColumnListView*) { }
    // Around each drawing, on the render thread.
    virtual void notifyDrawWillBegin(ColumnListView*) { }
    virtual void notifyDrawDidEnd(ColumnListView*) { }
    // A key that reaches a list with rows, before the list acts on it.
    virtual void notifyKeyDown(ColumnListView*, const Event&) { }
    virtual void notifyDropFinished(ColumnListView*) { }

protected:
    ~ColumnListSource() = default;
};

} // namespace orvel
