// Icons of buttons, media cells and the player: thin-lined symbols that the controls tint with the palette.

#include "ImageSet.h"

#include <cmath>
#include <numbers>

namespace imagegen {

using namespace art::shape;
using art::Raster;
using art::Shape;

namespace {

// Images added here take the default Ink::WhiteMask, so white stands for full coverage and weaker
// parts are given as white with a lower alpha.
const art::Rgba ink = art::white();

// The one-pixel line lies within the given edges. The split icons rely on this and start their
// filling one pixel further in.
Shape frameRect(float x0, float y0, float x1, float y1) { return inner(rect(x0, y0, x1, y1), 1); }

// Ten corners alternate between the outer radius and outer * innerRatio; a smaller ratio gives
// thinner points.
Shape star(float cx, float cy, float outer, float innerRatio)
{
    std::vector<std::pair<float, float>> points;
    for (int k = 0; k < 10; ++k) {
        float radius = k % 2 == 0 ? outer : outer * innerRatio;
        // Rows count downwards, so -pi/2 puts the first point at the top. Each step of pi/5 turns
        // by 36 degrees, which sets neighbouring tips 72 degrees apart.
        float angle = static_cast<float>(-std::numbers::pi / 2 + k * std::numbers::pi / 5);
        points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return polygon(points);
}

// The tip sits on x1 at half height, the upright side on x0. The left-pointing twin swaps the two,
// so both take the same box.
Shape triangleRight(float x0, float y0, float x1, float y1) { return polygon({ { x0, y0 }, { x1, (y0 + y1) / 2 }, { x0, y1 } }); }
Shape triangleLeft(float x0, float y0, float x1, float y1) { return polygon({ { x1, y0 }, { x0, (y0 + y1) / 2 }, { x1, y1 } }); }

// Spokes whose strength fades round the circle; turned, it reads as activity.
void drawSpinner(Raster& r, int spokes, float innerRadius, float outerRadius, float width)
{
    // The centre comes from the width alone and serves for both axes, so the raster has to be
    // square, as at 16 x 16 and 32 x 32.
    float c = r.width() * 0.5f;
    for (int k = 0; k < spokes; ++k) {
        float angle = static_cast<float>(2 * std::numbers::pi * k / spokes - std::numbers::pi / 2);
        float dx = std::cos(angle), dy = std::sin(angle);
        // Strength starts at 1 and falls by 0.8 / spokes each step. With 8 spokes the last one has
        // 1 - 0.8 * 7 / 8 = 0.3, so even the faintest stays visible.
        r.paint(segment(c + dx * innerRadius, c + dy * innerRadius, c + dx * outerRadius, c + dy * outerRadius, width),
            art::white(1.0f - 0.8f * k / spokes));
    }
}

// The symbol fills 7 x 12 units from its top left corner (x, y): a box 3 wide, then a cone opening
// to the right. Its middle is at y + 6 * scale, where callers centre the sound waves.
Shape speaker(float x, float y, float scale)
{
    return polygon({ { x, y + 3 * scale }, { x + 3 * scale, y + 3 * scale }, { x + 7 * scale, y }, { x + 7 * scale, y + 12 * scale },
        { x + 3 * scale, y + 9 * scale }, { x, y + 9 * scale } });
}

Shape soundWave(float cx, float cy, float radius, float width)
{
    // A wedge with its point at the centre cuts the arc out of the ring, about 39 degrees up and
    // down from the horizontal. The wedge's far side is two radii away, beyond the ring, so it
    // trims nothing as long as the width stays well below the radius.
    return intersect(ring(cx, cy, radius, width), polygon({ { cx, cy }, { cx + radius * 2, cy - radius * 1.6f }, { cx + radius * 2, cy + radius * 1.6f } }));
}

// Four corner marks, pointing out of the square or into it.
Shape cornerArrows(float size, bool outwards)
{
    // Starts without a shape; the loop takes the first mark as it is and unites the later ones
    // with it.
    Shape all;
    for (int corner = 0; corner < 4; ++corner) {
        // Even corners are left and the first two are top. The signs point from the corner towards
        // the middle of the square.
        float sx = corner % 2 == 0 ? 1.0f : -1.0f, sy = corner < 2 ? 1.0f : -1.0f;
        float cx = corner % 2 == 0 ? 1.5f : size - 1.5f, cy = corner < 2 ? 1.5f : size - 1.5f;
        // The tip is on the corner point when pointing outwards, otherwise 4.5 pixels further in.
        // For size 16 the left marks have their tip at x = 1.5 or at x = 6.
        float tipX = outwards ? cx : cx + sx * 4.5f, tipY = outwards ? cy : cy + sy * 4.5f;
        // The strokes run back from the tip, so their direction flips with it: towards the middle
        // for outward arrows, towards the corner for inward ones.
        float dirX = outwards ? sx : -sx, dirY = outwards ? sy : -sy;
        Shape mark = unite(segment(tipX, tipY, tipX + dirX * 4, tipY, 1.5f), segment(tipX, tipY, tipX, tipY + dirY * 4, 1.5f));
        mark = unite(mark, segment(tipX, tipY, tipX + dirX * 4.5f, tipY + dirY * 4.5f, 1.4f));
        all = all ? unite(all, mark) : mark;
    }
    return all;
}

} // namespace

// Registers each icon and binds it to its id. The drawing functions are merely stored here and run
// later in render(), on a raster of the size given to add(). A new icon needs both an add() and an
// assign(), with an unused id below imageIdCount, or problems() reports it.
void addIconImages(ImageSet& set)
{
    set.setFamily("panel buttons");
    // Cells of 6 x 5 repeat every 8 columns and 7 rows: x from 1 to 7 and 9 to 15, y from 1 to 6
    // and 8 to 13. That leaves an even margin of one pixel.
    set.add("FlatNavigationIconImageData", Form::Table, 16, 14, [](Raster& r) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                r.paint(roundRect(1.0f + column * 8, 1.0f + row * 7, 7.0f + column * 8, 6.0f + row * 7, 1), ink);
    });
    set.add("HieraNavigationIconImageData", Form::Table, 16, 14, [](Raster& r) {
        r.paint(frameRect(0, 1, 16, 13), ink);
        // Together with the frame, the dividers at 5 and 10 leave three columns of four pixels
        // each; the dashes below step down by two rows from one column to the next.
        r.paint(unite(rect(5, 1, 6, 13), rect(10, 1, 11, 13)), ink);
        r.paint(unite(rect(2, 4, 4, 5), unite(rect(7, 6, 9, 7), rect(12, 8, 14, 9))), art::white(0.8f));
    });
    // The name is stored as text and not looked up here, so a misspelled one comes to light in
    // problems().
    set.assign(22, "FlatNavigationIconImageData");
    set.assign(23, "HieraNavigationIconImageData");

