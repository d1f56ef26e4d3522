#pragma once

#include "core/MessageHandler.h"
#include "ui/ColumnListSource.h"
#include "ui/Scrollbar.h"
#include "ui/TableView.h"

#include <atomic>
#include <set>
#include <vector>

namespace orvel {

class Font;
class List;
class ScrollView;
class TextField;
class TreeView;

// Bits of ColumnListView::behaviourFlags; owners set the field directly.
enum ColumnListBehaviour : int {
    ListReturnClicks = 1,
    ListReturnDoubleClicks = 2,
    ListReturnRenames = 4,
    ListDoubleClickRenames = 8,
    ListSpaceClicks = 16,
    ListSpaceDoubleClicks = 32,
    // Clicks always make a single selection.
    ListIgnoreClickModifiers = 64,
    // Select all and deselect all are disabled.
    ListNoSelectAllCommands = 128,
    // Drops and drop highlights leave the selection alone.
    ListDropKeepsSelection = 256,
};

// The objects of a ColumnListSource, one per cell, flowing top to bottom and then into the
// next column: a column holds as many rows as fit into the scroll view's visible height. The
// list keeps its selection as object indices and tells the source only of real changes; it
// handles clicks, keys, renaming in place, the edit commands and the contextual menu through
// its source, and moves or copies objects by drag and drop with a live reorder
// (ColumnListViewDrag.cpp). Every change of data is a call to the source.
class ColumnListView : public TableView, public TableSource, public MessageHandler {
public:
    static constexpr double listDoubleClickInterval = 0.3;

    ColumnListView();
    ~ColumnListView() override;

    static ColumnListView* createColumnListView(View* parent, ColumnListSource* source, int rowHeight,
        Rectangle frame, int frameFlags, bool zoneSelection, bool fullScreenLook, ScrollView* scrollView);

    virtual void setColumnListSource(ColumnListSource*);
    virtual void setMultiSelection(const std::set<int>&);
    virtual void getMultiSelection(std::set<int>&);
    virtual int nSelected();
    virtual void selectObject(Object*);
    virtual void setSelection(int index);
    // The smallest selected index, or -1.
    virtual void selection(int& index);
    // Appends in index order; the list retains them.
    virtual void getSelectedObjects(List&);
    // Each retained for the caller.
    virtual void getSelectedObjects(std::set<Object*>&);
    virtual void scrollToIndex(int index);
    virtual void beginFieldEdit(int index);
    virtual void endFieldEdit();
    // The rename field's reports.
    void handle(Message*) override;
    virtual Rectangle indexToCellRect(int index);
    virtual int maxTextWidth(Font*);
    // Copies the index selection into the cells and reports it.
    virtual void indexToTableSelection();
    int nRows(TableView*) override;
    Object* object(TableView*, int column, int row) override;
    bool drawCell(TableView*, int column, int row) override;
    void objectsDropped(TableView*, int column, int row, const std::vector<Object*>&, int mode,
        UndoAction** undo) override;
    void notifySelectionChanged(TableView*) override;
    virtual int nObjects();
    // Retained for the caller.
    virtual Object* object(int index);
    // The edit commands -100 to -107; false for any other id.
    virtual bool doHandleMenuMessage(int id);
    virtual bool doUpdateMenuItem(MenuItem*);

    // The table's source lock is the list source's.
    void lock() override;
    void unlock() override;
    // In a level of a tree view these take the tree's lock first.
    void localLock() override;
    void localUnlock() override;
    void localWriteLock() override;
    void localWriteUnlock() override;

    using TableView::getMultiSelection;
    using TableView::selection;
    using TableView::setMultiSelection;
    using TableView::setSelection;

