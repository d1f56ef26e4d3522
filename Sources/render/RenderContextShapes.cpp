/*
 * Builds rounded boxes, their outlines and dotted lines out of the context's simpler calls, such
 * as fillBox, drawLine, drawGradientBox and drawCanvas. A rounded shape is cut into four corner
 * squares and the parts between them; Corners fixes those squares, and sideBands and OutlineSides
 * derive the rest from it, so that filled, outlined and gradient boxes agree on their edges.
 * Styles, images, turns and colours are matched by one corner index, clockwise from the top left.
 * Dotted lines are cached patterns coloured through per-corner tints and released after drawing.
 * Nothing here calls lock() itself.
 */
#include "render/RenderContext.h"

#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/ShapeCache.h"
#include "render/UILook.h"

#include <cmath>

namespace orvel {

namespace {

// Side of a corner square when no corner supplies an image to measure.
constexpr int defaultCornerSize = 13;
// Passed as the add colour: zero in every channel leaves the tinted image as it is.
constexpr Color noColor { 0, 0, 0, 0 };

// The built-in corner image of a style, for filled boxes or for outlines; null for a square
// corner or a style outside the five.
Canvas* cornerImage(BoxCornerStyle style, bool outline)
{
    switch (style) {
    case CornerSoft:
        return GetDefaultImage(outline ? RoundCornerSoftOutlineImage : RoundCornerSoftImage);
    case CornerMiddle:
        return GetDefaultImage(outline ? RoundCornerMiddleOutlineImage : RoundCornerMiddleImage);
    case CornerLessHard:
        return GetDefaultImage(outline ? RoundCornerLessHardOutlineImage : RoundCornerLessHardImage);
    case CornerHard:
        return GetDefaultImage(outline ? RoundCornerHardOutlineImage : RoundCornerHardImage);
    default:
        return nullptr;
    }
}

// A dot pattern from the pattern cache, retained for the caller; null while it is not started.
Canvas* dotPattern(ShapeToCanvasDesc kind, int width, int height)
{
    return ShapeToCanvas(kind, width, height, true);
}

// The four corners of a box in the order top-left, top-right, bottom-right, bottom-left,
// each with its image turned for its place.
struct Corners {
    // Null where the corner is square; callers test this to choose between an image and a plain
    // part. The images are not released here, unlike the dot patterns.
    Canvas* images[4];
    int size;
    int left;
    int top;
    int farLeft; // trunc(right) - size
    int farTop; // trunc(bottom) - size

    Corners(Rectangle box, const BoxCornerStyle (&styles)[4], bool outline)
    {
        size = 0;
        for (int i = 0; i < 4; ++i) {
            // The first image found sets the size for all four corners, and images of another
            // width are stretched to it. With a square top left and a 13 pixel image at the top
            // right, the top-left square is 13 pixels too.
            images[i] = cornerImage(styles[i], outline);
            if (images[i] && size == 0)
                size = images[i]->width();
        }
        if (size == 0)
            size = defaultCornerSize;
        // Edges are cut to whole pixels before the size is taken off. A box (10.6, 20)-(110.2, 60)
        // with size 13 gives left 10, farLeft 110 - 13 = 97, top 20 and farTop 47.
        left = int(box.left);
        top = int(box.top);
        farLeft = int(box.right) - size;
        farTop = int(box.bottom) - size;
    }

    // Corners 0 and 3 lie on the left, 0 and 1 at the top; this holds only for the clockwise order
    // of the index.
    float x(int corner) const { return float(corner == 0 || corner == 3 ? left : farLeft); }
    float y(int corner) const { return float(corner < 2 ? top : farTop); }
    Rectangle square(int corner) const
    {
        return { x(corner), y(corner), x(corner) + float(size), y(corner) + float(size) };
    }
};

// One image serves all four places: it is drawn unturned at the top left and a further quarter
// turn clockwise at each next corner.
constexpr SimpleRenderTransform cornerTransforms[4] = { TransformNone, TransformRotate90, TransformRotate180,
    TransformRotate90CC };

// Lets callers skip the cutting into parts. A style that has no image but is not CornerSquare
// fails this test and goes the long way, where its corner is still drawn square.
bool allSquare(BoxCornerStyle a, BoxCornerStyle b, BoxCornerStyle c, BoxCornerStyle d)
{
    return a == CornerSquare && b == CornerSquare && c == CornerSquare && d == CornerSquare;
}

// The side bands of a rounded box, in drawing order: top, right, bottom, left.
void sideBands(const Corners& corners, Rectangle (&bands)[4])
{
    // The bands leave out the corner squares. For left 10, top 20, farLeft 97, farTop 47 and size
    // 13, the top band is (23, 20)-(97, 33) and the right one (97, 33)-(110, 47).
    float size = float(corners.size);
    float left = float(corners.left);
    float top = float(corners.top);
    float farLeft = float(corners.farLeft);
    float farTop = float(corners.farTop);
    bands[0] = { left + size, top, farLeft, top + size };
    bands[1] = { farLeft, top + size, farLeft + size, farTop };
    bands[2] = { left + size, farTop, farLeft, farTop + size };
    bands[3] = { left, top + size, left + size, farTop };
}

// The extents of the four outline sides; a side stops short of a corner that has an image.
struct OutlineSides {
    float topFrom, topTo;
    float rightFrom, rightTo;
    float bottomFrom, bottomTo;
    float leftFrom, leftTo;
    float rightColumn;
    float bottomRow;

