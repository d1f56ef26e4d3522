#pragma once

#include "ui/Cell.h"

namespace orvel {

// A group of the folders panel's column browser: a rounded row with the group's name, a small
// icon of its kind and an arrow when it has subgroups. The painters also serve the
// special-folder buttons.
class MBHieraFolderCell : public Cell {
public:
    MBHieraFolderCell();

    void draw(RenderContext* ctx, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool dropHighlight) override;
    bool hitTest(Rectangle zone, TableView* table, Object* object, Rectangle cellRect, int column, int row) override;
    Rectangle findTextEditFieldSubFrame(TableView* table, Rectangle cellRect) override;

    static void renderSmartFolder(RenderContext*, int x, int y, float alpha, bool selected, bool focused);
    static void renderLibraryFolder(RenderContext*, int x, int y, float alpha, bool selected, bool focused);
    static void renderLastImportsFolder(RenderContext*, int x, int y, float alpha, bool selected, bool focused);
    static void renderAutoRefreshDiskFolder(RenderContext*, int x, int y, float alpha, bool selected, bool focused);
    // (x, y) is the bottom-right point the arrow keeps its distance from.
    static void renderArrow(RenderContext*, int x, int y, float alpha, bool selected, bool focused);
};

} // namespace orvel
