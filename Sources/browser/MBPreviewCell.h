#pragma once

#include "browser/MBPreviewMediaKeeper.h"
#include "ui/Cell.h"

namespace orvel {

class MBMissingFiles;
class MBPreviewController;
class MBPreviewMediaKeeperCache;

// One item of the preview grid in thumbnail mode: box, selection, picture (or an icon, or the
// turning wait icon), the rejected mark, the mark of a lost file, the stars of wide cells and the
// name line. Also the grid's hit test in that mode.
class MBPreviewCell : public Cell {
public:
    MBPreviewCell(MBPreviewController* controller, MBPreviewMediaKeeperMap* previewKeepers,
        MBPreviewMediaKeeperCache* keeperCache, MBMissingFiles* missingFiles = nullptr);

    void draw(RenderContext* rc, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool firstResponder, int nSelected,
        bool dropHighlight) override;
    bool hitTest(Rectangle zone, TableView* table, Object* object, Rectangle cellRect, int column, int row) override;

    // Not retained; only its selection stripes are used.
    MBPreviewController* controller;
    bool fullScreenLook { false };
    MBPreviewMediaKeeperMap* previewKeepers;
    MBPreviewMediaKeeperCache* keeperCache;
    // Not owned; null draws every file as present.
    MBMissingFiles* missingFiles;
};

} // namespace orvel
