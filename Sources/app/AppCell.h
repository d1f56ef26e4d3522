#pragma once

#include "ui/Cell.h"

namespace orvel {

// One row of the applications list: the application's name, without folder and extension.
class AppCell : public Cell {
public:
    void draw(RenderContext* ctx, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool inHighlightView) override;

    // "/usr/share/applications/gimp.desktop" and "/Applications/Preview.app/" give "gimp" and
    // "Preview".
    static String applicationName(const String& path);
};

} // namespace orvel
