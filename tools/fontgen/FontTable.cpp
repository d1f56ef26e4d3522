/*
 * Renders an outline font's characters into one tall coverage strip and turns the result into C++
 * source. buildGlyphTable renders the glyphs first, because the widest one sets the strip's width,
 * and then fits each into its cell and copies its ink. GlyphTable::words flattens the table into
 * one word array, and glyphTableSource prints that array, splitting it after the header. The word
 * order in words and the header size in glyphTableSource must therefore change together.
 */
#include "FontTable.h"

#include "SourceWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fontgen {

// Latin-1 has no glyphs for DEL and the C1 controls; they stay empty and take no room.
static bool isControl(int code) { return code >= 127 && code < 160; }

constexpr int noBreakSpace = 160;

static bool rowIsEmpty(const art::Glyph& glyph, int row)
{
    for (int x = 0; x < glyph.width; ++x)
        if (glyph.coverage[static_cast<size_t>(row) * glyph.width + x] != 0)
            return false;
    return true;
}

// Lowering top along with the row count keeps the rows below the erased one at their place in the
// cell; rows above it move down by one.
static void eraseRow(art::Glyph& glyph, int row)
{
    auto begin = glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width;
    glyph.coverage.erase(begin, begin + glyph.width);
    --glyph.rows;
    --glyph.top;
}

// Folds the row into the one below it, keeping the stronger coverage of each pixel.
static void foldRowDown(art::Glyph& glyph, int row)
{
    // The row must not be the last one, since row + 1 is written.
    for (int x = 0; x < glyph.width; ++x) {
        uint8_t& below = glyph.coverage[static_cast<size_t>(row + 1) * glyph.width + x];
        below = std::max(below, glyph.coverage[static_cast<size_t>(row) * glyph.width + x]);
    }
    eraseRow(glyph, row);
}

// A cell has lineHeight − 1 drawn rows. Glyphs that reach below it move up where there is room above; accents of
// capitals that reach above it are flattened first, then moved closer to their letter, so that they stay visible.
static art::Glyph fitIntoCell(art::Glyph glyph, int baseline, int lineHeight)
{
    auto topRow = [&] { return baseline - glyph.top; };
    // A larger top means a higher glyph. With baseline 10 and line height 12, a glyph with top 7
    // and 10 rows covers cell rows 3 to 12; the overflow is 1, there is room for 2, so it moves up
    // by 1.
    int bottomOverflow = topRow() + glyph.rows - lineHeight;
    if (bottomOverflow > 0 && topRow() > 1)
        glyph.top += std::min(bottomOverflow, topRow() - 1);

    // The first empty row separates an accent from its letter, so gap is also the accent's height.
    // Glyphs without such a row are left as they are, and the caller clips what sticks out.
    int gap = 0;
    while (gap < glyph.rows && !rowIsEmpty(glyph, gap))
        ++gap;
    if (gap == glyph.rows)
        return glyph;
    // With baseline 10, a glyph with top 11 starts at row −1. A two-row accent is folded into one,
    // which brings the start to 0; erasing one gap row then brings it to 1, and both loops stop.
    for (int accentRows = gap; topRow() < 1 && accentRows > 1; --accentRows)
        foldRowDown(glyph, 0);
    // Row 0 is now the accent's last row, so row 1 is the gap. Erasing stops at the letter's first
    // inked row, even if the accent is still too high.
    while (topRow() < 1 && glyph.rows > 1 && rowIsEmpty(glyph, 1))
        eraseRow(glyph, 1);
    return glyph;
}

