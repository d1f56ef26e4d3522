/*
 * Renders single characters to canvases with a system font and checks colour, coverage, size and
 * the cases that give no canvas. Tests that need a glyph skip themselves when no installed font
 * has it, so a machine with few fonts does not fail.
 */
#include "render/CanvasTestSupport.h"

#include "render/Canvas.h"
#include "render/UnicharToCanvas.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The canvas of a character, released at the end of the scope.
struct Glyph {
    // The canvas may be null; tests look at it before use.
    explicit Glyph(uint16_t character, int32_t size)
        : canvas(UnicharToCanvas(character, size))
    {
    }
    // Gives back the one reference that UnicharToCanvas hands to its caller.
    ~Glyph()
    {
        if (canvas)
            canvas->release();
    }
    Canvas* canvas;
};

TEST(UnicharToCanvasTest, GlyphIsWhiteWithItsCoverageInAlpha)
{
    Glyph omega(0x03A9, 12);
    if (!omega.canvas)
        GTEST_SKIP() << "no system font has U+03A9";
    EXPECT_EQ(omega.canvas->retainCount(), 1);
    EXPECT_GT(omega.canvas->width(), 4);
    EXPECT_GE(omega.canvas->height(), 12);
    bool anyInk = false, anyClear = false;
    for (uint32_t word : orvel::test::pixelsOf(*omega.canvas)) {
        // Colour bits stay white even where alpha is 0; the coverage is in the top byte alone.
        EXPECT_EQ(word & 0x00FFFFFF, 0x00FFFFFFu);
        anyInk |= (word >> 24) == 0xFF;
        anyClear |= (word >> 24) == 0;
    }
    EXPECT_TRUE(anyInk);
    EXPECT_TRUE(anyClear);

    // The baseline lies `size` rows below the top: nothing of a capital below it.
    for (int32_t y = 12; y < omega.canvas->height(); ++y)
        for (int32_t x = 0; x < omega.canvas->width(); ++x)
            EXPECT_EQ(orvel::test::pixelAt(*omega.canvas, x, y) >> 24, 0u) << x << "," << y;
}

TEST(UnicharToCanvasTest, LargerSizesGiveLargerGlyphs)
{
    Glyph small(0x0416, 12), large(0x0416, 24);
    // Both sizes are needed for the comparison, so one missing canvas skips the test.
    if (!small.canvas || !large.canvas)
        GTEST_SKIP() << "no system font has U+0416";
    EXPECT_GT(large.canvas->width(), small.canvas->width());
    EXPECT_GT(large.canvas->height(), small.canvas->height());
}

TEST(UnicharToCanvasTest, CharactersWithoutWidthOrGlyphGiveNothing)
{
    EXPECT_EQ(UnicharToCanvas(0x0301, 12), nullptr) << "a combining mark alone";
    EXPECT_EQ(UnicharToCanvas(0x03A9, 0), nullptr);
    EXPECT_EQ(UnicharToCanvas(0xFFFF, 12), nullptr) << "a non-character";
}

} // namespace
