#pragma once

#include "core/Rectangle.h"
#include "render/Color.h"

#include <cstdint>
#include <string>

namespace orvel {
class Canvas;
class Font;
class String;
} // namespace orvel

namespace artsheet {

// Places blocks left to right in rows on a sheet canvas and writes the used part as a PNG.
class SheetPainter {
public:
    SheetPainter(int32_t width, int32_t maxHeight, orvel::Color background);
    ~SheetPainter();

    SheetPainter(const SheetPainter&) = delete;
    SheetPainter& operator=(const SheetPainter&) = delete;

    // A line of text on a row of its own.
    void heading(const orvel::Font& font, const orvel::String& text, orvel::Color color);
    // The top-left corner of a new block, on a new row when the current one is full.
    void place(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void newRow();

    void fill(orvel::Rectangle rect, orvel::Color color);
    // The font's white glyphs tinted and blended over the sheet.
    void text(const orvel::Font& font, int32_t x, int32_t y, const orvel::String& text, orvel::Color color);
    // A canvas and its pass chain blended over the sheet, each pass tinted by its palette
    // colour, enlarged `zoom` times.
    void image(orvel::Canvas& canvas, int32_t x, int32_t y, int32_t zoom);

    int32_t width() const { return m_width; }
    bool writePng(const std::string& path);

private:
    void blend(orvel::Canvas& source, const orvel::Color* tint, int32_t x, int32_t y, int32_t zoom);

    int32_t m_width;
    int32_t m_x { margin };
    int32_t m_y { margin };
    int32_t m_rowHeight { 0 };
    int32_t m_usedHeight { 0 };
    orvel::Canvas* m_sheet;

    static constexpr int32_t margin = 8;
    static constexpr int32_t gap = 8;
};

// UTF-8 text as the framework's string.
orvel::String utf8Text(const char* utf8);

} // namespace artsheet
