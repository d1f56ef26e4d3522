#pragma once

#include "core/Lock.h"
#include "render/Font.h"

#include <cstdint>
#include <map>

namespace orvel {

// A font made from a glyph table compiled into the program: a strip of anti-aliased glyph
// images for a range of character codes with their column ranges, plus a space width. Other
// characters (from 255 on) are drawn once by the system's fonts and kept.
//
// The table, words in order: line height h (also the height of each glyph cell), first
// character code, end code (one past the last), space width, a design metric; an advance for
// each of the n = end - first characters; the left and the right column (inclusive; right
// below left when the glyph is empty) of each; the strip's width and height; then the strip's
// coverage, row by row, one word a pixel. Glyph i fills the cell of rows i x h to
// (i + 1) x h - 1, whose first row is never drawn.
class FontImage : public Font {
public:
    // Rewrites the advances in place: each glyph advances by its column range plus `spacing`.
    FontImage(uint32_t* table, int32_t spacing);
    ~FontImage() override;

    FontImage(const FontImage&) = delete;
    FontImage& operator=(const FontImage&) = delete;

    void drawString(Canvas* target, int32_t x, int32_t y, const String& text, BlendFunc srcFactor,
        BlendFunc dstFactor, uint32_t channelMask) const override;
    void drawStringInRect(Canvas* target, Rectangle rect, const String& text, TextWrap wrap,
        TextAlignement alignement, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask) const override;
    String stringForWidth(const String& text, int32_t width) const override;
    Rectangle stringRect(const String& text, int32_t width, TextWrap wrap, LineRanges* lines) const override;
    void stringWidthTable(const String& text, std::vector<int32_t>& widths) const override;
    void stringCharOffsets(const String& text, std::vector<int32_t>& offsets) const override;
    int32_t stringWidth(const String& text) const override;
    int32_t height() const override { return m_height; }

    // The system's rendering of a character from 255 on, made on first use and kept; null
    // below 255 and when the system has no glyph (the next call tries again). Not retained
    // for the caller.
    Canvas* localFontToCanvas(uint16_t character) const;

private:
    static constexpr uint16_t tab = 9;
    static constexpr uint16_t lineFeed = 10;
    static constexpr uint16_t space = 32;

    bool isInTable(uint16_t character) const { return character >= m_first && character < m_end; }
    int32_t characterWidth(uint16_t character) const;
    int32_t advance(uint16_t character) const { return int32_t(m_advances[character - m_first]); }
    int32_t leftColumn(int32_t glyph) const { return int32_t(m_columns[2 * glyph]); }
    int32_t rightColumn(int32_t glyph) const { return int32_t(m_columns[2 * glyph + 1]); }

    Canvas* m_strip { nullptr };
    int32_t m_height { 0 };
    int32_t m_first { 0 };
    int32_t m_end { 0 };
    int32_t m_spaceWidth { 0 };
    int32_t m_metric { 0 };
    uint32_t* m_advances { nullptr };
    const uint32_t* m_columns { nullptr };
    mutable Lock m_glyphLock;
    // Canvases of the system's glyphs, one reference each.
    mutable std::map<uint16_t, Canvas*> m_glyphs;
};

} // namespace orvel
