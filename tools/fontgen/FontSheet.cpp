/*
 * Paints a preview image of finished glyph tables and writes it as a PNG. writeFontSheet stacks
 * one section per table, with y as the running top edge of the next part: the table's characters,
 * sample lines on two backgrounds and a threefold enlargement. Sample text passes through latin1
 * to get one byte per character; drawString then reads the pixels straight from the table's strip.
 * The sheet is allocated too tall and cut to the final y at the end.
 */
#include "FontSheet.h"

#include "PngWriter.h"
#include "Raster.h"

namespace fontgen {

using art::Raster;
using art::Rgba;

// Draws Latin-1 text the way the program's bitmap font does: tab and space by the space width, each table character
// by its column range, the cell's first row skipped.
static int drawString(Raster& raster, const GlyphTable& table, int x, int y, const std::string& latin1, Rgba colour)
{
    int pen = x;
    for (unsigned char c : latin1) {
        if (c == 9 || c == 32) {
            // A tab is three spaces, 9 pixels, wherever the pen stands; there are no tab stops.
            pen += c == 9 ? 3 * GlyphTable::spaceWidth : GlyphTable::spaceWidth;
            continue;
        }
        // Codes outside 33 to 254 draw nothing and leave the pen where it is.
        if (c < GlyphTable::firstCode || c >= GlyphTable::endCode)
            continue;
        int i = c - GlyphTable::firstCode;
        auto [left, right] = table.columns[static_cast<size_t>(i)];
        for (int row = 1; row < table.lineHeight; ++row)
            for (int column = left; column <= right; ++column) {
                uint8_t cover = table.coverage(column, i * table.lineHeight + row);
                raster.blendPixel(pen + column - left, y + row - 1, colour, cover / 255.0f);
            }
        // An empty glyph has the range 0 to −1, so the pen moves by 0.
        pen += right - left + 1;
    }
    return pen - x;
}

// Code points beyond Latin-1 become a question mark: the € (U+20AC) of the sample lines shows as
// '?', while £ (U+00A3) stays itself.
static std::string latin1(const std::string& utf8)
{
    std::string out;
    for (uint32_t code : art::decodeUtf8(utf8))
        out.push_back(static_cast<char>(code < 256 ? code : '?'));
    return out;
}

static const char* const sampleLines[] = {
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "Catalogs  Groups  Last Imports  Smart group  Keywords  Metadata",
    "File  Edit  View  Window  Help    Show large icons    Rating: 4",
    "Élan, façade, naïve, Größe, mañana, à côté, ¿qué?  £12 €  © ®",
    "IMG_2048.CR2   1920 x 1080   24.5 MB   ƒ/2.8   1/250 s   ISO 400",
};

bool writeFontSheet(const std::string& path, const std::vector<GlyphTable>& tables)
{
    const int width = 1100;
    // Reserves 46 × lineHeight + 40 rows a table, 592 at a line height of 12; the loop below uses
    // 16 × lineHeight + 26, here 218. Adding a part to a section must keep within that reserve.
    int height = 16;
    for (const GlyphTable& t : tables)
        height += (8 + 2 * 5) * t.lineHeight + 40 + 4 * 14 * t.lineHeight / 2;
    Raster sheet(width, height);
    const Rgba dark = art::grey(0.0f), light = art::grey(0.66f), lightText = art::grey(0.9f);
    sheet.paint(art::shape::rect(0, 0, width, static_cast<float>(height)), art::grey(0.2f));

    int y = 8;
    for (const GlyphTable& t : tables) {
        int h = t.lineHeight;
        // Every glyph, 32 to a line.
        std::string all;
        for (int c = GlyphTable::firstCode; c < GlyphTable::endCode; ++c)
            all.push_back(static_cast<char>(c));
        // The 222 codes in runs of 64 give four lines, the last with 30 characters. The space
        // added after each keeps neighbours apart.
        for (size_t start = 0; start < all.size(); start += 64) {
            std::string line;
            for (size_t k = start; k < std::min(all.size(), start + 64); ++k)
                line += std::string(1, all[k]) + " ";
            drawString(sheet, t, 8, y, line, lightText);
            y += h;
        }
        y += h;
        // Sample lines on the normal (dark) and the inverted (light) scheme.
        int panelTop = y;
        sheet.paint(art::shape::rect(4, static_cast<float>(y - 2), 548, static_cast<float>(y + 5 * h + 2)), dark);
        sheet.paint(art::shape::rect(552, static_cast<float>(y - 2), 1096, static_cast<float>(y + 5 * h + 2)), light);
        for (const char* line : sampleLines) {
            drawString(sheet, t, 8, y, latin1(line), lightText);
            drawString(sheet, t, 556, y, latin1(line), art::grey(0.0f));
            y += h;
        }
        y = panelTop + 5 * h + 10;
        // Enlarged, to see single pixels.
        Raster zoomSource(360, 2 * h);
        zoomSource.paint(art::shape::rect(0, 0, 360, static_cast<float>(2 * h)), dark);
        drawString(zoomSource, t, 2, 0, latin1(sampleLines[0]), lightText);
        drawString(zoomSource, t, 2, h, latin1(sampleLines[3]), lightText);
        Raster zoomed = zoomSource.scaledBy(3);
        sheet.drawOver(zoomed, 4, y);
        y += zoomed.height() + 16;
    }
    return art::writePng(path, sheet.cropped(0, 0, width, y));
}

} // namespace fontgen
