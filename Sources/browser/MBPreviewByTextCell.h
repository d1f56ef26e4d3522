#pragma once

#include "browser/MBPreviewMediaKeeper.h"
#include "render/Color.h"
#include "ui/Cell.h"

#include <cstdint>

namespace orvel {

class MBMissingFiles;

class MBPreviewController;
class MediaBrowserFile;
class String;

// One item of the preview grid in list mode: box, selection, a small picture at the left of
// tall rows (faint under the unknown mark when the file is gone), up to four lines of text (name; kind and codec; size and duration; file size)
// and the rating. Also the grid's hit test in that mode.
class MBPreviewByTextCell : public Cell {
public:
    MBPreviewByTextCell(
        MBPreviewController* controller, MBPreviewMediaKeeperMap* previewKeepers, MBMissingFiles* missingFiles = nullptr);

    void draw(RenderContext* rc, TableView* table, Object* object, Rectangle cellRect, int column, int row,
        bool selected, Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool firstResponder, int nSelected,
        bool dropHighlight) override;
    bool hitTest(Rectangle zone, TableView* table, Object* object, Rectangle cellRect, int column, int row) override;

    // The texts of the second to fourth lines, before they are fitted to a width.
    static String typeText(const MediaBrowserFile* item, const String& previous);
    static String formatText(const MediaBrowserFile* item, const String& previous);
    static String sizeText(int64_t fileSize);

private:
    void drawPicture(RenderContext* rc, MediaBrowserFile* item, Rectangle cellRect, Rectangle inner, float textW,
        float margin, float pictureAlpha, bool dark, bool rejected, bool missing, Color fill, float textX);

public:
    // Not retained; only its third selection stripe is used.
    MBPreviewController* controller;
    bool fullScreenLook { false };
    MBPreviewMediaKeeperMap* previewKeepers;
    // Not owned; null draws every file as present.
    MBMissingFiles* missingFiles;
};

} // namespace orvel
