/*
 * Checks rounded boxes, their outlines and dotted lines as RenderContext draws them, against the
 * software canvas, a plain gradient or pixels worked out by hand. Each test renders into a 48 by
 * 32 picture that starts out transparent and then looks at single pixels, mostly at their alpha,
 * which tells whether anything was drawn there. The helpers index with the file's width, so a
 * picture of another width can't be passed to them. The shape cache lives for the whole suite,
 * while the need for GL is checked before each test.
 */
#include "CanvasTestSupport.h"
#include "GLTestSupport.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/ShapeCache.h"

using namespace orvel;

namespace {

// Alpha comes first, so this is opaque with full red and half green.
const Color orange { 1, 1, 0.5f, 0 };
constexpr int width = 48;
constexpr int height = 32;

class RoundBoxesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitShapeToCanvasCache(); }
    static void TearDownTestSuite() { CleanupShapeToCanvasCache(); }
    void SetUp() override { ORVEL_REQUIRE_GL(); }

    // Pixels are stored row by row from the top: (5, 2) is word 2 * 48 + 5 = 101.
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * width + size_t(x)]; }
    // Alpha is the top byte of the word.
    static uint8_t alphaAt(const std::vector<uint32_t>& pixels, int x, int y) { return uint8_t(at(pixels, x, y) >> 24); }
    // Side of the square that a corner takes up, read from the image so that the tests follow it
    // if it changes size.
    static int cornerSize() { return GetDefaultImage(RoundCornerSoftOutlineImage)->width(); }
};

} // namespace

TEST_F(RoundBoxesTest, FilledBoxesMatchTheSoftwareRoundBoxes)
{
    // One mask size per box: the software copies each mask at its own size where the context
    // stretches every corner to the first one's.
    const BoxCornerStyle styleSets[][4] = {
        { CornerSoft, CornerSoft, CornerSoft, CornerSoft },
        { CornerMiddle, CornerMiddle, CornerMiddle, CornerMiddle },
        { CornerLessHard, CornerLessHard, CornerLessHard, CornerLessHard },
        { CornerHard, CornerHard, CornerHard, CornerHard },
        { CornerSquare, CornerSoft, CornerSquare, CornerSoft },
        { CornerSquare, CornerSquare, CornerSquare, CornerSquare },
    };
    // Leaves 3 pixels free at the sides and 2 above and below, so that drawing outside the box
    // would show as a difference.
    const Rectangle box { 3, 2, 45, 30 };
    for (const auto& styles : styleSets) {
        SCOPED_TRACE(testing::Message() << styles[0] << styles[1] << styles[2] << styles[3]);
        auto drawn = test::renderOffscreen(width, height, [&](RenderContext& context) {
            context.drawRoundBox(box, orange, styles[0], styles[1], styles[2], styles[3]);
        });
        Canvas expected;
        expected.setSize(width, height);
        expected.clear({ 0, 0, 0, 0 });
        expected.drawRoundBox(box, orange, styles[0], styles[1], styles[2], styles[3]);
        // The corner masks are tinted: GL rounds the products where the software truncates.
        test::expectPixelsNear(drawn, test::pixelsOf(expected), width, 1);
    }
}

TEST_F(RoundBoxesTest, SquareOutlineStaysInsideTheBox)
{
    auto drawn = test::renderOffscreen(width, height, [](RenderContext& context) {
        context.strokeRoundBox({ 0, 0, 10, 5 }, orange, CornerSquare, CornerSquare, CornerSquare, CornerSquare);
    });
    // Right and bottom are exclusive here: a box to 10 and 5 has its last line pixels at 9 and 4.
    // strokeBox differs, as it includes those coordinates.
    EXPECT_EQ(alphaAt(drawn, 9, 4), 255);
    EXPECT_EQ(alphaAt(drawn, 9, 0), 255);
    EXPECT_EQ(alphaAt(drawn, 10, 4), 0);
    EXPECT_EQ(alphaAt(drawn, 9, 5), 0);
    // A point in the middle, since an outline must leave the inside empty.
    EXPECT_EQ(alphaAt(drawn, 5, 2), 0);
}

TEST_F(RoundBoxesTest, OutlineLinesStopAtRoundedCornersOnly)
{
    const int s = cornerSize();
    auto drawn = test::renderOffscreen(width, height, [](RenderContext& context) {
        // Only the top left corner is rounded; the other three are there to show that their lines
        // run right to the end.
        context.strokeRoundBox({ 0, 0, width, height }, orange, CornerSoft, CornerSquare, CornerSquare, CornerSquare);
    });
    // Square corners are closed by the lines.
    EXPECT_EQ(alphaAt(drawn, width - 1, 0), 255);
    EXPECT_EQ(alphaAt(drawn, width - 1, height - 1), 255);
    EXPECT_EQ(alphaAt(drawn, 0, height - 1), 255);
    // The top line starts after the rounded corner, the left line below it.
    EXPECT_EQ(alphaAt(drawn, s, 0), 255);
    EXPECT_EQ(alphaAt(drawn, 0, s), 255);
    // The top left corner uses the image without turning it, so the coordinates match one to one.
    // orange is opaque, so the tint leaves the image's alpha as it is.
    Canvas* outline = GetDefaultImage(RoundCornerSoftOutlineImage);
    // Inside the corner's square, the pixels are the tinted corner image's.
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            EXPECT_NEAR(alphaAt(drawn, x, y), int(test::pixelAt(*outline, x, y) >> 24), 1) << x << ", " << y;
}

