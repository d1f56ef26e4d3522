#include "platform/linux/SystemGlyph.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace orvel {

namespace {

// FreeType faces are not safe to share between threads, and fontconfig's lookups are slow
// enough to be worth keeping: one lock over both, held for a whole rendering.
class SystemFonts {
public:
    static SystemFonts& shared()
    {
        // Immortal: a worker thread may still render while statics are destroyed.
        static SystemFonts& fonts = *new SystemFonts;
        return fonts;
    }

    std::mutex mutex;

    // The face to draw a character with, or null when no scalable font has it.
    FT_Face faceFor(uint32_t character)
    {
        if (!m_library)
            return nullptr;
        auto found = m_faceByCharacter.find(character);
        if (found != m_faceByCharacter.end())
            return found->second;
        FT_Face face = findFace(character);
        m_faceByCharacter.emplace(character, face);
        return face;
    }

private:
    SystemFonts()
    {
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }

    FT_Face findFace(uint32_t character)
    {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, character);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* candidates = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);

        FT_Face face = nullptr;
        for (int i = 0; candidates && i < candidates->nfont && !face; ++i)
            face = openIfItHas(candidates->fonts[i], character);

        if (candidates)
            FcFontSetDestroy(candidates);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        return face;
    }

    FT_Face openIfItHas(FcPattern* font, uint32_t character)
    {
        FcCharSet* charset = nullptr;
        FcBool scalable = FcFalse;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, character))
            return nullptr;
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
            return nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            return nullptr;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FT_Face face = openFace(reinterpret_cast<const char*>(file), index);
        return face && FT_Get_Char_Index(face, character) != 0 ? face : nullptr;
    }

    FT_Face openFace(const std::string& file, int index)
    {
        auto key = std::make_pair(file, index);
        auto found = m_faceByFile.find(key);
        if (found != m_faceByFile.end())
            return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, file.c_str(), index, &face) != 0)
            face = nullptr;
        m_faceByFile.emplace(key, face);
        return face;
    }

    FT_Library m_library { nullptr };
    std::map<std::pair<std::string, int>, FT_Face> m_faceByFile;
    std::map<uint32_t, FT_Face> m_faceByCharacter;
};

uint8_t coverageAt(const FT_Bitmap& bitmap, int column, int row)
{
    // A negative pitch stores the rows bottom first.
    int memoryRow = bitmap.pitch >= 0 ? row : int(bitmap.rows) - 1 - row;
    const unsigned char* line = bitmap.buffer + memoryRow * std::abs(bitmap.pitch);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (line[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
    return line[column];
}

bool isSurrogate(uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

constexpr uint16_t replacementCharacter = 0xFFFD;

} // namespace

bool SystemGlyph::render(uint16_t character, int size, SystemGlyph& glyph)
{
    glyph = {};
    if (size < 1)
        return false;
    // A unit that stands for a byte of a name that is not UTF-8, or half of a character beyond
    // the basic plane, which a glyph of one unit cannot show: drawn as the replacement
    // character, never as nothing, so that two names never look alike.
    if (isSurrogate(character))
        character = replacementCharacter;

    SystemFonts& fonts = SystemFonts::shared();
    std::lock_guard guard(fonts.mutex);
    FT_Face face = fonts.faceFor(character);
    if (!face || FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0)
        return false;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return false;

    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows > 0)
        return false;
    int32_t advance = int32_t(slot->advance.x >> 6);
    int32_t descent = int32_t(std::max<FT_Pos>(0, -face->size->metrics.descender + 63) >> 6);
    if (advance <= 0)
        return false;

    glyph.width = advance;
    glyph.height = size + descent;
    glyph.coverage.assign(size_t(glyph.width) * size_t(glyph.height), 0);
    int baseline = size;
    for (int row = 0; row < int(bitmap.rows); ++row) {
        int y = baseline - slot->bitmap_top + row;
        if (y < 0 || y >= glyph.height)
            continue;
        for (int column = 0; column < int(bitmap.width); ++column) {
            int x = slot->bitmap_left + column;
            if (x < 0 || x >= glyph.width)
                continue;
            glyph.coverage[size_t(y) * size_t(glyph.width) + size_t(x)] = coverageAt(bitmap, column, row);
        }
    }
    return true;
}

} // namespace orvel
