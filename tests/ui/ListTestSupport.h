/*
 * Gives list view tests a fake source with a readable log, and helpers that make mouse and key
 * events. A test builds a RecordingListSource, hands it to a list, sends events and compares the
 * log strings, while public flags decide how the source answers the list's questions. The source
 * holds one reference to each of its items and hands out further ones, which the receiver must
 * release. Queries such as nObjects or acceptDropOver leave no trace in the log.
 */
#pragma once

#include "core/String.h"
#include "core/UndoAction.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"

#include <set>
#include <string>
#include <vector>

namespace orvel::test {

constexpr ObjectTypeID itemType = fourCC("ITEM");

// A named object of a list.
class Item : public Object {
public:
    explicit Item(std::string name)
        : name(std::move(name))
    {
    }
    String asString() const override { return String(name.c_str()); }
    ObjectTypeID typeAsID() const override { return itemType; }
    std::string name;
};

// A set iterates in ascending order, so the text does not depend on the order of selection: 3
// chosen before 1 gives "1,3". An empty set gives an empty text, which leaves a trailing blank in
// log lines such as "selection ".
inline std::string joined(const std::set<int>& indices)
{
    std::string text;
    for (int index : indices) {
        if (!text.empty())
            text += ',';
        text += std::to_string(index);
    }
    return text;
}

// Keeps the order of the vector, unlike joined(), so a test can check the order of dragged or
// replaced objects. No entry may be null.
inline std::string names(const std::vector<Object*>& objects)
{
    std::string text;
    for (Object* object : objects) {
        if (!text.empty())
            text += ',';
        text += object->asString().asCString();
    }
    return text;
}

// A list source over named items that logs, in order, every call that tells it something.
class RecordingListSource : public ColumnListSource {
public:
    // Items are named after their starting index: a count of 3 gives "0", "1" and "2". The names
    // stay with the items when the order changes, so they show where each one went.
    explicit RecordingListSource(int count)
    {
        for (int i = 0; i < count; ++i)
            add(std::to_string(i));
    }
    ~RecordingListSource()
    {
        for (Item* item : items)
            item->release();
    }
    // Takes the one reference the source holds and the destructor releases. The list is not told
    // about the new item.
    void add(const std::string& name) { items.push_back(static_cast<Item*>((new Item(name))->retain())); }