TEST_F(RoundBoxesTest, VerticalGradientRoundBoxMatchesThePlainGradientInItsBands)
{
    const Rectangle box { 0, 0, width, height };
    const Color top { 1, 1, 0, 0 };
    const Color bottom { 1, 0, 0, 1 };
    auto rounded = test::renderOffscreen(width, height, [&](RenderContext& context) {
        // Equal colours at both top corners and both bottom corners make the gradient depend on y
        // alone.
        context.drawGradientRoundBox(box, top, top, bottom, bottom, CornerMiddle, CornerMiddle, CornerMiddle, CornerMiddle);
    });
    auto plain = test::renderOffscreen(width, height, [&](RenderContext& context) {
        context.drawGradientBox(box, top, top, bottom, bottom);
    });
    const int s = cornerSize();
    for (int y = 0; y < height; ++y) {
        // Leaves out the corner squares on both sides. What remains must match the plain gradient
        // in all rows, including the top and bottom bands between the corners.
        for (int x = s; x < width - s; ++x)
            EXPECT_LE(test::channelDistance(at(rounded, x, y), at(plain, x, y)), 2) << x << ", " << y;
    }
    // The opaque part of a corner carries the gradient too.
    EXPECT_LE(test::channelDistance(at(rounded, s - 1, s - 1), at(plain, s - 1, s - 1)), 2);
}

TEST_F(RoundBoxesTest, TopBoxOutlineHasNoBottomEdgeAndFadingSides)
{
    auto drawn = test::renderOffscreen(width, height, [](RenderContext& context) {
        context.strokeRoundTopBoxWithDownGradient({ 0, 0, width, height }, orange, CornerSquare, CornerSquare,
            CornerHard, CornerHard);
    });
    EXPECT_EQ(alphaAt(drawn, width / 2, 0), 255);
    // The two outermost columns are left out because they belong to the sides, not to a bottom
    // edge.
    for (int x = 1; x < width - 1; ++x)
        EXPECT_EQ(alphaAt(drawn, x, height - 1), 0) << x;
    // The sides fade on the way down: row 1 must be stronger than row 16 on the left, and row 4
    // stronger than row 24 on the right.
    EXPECT_GT(alphaAt(drawn, 0, 1), alphaAt(drawn, 0, height / 2));
    EXPECT_GT(alphaAt(drawn, width - 1, 4), alphaAt(drawn, width - 1, height - 8));
}

TEST_F(RoundBoxesTest, DotLinesDrawWholePeriodsOnly)
{
    struct Case {
        bool horizontal;
        float from, to;
        GradientDotLineType type;
        std::vector<int> dots;
    };
    // Dots are 3 pixels apart, and a segment is cut down to a multiple of 3. DotLineFadeInOut
    // halves the length first: 2 becomes 1, which rounds down to 0 and leaves no dots. A vertical
    // line draws only this type; the other two give nothing even at length 20.
    const Case cases[] = {
        // 20 halved is 10, rounded down to 9: two segments of three dots, the second from 9.
        { true, 0, 20, DotLineFadeInOut, { 0, 3, 6, 9, 12, 15 } },
        // Length 4: a gradient segment of 3, nothing after it.
        { true, 0, 4, DotLineFadeLong, { 0 } },
        { true, 0, 2, DotLineFadeInOut, {} },
        { false, 0, 20, DotLineFadeInOut, { 0, 3, 6, 9, 12, 15 } },
        { false, 0, 20, DotLineFadeLong, {} },
        { false, 0, 20, DotLineFadeShort, {} },
    };
    const Color white { 1, 1, 1, 1 };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.horizontal ? "horizontal " : "vertical ") << c.to << " type " << c.type);
        auto drawn = test::renderOffscreen(width, height, [&](RenderContext& context) {
            if (c.horizontal)
                context.drawHGradientDotLine(c.from, c.to, 2, white, white, c.type);
            else
                context.drawVGradientDotLine(c.from, c.to, 2, white, white, c.type);
        });
        std::vector<int> dots;
        // Walks along the line, at row 2 or column 2, as far as the shorter side of the picture:
        // 32 pixels, well past the last expected dot at 15.
        for (int i = 0; i < width && i < height; ++i) {
            if (alphaAt(drawn, c.horizontal ? i : 2, c.horizontal ? 2 : i) > 0)
                dots.push_back(i);
        }
        EXPECT_EQ(dots, c.dots);
    }
}

TEST_F(RoundBoxesTest, DotLineFadesFromTheFirstColourToTheSecondAndBack)
{
    const Color red { 1, 1, 0, 0 };
    const Color blue { 1, 0, 0, 1 };
    auto drawn = test::renderOffscreen(width, height, [&](RenderContext& context) {
        // Half of 40 is 20, rounded down to 18, so the segments start at 0 and 18 and the line
        // ends before 36.
        context.drawHGradientDotLine(0, 40, 0, red, blue, DotLineFadeInOut);
    });
    // Red lies in bits 16 to 23. Sample only multiples of 3: the pixels between the dots are empty
    // and would read as 0.
    auto red8 = [&](int x) { return int((at(drawn, x, 0) >> 16) & 0xFF); };
    // Two segments of 18: red fades out towards x = 18, then comes back.
    EXPECT_GT(red8(0), red8(9));
    EXPECT_GT(red8(9), red8(15));
    // 18 is the first dot of the second segment, where blue dominates, and 33 its last, where red
    // has returned.
    EXPECT_LT(red8(18), red8(33));
}
