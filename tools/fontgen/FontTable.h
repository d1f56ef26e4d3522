#pragma once

#include "GlyphRenderer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fontgen {

// How one built-in face is rendered from its outline font.
struct FontStyle {
    std::string tableName;  // name of the compiled table
    std::string fontFile;   // file name inside the font folder
    float pixelSize = 10;   // em size in pixels (points at 72 dpi)
    float embolden = 0;     // extra stroke weight in pixels
    int lineHeight = 12;    // height of a glyph cell and of a text line
    int baseline = 10;      // cell row on which the glyphs stand (row 0 of a cell is never drawn)
    int pointSize = 10;     // the design size, stored in the table's fifth word
    art::GlyphRenderer::Hinting hinting = art::GlyphRenderer::Hinting::Full;
};

// The glyph table of one bitmap font: the header words, advances, column ranges and the coverage strip in which
// glyph i fills the rows i × lineHeight to (i + 1) × lineHeight − 1.
struct GlyphTable {
    static constexpr int firstCode = 33;
    static constexpr int endCode = 255;
    static constexpr int spaceWidth = 3;

    int lineHeight = 0;
    int pointSize = 0;
    std::vector<int> advances;
    std::vector<std::pair<int, int>> columns; // left and right column, both inclusive; right < left when empty
    int stripWidth = 0;
    int stripHeight = 0;
    std::vector<uint8_t> strip;
    int clippedGlyphs = 0; // glyphs whose ink did not fit in the cell

    int count() const { return endCode - firstCode; }
    uint8_t coverage(int x, int y) const { return strip[static_cast<size_t>(y) * stripWidth + x]; }
    std::vector<uint32_t> words() const;
};

GlyphTable buildGlyphTable(const FontStyle& style, const std::string& fontFolder);

// The C++ source defining the table as a word array, and the length of that array.
std::string glyphTableSource(const GlyphTable& table, const std::string& name);

} // namespace fontgen
