/*
 * Checks the drawing operations of a canvas by comparing the stored pixel words with values
 * computed by hand or drawn another way. Tests give a canvas known contents, draw on it and read
 * the words back through the support helpers. Words hold alpha in the top byte, then red, green
 * and blue, and the colour is not multiplied by alpha. Many expectations rest on fractions being
 * cut off, so that half of 255 is 127 and not 128.
 */
#include "CanvasTestSupport.h"
#include "render/DefaultImage.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::numberedPixels;
using orvel::test::pixelAt;
using orvel::test::pixelsOf;
using orvel::test::setPixels;

namespace {

// The components are alpha, red, green, blue, so this is stored as 0xFFFF0000.
const Color opaqueRed { 1, 1, 0, 0 };

// Clears after sizing, so the tests start from words of 0 without relying on what setSize leaves
// in the pixels.
void makeTransparent(Canvas& canvas, int32_t width, int32_t height)
{
    canvas.setSize(width, height);
    canvas.clear(Color {});
}

} // namespace

TEST(CanvasDrawing, ClearStoresTheConvertedColour)
{
    Canvas canvas;
    canvas.setSize(3, 2);
    // 0.5 x 255 is 127.5 and is cut to 127, 0x7F. The clear replaces the pixels, it does not
    // blend.
    canvas.clear(Color { 1, 0.5f, 0.5f, 0.5f });
    EXPECT_EQ(pixelsOf(canvas), std::vector<uint32_t>(6, 0xFF7F7F7Fu));
}

TEST(CanvasDrawing, StraightLinesCoverOnePixelPerStep)
{
    // The same line is drawn in both directions. Both end points belong to it, so columns 0 to 4
    // give five pixels, and row 1 must receive no share.
    for (auto [x0, y0, x1, y1] : { std::tuple { 0, 0, 4, 0 }, { 4, 0, 0, 0 } }) {
        Canvas canvas;
        makeTransparent(canvas, 6, 2);
        canvas.drawLine(x0, y0, x1, y1, opaqueRed);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelAt(canvas, x, 0), x <= 4 ? 0xFFFF0000u : 0u) << x;
        EXPECT_EQ(pixelAt(canvas, 0, 1), 0u);
    }

    Canvas diagonal;

    makeTransparent(diagonal, 4, 4);
    // Drawn from the lower right to the upper left, a steepness of exactly 1 still gives one full
    // pixel per column.
    diagonal.drawLine(3, 3, 0, 0, opaqueRed);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(diagonal, x, y), x == y ? 0xFFFF0000u : 0u);
}

TEST(CanvasDrawing, LinesShareCoverageBetweenTwoPixels)
{
    Canvas canvas;
    makeTransparent(canvas, 11, 6);
    // The line falls half a row per column, so odd columns lie midway between two rows and even
    // ones on a row.
    canvas.drawLine(0, 0, 10, 5, opaqueRed);
    // p = 0.5 in column 1: weight 127 each, coverage ((127 + 1) x 255) >> 8 = 127.
    EXPECT_EQ(pixelAt(canvas, 1, 0), 0x7FFF0000u);
    EXPECT_EQ(pixelAt(canvas, 1, 1), 0x7FFF0000u);
    // Column 2 lies on the line.
    EXPECT_EQ(pixelAt(canvas, 2, 1), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(canvas, 10, 5), 0xFFFF0000u);

    // A position just above the first row floors to -1: only the row inside gets its share.
    Canvas edge;
    makeTransparent(edge, 5, 3);
    // The line rises a quarter row per column and is at -0.5 in column 2. Row -1 would get the
    // other half, and it must neither be written outside the buffer nor be moved to row 1.
    edge.drawLine(0, 0, 4, -1, opaqueRed);
    EXPECT_EQ(pixelAt(edge, 2, 0) >> 24, 127u);
    EXPECT_EQ(pixelAt(edge, 2, 1), 0u);
}

TEST(CanvasDrawing, ZeroLengthLineCompositesTwice)
{
    Canvas canvas;
    makeTransparent(canvas, 2, 2);
    // Both ends fall on the same pixel, and each is composited, so a translucent colour comes out
    // denser than a single pixel of it.
    canvas.drawLine(1, 1, 1, 1, Color { 0.5f, 1, 0, 0 });
    EXPECT_EQ(pixelAt(canvas, 1, 1), 0xBEFF0000u); // 127, then 127 + (127 x 129 >> 8) = 190

    Canvas outside;

    makeTransparent(outside, 2, 2);
    // The first line lies wholly above and to the left, the second starts one column past the
    // right edge. Neither may touch a pixel.
    outside.drawLine(-5, -5, -1, -3, opaqueRed);
    outside.drawLine(3, 0, 9, 1, opaqueRed);
    EXPECT_EQ(pixelsOf(outside), std::vector<uint32_t>(4, 0));
}

