// A unit no glyph of its own can show draws as the replacement character: a byte of a file
// name that is not UTF-8, or half of a character beyond the basic plane.

#include "platform/linux/SystemGlyph.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;

namespace {

bool inked(const SystemGlyph& glyph)
{
    return std::any_of(glyph.coverage.begin(), glyph.coverage.end(), [](uint8_t value) { return value > 0; });
}

} // namespace

TEST(SystemGlyphTest, UnitsWithoutAGlyphOfTheirOwnDrawAsTheReplacementCharacter)
{
    SystemGlyph replacement;
    ASSERT_TRUE(SystemGlyph::render(0xFFFD, 14, replacement));
    ASSERT_TRUE(inked(replacement));
    // The escaped bytes 0xE9 and 0xFF, a lone high and a lone low surrogate.
    for (uint16_t unit : { 0xDCE9, 0xDCFF, 0xD83D, 0xDE00 }) {
        SCOPED_TRACE(unit);
        SystemGlyph glyph;
        ASSERT_TRUE(SystemGlyph::render(unit, 14, glyph));
        EXPECT_EQ(glyph.width, replacement.width);
        EXPECT_EQ(glyph.coverage, replacement.coverage);
    }
    SystemGlyph letter;
    ASSERT_TRUE(SystemGlyph::render('a', 14, letter));
    EXPECT_NE(letter.coverage, replacement.coverage);
}