    set.setFamily("media icons");
    set.add("WaitIconImageData", Form::Raw, 16, 16, [](Raster& r) { drawSpinner(r, 8, 3.2f, 6.8f, 1.8f); });
    set.add("UnknownIconImageData", Form::Raw, 12, 20, [](Raster& r) {
        // The two rectangles keep the upper half of the ring and, on the right, a piece down to
        // 9.5. The open lower left makes the hook of the question mark.
        r.paint(intersect(ring(6, 6.5f, 4, 2.2f), unite(rect(0, 0, 12, 6.5f), rect(6, 0, 12, 9.5f))), ink);
        // Leads from the end of the hook back to the middle at x = 6. Its width of 2.2 equals that
        // of the stem below, which runs from 4.9 to 7.1.
        r.paint(segment(8.6f, 9.4f, 6, 11.8f, 2.2f), ink);
        r.paint(rect(4.9f, 11.5f, 7.1f, 14), ink);
        r.paint(circle(6, 17.2f, 1.4f), ink);
    });
    set.add("WorkingIconImageData", Form::Raw, 32, 32, [](Raster& r) { drawSpinner(r, 12, 7, 14, 3); });
    set.add("SpeakerIconData", Form::Raw, 20, 22, [](Raster& r) {
        // The cone ends at x = 8 with its middle at y = 11, the very point both waves are centred
        // on. Moving the speaker means moving the waves too.
        r.paint(speaker(1, 5, 1), ink);
        r.paint(soundWave(8, 11, 5, 1.6f), ink);
        r.paint(soundWave(8, 11, 9, 1.6f), art::white(0.7f));
    });
    set.assign(104, "WaitIconImageData");
    set.assign(105, "UnknownIconImageData");
    set.assign(106, "WorkingIconImageData");
    set.assign(107, "SpeakerIconData");