    OutlineSides(const Corners& c, Rectangle box)
    {
        float s = float(c.size);
        // At a corner with an image the side starts or ends at the edge of its square; at a square
        // corner it runs on to the box's edge. With left 0, farLeft 87 and size 13, an image at
        // the top left only gives a top side from 13 to 87 + 13 = 100.
        topFrom = c.images[0] ? float(c.left) + s : float(c.left);
        topTo = c.images[1] ? float(c.farLeft) : float(c.farLeft) + s;
        rightFrom = c.images[1] ? float(c.top) + s : float(c.top);
        rightTo = c.images[2] ? float(c.farTop) : float(c.farTop) + s;
        bottomFrom = c.images[3] ? float(c.left) + s : float(c.left);
        bottomTo = c.images[2] ? float(c.farLeft) : float(c.farLeft) + s;
        leftFrom = c.images[0] ? float(c.top) + s : float(c.top);
        leftTo = c.images[3] ? float(c.farTop) : float(c.farTop) + s;
        // The box's right and bottom lie just past its last pixels, while a line covers the pixel
        // right of and below its coordinate. A right edge of 100 therefore puts the line in column
        // 99.
        rightColumn = float(int(box.right) - 1);
        bottomRow = float(int(box.bottom) - 1);
    }
};

} // namespace

void RenderContext::drawRoundBox(Rectangle box, Color color, BoxCornerStyle topLeft, BoxCornerStyle topRight,
    BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft)
{
    if (allSquare(topLeft, topRight, bottomRight, bottomLeft)) {
        fillBox(box, color);
        return;
    }
    // On whole coordinates, and with room for two corners each way, the bands, the centre and the
    // corner squares meet without overlapping, so a translucent colour is blended once per pixel.
    Corners corners(box, { topLeft, topRight, bottomRight, bottomLeft }, false);
    Rectangle bands[4];
    sideBands(corners, bands);
    for (const Rectangle& band : bands)
        fillBox(band, color);
    float size = float(corners.size);
    fillBox({ box.left + size, box.top + size, box.right - size, box.bottom - size }, color);
    for (int i = 0; i < 4; ++i) {
        if (corners.images[i])
            drawCanvas(corners.images[i], corners.x(i), corners.y(i), 0, size, size, color, noColor,
                cornerTransforms[i], 0, 0, 0, false);
        else
            fillBox(corners.square(i), color);
    }
}

void RenderContext::strokeRoundBox(Rectangle box, Color color, BoxCornerStyle topLeft, BoxCornerStyle topRight,
    BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft)
{
    if (allSquare(topLeft, topRight, bottomRight, bottomLeft)) {
        // strokeBox includes its right and bottom pixels, so both are lowered by one: a box from 0
        // to 100 is outlined on pixels 0 to 99.
        strokeBox({ box.left, box.top, box.right - 1, box.bottom - 1 }, color);
        return;
    }
    Corners corners(box, { topLeft, topRight, bottomRight, bottomLeft }, true);
    OutlineSides sides(corners, box);
    drawLine(sides.topFrom, float(corners.top), sides.topTo, float(corners.top), color);
    drawLine(sides.rightColumn, sides.rightFrom, sides.rightColumn, sides.rightTo, color);
    drawLine(sides.bottomFrom, sides.bottomRow, sides.bottomTo, sides.bottomRow, color);
    drawLine(float(corners.left), sides.leftFrom, float(corners.left), sides.leftTo, color);
    float size = float(corners.size);
    for (int i = 0; i < 4; ++i) {
        // A square corner needs nothing more, since both of its sides already run through it.
        if (corners.images[i])
            drawCanvas(corners.images[i], corners.x(i), corners.y(i), 0, size, size, color, noColor,
                cornerTransforms[i], 0, 0, 0, false);
    }
}

void RenderContext::drawGradientRoundBox(Rectangle box, Color colorTopLeft, Color colorTopRight,
    Color colorBottomRight, Color colorBottomLeft, BoxCornerStyle topLeft, BoxCornerStyle topRight,
    BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft)
{
    if (allSquare(topLeft, topRight, bottomRight, bottomLeft)) {
        drawGradientBox(box, colorTopLeft, colorTopRight, colorBottomRight, colorBottomLeft);
        return;
    }
    // The colours of a part's four corners, interpolated within the whole box.
    auto colorsOf = [&](Rectangle part, Color (&out)[4]) {
        // Left and right x, top and bottom y are paired in the clockwise corner order that
        // drawGradientBox and drawCanvas expect.
        const float xs[4] = { part.left, part.right, part.right, part.left };
        const float ys[4] = { part.top, part.top, part.bottom, part.bottom };
        for (int i = 0; i < 4; ++i)
            findColorGrandientForXY(box, colorTopLeft, colorTopRight, colorBottomRight, colorBottomLeft, xs[i],
                ys[i], out[i]);
    };
    // Neighbouring parts ask for the colour at the same points of the whole box, so the gradient
    // runs on across their seams. In a box 100 wide, a part starting at x = 13 begins 13 percent
    // of the way from the left colour to the right one.
    auto drawGradientPart = [&](Rectangle part) {
        Color colors[4];
        colorsOf(part, colors);
        drawGradientBox(part, colors[0], colors[1], colors[2], colors[3]);
    };
    Corners corners(box, { topLeft, topRight, bottomRight, bottomLeft }, false);
    Rectangle bands[4];
    sideBands(corners, bands);
    for (const Rectangle& band : bands)
        drawGradientPart(band);
    float size = float(corners.size);
    drawGradientPart({ box.left + size, box.top + size, box.right - size, box.bottom - size });
    const Color noColors[4] = { noColor, noColor, noColor, noColor };
    for (int i = 0; i < 4; ++i) {
        Rectangle square = corners.square(i);
        if (corners.images[i]) {
            Color colors[4];
            colorsOf(square, colors);
            // The colours belong to the corners of the drawn quad, not of the image, so they are
            // not turned along with it.
            drawCanvas(corners.images[i], square.left, square.top, 0, size, size, colors, noColors,
                cornerTransforms[i], 0, 0, 0, false);
        } else {
            drawGradientPart(square);
        }
    }
}

void RenderContext::strokeRoundTopBoxWithDownGradient(Rectangle box, Color color, BoxCornerStyle topLeft,
    BoxCornerStyle topRight, BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft)
{
    // Square corners need no shortcut here: without images the sides simply run the full length.
    // The bottom styles still matter, as an image there makes its side stop one corner size
    // earlier.
    Corners corners(box, { topLeft, topRight, bottomRight, bottomLeft }, true);
    OutlineSides sides(corners, box);
    // Keeps the colour channels and drops only the opacity, so the sides vanish without darkening
    // on the way.
    Color faded { 0, color.red, color.green, color.blue };
    drawLine(sides.topFrom, float(corners.top), sides.topTo, float(corners.top), color);
    drawGradientLine(sides.rightColumn, sides.rightFrom, sides.rightColumn, sides.rightTo, color, faded);
    drawGradientLine(float(corners.left), sides.leftFrom, float(corners.left), sides.leftTo, color, faded);
    float size = float(corners.size);
    // Only the two top corners are drawn, as the sides have faded out before the bottom ones.
    for (int i = 0; i < 2; ++i) {
        if (corners.images[i])
            drawCanvas(corners.images[i], corners.x(i), corners.y(i), 0, size, size, color, noColor,
                cornerTransforms[i], 0, 0, 0, false);
    }
}

void RenderContext::drawUIRoundShadowFilled(Rectangle box)
{
    drawRoundBox(box, UIShadowColor, CornerMiddle, CornerMiddle, CornerMiddle, CornerMiddle);
    // The field keeps its text readable: a fill too close to the text's grey moves away from it.
    Color fill = UILightColor;
    const Color& text = UITextFieldTextColor;
    // Only red is compared, standing for the grey. Text 0.5 with fill 0.3 gives 0.1; text 0 with
    // fill 0.3 gives 0.4. A fill of exactly 1 goes below the text, since there is no room above
    // it: text 0.8 gives 0.4.
    if (std::fabs(fill.red - text.red) < 0.4f) {
        float shift = fill.red < text.red || fill.red == 1.0f ? -0.4f : 0.4f;
        fill.red = text.red + shift;
        fill.green = text.green + shift;
        fill.blue = text.blue + shift;
    }
    // The inverse look replaces the fill outright, whatever the shift above made of it.
    if (UIGetInverse())
        fill = UIDarkColor;
    // Starting one pixel further right and down leaves the shadow colour visible along the top and
    // left edges, which makes the field look sunken.
    drawRoundBox({ box.left + 1, box.top + 1, box.right, box.bottom }, fill, CornerMiddle, CornerMiddle, CornerMiddle,
        CornerMiddle);
}

void RenderContext::drawHGradientDotLine(float x1, float x2, float y, Color first, Color second,
    GradientDotLineType type)
{
    int length = int(x2 - x1);
    int firstLength = 0;
    int secondLength = 0;
    switch (type) {
    case DotLineFadeInOut:
        firstLength = secondLength = length >> 1;
        break;
    case DotLineFadeLong:
        firstLength = int((x2 - x1) * 0.8f);
        secondLength = int((x2 - x1) * 0.2f);
        break;
    case DotLineFadeShort:
        firstLength = int((x2 - x1) * 0.2f);
        secondLength = int((x2 - x1) * 0.8f);
        break;
    default:
        return;
    }
    // Dots stand every 3 pixels: a segment ends after its last whole period.
    firstLength = firstLength / 3 * 3;
    // A length of 100 gives 50 and 50, cut to 48 and 48, when fading in and out, and 80 and 20,
    // cut to 78 and 18, for the long fade. Parts under 3 pixels become 0, and a reversed line
    // gives no positive length, so neither is drawn.
    secondLength = secondLength / 3 * 3;
    const Color noColors[4] = { noColor, noColor, noColor, noColor };
    float left = float(int(x1));
    float row = float(int(y));
    if (firstLength > 0) {
        // The pattern comes retained, hence the release below; a null one leaves out just this
        // part of the line.
        if (Canvas* pattern = dotPattern(VerticalLinesShape, firstLength, 1)) {
            // Left corners take the first colour and right corners the second, giving a fade along
            // x.
            const Color colors[4] = { first, second, second, first };
            drawCanvas(pattern, left, row, 0, float(firstLength), 1, colors, noColors, TransformNone, 0, 0, 0, false);
            pattern->release();
        }
    }
    if (secondLength > 0) {
        if (Canvas* pattern = dotPattern(VerticalLinesShape, secondLength, 1)) {
            const Color back[4] = { second, first, first, second };
            const Color steady[4] = { second, second, second, second };
            // Starts at the shortened end of the first part, a multiple of 3 from the left, so the
            // dots keep their spacing across the join.
            drawCanvas(pattern, left + float(firstLength), row, 0, float(secondLength), 1,
                type == DotLineFadeInOut ? back : steady, noColors, TransformNone, 0, 0, 0, false);
            pattern->release();
        }
    }
}

void RenderContext::drawVGradientDotLine(float y1, float y2, float x, Color first, Color second,
    GradientDotLineType type)
{
    if (type != DotLineFadeInOut)
        return;
    // Both halves share one length, cut to whole periods: a height of 100 gives 50, then 48 for
    // each. Heights below 6 and reversed lines end at the check that follows.
    int length = (int(y2 - y1) >> 1) / 3 * 3;
    if (length <= 0)
        return;
    const Color noColors[4] = { noColor, noColor, noColor, noColor };
    // Here the top pair and the bottom pair of corners differ, so the fade runs along y.
    const Color down[4] = { first, first, second, second };
    const Color up[4] = { second, second, first, first };
    float column = float(int(x));
    float top = float(int(y1));
    if (Canvas* pattern = dotPattern(HorizontalLinesShape, 1, length)) {
        drawCanvas(pattern, column, top, 0, 1, float(length), down, noColors, TransformNone, 0, 0, 0, false);
        pattern->release();
    }
    // The pattern is fetched again because the reference from the first half has been released.
    if (Canvas* pattern = dotPattern(HorizontalLinesShape, 1, length)) {
        drawCanvas(pattern, column, top + float(length), 0, 1, float(length), up, noColors, TransformNone, 0, 0, 0,
            false);
        pattern->release();
    }
}

} // namespace orvel
