#pragma once

#include "core/RWLock.h"
#include "ui/TableCellCoord.h"
#include "ui/TableSource.h"
#include "ui/View.h"

#include <atomic>
#include <map>
#include <set>
#include <vector>

namespace orvel {

class Cell;
class TableHightlightDropView;

// Bits of a drag type's drop flags; a drag's flags are the OR over its types.
enum TableDropFlag : int {
    // A drop outside any cell position is accepted.
    TableDropWholeTable = 1,
    // Onto an existing cell, never onto a dragged object.
    TableDropOntoCell = 2,
    // Within the left or right margin of a cell: before it or before the next one in the row.
    TableDropBetweenColumns = 4,
    // Within the top or bottom margin of a cell: before its row or before the next row.
    TableDropBetweenRows = 8,
    // On a cell: an insertion into it.
    TableDropInsertInto = 16,
    // On a cell: an insertion at it.
    TableDropInsertAt = 32,
};

// A grid of cells in columns of their own widths and rows of one height, fed by a TableSource
// and drawn by one Cell per column. Its frame covers every cell: it lives inside a ScrollView
// that shows a part of it. It keeps a selection of cells, turns clicks and rubber bands into
// selection changes, starts drags of the selected cells (the image is a ghost table showing
// only them) and, as a drop target, finds where a drag would land.
//
// Lock order: setFrameLock(), structLock(), sourceLock, tableLock, the source's own lock, a
// view's own lock. Drawing runs on the render thread under the read locks; events, drags and
// drops on the main thread.
class TableView : public View {
public:
    static constexpr double doubleClickInterval = 0.5;
    static constexpr double doubleClickDistance = 2.0;

    TableView();
    ~TableView() override;

    // A table in a new ScrollView linked into parent, which gets frame and frameFlags.
    static TableView* createTableView(View* parent, TableSource* source, int nColumns, int rowHeight,
        Rectangle frame, int frameFlags);

    virtual void tableWriteLock();
    virtual void tableWriteUnlock();
    virtual void setNColumns(int n, bool recalibrate);
    virtual void setColumnWidth(int column, int width);
    // The width of every column and of those made from now on, calibrated once at most: column
    // by column, each width would calibrate the whole table again.
    void setColumnsWidth(int width, bool recalibrate);
    virtual void setRowsHeight(int height);
    // 0 for a column outside the table.
    virtual int columnWidth(int column);
    virtual int rowHeight();
    virtual void setCellForColumn(Cell* cell, int column);
    // The cell of columns made from now on.
    virtual void setDefaultCell(Cell* cell);
    virtual void setTableSource(TableSource* source);
    virtual void setMultiSelection(const std::set<TableCellCoord>&);
    virtual void getMultiSelection(std::set<TableCellCoord>&);
    virtual void setSelection(TableCellCoord);
    // The first selected cell in coordinate order, or (-1, -1).
    virtual void selection(TableCellCoord&);
    virtual void selectAll();
    virtual void deselectAll();
    // Sizes the frame to all cells, keeping its origin.
    virtual void calibrate();
    virtual void localLock();
    virtual void localUnlock();
    virtual void localWriteLock();
    virtual void localWriteUnlock();
    virtual bool checkAcceptDropAt(TableCellCoord);
    // *horizontal tells a position between columns from one between rows.
    virtual TableCellCoord pointBetweenCellCoord(int x, int y, int flags, bool* horizontal);
    // (number of columns, nRows) when the point is over no cell; *into tells flag 16 from 32.
    virtual TableCellCoord pointInsertOverCellCoord(int x, int y, int flags, bool* into);
    // Fills dragObjects and dragTypes from the selection.
    virtual void generateDragInfos();

    TableCellCoord pointToCellCoord(int x, int y, Rectangle* cellRect = nullptr, int* hitX = nullptr,
        int* hitY = nullptr, Object** object = nullptr);
    Rectangle cellCoordToRectangle(TableCellCoord);
    void setTableDropFlags(ObjectTypeID type, int flags);
    int columnCount();
    TableSource* tableSource();

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void rightMouseDown(const Event&) override;
    void keyDown(const Event&) override;
    void mouseDrag(const Event&) override;
    bool canBecomeFirstResponder() override;
    void handleMenuMessage(int id) override;
    void updateMenuItem(MenuItem*) override;
    bool dropAccept(float x, float y, const TypeSet& types, const std::vector<Object*>& objects) override;
    void dropObjects(float x, float y, const std::vector<Object*>&, UndoAction**) override;
    void enterDropHighlight(float x, float y, const TypeSet&) override;
    void exitDropHighlight() override;
    void drawContent(RenderContext*, Rectangle r) override;
    void handleZoneSelection(ZoneSelectionMessage, Rectangle zone, int modifiers) override;

    // Guards every field below but source; the source pointer has sourceLock.
    RWLock tableLock;
    RWLock sourceLock;
    int defaultColumnWidth { 128 };
    int rowHeightValue { 16 };
    std::vector<Cell*> columnCells;
    std::vector<int> columnWidths;
    // Dragged away from this table, each retained: not drawn, never drop targets.
    std::set<Object*> draggedObjects;
    TableSource* source { nullptr };
    Cell* defaultCell { nullptr };
    bool rightClickInProgress { false };
    std::map<ObjectTypeID, int> dropFlags;
    // Owners set it directly.
    bool dragEnabled { false };
    bool mouseDownOnCell { false };
    // Read by drawing without the table lock.
    std::atomic<bool> wholeTableDropHighlight { false };
    TableCellCoord dropTarget {};
    bool dropBetweenColumns { false };
    bool dropBetweenRows { false };
    bool dropOverInto { false };
    bool dropOverAt { false };
    // Drop-highlight changes do not tell the source.
    bool quietDropHighlight { false };
    // Timer::timeStamp seconds, and the table position, of the last click.
    double lastClickTime { 0 };
    double lastClickX { -1 };
    double lastClickY { -1 };
    // Cell edges that count as between positions: left, top, right, bottom. Owners write them.
    float dropMargins[4] { 0, 0, 0, 0 };
    // Its cell is not drawn; not retained.
    Object* hiddenObject { nullptr };
    std::set<TableCellCoord> selectedCells;
    std::set<TableCellCoord> zoneBaseSelection;
    TableHightlightDropView* highlightView { nullptr };

protected:
    // Under the locks: what the geometry needs of the source.
    int nRowsNoLock();
    TableCellCoord hitCellNoLock(int x, int y, Rectangle* cellRect, Object** object);
    // The OR of the drop flags of the types.
    int dropFlagsFor(const TypeSet& types);
    // The between or insert position for flags, (-1, -1) when none; sets the kind it found.
    TableCellCoord findDropPosition(int x, int y, int flags, bool& between, bool& horizontal, bool& insert,
        bool& into);
    bool isDraggedObjectAt(TableCellCoord);
    void showHighlightView(TableCellCoord, Rectangle cellRect, Object* object);
    void hideHighlightView();
    void notifySourceSelectionChanged();
    // Starts the drag of a ghost of the selected cells; answers whether it started.
    bool startDragOfSelection(const Event&);

private:
    // The column of x and its left edge; -1 when in none. Under the table lock.
    int columnAtNoLock(int x, int* left) const;
    int totalWidthNoLock() const;
    TableView* newGhost();
    void drawDropMark(RenderContext*, Rectangle cellRect);
};

} // namespace orvel
