/*
 * Prints a specimen of the small and the large built-in font on one sheet: a grid of character
 * codes, sample lines, one caption cut to several widths and a wrapped paragraph. Each block first
 * asks the painter for a place and then draws at the position it got back. Row and width labels
 * use the small font in both sections, so they stay comparable.
 */
#include "FontSheet.h"

#include "SheetPainter.h"

#include "core/String.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"

#include <string>

namespace artsheet {

using namespace orvel;

namespace {

constexpr Color paper { 1, 0.1f, 0.1f, 0.1f };
constexpr Color ink { 1, 0.95f, 0.95f, 0.95f };
constexpr Color note { 1, 0.6f, 0.6f, 0.6f };

// Lays out codes 32 to 255 in seven rows of 32, with the row's first code as its label. Code 65 is
// column 1 of row 64 and lands 52 pixels right of the row's start: 30 for the label plus one step
// of 22.
void characterGrid(SheetPainter& sheet, const Font& font, const Font& labels)
{
    for (int row = 32; row < 256; row += 32) {
        int32_t x = 0, y = 0;
        sheet.newRow();
        // Sixteen is the sheet's left and right margin together, so the block fills the row and
        // nothing can be placed beside it.
        sheet.place(sheet.width() - 16, font.height() + 4, x, y);
        sheet.text(labels, x, y + 1, utf8Text(std::to_string(row).c_str()), note);
        for (int column = 0; column < 32; ++column) {
            uint16_t character = uint16_t(row + column);
            // The space at 32 and code 255 leave their cells blank.
            if (character < 33 || character > 254)
                continue;
            sheet.text(font, x + 30 + column * 22, y + 2, String(&character, 1), ink);
        }
    }
}

void samples(SheetPainter& sheet, const Font& font, const Font& labels)
{
    const char* sampleLines[] = {
        "The quick brown fox jumps over the lazy dog. 0123456789",
        "Sphinx of black quartz, judge my vow! (ÀÉÎÕÜ àéîõü ßæøå ç ñ)",
        "Catalogue: 1,234 photos \u00b7 56 movies \u00b7 7 sounds \u2014 \u20ac 12.50 \u2192 \u03a9 \u2713",
    };
    for (const char* line : sampleLines) {
        int32_t x = 0, y = 0;
        sheet.newRow();
        sheet.place(font.stringWidth(utf8Text(line)), font.height(), x, y);
        sheet.text(font, x, y, utf8Text(line), ink);
    }

    String longLine = utf8Text("A caption too long for its column is cut with an ellipsis");
    // The same caption is cut to ever narrower columns. The bar behind it is exactly as wide as
    // the limit, so text that ran over would show beyond it; the extra 120 pixels hold the width
    // label.
    for (int32_t width : { 300, 180, 90, 30 }) {
        int32_t x = 0, y = 0;
        sheet.newRow();
        sheet.place(width + 120, font.height(), x, y);
        sheet.fill({ float(x), float(y), float(x + width), float(y + font.height()) }, UIMiddleColor);
        sheet.text(font, x, y, font.stringForWidth(longLine, width), ink);
        sheet.text(labels, x + width + 10, y, utf8Text((std::to_string(width) + " px").c_str()), note);
    }

    String paragraph = utf8Text("Wrapped text breaks at spaces and tabs; a word longer than the line, such as "
                            "Donaudampfschifffahrtsgesellschaft, is split.\nA line feed starts a new line.");
    int32_t width = 200;
    Font::LineRanges lines;
    // One call yields both the wrapped size, which sizes the block, and the character range of
    // each line. The lines are then drawn one by one, a font height apart, so the picture shows
    // exactly the breaks that were measured.
    Rectangle size = font.stringRect(paragraph, width, TextWrap::AtWidth, &lines);
    int32_t x = 0, y = 0;
    sheet.newRow();
    sheet.place(width, int32_t(size.bottom), x, y);
    sheet.fill({ float(x), float(y), float(x + width), float(y) + size.bottom }, UIMiddleColor);
    for (size_t i = 0; i < lines.size(); ++i) {
        auto [first, end] = lines[i];
        sheet.text(font, x, y + int32_t(i) * font.height(), paragraph.subString(first, end), ink);
    }
}

} // namespace

bool writeFontSheet(const std::string& path)
{
    SheetPainter sheet(820, 1400, paper);
    const Font& labels = *GetDefaultFont(DefaultFontSmall);
    for (DefaultFont id : { DefaultFontSmall, DefaultFontLarge }) {
        const Font& font = *GetDefaultFont(id);
        // The heights in the titles are fixed text, not read from the font; change them along with
        // the fonts.
        std::string title = id == DefaultFontSmall ? "Small built-in font (line height 12)"
                                                   : "Large built-in font (line height 13)";
        sheet.heading(*GetDefaultFont(DefaultFontLarge), utf8Text(title.c_str()), UISelectColor);
        characterGrid(sheet, font, labels);
        samples(sheet, font, labels);
    }
    return sheet.writePng(path);
}

} // namespace artsheet