GlyphTable buildGlyphTable(const FontStyle& style, const std::string& fontFolder)
{
    art::GlyphRenderer renderer(fontFolder + "/" + style.fontFile);
    renderer.setPixelSize(style.pixelSize);
    renderer.setEmbolden(style.embolden);
    renderer.setHinting(style.hinting);

    GlyphTable table;
    table.lineHeight = style.lineHeight;
    table.pointSize = style.pointSize;

    struct Placed {
        art::Glyph glyph;
        int origin = 0; // column of the pen position inside the glyph's range
        int width = 0;
    };
    std::vector<Placed> placed;
    for (int code = GlyphTable::firstCode; code < GlyphTable::endCode; ++code) {
        Placed p;
        if (code == noBreakSpace) {
            p.width = GlyphTable::spaceWidth; // blank, as wide as the space the font measures by its own width
        } else if (!isControl(code)) {
            p.glyph = renderer.render(static_cast<uint32_t>(code));
            // The range spans the advance and any ink that reaches beyond it, so nothing is cut off.
            int start = std::min(0, p.glyph.left);
            // Example: left −1, ink width 7 and advance 6 give start −1, end 6, origin 1 and width
            // 7; the leftmost ink then falls in column 0.
            int end = std::max(p.glyph.advance, p.glyph.left + p.glyph.width);
            p.origin = -start;
            p.width = end - start;
        }
        placed.push_back(std::move(p));
    }

    for (const Placed& p : placed)
        table.stripWidth = std::max(table.stripWidth, p.width);
    table.stripHeight = table.count() * table.lineHeight;
    table.strip.assign(static_cast<size_t>(table.stripWidth) * table.stripHeight, 0);

    for (int i = 0; i < table.count(); ++i) {
        const Placed& p = placed[static_cast<size_t>(i)];
        // Control codes have width 0 and get −1 as right column, which words writes as 0xffffffff.
        table.columns.emplace_back(0, p.width - 1);
        // The advance stored is the width of the column range, which exceeds the renderer's
        // advance where ink overhangs.
        table.advances.push_back(p.width);
        art::Glyph glyph = fitIntoCell(p.glyph, style.baseline, table.lineHeight);
        bool clipped = false;
        for (int gy = 0; gy < glyph.rows; ++gy) {
            int row = style.baseline - glyph.top + gy;
            for (int gx = 0; gx < glyph.width; ++gx) {
                uint8_t c = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
                if (c == 0)
                    continue;
                // Ink in row lineHeight or beyond would land in the next glyph's cell. Blank
                // pixels were skipped above, so only lost ink counts as clipping.
                if (row < 1 || row >= table.lineHeight) {
                    clipped = true;
                    continue;
                }
                int column = p.origin + glyph.left + gx;
                table.strip[static_cast<size_t>(i * table.lineHeight + row) * table.stripWidth + column] = c;
            }
        }
        table.clippedGlyphs += clipped ? 1 : 0;
        if (clipped && std::getenv("FONTGEN_VERBOSE"))
            std::fprintf(stderr, "  clipped %d: top row %d, rows %d\n", i + GlyphTable::firstCode,
                style.baseline - glyph.top, glyph.rows);
    }
    return table;
}

std::vector<uint32_t> GlyphTable::words() const
{
    std::vector<uint32_t> out = { static_cast<uint32_t>(lineHeight), firstCode, endCode, spaceWidth,
        static_cast<uint32_t>(pointSize) };
    for (int advance : advances)
        out.push_back(static_cast<uint32_t>(advance));
    for (auto [left, right] : columns) {
        out.push_back(static_cast<uint32_t>(left));
        out.push_back(static_cast<uint32_t>(right));
    }
    out.push_back(static_cast<uint32_t>(stripWidth));
    out.push_back(static_cast<uint32_t>(stripHeight));
    for (uint8_t c : strip)
        out.push_back(c);
    return out;
}

std::string glyphTableSource(const GlyphTable& table, const std::string& name)
{
    std::vector<uint32_t> words = table.words();
    std::string out = art::generatedFileBanner("fontgen");
    out += "#include \"resources/BuiltinFonts.h\"\n\nnamespace orvel {\n\n";
    out += "// Line height, first code, end code, space width, design size; the advances; the column ranges (left and\n";
    out += "// right, 0xffffffff as the right of an empty glyph); the strip's width and height; then the strip's coverage,\n";
    out += "// one line of the array a row of the strip. Not const: the font rewrites the advances once.\n";
    // Five leading words, an advance and two column bounds per glyph, and the strip's two
    // dimensions: 5 + 3 × 222 + 2 = 673.
    size_t headerWords = 5 + 3 * static_cast<size_t>(table.count()) + 2;
    std::vector<uint32_t> head(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(headerWords));
    std::string array = art::wordArrayDefinition("", name, head);
    array.resize(array.size() - 3); // reopen the array after the header words
    std::string strip = art::decimalWordArrayDefinition("", name, std::vector<uint32_t>(words.begin() + static_cast<std::ptrdiff_t>(headerWords), words.end()),
        static_cast<size_t>(table.stripWidth));
    // Dropping the first line of the second definition lets its rows continue the array reopened
    // above; its ending closes the whole.
    out += array + strip.substr(strip.find('\n') + 1);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "\nconst std::size_t %sLength = %zu;\n", name.c_str(), words.size());
    out += buffer;
    out += "\n} // namespace orvel\n";
    return out;
}

} // namespace fontgen
