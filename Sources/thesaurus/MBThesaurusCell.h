#pragma once

#include "ui/Cell.h"

namespace orvel {

// One keyword row of a thesaurus column: a box inset 11 pixels on the left, lighter for
// categories and synonyms, outlined for synonyms, with an arrow when the entry has children.
class MBThesaurusCell : public Cell {
public:
    MBThesaurusCell() = default;

    void draw(RenderContext* ctx, TableView* table, Object* entry, Rectangle cellRect, int column, int row,
        bool selected, Rectangle listRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool dropTarget) override;
    // The first 10 pixels on the left are not part of the row.
    bool hitTest(Rectangle probe, TableView* table, Object* entry, Rectangle cellRect, int column, int row) override;
    Rectangle findTextEditFieldSubFrame(TableView* table, Rectangle cellRect) override;

    // The small right arrow with its shadow, its lower right corner 4 pixels inside (x, y).
    virtual void renderArrow(RenderContext* ctx, int x, int y, float, bool selected, bool focused);
};

} // namespace orvel