    // The centre is below the middle because a star reaches less far down than up: the top point
    // is at 5.4 - 5 = 0.4, the lower ones at about 5.4 + 4.05 = 9.45, so the margins come out
    // nearly equal.
    set.add("StarImageData", Form::Table, 10, 10, [](Raster& r) { r.paint(star(5, 5.4f, 5, 0.45f), ink); });
    set.add("ZoomImageData", Form::Table, 12, 12, [](Raster& r) {
        r.paint(ring(5, 5, 3.6f, 1.5f), ink);
        // The handle starts about 3.96 from the lens centre, just past the radius of 3.6, so that
        // it joins the ring without crossing the glass.
        r.paint(segment(7.8f, 7.8f, 10.8f, 10.8f, 2.0f), ink);
    });
    set.assign(108, "StarImageData");
    set.assign(109, "ZoomImageData");

    set.setFamily("grid buttons");
    // Bars stand on row 11 and grow by 2.5: their tops are at 9, 6.5, 4 and 1.5. The opposite icon
    // runs through the same tops in reverse, so a change to one belongs in both.
    set.add("SmallToBigImageData", Form::Raw, 12, 12, [](Raster& r) {
        for (int k = 0; k < 4; ++k)
            r.paint(rect(1.0f + 3 * k, 9.0f - 2.5f * k, 3.0f + 3 * k, 11), ink);
    });
    set.add("BigToSmallImageData", Form::Raw, 12, 12, [](Raster& r) {
        for (int k = 0; k < 4; ++k)
            r.paint(rect(1.0f + 3 * k, 1.5f + 2.5f * k, 3.0f + 3 * k, 11), ink);
    });
    set.assign(111, "SmallToBigImageData");
    set.assign(112, "BigToSmallImageData");

