#pragma once

#include "Raster.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace art {

// One anti-aliased glyph bitmap: `left` and `top` place it from the pen position on the baseline (top upwards).
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage; // rows × width, 0..255
};

// Renders glyphs of one font file with FreeType.
class GlyphRenderer {
public:
    enum class Hinting { Full, Light, None };

    explicit GlyphRenderer(const std::string& fontPath); // throws std::runtime_error
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    void setPixelSize(float size);
    void setEmbolden(float pixels) { m_embolden = pixels; }
    void setHinting(Hinting hinting) { m_hinting = hinting; }

    bool hasGlyph(uint32_t code) const;
    Glyph render(uint32_t code);

    // Text is UTF-8. Draws on the baseline starting at x; returns the advance.
    int drawText(Raster& raster, const std::string& text, int x, int baseline, Rgba colour, int letterSpacing = 0);
    int measure(const std::string& text, int letterSpacing = 0);

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    float m_embolden = 0;
    Hinting m_hinting = Hinting::Full;
};

std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace art
