/*
 * Loads characters from one font file through FreeType and turns them into coverage bitmaps, which
 * drawText() blends into a Raster along a baseline. Size, hinting and emboldening are settings
 * that later render() calls pick up, so set them before measuring or drawing. Measuring goes
 * through the same rendering, which keeps its widths equal to what drawing returns.
 */
#include "GlyphRenderer.h"

#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <stdexcept>

namespace art {

GlyphRenderer::GlyphRenderer(const std::string& fontPath)
{
    if (FT_Init_FreeType(&m_library) != 0)
        throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(m_library, fontPath.c_str(), 0, &m_face) != 0) {
        // The destructor does not run when a constructor throws, so the library has to be closed
        // here.
        FT_Done_FreeType(m_library);
        throw std::runtime_error("cannot open the font " + fontPath);
    }
}

GlyphRenderer::~GlyphRenderer()
{
    // The face goes first, because closing the library also destroys the faces that belong to it.
    FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
}

void GlyphRenderer::setPixelSize(float size)
{
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 12.5 becomes
    // 800.
    FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
}

// Index 0 is the font's missing-character glyph.
bool GlyphRenderer::hasGlyph(uint32_t code) const { return FT_Get_Char_Index(m_face, code) != 0; }

// If loading or rasterising fails, the glyph comes back empty with an advance of 0, so drawing
// skips it without an error.
Glyph GlyphRenderer::render(uint32_t code)
{
    Glyph glyph;
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (m_hinting == Hinting::Light)
        flags |= FT_LOAD_TARGET_LIGHT;
    else if (m_hinting == Hinting::None)
        flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(m_face, code, flags) != 0)
        return glyph;
    FT_GlyphSlot slot = m_face->glyph;
    if (m_embolden > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Strokes are thickened horizontally only, and the advance grows by the same amount so
        // that neighbours keep their distance. Half a pixel is 32 units.
        auto strength = static_cast<FT_Pos>(std::lround(m_embolden * 64));
        FT_Outline_EmboldenXY(&slot->outline, strength, 0);
        slot->advance.x += strength;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    // Rounds 64ths to the nearest pixel: 480 (7.5) gives 8, 479 gives 7.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    // FreeType's rows are pitch bytes apart, which may exceed the width. The copy is needed
    // because the next load reuses the slot.
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    return glyph;
}

int GlyphRenderer::drawText(Raster& raster, const std::string& text, int x, int baseline, Rgba colour,
    int letterSpacing)
{
    int pen = x;
    for (uint32_t code : decodeUtf8(text)) {
        Glyph glyph = render(code);
        for (int gy = 0; gy < glyph.rows; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx) {
                float cover = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx] / 255.0f;
                if (cover <= 0)
                    continue;
                // Glyph tops count upwards while raster rows count downwards: baseline 20 and top
                // 9 put the first row at 11.
                int px = pen + glyph.left + gx, py = baseline - glyph.top + gy;
                raster.blendPixel(px, py, colour, cover);
            }
        pen += glyph.advance + letterSpacing;
    }
    // The spacing after the last character is included, as in measure().
    return pen - x;
}

int GlyphRenderer::measure(const std::string& text, int letterSpacing)
{
    int width = 0;
    for (uint32_t code : decodeUtf8(text))
        width += render(code).advance + letterSpacing;
    return width;
}

// Expects well-formed UTF-8; the lead byte alone decides the length. The bytes C3 A9 give 3 from
// the lead, then 3 << 6 | 0x29 = 0xE9. A sequence cut off by the end of the text yields a code
// from the bytes that are there.
std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        codes.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return codes;
}

} // namespace art
