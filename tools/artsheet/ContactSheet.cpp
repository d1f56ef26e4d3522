/*
 * Draws the non-empty built-in images with their ids on one sheet, first in the normal and then in
 * the inverted scheme, and saves it as a PNG. The scheme is global state that the palette colours
 * follow, so it is switched before a section is drawn and put back to normal before the file is
 * written.
 */
#include "ContactSheet.h"

#include "SheetPainter.h"

#include "core/String.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace artsheet {

using namespace orvel;

namespace {

// Small images are enlarged by their longer side: 16 pixels become 48, 48 become 96, and from 49
// on the size is kept.
int32_t zoomFor(const Canvas& image)
{
    int32_t longest = std::max(image.width(), image.height());
    return longest <= 16 ? 3 : longest <= 48 ? 2 : 1;
}

// Whether every pixel is white: a mask the toolkit tints when it draws it.
bool isWhiteMask(Canvas& image)
{
    const uint32_t* pixels = image.lockPixels(true);
    size_t count = size_t(image.width()) * size_t(image.height());
    // The top byte, alpha, is masked off, so transparent white pixels count as white too.
    bool white = std::all_of(pixels, pixels + count, [](uint32_t word) { return (word & 0xFFFFFF) == 0xFFFFFF; });
    image.unlockPixels();
    return white;
}

// Untinted masks are drawn in the light grey over the dark grey, as a control would draw them;
// the inverted scheme swaps the two.
void drawImage(SheetPainter& sheet, Canvas& image, int32_t x, int32_t y, int32_t zoom)
{
    Canvas* next = image.nextPassCanvas();
    bool single = !next;
    // Only the existence of a second pass matters here, so the reference just obtained is given
    // back at once.
    if (next)
        next->release();
    // An image with further passes or a colour of its own keeps its colours; only a plain white
    // mask gets the light grey, set on a local canvas so that the built-in image's own passColor
    // stays unset.
    if (single && !image.passColor && isWhiteMask(image)) {
        Canvas tinted(&image);
        tinted.passColor = &UILightColor;
        sheet.image(tinted, x, y, zoom);
        return;
    }
    sheet.image(image, x, y, zoom);
}

void scheme(SheetPainter& sheet, bool inverted)
{
    UISetInverse(inverted);
    const Font& labels = *GetDefaultFont(DefaultFontSmall);
    sheet.heading(*GetDefaultFont(DefaultFontLarge),
        utf8Text(inverted ? "Inverted scheme" : "Normal scheme (default look)"), UISelectColor);
    for (int id = 0; id < defaultImageCount; ++id) {
        Canvas& image = *GetDefaultImage(DefaultImage(id));
        if (image.isEmpty())
            continue;
        int32_t zoom = zoomFor(image);
        String label = utf8Text(std::to_string(id).c_str());
        // The 8 extra pixels are a border of 4 on both sides. A 16 by 16 image at zoom 3 gets a
        // backing 56 high, at least 56 wide, with its label starting 56 below the top.
        int32_t width = std::max(image.width() * zoom, labels.stringWidth(label)) + 8;
        int32_t height = image.height() * zoom + 8 + labels.height();
        int32_t x = 0, y = 0;
        sheet.place(width, height, x, y);
        sheet.fill({ float(x), float(y), float(x + width), float(y + image.height() * zoom + 8) },
            UIDarkColor);
        drawImage(sheet, image, x + 4, y + 4, zoom);
        sheet.text(labels, x, y + image.height() * zoom + 8, label, UIMiddleColor);
    }
    sheet.newRow();
}

} // namespace

bool writeContactSheet(const std::string& path)
{
    SheetPainter sheet(1400, 4000, Color { 1, 0.35f, 0.35f, 0.35f });
    scheme(sheet, false);
    scheme(sheet, true);
    UISetInverse(false);
    return sheet.writePng(path);
}

} // namespace artsheet
