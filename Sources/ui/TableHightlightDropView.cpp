/*
 * Shows one cell and its object above the table. show() swaps both under contentLock, and
 * drawContent() takes its own references under that lock, so the drawing itself runs unlocked and
 * outlives a swap.
 */
#include "ui/TableHightlightDropView.h"

#include "ui/Cell.h"

#include <mutex>
#include <utility>

namespace orvel {

TableHightlightDropView::~TableHightlightDropView()
{
    show(nullptr, nullptr);
}

void TableHightlightDropView::show(Cell* newCell, Object* newObject, TableCellCoord newCoord)
{
    // The new references are taken before the old ones go, so showing the same cell or object
    // again cannot free it in between.
    if (newCell)
        newCell->retain();
    if (newObject)
        newObject->retain();
    Cell* oldCell = nullptr;
    Object* oldObject = nullptr;
    {
        std::lock_guard hold(contentLock);
        oldCell = std::exchange(cell, newCell);
        oldObject = std::exchange(object, newObject);
        coord = newCoord;
    }
    // Released outside contentLock, so no destructor runs while it is held.
    if (oldCell)
        oldCell->release();
    if (oldObject)
        oldObject->release();
}

void TableHightlightDropView::drawContent(RenderContext* ctx, Rectangle r)
{
    Cell* shownCell = nullptr;
    Object* shown = nullptr;
    TableCellCoord at;
    {
        std::lock_guard hold(contentLock);
        if (!cell || !object)
            return;
        shownCell = static_cast<Cell*>(cell->retain());
        shown = object->retain();
        at = coord;
    }
    shownCell->draw(ctx, table, shown, r, at.column, at.row, true, r, r, false, true, 1, true);
    shownCell->release();
    shown->release();
}

bool TableHightlightDropView::transparentForDrop()
{
    return true;
}

} // namespace orvel
