/*
 * Checks text measuring, cutting, wrapping and drawing, first with a font built from a small
 * synthetic glyph table, then with the two built-in fonts. The fixture gives each test its own
 * table and a font over it with no extra spacing, so the expected numbers are plain sums of glyph
 * widths: 3 for "a", 4 for "b", 5 for "c", 2 for a space and 1 for a dot. Drawing tests write to a
 * cleared canvas and read pixels back. The built-in fonts are shared objects, so their tests
 * mostly compare one measurement or drawing with another.
 */
#include "render/CanvasTestSupport.h"
#include "render/SyntheticFontTable.h"

#include "core/String.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/FontImage.h"
#include "render/UnicharToCanvas.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

using namespace orvel;
using orvel::test::pixelAt;
using orvel::test::SyntheticTable;

namespace {

class FontImageTest : public testing::Test {
protected:
    // Declared before the font: members are built in this order and destroyed in reverse, so the
    // words exist for as long as the font that was given a pointer to them.
    SyntheticTable table;
    FontImage font { table.words.data(), 0 };
};

using Lines = Font::LineRanges;

TEST_F(FontImageTest, AdvancesAreTheColumnRangesPlusTheSpacing)
{
    EXPECT_EQ(font.height(), 5);
    EXPECT_EQ(font.stringWidth("a"), 3);
    // Glyph entries start at index 5 with character 33, so "a" (97) is at 5 + 64 = 69. Once the
    // font is built, that entry is the plain advance.
    EXPECT_EQ(table.words[5 + 'a' - 33], 3u) << "the table is rewritten in place";
    EXPECT_EQ(font.stringWidth("!"), 0) << "an empty glyph has no advance";

    // A second table is needed because the fixture's font has already rewritten the words of the
    // first.
    SyntheticTable spaced;
    FontImage spacedFont(spaced.words.data(), 1);
    // The spacing follows each glyph, the last one included: 9, not 8.
    EXPECT_EQ(spacedFont.stringWidth("ab"), 3 + 1 + 4 + 1);
}

TEST_F(FontImageTest, MeasuresSpacesTabsAndControlCharacters)
{
    EXPECT_EQ(font.stringWidth("a b"), 3 + 2 + 4);
    // A tab is as wide as three spaces, wherever it stands in the text.
    EXPECT_EQ(font.stringWidth("a\tb"), 3 + 3 * 2 + 4);
    // The literal is split because "a" is a hexadecimal digit: joined, the escape would read as
    // the single character 0x1A. The control character and both line ends add nothing.
    EXPECT_EQ(font.stringWidth("\x01" "a\n\r"), 3);
    EXPECT_EQ(font.stringWidth(""), 0);

    std::vector<int32_t> offsets, widths;
    font.stringCharOffsets("ab", offsets);
    // There is one offset more than there are characters; the last, 7, is the width of the whole
    // text.
    EXPECT_EQ(offsets, (std::vector<int32_t> { 0, 3, 7 }));
    // The vector still holds three entries here, so this also shows that the result replaces the
    // old contents instead of being appended.
    font.stringCharOffsets("", offsets);
    EXPECT_EQ(offsets, (std::vector<int32_t> { 0 }));
    font.stringWidthTable("c a", widths);
    EXPECT_EQ(widths, (std::vector<int32_t> { 5, 2, 3 }));
}

TEST_F(FontImageTest, CutsTextToAWidthWithAnEllipsis)
{
    // The ellipsis is three dots, 3 pixels; "abc" is 12.
    struct Case {
        const char* text;
        int32_t width;
        const char* expected;
    };
    // The whole text is tried before room is set aside for the ellipsis: at 12 "abc" fits exactly
    // and stays, although 12 - 3 = 9 would not hold it.
    const Case cases[] = {
        { "abc", 12, "abc" },
        { "abc", 100, "abc" },
        { "abc", 11, "ab..." },  // room for 8: "ab" is 7
        { "abc", 9, "a..." },    // room for 6: "ab" is too wide
        { "abc", 4, "" },        // room for 1: nothing but the ellipsis would fit
        { "abc", 3, "" },        // not even the ellipsis
        { "W", 5, "W" },         // a single character too wide stays while the ellipsis fits
        { "W", 3, "" },
        { "WW", 5, "" },
        { "", 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.stringForWidth(c.text, c.width).asCString(), c.expected) << c.text << " in " << c.width;
}

TEST_F(FontImageTest, OneLineRectIsLimitedToTheWidth)
{
    Lines lines;
    EXPECT_EQ(font.stringRect("abc", 100, TextWrap::OneLine, &lines), (Rectangle { 0, 0, 12, 5 }));
    EXPECT_EQ(font.stringRect("abc", 8, TextWrap::OneLine, &lines), (Rectangle { 0, 0, 8, 5 }));
    // This mode leaves the list of ranges empty even when the caller passes one.
    EXPECT_TRUE(lines.empty());
    // Empty text gives a rectangle without height too, not one empty line of 5.
    EXPECT_EQ(font.stringRect("", 8, TextWrap::AtWidth, &lines), (Rectangle {}));
    EXPECT_TRUE(lines.empty());
}

TEST_F(FontImageTest, WrapsAtSeparatorsLineFeedsAndInsideLongWords)
{
    struct Case {
        const char* text;
        int32_t width;
        // Half-open character ranges. The line feed or space that ends a line belongs to no range,
        // and { n, n } is an empty line that still counts.
        Lines lines;
        float widest;
    };
    // A line feed at the very end opens no further line. In "a bc" at 8, 3 + 2 + 4 = 9 is too
    // wide, and so is 4 + 5 for "bc" alone, which makes three lines with "c" the widest at 5.
    const Case cases[] = {
        { "abc\n", 100, { { 0, 3 } }, 12 },
        { "\n", 100, { { 0, 0 } }, 0 },
        { "a\n\nb", 100, { { 0, 1 }, { 2, 2 }, { 3, 4 } }, 4 },
        // The space that overflows ends the line and is dropped.
        { "ab ab", 8, { { 0, 2 }, { 3, 5 } }, 7 },
        // "b" overflows: the line goes back to the last space.
        { "a bc", 8, { { 0, 1 }, { 2, 3 }, { 3, 4 } }, 5 },
        // A word longer than the line is split without losing a character.
        { "cccc", 12, { { 0, 2 }, { 2, 4 } }, 10 },
        // A character wider than the line is left out.
        { "W", 5, { { 0, 0 } }, 0 },
        { "aWa", 5, { { 0, 1 }, { 1, 1 }, { 2, 3 } }, 3 },
    };
    for (const Case& c : cases) {
        Lines lines;
        Rectangle rect = font.stringRect(c.text, c.width, TextWrap::AtWidth, &lines);
        EXPECT_EQ(lines, c.lines) << c.text;
        // The height counts the ranges, empty ones included: "aWa" gives 3 * 5 = 15.
        EXPECT_EQ(rect, (Rectangle { 0, 0, c.widest, float(c.lines.size() * 5) })) << c.text;
    }
}

TEST_F(FontImageTest, DrawsGlyphCellsWithoutTheirFirstRow)
{
    Canvas canvas;
    canvas.setSize(12, 6);
    canvas.clear(Color {});
    // One and Zero replace the canvas pixels, so they can be compared directly with the table's
    // words. Starting at column 1, "a" covers 1 to 3, the space 4 and 5, and "b" 6 to 9.
    font.drawString(&canvas, 1, 1, "a b", BlendFunc::One, BlendFunc::Zero, allChannelsMask);

    for (int32_t y = 1; y <= 4; ++y) {
        for (int32_t x = 1; x <= 3; ++x)
            EXPECT_EQ(pixelAt(canvas, x, y), SyntheticTable::glyphWord('a')) << x << "," << y;
        for (int32_t x = 6; x <= 9; ++x)
            EXPECT_EQ(pixelAt(canvas, x, y), SyntheticTable::glyphWord('b')) << x << "," << y;
        EXPECT_EQ(pixelAt(canvas, 4, y), 0u) << "the space";
        EXPECT_EQ(pixelAt(canvas, 5, y), 0u) << "the space";
        EXPECT_EQ(pixelAt(canvas, 0, y), 0u);
        EXPECT_EQ(pixelAt(canvas, 10, y), 0u);
    }
    for (int32_t x = 0; x < 12; ++x) {
        EXPECT_EQ(pixelAt(canvas, x, 0), 0u);
        EXPECT_EQ(pixelAt(canvas, x, 5), 0u) << "a glyph is one row less than the line";
    }
}

TEST_F(FontImageTest, DrawingHonoursTheChannelMask)
{
    Canvas canvas;
    canvas.setSize(4, 4);
    canvas.clear(Color::fromPixelWord(0x00112233));
    font.drawString(&canvas, 0, 0, "a", BlendFunc::One, BlendFunc::Zero, alphaChannelMask);
    // Only the top byte comes from the glyph; the colour bytes stay as they were cleared.
    EXPECT_EQ(pixelAt(canvas, 0, 0), (SyntheticTable::glyphWord('a') & 0xFF000000) | 0x112233);
    EXPECT_EQ(pixelAt(canvas, 3, 0), 0x00112233u);
}

TEST_F(FontImageTest, DrawsInARectangleLineByLine)
{
    Canvas canvas;
    canvas.setSize(12, 12);
    canvas.clear(Color {});
    // Too low for one line: nothing.
    font.drawStringInRect(&canvas, { 0, 0, 10, 4.5f }, "a", TextWrap::AtWidth, TextAlignement::Left, BlendFunc::One,
        BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(pixelAt(canvas, 0, 0), 0u);

    // Three lines "a", "b", "c" of which two fit in 11 rows; alignment does not move them.
    font.drawStringInRect(&canvas, { 0.7f, 0, 5.9f, 11 }, "a b c", TextWrap::AtWidth, TextAlignement::Right,
        BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    // The left edge 0.7 is cut to column 0, not rounded to 1. "a b" needs 9 against a width of
    // 5.9, so each letter gets a line; two lines take 10 of the 11 rows and three would need 15.
    EXPECT_EQ(pixelAt(canvas, 0, 0), SyntheticTable::glyphWord('a'));
    EXPECT_EQ(pixelAt(canvas, 3, 0), 0u);
    EXPECT_EQ(pixelAt(canvas, 3, 5), SyntheticTable::glyphWord('b'));
    EXPECT_EQ(pixelAt(canvas, 0, 10), 0u) << "the third line would end below the rectangle";

    // One line is cut with an ellipsis: "ab..." in 11.
    canvas.clear(Color {});
    font.drawStringInRect(&canvas, { 0, 0, 11, 5 }, "abc", TextWrap::OneLine, TextAlignement::Left, BlendFunc::One,
        BlendFunc::Zero, allChannelsMask);
    // The room for text is 11 - 3 = 8, enough for "ab" at 7. So "b" ends at column 6 and the dots
    // take columns 7, 8 and 9.
    EXPECT_EQ(pixelAt(canvas, 6, 0), SyntheticTable::glyphWord('b'));
    EXPECT_EQ(pixelAt(canvas, 7, 0), SyntheticTable::glyphWord('.'));
    EXPECT_EQ(pixelAt(canvas, 9, 0), SyntheticTable::glyphWord('.'));
    EXPECT_EQ(pixelAt(canvas, 10, 0), 0u);
}

TEST_F(FontImageTest, CharactersBeyondTheTableComeFromTheSystemOnce)
{
    // Null is an answer callers must expect: these codes give no canvas, and the one below gives
    // none where the system lacks the character, hence the skip.
    EXPECT_EQ(font.localFontToCanvas(200), nullptr);
    EXPECT_EQ(font.localFontToCanvas(254), nullptr);
    Canvas* omega = font.localFontToCanvas(0x03A9);
    if (!omega)
        GTEST_SKIP() << "no system font has U+03A9";
    // The same pointer on a second call shows that the canvas is kept and not made again.
    EXPECT_EQ(font.localFontToCanvas(0x03A9), omega);
    EXPECT_GT(omega->width(), 0);
    const uint16_t units[] = { 'a', 0x03A9 };
    EXPECT_EQ(font.stringWidth(String(units, 2)), 3 + omega->width());

    // Drawn whole, two rows above the line.
    Canvas canvas;
    canvas.setSize(40, 30);
    canvas.clear(Color {});
    font.drawString(&canvas, 3, 10, String(units + 1, 1), BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    Canvas expected;
    expected.setSize(40, 30);
    expected.clear(Color {});
    expected.drawFull(omega, 3, 8, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(orvel::test::pixelsOf(canvas), orvel::test::pixelsOf(expected));
}

// Decomposed text (a letter, then its accents) is measured and drawn as the composed letter;
// the accents take no room of their own.
TEST(DefaultFontTest, ALetterFollowedByItsAccentsIsDrawnAsTheComposedLetter)
{
    Font* font = GetDefaultFont(DefaultFontLarge);
    const uint16_t composedUnits[] = { 'A', 0xC5, 'r' };
    // 0xC5 is the letter A with a ring and 0x30A is the combining ring alone, so both arrays spell
    // the same text, in three and in four units.
    const uint16_t decomposedUnits[] = { 'A', 'A', 0x30A, 'r' };
    String composed(composedUnits, 3), decomposed(decomposedUnits, 4);
    int32_t ring = font->stringWidth(String(composedUnits + 1, 1));
    ASSERT_GT(ring, 0) << "the built-in font has the composed letter";
    std::vector<int32_t> offsets;
    font->stringCharOffsets(decomposed, offsets);
    int32_t a = font->stringWidth(String("A"));
    // Offsets follow the units of the string passed in, five for four units. The second "A" gets
    // the full width of the composed letter, and the ring starts and ends at the same place, so
    // indexes into the original text stay usable.
    EXPECT_EQ(offsets, (std::vector<int32_t> { 0, a, a + ring, a + ring, font->stringWidth(composed) }));

    auto drawn = [&](const String& text) {
        Canvas canvas;
        canvas.setSize(60, 20);
        canvas.clear(Color {});
        font->drawString(&canvas, 2, 3, text, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        return orvel::test::pixelsOf(canvas);
    };
    EXPECT_EQ(drawn(decomposed), drawn(composed));
    // A mark that composes with nothing stays as it was: it takes no room.
    const uint16_t lone[] = { 0x30A, 'r' };
    EXPECT_EQ(font->stringWidth(String(lone, 2)), font->stringWidth(String("r")));
}

TEST(DefaultFontTest, TheTwoBuiltInFontsAreBuiltOnce)
{
    Font* small = nullptr;
    Font* otherThread = nullptr;
    std::thread other([&] { otherThread = GetDefaultFont(DefaultFontSmall); });
    small = GetDefaultFont(DefaultFontSmall);
    // The other thread writes its result without a lock; joining it first makes the read below
    // well defined.
    other.join();
    EXPECT_EQ(small, otherThread);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->height(), 12);
    EXPECT_EQ(GetDefaultFont(DefaultFontLarge)->height(), 13);
    EXPECT_NE(GetDefaultFont(DefaultFontLarge), small);
    // A value outside the two known fonts is answered with null, so a caller that casts a number
    // must check.
    EXPECT_EQ(GetDefaultFont(DefaultFont(2)), nullptr);
}

TEST(DefaultFontTest, SpacesAndTabsHaveTheBuiltInWidths)
{
    for (DefaultFont id : { DefaultFontSmall, DefaultFontLarge }) {
        Font* font = GetDefaultFont(id);
        EXPECT_EQ(font->stringWidth("a b"), 3 + font->stringWidth("a") + font->stringWidth("b"));
        // Again three spaces to a tab, here with a space of 3.
        EXPECT_EQ(font->stringWidth("a\tb") - font->stringWidth("ab"), 9);
        EXPECT_GT(font->stringWidth("a"), 0);
    }
}

} // namespace
