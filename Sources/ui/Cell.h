#pragma once

#include "core/Object.h"
#include "core/Rectangle.h"

namespace orvel {

class Font;
class RenderContext;
class TableView;

// Draws and hit-tests the cells of one table column. Cells are shared between columns and
// tables and reference counted; every table retains the cells it holds. The base cell works
// on an inner box of the cell rectangle, inset 6 pixels at the sides, 3 at the top and 1 at
// the bottom, and shows the object's asString() in it.
class Cell : public Object {
public:
    static constexpr float sideInset = 6;
    static constexpr float topInset = 3;
    static constexpr float bottomInset = 1;

    Cell();

    // cellRect is in table coordinates, tableRect and visibleRect the table's absRect and
    // absVisibleRect.
    virtual void draw(RenderContext* ctx, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool inHighlightView);
    // The light sheen of an unselected cell.
    virtual void drawGradient(RenderContext* ctx, Rectangle box);
    // Whether probe (one pixel for a click, the zone for a rubber band) touches the cell.
    virtual bool hitTest(Rectangle probe, TableView* table, Object* object, Rectangle cellRect, int column, int row);
    // Where a rename field goes in this cell.
    virtual Rectangle findTextEditFieldSubFrame(TableView* table, Rectangle cellRect);

    static Rectangle innerBox(Rectangle cellRect);

    // Not owned: the built-in fonts live for the run.
    Font* font { nullptr };
};

} // namespace orvel
