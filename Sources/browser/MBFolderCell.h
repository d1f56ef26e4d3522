#pragma once

#include "ui/Cell.h"

namespace orvel {

class MediaBrowserGroup;

// A group of the folders panel's flat grid: a layered folder icon of the group's kind, its
// name in a dark box and, in the large layout, its count of clips or groups. Cells 60 pixels
// high or more take the large layout. Render thread for drawing, main thread for hits.
class MBFolderCell : public Cell {
public:
    MBFolderCell();

    void draw(RenderContext* ctx, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool dropHighlight) override;
    bool hitTest(Rectangle zone, TableView* table, Object* object, Rectangle cellRect, int column, int row) override;
    Rectangle findTextEditFieldSubFrame(TableView* table, Rectangle cellRect) override;

    // "3 Clips", "1 Group"...: the subgroups when there are any, else the items; empty for none.
    static String countText(int items, int subgroups);

    void renderGroupFolder(RenderContext*, int x, int y, bool selected, bool big, float alpha, bool focused);
    void renderSmartFolder(RenderContext*, int x, int y, bool selected, bool big, float alpha, bool focused);
    void renderLibraryFolder(RenderContext*, int x, int y, bool selected, bool big, float alpha, bool focused);
    void renderLastImportsFolder(RenderContext*, int x, int y, bool selected, bool big, float alpha, bool hasItems,
        bool focused);
    void renderAutoRefreshDiskFolder(RenderContext*, int x, int y, bool selected, bool big, float alpha, bool focused);

private:
    struct Layout;
    Layout layoutFor(MediaBrowserGroup* group, Rectangle cellRect) const;
};

} // namespace orvel
