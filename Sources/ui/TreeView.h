#pragma once

#include "core/RWLock.h"
#include "platform/linux/MenuItem.h"
#include "ui/ColumnListSource.h"
#include "ui/View.h"

#include <map>
#include <set>
#include <vector>

namespace orvel {

class Cell;
class ScrollView;
class TreeSource;

// A column browser: the tree of a TreeSource as one-column lists side by side, one per level
// from the root to the current level. The lists ask the tree view, as their ColumnListSource,
// and it turns every question into one about the list's super object (the object whose
// children it lists). It lives as a wide strip in a horizontally scrolling ScrollView; each
// list has a scroll view of its own. The relays and the drag handling are in
// TreeViewRelays.cpp.
//
// Lock order: setFrameLock(), structLock(), treeLock, a list's table lock, the source's lock;
// calibrate takes the source's lock before treeLock.
class TreeView : public View, public ColumnListSource {
public:
    explicit TreeView(bool columnZoneSelection);
    ~TreeView() override;

    // The tree view inside a new ScrollView linked into parent; cell may be null.
    static TreeView* createTreeView(View* parent, TreeSource* source, int rowHeight, int columnWidth,
        Rectangle frame, int frameFlags, bool columnZoneSelection, Cell* cell);

    // Never null; the columns are rebuilt only by calibrate.
    virtual void setSource(TreeSource*);
    virtual void notifyRootChanged();
    virtual void setCurrentLevel(Object* level, bool update, bool notify);
    virtual void setSelectionForCurrentLevel(const std::set<int>& indexes);
    virtual void selectionForCurrentLevel(std::set<int>& indexes);
    virtual int nSelectedForCurrentLevel();
    // Appends the selected children of super, each retained for the caller.
    virtual void selectedObjectsForSuperObject(Object* super, std::vector<Object*>& objects);
    virtual void scrollToIndex(Object* super, int index);
    virtual void displayFullPath();
    virtual void beginFieldEdit(Object* super, int index);
    virtual void endFieldEdit();
    // The cell of columns made from now on; null is ignored.
    virtual void setDefaultCell(Cell*);
    virtual void calibrate();
    virtual void notifyContextualMenuWillBegin(ColumnListView*, int index) override;

    // Retained for the caller; the drag level for the drag column once it left the path.
    Object* tableToSuperObject(ColumnListView*);
    // Under a read lock of treeLock: the columns from left to right.
    std::vector<ColumnListView*> columnList();
    Object* currentLevelObject();

    // The lists' source side.
    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsDropped(ColumnListView*, int index, const std::vector<Object*>&, int mode,
        UndoAction** undo) override;
    void objectsReplacedBy(ColumnListView*, const std::vector<Object*>&) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;
    void notifySelectionChanged(ColumnListView*) override;
    void notifyDragWillStart(ColumnListView*) override;
    void notifyDragDidStart(ColumnListView*) override;
    void notifyDragDidEnd(ColumnListView*, bool aborted) override;
    void notifyKeyDown(ColumnListView*, const Event&) override;
    bool notifyHandleMenuMessage(ColumnListView*, int index, int command, bool contextual) override;
    bool notifyUpdateMenuItem(ColumnListView*, int index, MenuItem*, bool contextual) override;
    bool canPasteCurrentClipboard(ColumnListView*) override;
    bool supportClipboardCopy(ColumnListView*) override;
    void objectsCopySelection(ColumnListView*) override;
    void objectsPaste(ColumnListView*) override;
    bool acceptDropOver(ColumnListView*, int index) override;
    void notifyDropRefused(ColumnListView*, int index) override;
    void cellClicked(ColumnListView*, int index, const Event&) override;
    void cellDoubleClicked(ColumnListView*, int index, const Event&) override;
    bool enterKeyToDoubleClicked() override;
    bool enterKeyToClicked() override;
    bool supportEditField(ColumnListView*) override;
    void renameObject(ColumnListView*, Object*, String name) override;

    void keyDown(const Event&) override;
    void setDropAcceptedTypes(const TypeSet&) override;
    void setContextualMenuItems(const std::vector<MenuItem>&, PullDownMenuSkin) override;
    void handleContextualMenuMessage(int command) override;
    void updateContextualMenuItem(MenuItem*) override;
    void notifyContextualMenuWillBegin(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // Every field below is guarded by treeLock. Owners write the settings directly, then calibrate.
    std::map<ColumnListView*, Object*> columnLevels;
    std::vector<ColumnListView*> columns;
    std::set<Object*> draggedObjects;
    Object* dragLevel { nullptr };
    ColumnListView* dragColumn { nullptr };
    bool dropInTree { false };
    bool dragIsCopy { false };
    TypeSet dropAcceptedTypesForColumns;
    std::map<ObjectTypeID, int> dropFlags;
    bool dragEnabled { false };
    bool wholeTableDropHighlight { false };
    bool columnsMoveOnDrag { false };
    bool dragSingleFolder { false };
    float dropMargins[4] { 0, 0, 0, 0 };
    Object* currentLevel { nullptr };
    Object* rootLevel { nullptr };
    TreeSource* source { nullptr };
    int rowHeight { 16 };
    int columnWidth { 100 };
    RWLock treeLock;
    bool columnZoneSelection { false };
    int columnBehaviourFlags { 0 };
    int levelChangeDepth { 0 };
    Cell* defaultCell { nullptr };

protected:
    // Under treeLock: the column's super object, not retained.
    Object* liveSuperObjectNoLock(ColumnListView*) const;
    // Under the source's lock: the child, or null when index is out of range.
    Object* childAt(Object* super, int index);
    // The path from the root to the current level; just the root when the chain breaks.
    std::vector<Object*> pathToCurrentLevelNoLock();
    void removeColumnsFromNoLock(size_t first);
    void addColumnNoLock(Object* level, size_t position);
    void applySettingsAndLayoutNoLock(float& width);
    void scrollToLastColumn(bool levelHasChildren);
    // The drag fields back to idle; the drag column, when no longer shown, leaves the tree.
    void clearDragNoLock(std::vector<Object*>* keepDragged);
    // The object a menu command or item update is for.
    Object* menuObjectNoLock(Object* super, int index);

    // Non-zero while calibrate runs or navigation puts a selection back: those selection
    // changes are not navigation.
    int quietSelectionDepth { 0 };
    std::vector<MenuItem> columnMenuItems;
};

} // namespace orvel