TEST(CanvasDrawing, RectanglesTruncateEachEdge)
{
    Canvas canvas;
    makeTransparent(canvas, 3, 2);
    // The left edge 0.7 is cut to 0 and the right edge 2.2 to 2, so columns 0 and 1 are filled;
    // rounding would have lost column 0.
    canvas.drawRect(Rectangle { 0.7f, 0, 2.2f, 1 }, opaqueRed);
    EXPECT_EQ(pixelsOf(canvas), (std::vector<uint32_t> { 0xFFFF0000u, 0xFFFF0000u, 0, 0, 0, 0 }));

    Canvas blended;

    makeTransparent(blended, 2, 1);
    // Over a transparent pixel the colour keeps its full green of 0xFF and only alpha drops to
    // 127. The edges at -3 and 9 are clipped to the canvas.
    blended.drawRect(Rectangle { -3, -3, 1, 9 }, Color { 0.5f, 0, 1, 0 });
    EXPECT_EQ(pixelsOf(blended), (std::vector<uint32_t> { 0x7F00FF00u, 0 }));

    // Half coverage over an opaque pixel weights by the coverage.
    Canvas overBlack;
    setPixels(overBlack, 1, 1, { 0xFF000000u });
    overBlack.drawRect(Rectangle { 0, 0, 1, 1 }, Color { 0.5f, 1, 1, 1 });
    EXPECT_EQ(pixelAt(overBlack, 0, 0), 0xFF7F7F7Fu); // (255 x 128) >> 8 = 127
}

TEST(CanvasDrawing, SquareRoundBoxIsARectangle)
{
    Canvas box, rect;
    makeTransparent(box, 8, 8);
    makeTransparent(rect, 8, 8);
    // With four square corners no mask is involved, so the result must match drawRect word for
    // word.
    box.drawRoundBox(Rectangle { 1, 2, 7, 6 }, opaqueRed, CornerSquare, CornerSquare, CornerSquare, CornerSquare);
    rect.drawRect(Rectangle { 1, 2, 7, 6 }, opaqueRed);
    EXPECT_EQ(pixelsOf(box), pixelsOf(rect));
}

TEST(CanvasDrawing, RoundBoxCopiesTurnedCornerMasks)
{
    Canvas* soft = GetDefaultImage(RoundCornerSoftImage);
    // The positions below follow from this size: 40 - 13 = 27 and 30 - 13 = 17. Should the mask
    // change, the test stops here instead of failing pixel by pixel.
    ASSERT_EQ(soft->width(), 13);
    ASSERT_EQ(pixelAt(*soft, 0, 0) >> 24, 0u);
    Canvas canvas;
    setPixels(canvas, 40, 30, std::vector<uint32_t>(1200, 0xFF0000FFu));
    canvas.drawRoundBox(Rectangle { 0, 0, 40, 30 }, opaqueRed, CornerSoft, CornerSoft, CornerSoft, CornerSoft);

    // The expected corners are built from the one mask, which shows the top left: a quarter turn
    // clockwise gives the top right, a second one the bottom right, and a turn the other way the
    // bottom left. They are separate canvases, so tinting them leaves the default image as it is.
    Canvas topLeft(soft), topRight, half, bottomRight, bottomLeft;
    topRight.produce90Rotated(soft);
    half.produce90Rotated(soft);
    bottomRight.produce90Rotated(&half);
    bottomLeft.produce90CCRotated(soft);
    struct Corner {
        Canvas* expected;
        int x, y;
    } corners[] = { { &topLeft, 0, 0 }, { &topRight, 27, 0 }, { &bottomRight, 27, 17 }, { &bottomLeft, 0, 17 } };
    for (const Corner& corner : corners) {
        // Modulating by the box colour turns the mask into the pixels the box should have stored.
        // The comparison is exact because corners are copied, not blended over the blue.
        corner.expected->modulate(opaqueRed);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(pixelAt(canvas, corner.x + x, corner.y + y), pixelAt(*corner.expected, x, y))
                    << corner.x << "," << corner.y << " + " << x << "," << y;
    }
    // Transparent outside the rounded corners although the background was opaque.
    for (auto [x, y] : { std::pair { 0, 0 }, { 39, 0 }, { 39, 29 }, { 0, 29 } })
        EXPECT_EQ(pixelAt(canvas, x, y) >> 24, 0u);
    // The middle of each side and the interior lie outside the 13 pixel corners and must be solid.
    for (auto [x, y] : { std::pair { 20, 0 }, { 39, 15 }, { 20, 29 }, { 0, 15 }, { 20, 15 } })
        EXPECT_EQ(pixelAt(canvas, x, y), 0xFFFF0000u) << x << "," << y;
}

