// Drawing of the visible cells and of the drop marks, on the render thread.

#include "core/RWLockGuards.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/Cell.h"
#include "ui/TableView.h"

#include <algorithm>

namespace orvel {

// Marks the edge of r where a drop would land: its left side for a drop between columns, its top
// for one between rows. Two gradients meet halfway along the edge, so the select colour peaks
// there; with top 20 and bottom 40 they meet at 30.
void TableView::drawDropMark(RenderContext* ctx, Rectangle r)
{
    if (dropBetweenColumns) {
        float middle = (r.top + r.bottom) * 0.5f;
        ctx->drawGradientLine(r.left, r.top, r.left, middle, UIMiddleColor, UISelectColor);
        ctx->drawGradientLine(r.left, middle, r.left, r.bottom, UISelectColor, UIMiddleColor);
    }
    if (dropBetweenRows) {
        float middle = (r.left + r.right) * 0.5f;
        ctx->drawGradientLine(r.left, r.top, middle, r.top, UIMiddleColor, UISelectColor);
        ctx->drawGradientLine(middle, r.top, r.right, r.top, UISelectColor, UIMiddleColor);
    }
}

void TableView::drawContent(RenderContext* ctx, Rectangle rect)
{
    ctx->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    if (wholeTableDropHighlight)
        ctx->strokeBox(rect, UISelectColor);

    // Source, then table, then the source's data: isDraggedObjectAt, generateDragInfos and
    // dropObjects take these locks in the same order, so that two threads do not each wait for the
    // other's.
    ReadLockHold sourceHold(sourceLock);
    ReadLockHold tableHold(tableLock);
    SourceLockHold<TableSource> dataHold(source);
    if (!source || rowHeightValue == 0)
        return;
    int rows = source->nRows(this);
    if (rows == 0)
        return;
    Rectangle abs = absRect();
    Rectangle visible = absVisibleRect();
    int firstRow = std::max(0, int(visible.top - abs.top) / rowHeightValue);
    // Two extra rows cover those cut off at the top and the bottom. With 20 high rows and a 50
    // high view scrolled by 35, firstRow is 1 and endRow is 5, which takes in row 4 at 80 to 100.
    int endRow = std::min(rows, firstRow + 2 + int(visible.bottom - visible.top) / rowHeightValue);
    int visibleLeft = int(visible.left - abs.left);
    int visibleRight = int(visible.right - visible.left) + visibleLeft;
    bool focused = isFirstResponder();
    int selectedCount = int(selectedCells.size());
    bool ghost = isDragImage();
    // With none of the four kinds set, the drop lands on the target cell itself, which is then
    // drawn as selected and gets no mark.
    bool dropOnto = !(dropBetweenColumns || dropBetweenRows || dropOverInto || dropOverAt);

    int left = 0;
    for (int column = 0; column < int(columnWidths.size()); ++column) {
        int right = left + columnWidths[size_t(column)];
        if (left >= visibleRight)
            break;
        // A column left of the view is not drawn, but its width still counts towards the next
        // one's left.
        if (right < visibleLeft) {
            left = right;
            continue;
        }
        Cell* cell = columnCells[size_t(column)];
        for (int row = firstRow; row < endRow; ++row) {
            if (!source->drawCell(this, column, row))
                continue;
            // The reference obtained here is given back on both ways out of the loop body.
            Object* shown = source->object(this, column, row);
            if (hiddenObject && shown == hiddenObject) {
                shown->release();
                continue;
            }
            TableCellCoord c { column, row };
            Rectangle r { float(left), float(row * rowHeightValue), float(right), float((row + 1) * rowHeightValue) };
            bool isTarget = c == dropTarget;
            bool selected = (isTarget && dropOnto) || selectedCells.count(c);
            if (!shown || !draggedObjects.count(shown))
                cell->draw(ctx, this, shown, r, column, row, selected, abs, visible, ghost, focused, selectedCount,
                    false);
            if (isTarget)
                drawDropMark(ctx, r);
            if (shown)
                shown->release();
        }
        left = right;
    }
}

} // namespace orvel
