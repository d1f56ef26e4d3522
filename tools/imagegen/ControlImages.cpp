// Pieces of the basic controls: resize grips, corner masks of round boxes, scroll bar and split view parts, arrows,
// check boxes, radio buttons, selection stripes and the title-bar buttons of the main window.

#include "ImageSet.h"

#include <cmath>

namespace imagegen {

using namespace art::shape;
using art::Raster;

namespace {

// Registers masks for the basic controls: each one is painted by a small function or lambda into a
// Raster of the size handed to set.add. Shapes are composed first, as functions of x and y that
// are negative inside, and then painted in white at some opacity. An image is added under a name
// and then bound by that name to a numeric id with set.assign, so the two spellings must agree.
// The ids share one number range with addFolderImages, which takes 24 to 98 and 166 to 168, so a
// new control has to stay clear of those.
const art::Rgba ink = art::white();

// Diagonal ridges in the bottom-right corner, the classic resize grip.
void drawGrip(Raster& r, int ridges, float spacing, float offset)
{
    // The width serves for both axes, so the raster has to be square. With size 14, spacing 4 and
    // offset 0 the ridges run from (10, 14) to (14, 10), (6, 14) to (14, 6) and (2, 14) to (14,
    // 2); offset 1 moves them one pixel right and down.
    float size = static_cast<float>(r.width());
    for (int k = 1; k <= ridges; ++k) {
        float d = k * spacing;
        r.paint(segment(size - d + offset, size + offset, size + offset, size - d + offset, 1.1f), ink);
    }
}

// The filled top-left corner of a round box: a quarter disc whose edge meets the box's sides at the far ends.
void drawCornerMask(Raster& r)
{
    // The disc is centred on the raster's bottom-right corner and has the full width as its
    // radius, so the raster must be square here too. The two rectangles lie just beyond the right
    // and bottom edges, where the box carries on.
    float s = static_cast<float>(r.width());
    r.paint(unite(circle(s, s, s), unite(rect(s, 0, s + 1, s + 1), rect(0, s, s + 1, s + 1))), ink);
}

// The one-pixel outline of the same corner; it joins the lines of the top row and of the left column.
void drawCornerOutline(Raster& r)
{
    // The stroke covers distances from s - 0.5 to s + 0.5 around the centre. With s = 13 it fills
    // y from 0 to 1 at x = 13.5, which is exactly the top row; a centre at s would push half the
    // line out of the raster.
    float s = static_cast<float>(r.width());
    r.paint(ring(s + 0.5f, s + 0.5f, s, 1.0f), ink);
}

// The two strokes share their lower point, so the tick has no gap, and the stroke width scales
// with the points. Scale 0.8 at (2.2, 2.4) gives the points (3, 6), (4.92, 8) and (8.6, 3.2),
// inside the frame of the 12-pixel check box.
art::Shape checkMark(float scale, float x, float y)
{
    return unite(segment(x + 1.0f * scale, y + 4.5f * scale, x + 3.4f * scale, y + 7.0f * scale, 1.8f * scale),
        segment(x + 3.4f * scale, y + 7.0f * scale, x + 8.0f * scale, y + 1.0f * scale, 1.8f * scale));
}

void drawStripes(Raster& r, float period, float width)
{
    // Along a rising diagonal x + y is constant, which makes the stripes. Period 8 and width 3
    // paint the phases from 2.5 to 5.5; measured across the stripe that is 3 / √2, about 2.1
    // pixels. The fmod result takes the sign of x + y, so the pattern counts on coordinates that
    // are not negative.
    r.paint([=](float x, float y) {
        float phase = std::fmod(x + y, period);
        return std::abs(phase - period * 0.5f) - width * 0.5f;
    }, art::white(0.55f));
}

} // namespace

void addControlImages(ImageSet& set)
{
    set.setFamily("controls");
    set.add("ResizeWindow1ImageData", Form::Table, 14, 14, [](Raster& r) { drawGrip(r, 3, 4, 1); });
    set.add("ResizeWindow2ImageData", Form::Table, 14, 14, [](Raster& r) { drawGrip(r, 3, 4, 0); });
    set.assign(0, "ResizeWindow1ImageData");
    set.assign(1, "ResizeWindow2ImageData");

    set.setFamily("corners");
    set.add("RoundCornerSoftData", Form::Raw, 13, 13, drawCornerMask);
    set.add("RoundCornerHardData", Form::Table, 3, 3, drawCornerMask);
    set.add("RoundCornerLessHardData", Form::Table, 6, 6, drawCornerMask);
    set.add("RoundCornerMiddleData", Form::Raw, 10, 10, drawCornerMask);
    set.add("RoundCornerSoftOutlineData", Form::Raw, 13, 13, drawCornerOutline);
    set.add("RoundCornerHardOutlineData", Form::Raw, 3, 3, drawCornerOutline);
    set.add("RoundCornerMiddleOutlineData", Form::Raw, 10, 10, drawCornerOutline);
    set.add("RoundCornerLessHardOutlineData", Form::Table, 6, 6, drawCornerOutline);
    // The outlines do not follow the order of the masks, so an outline's id can't be computed from
    // its mask's id: the 10-pixel pair is 5 and 8, the 6-pixel pair 4 and 9.
    set.assign(2, "RoundCornerSoftData");
    set.assign(3, "RoundCornerHardData");
    set.assign(4, "RoundCornerLessHardData");
    set.assign(5, "RoundCornerMiddleData");
    set.assign(6, "RoundCornerSoftOutlineData");
    set.assign(7, "RoundCornerHardOutlineData");
    set.assign(8, "RoundCornerMiddleOutlineData");
    set.assign(9, "RoundCornerLessHardOutlineData");

    set.setFamily("controls");
    // The shape is 13.5 wide in a raster of 7, so its right end is cut off and just the left cap
    // shows. The cap's curve ends at x = 7, where the one-pixel-wide inside piece continues with
    // the same rows, 0.5 to 13.5.
    set.add("ScrollbarLeftBorder", Form::Raw, 7, 14, [](Raster& r) { r.paint(roundRect(0.5f, 0.5f, 14, 13.5f, 6.5f), ink); });
    set.add("ScrollbarInside", Form::Raw, 1, 14, [](Raster& r) { r.paint(rect(0, 0.5f, 1, 13.5f), ink); });
    set.add("SplitViewHandler", Form::Raw, 5, 20, [](Raster& r) {
        for (int k = 0; k < 4; ++k)
            r.paint(segment(1.5f, 4.5f + 4 * k, 3.5f, 4.5f + 4 * k, 1.0f), ink);
    });
    // Five dots from y = 2.5 to 17.5 leave the same margin at both ends of the 20 rows.
    set.add("SplitViewHandlerSelection", Form::Raw, 5, 20, [](Raster& r) {
        for (int k = 0; k < 5; ++k)
            r.paint(circle(2.5f, 2.5f + 3.75f * k, 1.05f), ink);
    });
    set.assign(10, "ScrollbarLeftBorder");
    set.assign(11, "ScrollbarInside");
    set.assign(12, "SplitViewHandler");
    set.assign(13, "SplitViewHandlerSelection");

    set.add("DownArrowImageData", Form::Raw, 7, 4, [](Raster& r) { r.paint(polygon({ { 0, 0 }, { 7, 0 }, { 3.5f, 4 } }), ink); });
    set.add("DownArrowImageGradientData", Form::Raw, 7, 5, [](Raster& r) {
        // Opacity falls from 0.955 at the top edge (y = 0.5) to 0.595 at the tip (y = 4.5).
        r.paint(polygon({ { 0, 0.5f }, { 7, 0.5f }, { 3.5f, 4.5f } }), [](float, float y) { return art::white(1.0f - y * 0.09f); });
    });
    set.assign(99, "DownArrowImageData");
    set.assign(100, "DownArrowImageGradientData");

    set.setFamily("stripes");
    set.add("StripesImageData", Form::Table, 285, 242, [](Raster& r) { drawStripes(r, 8, 3); });
    set.add("StripesSmallImageData", Form::Table, 160, 136, [](Raster& r) { drawStripes(r, 6, 2.2f); });
    set.add("StripeLongImageData", Form::Table, 238, 58, [](Raster& r) { drawStripes(r, 6, 2.2f); });
    set.assign(101, "StripesImageData");
    set.assign(102, "StripesSmallImageData");
    set.assign(103, "StripeLongImageData");

    set.setFamily("controls");
    set.add("MarkImageData", Form::Raw, 9, 8, [](Raster& r) { r.paint(checkMark(0.95f, -0.2f, -0.4f), ink); });
    set.assign(110, "MarkImageData");

    set.add("CloseIconImageData", Form::Table, 9, 9, [](Raster& r) {
        r.paint(unite(segment(1.5f, 1.5f, 7.5f, 7.5f, 1.6f), segment(7.5f, 1.5f, 1.5f, 7.5f, 1.6f)), ink);
    });
    set.assign(146, "CloseIconImageData");

    set.add("SmallRightArrowImageData", Form::Table, 4, 8, [](Raster& r) { r.paint(polygon({ { 0, 0.5f }, { 3.5f, 4 }, { 0, 7.5f } }), ink); });
    // Drawn over the arrow: only the rim below and right of it, so the arrow itself is not darkened.
    set.add("SmallRightArrowShadowImageData", Form::Table, 4, 8, [](Raster& r) {
        auto arrow = polygon({ { 0, 0.5f }, { 3.5f, 4 }, { 0, 7.5f } });
        r.paint(subtract(moved(arrow, 0.6f, 0.9f), arrow), ink);
    });
    set.assign(147, "SmallRightArrowImageData");
    set.assign(148, "SmallRightArrowShadowImageData");

    // Title-bar buttons of the main window: a light disc (first pass) and its symbol and rim in the shadow colour.
    set.setFamily("title buttons");
    auto disc = [](Raster& r) { r.paint(circle(7, 7, 6), ink); };
    auto rim = [](Raster& r) {
        // The ring reaches from radius 5.3 to 6.2 and so covers the edge of the disc at radius 6;
        // the rectangle keeps its lower half.
        r.paint(intersect(ring(7, 7, 5.75f, 0.9f), rect(0, 7, 14, 14)), art::white(0.7f));
    };
    set.add("Minimize1ImageData", Form::Table, 14, 14, disc);
    set.add("Minimize2ImageData", Form::Table, 14, 14, [rim](Raster& r) {
        rim(r);
        r.paint(rect(4, 6.25f, 10, 7.75f), ink);
    });
    set.add("Zoom1ImageData", Form::Table, 14, 14, disc);
    set.add("Zoom2ImageData", Form::Table, 14, 14, [rim](Raster& r) {
        rim(r);
        r.paint(unite(rect(4, 6.25f, 10, 7.75f), rect(6.25f, 4, 7.75f, 10)), ink);
    });
    // The order of the passes matters: the disc drawn second would cover the symbol.
    set.assign(149, { { "Minimize1ImageData", UILightColor }, { "Minimize2ImageData", UIShadowColor } });
    set.assign(150, { { "Zoom1ImageData", UILightColor }, { "Zoom2ImageData", UIShadowColor } });

    set.setFamily("controls");
    auto boxFrame = [](Raster& r) {
        r.paint(roundRect(0.5f, 0.5f, 11.5f, 11.5f, 2.5f), art::white(0.18f));
        r.paint(outline(roundRect(1, 1, 11, 11, 2), 1.0f), ink);
    };
    // The ring spans radii 4.5 to 5.5, so its outer edge coincides with that of the faint disc
    // under it.
    auto radioFrame = [](Raster& r) {
        r.paint(circle(6, 6, 5.5f), art::white(0.18f));
        r.paint(ring(6, 6, 5, 1.0f), ink);
    };
    set.add("CheckBoxImageData", Form::Table, 12, 12, boxFrame);
    // It starts from the same frame as the unchecked box, so switching between the two doesn't
    // shift the frame.
    set.add("CheckBoxOnImageData", Form::Table, 12, 12, [boxFrame](Raster& r) {
        boxFrame(r);
        r.paint(checkMark(0.8f, 2.2f, 2.4f), ink);
    });
    set.add("RadioImageData", Form::Table, 12, 12, radioFrame);
    set.add("RadioOnImageData", Form::Table, 12, 12, [radioFrame](Raster& r) {
        radioFrame(r);
        r.paint(circle(6, 6, 2.4f), ink);
    });
    set.assign(152, "CheckBoxImageData");
    set.assign(153, "CheckBoxOnImageData");
    set.assign(154, "RadioImageData");
    set.assign(155, "RadioOnImageData");

    set.add("SmallWindowSizeBoxImageDataImageData", Form::Table, 11, 11, [](Raster& r) { drawGrip(r, 3, 3.3f, 0); });
    set.assign(160, "SmallWindowSizeBoxImageDataImageData");

    set.add("WorspaceTabArrowPopupImageData", Form::Table, 7, 4, [](Raster& r) { r.paint(polygon({ { 0.5f, 0.5f }, { 6.5f, 0.5f }, { 3.5f, 3.5f } }), ink); });
    set.assign(165, "WorspaceTabArrowPopupImageData");
    set.add("BottomSmallTriangleImageData", Form::Table, 9, 5, [](Raster& r) { r.paint(polygon({ { 0.5f, 0.5f }, { 8.5f, 0.5f }, { 4.5f, 4.5f } }), ink); });
    set.assign(173, "BottomSmallTriangleImageData");
}

} // namespace imagegen