    int nObjects(ColumnListView*) override { return int(items.size()); }
    // Returns an extra reference that the caller has to release. An index below zero or past the
    // end gives null.
    Object* object(ColumnListView*, int index) override
    {
        if (index < 0 || index >= int(items.size()))
            return nullptr;
        return items[size_t(index)]->retain();
    }
    void objectsDropped(ColumnListView*, int index, const std::vector<Object*>& objects, int mode,
        UndoAction** undo) override
    {
        // Only logs the drop, for example "dropped 2 mode 0 1,3" for items 1 and 3 dropped at
        // index 2. The items stay as they were. An undo action is made only if the test asked for
        // one and the list passed a place to put it.
        log.push_back("dropped " + std::to_string(index) + " mode " + std::to_string(mode) + " " + names(objects));
        if (makesUndo && undo)
            *undo = new UndoAction(String("test"), String("drop"), 0, nullptr);
    }
    void objectsReplacedBy(ColumnListView* list, const std::vector<Object*>& objects) override
    {
        std::set<int> selected;
        list->getMultiSelection(selected);
        // Logged before the items are swapped, so the entry shows the selection the list had at
        // the time of the call.
        log.push_back("replaced " + names(objects) + " selected " + joined(selected));
        std::vector<Item*> replaced;
        // The new items are retained before the old ones are released. The same object is often in
        // both lists, and releasing it first could destroy it while it is still needed. The cast
        // is unchecked, so every object must be an Item.
        for (Object* object : objects)
            replaced.push_back(static_cast<Item*>(object->retain()));
        for (Item* item : items)
            item->release();
        items = replaced;
    }
    void objectsDeleteSelection(ColumnListView* list, UndoAction** undo) override
    {
        std::set<int> selected;
        list->getMultiSelection(selected);
        // Nothing is removed; the entry records the selected indices and whether the list passed a
        // place for an undo action.
        log.push_back("delete " + joined(selected) + (undo ? " with undo" : ""));
    }
    void notifySelectionChanged(ColumnListView* list) override
    {
        std::set<int> selected;
        list->getMultiSelection(selected);
        log.push_back("selection " + joined(selected));
    }
    void notifyDragWillStart(ColumnListView*) override { log.push_back("dragWillStart"); }
    void notifyDragDidStart(ColumnListView*) override { log.push_back("dragDidStart"); }
    void notifyDragDidEnd(ColumnListView*, bool aborted) override
    {
        log.push_back(std::string("dragDidEnd") + (aborted ? " aborted" : ""));
    }
    bool notifyHandleMenuMessage(ColumnListView*, int index, int id, bool contextual) override
    {
        log.push_back("menu " + std::to_string(id) + " at " + std::to_string(index) + (contextual ? " contextual" : ""));
        return handlesMenus;
    }
    void notifyKeyChangedSelection(ColumnListView*) override { log.push_back("keyChangedSelection"); }
    void notifyContextualMenuWillBegin(ColumnListView*, int index) override
    {
        log.push_back("contextualMenu " + std::to_string(index));
    }
    // Indices in refusedDropIndices are turned down and all others accepted. The question itself
    // is not logged; only notifyDropRefused leaves an entry.
    bool acceptDropOver(ColumnListView*, int index) override { return !refusedDropIndices.count(index); }
    void notifyDropRefused(ColumnListView*, int index) override { log.push_back("dropRefused " + std::to_string(index)); }
    void cellClicked(ColumnListView*, int index, const Event&) override
    {
        log.push_back("clicked " + std::to_string(index));
    }
    void cellDoubleClicked(ColumnListView*, int index, const Event&) override
    {
        log.push_back("doubleClicked " + std::to_string(index));
    }
    bool validateCellClick(ColumnListView*, Object*, Rectangle, int, int) override { return clicksValid; }
    bool supportEditField(ColumnListView*) override { return renames; }
    void renameObject(ColumnListView*, Object* object, String name) override
    {
        log.push_back("rename " + object->asString().asCString() + " to " + name.asCString());
    }
    bool canPasteCurrentClipboard(ColumnListView*) override { return canPaste; }
    bool supportClipboardCopy(ColumnListView*) override { return copies; }
    void objectsCopySelection(ColumnListView*) override { log.push_back("copy"); }
    void objectsPaste(ColumnListView*) override { log.push_back("paste"); }
    void notifyKeyDown(ColumnListView*, const Event& e) override { log.push_back("key " + e.key.asCString()); }
    void notifyDropFinished(ColumnListView*) override { log.push_back("dropFinished"); }

    std::vector<Item*> items;
    // Grows for the life of the source, so a test that cares only about later calls clears it
    // first.
    std::vector<std::string> log;
    std::set<int> refusedDropIndices;
    // Clicks are valid by default, while the optional features below start switched off and a test
    // enables the ones it needs.
    bool clicksValid { true };
    bool renames { false };
    bool copies { false };
    bool canPaste { false };
    bool handlesMenus { false };
    bool makesUndo { false };
};

// Uses the same numbers for local and window position, which is right only for a list at the
// window's origin. For other lists the caller has to set x and y, as startListDrag does.
inline Event listMouse(int type, double localX, double localY, int modifiers = 0)
{
    Event e;
    e.type = type;
    e.localX = localX;
    e.localY = localY;
    e.x = localX;
    e.y = localY;
    e.modifiers = modifiers;
    return e;
}

// Presses at a window point of the list and moves a little, as a pointer starts a drag there.
inline void startListDrag(ColumnListView* list, int x, int y, int modifiers = 0)
{
    Rectangle abs = list->absRect();
    // Converts the window point to local coordinates: for a list at left 20, x = 50 gives localX
    // 30, while x itself is set back to 50 below.
    Event press = listMouse(LeftMouseDown, x - abs.left, y - abs.top, modifiers);
    press.x = x;
    press.y = y;
    // Moves the last click into the past, so that a press right after another one is not taken for
    // a double click.
    list->lastClickTime -= 1;
    list->leftMouseDown(press);
    Event drag = press;
    drag.type = MouseDrag;
    // Only the window x moves, by 5; localX keeps the value of the press.
    drag.x += 5;
    list->mouseDrag(drag);
}

inline Event listKey(const char* key)
{
    Event e;
    e.type = KeyDown;
    e.key = String(key);
    return e;
}

} // namespace orvel::test