TEST(CanvasDrawing, ModulateAndFillAlpha)
{
    Canvas canvas;
    std::vector<uint32_t> words { 0xFF804020u, 0x80FFFFFFu, 0x00000000u };
    setPixels(canvas, 3, 1, words);
    canvas.modulate(Color { 1, 1, 1, 1 });
    EXPECT_EQ(pixelsOf(canvas), words);
    // Each channel is scaled by its factor and cut: alpha 0x80 becomes 0x3F, 63 and not 64. Red
    // goes to 0, green and blue keep their values.
    canvas.modulate(Color { 0.5f, 0, 1, 1 });
    EXPECT_EQ(pixelsOf(canvas), (std::vector<uint32_t> { 0x7F004020u, 0x3F00FFFFu, 0 }));

    // Only alpha is replaced, even for the pixel that was fully transparent; a null rectangle
    // covers the whole canvas.
    canvas.fillAlpha(255, nullptr);
    EXPECT_EQ(pixelsOf(canvas), (std::vector<uint32_t> { 0xFF004020u, 0xFF00FFFFu, 0xFF000000u }));
}

TEST(CanvasDrawing, DrawFullCopiesOrBlends)
{
    Canvas source;
    setPixels(source, 3, 2, numberedPixels(3, 2));
    Canvas copy;
    makeTransparent(copy, 3, 2);
    copy.drawFull(&source, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    EXPECT_EQ(pixelsOf(copy), numberedPixels(3, 2));

    Canvas half;
    setPixels(half, 1, 1, { 0x80FF0000u });
    Canvas target;
    setPixels(target, 2, 1, { 0xFF000000u, 0xFF000000u });
    // The pixel lands in column 1 and leaves column 0 alone. Red becomes 128 and alpha (128 x 128
    // + 255 x 127) / 255 = 191, 0xBF.
    target.drawFull(&half, 1, 0, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
    EXPECT_EQ(pixelsOf(target), (std::vector<uint32_t> { 0xFF000000u, 0xBF800000u }));
}

TEST(CanvasColorPicker, WheelHasAWhiteCentreAndRedAtTheTop)
{
    Canvas canvas;
    canvas.setSize(100, 100);
    canvas.drawColorWheel();
    EXPECT_EQ(pixelAt(canvas, 50, 50), 0xFFFFFFFFu);
    // Row 1 is 49 of 50 pixels away from the centre, so a trace of white remains: 255 / 50 is
    // about 5, hence the limit of 6 for green and blue.
    uint32_t top = pixelAt(canvas, 50, 1);
    EXPECT_EQ(top >> 16, 0xFFFFu);
    EXPECT_LE(top >> 8 & 0xFF, 6u);
    EXPECT_LE(top & 0xFF, 6u);
    for (auto [x, y] : { std::pair { 0, 0 }, { 99, 0 }, { 0, 99 }, { 99, 99 } })
        EXPECT_EQ(pixelAt(canvas, x, y), 0u);
    // Going clockwise from red: green at the lower right, blue at the lower left.
    uint32_t lowerRight = pixelAt(canvas, 80, 72), lowerLeft = pixelAt(canvas, 20, 72);
    EXPECT_GT(lowerRight >> 8 & 0xFF, lowerRight >> 16 & 0xFF);
    EXPECT_GT(lowerLeft & 0xFF, lowerLeft >> 16 & 0xFF);

    // A canvas lower than wide gets only the rows it has.
    Canvas low;
    low.setSize(10, 4);
    low.drawColorWheel();
    EXPECT_EQ(pixelAt(low, 0, 0), 0u);
}

TEST(CanvasColorPicker, HSBSquareCorners)
{
    Canvas canvas;
    canvas.setSize(5, 5);
    // Saturation grows from left to right and brightness falls from top to bottom, so the full hue
    // is in the upper right corner, white in the upper left, and the bottom row is black for any
    // saturation.
    canvas.drawHSBSquare(0);
    EXPECT_EQ(pixelAt(canvas, 4, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(canvas, 0, 0), 0xFFFFFFFFu);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pixelAt(canvas, x, 4), 0xFF000000u);

    canvas.drawHSBSquare(120);
    EXPECT_EQ(pixelAt(canvas, 4, 0), 0xFF00FF00u);

    // The edges that would divide by zero: one column is grey, one row black.
    Canvas column;
    column.setSize(1, 3);
    // A single column has saturation 0, so the hue has no effect and brightness 1, 0.5 and 0 gives
    // white, 0x7F grey and black.
    column.drawHSBSquare(200);
    EXPECT_EQ(pixelsOf(column), (std::vector<uint32_t> { 0xFFFFFFFFu, 0xFF7F7F7Fu, 0xFF000000u }));
    Canvas row;
    row.setSize(3, 1);
    // A single row counts as the bottom one, with brightness 0.
    row.drawHSBSquare(200);
    EXPECT_EQ(pixelsOf(row), std::vector<uint32_t>(3, 0xFF000000u));
}
