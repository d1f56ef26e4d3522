#pragma once

#include "ui/Cell.h"

namespace orvel {

class MediaBrowserLibrary;

// One row of the catalogues list: a rounded box with the catalogue's name, its clip count or
// loading percent, and a thumbnail of one of its items. Render thread.
class CatalogCell : public Cell {
public:
    CatalogCell();

    void draw(RenderContext* ctx, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool inHighlightView) override;

    // The row's second line: the loading percent, else the clip count, else empty.
    static String secondLine(double percent, int count);

    // Not owned: the built-in fonts live for the run.
    Font* nameFont { nullptr };

private:
    void drawBackground(RenderContext*, Rectangle box, bool loaded, double percent, bool selected, bool focused);
    void drawTexts(RenderContext*, Rectangle cellRect, const String& name, const String& line, bool selected);
    void drawThumbnail(RenderContext*, Rectangle cellRect, MediaBrowserLibrary*);
    void drawGloss(RenderContext*, Rectangle box);
};

} // namespace orvel
