#include "ui/TableHightlightDropView.h"

#include "ui/Cell.h"

namespace orvel {

TableHightlightDropView::~TableHightlightDropView()
{
    show(nullptr, nullptr);
}

void TableHightlightDropView::show(Cell* newCell, Object* newObject)
{
    if (newCell)
        newCell->retain();
    if (newObject)
        newObject->retain();
    if (cell)
        cell->release();
    if (object)
        object->release();
    cell = newCell;
    object = newObject;
}

void TableHightlightDropView::drawContent(RenderContext* ctx, Rectangle r)
{
    if (!cell || !object)
        return;
    cell->draw(ctx, table, object, r, coord.column, coord.row, true, r, r, false, true, 1, true);
}

bool TableHightlightDropView::transparentForDrop()
{
    return true;
}

} // namespace orvel
