#pragma once

#include "core/Lock.h"
#include "ui/TableCellCoord.h"
#include "ui/View.h"

namespace orvel {

class Cell;
class TableView;

// Laid over the cell that a drag would be dropped on, drawing it selected and focused. The
// table sets its fields directly.
class TableHightlightDropView : public View {
public:
    ~TableHightlightDropView() override;

    void drawContent(RenderContext*, Rectangle r) override;
    // Never a drop target itself.
    bool transparentForDrop() override;

    // Replaces the cell and the object, retaining the new ones; either may be null.
    void show(Cell* newCell, Object* newObject, TableCellCoord newCoord = {});

    // Guards cell, object and coord, which the main thread replaces while the render thread draws.
    Lock contentLock;
    Cell* cell { nullptr };
    Object* object { nullptr };
    // Not retained.
    TableView* table { nullptr };
    TableCellCoord coord {};
};

} // namespace orvel
