#pragma once

#include "ui/Cell.h"

namespace orvel {

// One row of the applications list: the application's name, a desktop entry's own or the file's
// without folder and extension.
class AppCell : public Cell {
public:
    void draw(RenderContext* ctx, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int selectedCount,
        bool inHighlightView) override;

    // "/usr/share/applications/gimp.desktop" gives its Name, "GNU Image Manipulation Program";
    // "/Applications/Preview.app/" gives "Preview".
    static String applicationName(const String& path);
};

} // namespace orvel