    set.add("FolderMiddleIconData", Form::Raw, 16, 13, [](Raster& r) {
        r.paint(unite(roundRect(1, 1, 7, 4, 1), roundRect(1, 2.5f, 15, 12, 1.2f)), art::white(0.4f));
        // The outline is taken from the united shape. Outlining tab and body separately would draw
        // a line between them.
        r.paint(inner(unite(roundRect(1, 1, 7, 4, 1), roundRect(1, 2.5f, 15, 12, 1.2f)), 1), ink);
    });
    set.add("FolderSmallIconData", Form::Raw, 16, 13, [](Raster& r) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                // The second folder starts at x = 9 and y = 7.5 and ends at 15 and 12.5, just
                // inside the 16 x 13 canvas.
                float x = 1.0f + column * 8, y = 1.0f + row * 6.5f;
                r.paint(unite(roundRect(x, y, x + 3, y + 2, 0.5f), roundRect(x, y + 1, x + 6, y + 5, 0.8f)), ink);
            }
    });
    set.assign(121, "FolderMiddleIconData");
    set.assign(122, "FolderSmallIconData");

    set.add("ImageGridDisplayIconData", Form::Raw, 16, 13, [](Raster& r) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                r.paint(rect(0.0f + column * 6, 1.0f + row * 6, 4.0f + column * 6, 6.0f + row * 6), ink);
    });
    set.add("TextGridDisplayIconData", Form::Raw, 16, 13, [](Raster& r) {
        for (int row = 0; row < 3; ++row) {
            r.paint(rect(0, 1.0f + row * 4, 3, 4.0f + row * 4), ink);
            r.paint(rect(5, 2.0f + row * 4, 16, 3.0f + row * 4), art::white(0.85f));
        }
    });
    set.add("PlusImageData", Form::Raw, 8, 8, [](Raster& r) { r.paint(unite(rect(0, 3, 8, 5), rect(3, 0, 5, 8)), ink); });
    set.add("MinusImageData", Form::Raw, 8, 8, [](Raster& r) { r.paint(rect(0, 3, 8, 5), ink); });
    set.assign(123, "ImageGridDisplayIconData");
    set.assign(124, "TextGridDisplayIconData");
    set.assign(125, "PlusImageData");
    set.assign(126, "MinusImageData");

    set.setFamily("player");
    set.add("PlayFastBackwardIconData", Form::Raw, 16, 16, [](Raster& r) {
        // The base of the first triangle and the tip of the second share x = 8, so the pair reads
        // as one symbol.
        r.paint(unite(triangleLeft(1, 3, 8, 13), triangleLeft(8, 3, 15, 13)), ink);
    });
    set.add("PlayGotoBeginIconData", Form::Raw, 16, 16, [](Raster& r) {
        r.paint(unite(rect(3, 3, 5, 13), triangleLeft(5, 3, 13, 13)), ink);
    });
    set.add("PlayIconData", Form::Raw, 16, 16, [](Raster& r) { r.paint(triangleRight(4, 2, 14, 14), ink); });
    set.add("PlayPauseIconData", Form::Raw, 16, 16, [](Raster& r) { r.paint(unite(rect(4, 3, 7, 13), rect(9, 3, 12, 13)), ink); });
    set.assign(131, "PlayFastBackwardIconData");
    set.assign(132, "PlayGotoBeginIconData");
    set.assign(133, "PlayIconData");
    set.assign(134, "PlayPauseIconData");

    set.add("MinimizeIcon1ImageData", Form::Table, 16, 16, [](Raster& r) {
        r.paint(frameRect(1, 2, 15, 14), art::white(0.6f));
        r.paint(rect(3, 10, 13, 12), ink);
    });
    set.add("MaximizeIcon1ImageData", Form::Table, 16, 16, [](Raster& r) {
        r.paint(frameRect(1, 2, 15, 14), ink);
        r.paint(rect(2, 3, 14, 5), ink);
    });
    set.add("FullScreenIconImageData", Form::Table, 16, 16, [](Raster& r) { r.paint(cornerArrows(16, true), ink); });
    set.add("WindowedScreenIconImageData", Form::Table, 16, 16, [](Raster& r) { r.paint(cornerArrows(16, false), ink); });
    set.add("PlayLoopIconImageData", Form::Table, 16, 16, [](Raster& r) {
        // The top line spans 4 to 5.6, so its middle is at 4.8, the height of the arrow's tip.
        // Cutting it from x = 9 to 11 keeps it from thickening the head where that narrows.
        r.paint(subtract(inner(roundRect(1, 4, 15, 13, 4.5f), 1.6f), rect(9, 2, 11, 7)), ink);
        r.paint(polygon({ { 8, 1.5f }, { 11.5f, 4.8f }, { 8, 8 } }), ink);
    });
    set.add("SetPreviewFrameImageData", Form::Table, 16, 16, [](Raster& r) {
        r.paint(frameRect(1, 2, 15, 14), ink);
        r.paint(polygon({ { 3, 12 }, { 6.5f, 7 }, { 9, 10 }, { 10.5f, 8.5f }, { 13, 12 } }), art::white(0.85f));
        r.paint(circle(11, 5.5f, 1.4f), art::white(0.85f));
    });
    // The first pair is spelled out because the list takes its element type from it; the plain
    // braces after it then convert to the same type.
    for (auto [id, name] : { std::pair { 140, "MinimizeIcon1ImageData" }, { 141, "MaximizeIcon1ImageData" },
             { 142, "FullScreenIconImageData" }, { 143, "WindowedScreenIconImageData" }, { 144, "PlayLoopIconImageData" },
             { 145, "SetPreviewFrameImageData" } })
        set.assign(id, name);

    // A family is a plain label, so naming an earlier one again puts the following images back
    // into that group.
    set.setFamily("grid buttons");
    set.add("LockImageData", Form::Table, 12, 14, [](Raster& r) {
        r.paint(intersect(ring(6, 5.5f, 3.3f, 1.6f), rect(0, 0, 12, 6)), ink);
        // The legs overlap both the arc, which is cut off at 6, and the body, which begins at 6.5,
        // so no gap opens between them.
        r.paint(unite(rect(1.8f, 5, 3.4f, 7), rect(8.6f, 5, 10.2f, 7)), ink);
        // The keyhole is subtracted from the shape because a mask has no second colour: painting
        // over it would add coverage, not remove it.
        r.paint(subtract(roundRect(1, 6.5f, 11, 13.5f, 1.5f), unite(circle(6, 9.3f, 1.2f), rect(5.4f, 9.5f, 6.6f, 11.6f))), ink);
    });
    set.assign(151, "LockImageData");

    set.setFamily("player");
    set.add("SmallSpeakerIconImageData", Form::Table, 12, 12, [](Raster& r) {
        r.paint(speaker(0.5f, 1.5f, 0.75f), ink);
        r.paint(soundWave(5.5f, 6, 4, 1.3f), ink);
    });
    set.assign(156, "SmallSpeakerIconImageData");

    set.setFamily("workspace buttons");
    set.add("WorkspaceAddImageData", Form::Table, 12, 12, [](Raster& r) { r.paint(unite(rect(1, 5, 11, 7), rect(5, 1, 7, 11)), ink); });
    set.add("WorkspaceRemoveImageData", Form::Table, 12, 12, [](Raster& r) { r.paint(rect(1, 5, 11, 7), ink); });
    set.add("WorkspaceHoriSplitImageData", Form::Table, 12, 12, [](Raster& r) {
        r.paint(frameRect(0, 1, 12, 11), ink);
        r.paint(rect(1, 5.5f, 11, 6.5f), ink);
        // The tint marks one half and stops at 5.5, where the dividing line begins, so the two do
        // not overlap.
        r.paint(rect(1, 2, 11, 5.5f), art::white(0.3f));
    });
    set.add("WorkspaceVertSplitImageData", Form::Table, 12, 12, [](Raster& r) {
        r.paint(frameRect(0, 1, 12, 11), ink);
        r.paint(rect(5.5f, 2, 6.5f, 10), ink);
        r.paint(rect(1, 2, 5.5f, 10), art::white(0.3f));
    });
    set.assign(161, "WorkspaceAddImageData");
    set.assign(162, "WorkspaceRemoveImageData");
    set.assign(163, "WorkspaceHoriSplitImageData");
    set.assign(164, "WorkspaceVertSplitImageData");

    set.setFamily("media icons");
    set.add("RejectedBigCrossImageData", Form::Table, 27, 27, [](Raster& r) {
        r.paint(unite(segment(4, 4, 23, 23, 4.5f), segment(23, 4, 4, 23, 4.5f)), ink);
    });
    set.assign(174, "RejectedBigCrossImageData");

    set.setFamily("panel buttons");
    set.add("SplitViewDirectionImageData", Form::Table, 16, 16, [](Raster& r) {
        r.paint(frameRect(1, 2, 15, 14), ink);
        r.paint(rect(7.5f, 3, 8.5f, 13), ink);
        r.paint(unite(triangleLeft(2.5f, 6, 5.5f, 10), triangleRight(10.5f, 6, 13.5f, 10)), art::white(0.8f));
    });
    set.add("PenImageData", Form::Table, 14, 14, [](Raster& r) {
        r.paint(segment(3.5f, 10.5f, 10.5f, 3.5f, 3.2f), ink);
        // Erasing works on what is already painted, so this cut across the upper end has to follow
        // the shaft. The nib is painted afterwards, with its base centred on the shaft's axis.
        r.erase(segment(9, 2, 12, 5, 0.9f));
        r.paint(polygon({ { 1, 13 }, { 1.6f, 9.6f }, { 4.4f, 12.4f } }), ink);
    });
    set.add("SearchRightArrowData", Form::Table, 10, 10, [](Raster& r) {
        r.paint(unite(segment(1.5f, 5, 7.5f, 5, 1.6f), unite(segment(5, 2, 8, 5, 1.6f), segment(5, 8, 8, 5, 1.6f))), ink);
    });
    set.assign(175, "SplitViewDirectionImageData");
    set.assign(176, "PenImageData");
    // This is the last id that fits, as imageIdCount is 178. A larger one needs that constant
    // raised, and the count written out in headerSource() with it.
    set.assign(177, "SearchRightArrowData");
}

} // namespace imagegen