    void leftMouseDown(const Event&) override;
    // A plain click on a cell of a larger selection leaves only that cell selected when the
    // button goes up without a drag, as file managers do.
    void leftMouseUp(const Event&) override;
    void keyDown(const Event&) override;
    void mouseDrag(const Event&) override;
    bool canBecomeFirstResponder() override;
    void enterFirstResponder() override;
    void exitFirstResponder() override;
    void handleMenuMessage(int id) override;
    void updateMenuItem(MenuItem*) override;
    void handleContextualMenuMessage(int id) override;
    void updateContextualMenuItem(MenuItem*) override;
    void notifyContextualMenuWillBegin(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;
    void notifyFrameChanged() override;
    void handleZoneSelection(ZoneSelectionMessage, Rectangle zone, int modifiers) override;
    bool superScrollViewCanShowVScroller() override;
    void selectAll() override;
    void deselectAll() override;
    void calibrate() override;
    bool checkAcceptDropAt(TableCellCoord) override;

    // Drag and drop (ColumnListViewDrag.cpp).
    void noticeDragWillDropToView(View* target) override;
    void noticeDropRefused(float x, float y) override;
    void noticeDragFinished(bool aborted, View* target, UndoAction** undo) override;
    void noticeClearedDragFinished(bool aborted, View* target) override;
    void enterDropHighlight(float x, float y, const TypeSet&) override;
    void exitDropHighlight() override;
    void terminateDropHighlight() override;
    bool dropRequireFullUpdate(const TypeSet&) override;
    bool dropCanFullUpdate(const std::vector<Object*>&) override;
    void dropFullUpdate(const std::vector<Object*>&) override;
    void notifyDroppingStart(View*) override;
    void notifyDroppingEnd(View*) override;
    void notifyDropFinished() override;

    TextField* renameFieldView() const { return renameField; }

    std::set<int> selectedIndices;
    std::set<int> zoneBaseIndices;
    std::set<int> notifiedIndices;
    ColumnListSource* listSource { nullptr };
    // Cached by each drawing for the cells it draws.
    int objectCount { 0 };
    int rowsPerColumn { 0 };
    // Saved when a drag starts: the drag image is answered from them.
    // Read by the drawing of the drag image, which holds the image's locks, not the list's.
    std::atomic<int> dragObjectCount { 0 };
    std::atomic<int> dragRowsPerColumn { 0 };
    int calibrateDepth { 0 };
    // While not empty the list shows these instead of the source's objects; each retained.
    std::vector<Object*> displayList;
    // The selection of a move drag's source, set aside for the drag.
    std::set<int> savedIndices;
    // The cell a plain click on a larger selection reduces it to at the release; -1 for none.
    int reduceOnRelease { -1 };
    // The entries a drag from this list carries (not a copy), by their indices at its start.
    std::set<int> draggedIndices;
    // The entries the live reorder moves where they are not the selection (ListDropKeepsSelection):
    // the dragged entries of this list and the gap for entries from elsewhere.
    std::set<int> reorderIndices;
    // Stands for the gap where objects from elsewhere will land; never drawn.
    Object* placeholder { nullptr };
    int insertionIndex { -1 };
    int contextIndex { -1 };
    // Owners set moveOnDrag directly.
    bool moveOnDrag { false };
    // Owners set it: the visible width is shared by as many columns as fit whole in it at the
    // default width, so that the list scrolled to its start or its end cuts none.
    bool columnsFitWidth { false };
    bool copyDrag { false };
    bool recalibrateAfterDrop { false };
    int behaviourFlags { 0 };
    Rectangle calibratedFrame {};
    // The column browser this list is a level of; null for a plain list. Set by the tree view.
    TreeView* ownerTree { nullptr };

protected:
    // Under the local read lock: the selection as callers see it, set aside during a move drag
    // outside a tree view.
    const std::set<int>& effectiveSelectionNoLock() const;
    // Whether this thread is drawing this list, so that the caches hold.
    bool drawingOnThisThread() const;
    // Changes the index selection and reports it.
    void replaceSelection(const std::set<int>&);
    int indexOf(TableCellCoord);
    void releaseDisplayList();
    // Under the local write lock, once the columns are made.
    void fitColumnsToWidth();
    Object* placeholderObject();
    void handleArrowResult(int to);
    // The cells the scroll view shows whole, at least one: what Page Up and Page Down step.
    int cellsPerPage(int rows);
    // The live reorder of an insert-at drop.
    void buildLiveReorder();
    // Under the local write lock: what the live reorder moves, the selection unless the list keeps it.
    std::set<int>& movingIndicesNoLock();

    TextField* renameField { nullptr };
    Object* renameTarget { nullptr };
    // This list is the recorded source of the drag under way (a copy drag records none).
    bool dragSourceIsSelf { false };
    // Locks held from notifyDroppingStart to notifyDroppingEnd.
    int droppingDepth { 0 };
};

} // namespace orvel
