// The layered icons of groups, smart groups, catalogues, last imports and disk folders. Every layer is a white mask:
// the drawing code of a cell tints each layer with a palette colour of its choice and draws them over each other, so
// the layers of one icon share one geometry and differ by role (shadow, fill, selection glow, outline, details).

#include "ImageSet.h"

#include <algorithm>
#include <string>

namespace imagegen {

using namespace art::shape;
using art::Raster;
using art::Shape;

namespace {

// Builds folder-like icons as stacks of separate masks. A function such as folderIn, cabinetIn or
// trayIn turns a box and a stroke width into shapes, and a list of layer lambdas paints one aspect
// of those shapes each. The add...Layers functions walk such a list, number the names from 1 and
// give the layers consecutive ids from firstId on. The geometry is computed again for each layer
// from the same box and stroke width, which keeps the layers aligned. The position in a list
// therefore decides both name and id, and the id blocks follow each other without gaps, so
// inserting or reordering layers changes what the ids refer to.
const art::Rgba ink = art::white();

// A rectangle given by its edges, in the order left, top, right, bottom. The methods x(t) and y(t)
// turn a fraction of the width or height into a coordinate, so one set of proportions serves both
// icon sizes: in a box from y = 26 to 76, y(0.3) is 41.
struct Box {
    float x0, y0, x1, y1;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    float x(float t) const { return x0 + w() * t; }
    float y(float t) const { return y0 + h() * t; }
};

// A folder: the back with its tab, and the front panel that covers the lower part of the back.
struct Folder {
    // The front lies inside the back, so whole, the silhouette for shadow and glow, is the same
    // shape as the back.
    Shape back, front, whole;
    Box box;
    float line; // stroke width at this size
};

Folder folderIn(Box b, float line)
{
    // Corners are 8% of the height but at least 1.5, so boxes lower than 18.75 take the minimum; a
    // height of 50 gives 4.
    float r = std::max(1.5f, b.h() * 0.08f);
    // The tab reaches down to 0.3 although the body starts at 0.12, so its rounded lower corners
    // disappear inside the body. In the big box the tab starts at y = 26, the body at 32 and the
    // front at 39.5.
    Shape tab = roundRect(b.x0, b.y0, b.x(0.4f), b.y(0.3f), r);
    Shape back = unite(tab, roundRect(b.x0, b.y(0.12f), b.x1, b.y1, r));
    Shape front = roundRect(b.x0, b.y(0.27f), b.x1, b.y1, r);
    return { back, front, back, b, line };
}

void shadowOf(Raster& r, const Shape& whole, float drop, float softness)
{
    // The blur takes no shape and works on the raster as a whole, so a shadow needs a layer of its
    // own; anything painted earlier would be softened too.
    r.paint(moved(whole, 0, drop), art::white(0.85f));
    r.blur(softness);
}

void glowAround(Raster& r, const Shape& whole, float spread)
{
    // The widened silhouette is blurred first and the exact one painted afterwards, so the body
    // stays sharp and just the halo is soft. A spread of 8 grows the shape by 4 and blurs by 4.8.
    r.paint(grow(whole, spread * 0.5f), ink);
    r.blur(spread * 0.6f);
    r.paint(whole, art::white(0.75f));
}

// The sizes of the icons in the folder views: the big and the small set share a 100 × 100 box; the column browser
// and the path bar use the small icons.
const Box bigFolderBox { 19, 26, 89, 76 };
// The margin around both boxes gives shadow and glow room to fade out within the 100 pixels.
const Box smallFolderBox { 33, 35, 76, 62 };

struct LayerSet {
    const char* prefix; // for example "GroupFolderBig"
    int firstId;
};

using LayerDraw = std::function<void(Raster&, const Folder&)>;

void addLayers(ImageSet& set, const std::string& prefix, int firstId, Box box, float line,
    const std::vector<LayerDraw>& layers)
{
    // Names count from 1 and ids from firstId: "GroupFolderBig" with 52 yields
    // GroupFolderBig1ImageData as 52 and GroupFolderBig8ImageData as 59.
    for (size_t k = 0; k < layers.size(); ++k) {
        std::string name = prefix + std::to_string(k + 1) + "ImageData";
        // The lambda captures copies, so it doesn't depend on the caller's vector, which is a
        // temporary in addFolderImages.
        LayerDraw draw = layers[k];
        set.add(name, Form::Table, 100, 100, [draw, box, line](Raster& r) { draw(r, folderIn(box, line)); });
        set.assign(firstId + static_cast<int>(k), name);
    }
}

// Group folder: shadow, back, selection glow, back outline, front, front shading, front highlight, front outline.
std::vector<LayerDraw> groupLayers()
{
    return {
        [](Raster& r, const Folder& f) { shadowOf(r, f.whole, f.line * 1.5f, f.line * 1.5f); },
        [](Raster& r, const Folder& f) { r.paint(f.back, ink); },
        [](Raster& r, const Folder& f) { glowAround(r, f.whole, f.line * 4); },
        [](Raster& r, const Folder& f) { r.paint(inner(f.back, f.line), ink); },
        [](Raster& r, const Folder& f) { r.paint(f.front, ink); },
        [](Raster& r, const Folder& f) {
            // The 0.27 repeats the top of the front in folderIn; both have to change together.
            // Opacity rises from 0.1 at the front's top edge to 0.4 at the bottom, so halfway down
            // it is 0.25.
            float top = f.box.y(0.27f), bottom = f.box.y1;
            r.paint(f.front, [=](float, float y) { return art::white(0.1f + 0.3f * (y - top) / (bottom - top)); });
        },
        [](Raster& r, const Folder& f) {
            // For the big icon the band is centred at 39.5 + 3 = 42.5 and runs from 41.5 to 43.5.
            // Clipping it to the front shrunk by one stroke width keeps its ends off the outline.
            float y = f.box.y(0.27f) + f.line * 1.5f;
            r.paint(intersect(rect(f.box.x0, y - f.line * 0.5f, f.box.x1, y + f.line * 0.5f), grow(f.front, -f.line)),
                art::white(0.8f));
        },
        [](Raster& r, const Folder& f) { r.paint(inner(f.front, f.line), ink); },
    };
}

// A magnifier, the emblem of groups defined by a search.
Shape lensOf(const Folder& f) { return circle(f.box.x(0.46f), f.box.y(0.6f), f.box.h() * 0.19f); }

Shape handleOf(const Folder& f)
{
    // The centre and the 0.19 repeat those of lensOf, so that the handle stays attached when both
    // are changed alike. The factor 0.72 is slightly more than 1 / √2, which puts the start of the
    // diagonal just outside the lens radius: for the big icon 6.84 each way, 9.67 from the centre
    // against a radius of 9.5.
    float s = f.box.h() * 0.19f * 0.72f;
    float cx = f.box.x(0.46f), cy = f.box.y(0.6f);
    return segment(cx + s, cy + s, cx + s * 2.0f, cy + s * 2.0f, f.line * 2.2f);
}

// Smart folder: shadow, body, selection glow, outline with the front's edge, lens, lens rim and handle.
std::vector<LayerDraw> smartLayers()
{
    return {
        [](Raster& r, const Folder& f) { shadowOf(r, f.whole, f.line * 1.5f, f.line * 1.5f); },
        [](Raster& r, const Folder& f) { r.paint(f.back, ink); },
        [](Raster& r, const Folder& f) { glowAround(r, f.whole, f.line * 4); },
        [](Raster& r, const Folder& f) {
            r.paint(inner(f.back, f.line), ink);
            // The clip ends at 0.4 of the height, so the front contributes its upper edge while
            // its lower part adds no second line over the outline of the back.
            r.paint(intersect(outline(f.front, f.line), rect(f.box.x0, 0, f.box.x1, f.box.y(0.4f))), art::white(0.8f));
        },
        [](Raster& r, const Folder& f) { r.paint(lensOf(f), art::white(0.85f)); },
        [](Raster& r, const Folder& f) {
            r.paint(inner(lensOf(f), f.line * 1.2f), ink);
            r.paint(handleOf(f), ink);
        },
    };
}

// Catalogue: a cabinet of two drawers. Shadow, body, glow, body outline, drawer fronts, drawer outlines, handles.
struct Cabinet {
    // The body is the silhouette; the other shapes are unions over both drawers, so one layer
    // paints the pair in a single colour.
    Shape body, drawers, handles, labels;
    float line;
};

Cabinet cabinetIn(Box b, float line)
{
    float r = std::max(1.5f, b.h() * 0.07f);
    // The gap is split evenly around the middle. In the big icon the middle is 50 and the gap 3,
    // so the upper drawer ends at 48.5 and the lower one starts at 51.5.
    float inset = b.w() * 0.08f, mid = b.y(0.5f), gap = line * 1.5f;
    Shape top = roundRect(b.x0 + inset, b.y0 + inset, b.x1 - inset, mid - gap * 0.5f, r * 0.6f);
    Shape bottom = roundRect(b.x0 + inset, mid + gap * 0.5f, b.x1 - inset, b.y1 - inset, r * 0.6f);
    // The stroke width sets a lower limit for the handle height: the small icon takes 1.5 × 1.6 =
    // 2.4 instead of 6% of 30, which is 1.8.
    float hw = b.w() * 0.14f, hh = std::max(line * 1.6f, b.h() * 0.06f);
    auto handle = [&](float cy) { return roundRect(b.x(0.5f) - hw, cy - hh * 0.5f, b.x(0.5f) + hw, cy + hh * 0.5f, hh * 0.5f); };
    // The centres are lowered by 5% of the height to make room for a label above each handle. In
    // the big icon the upper handle is centred at 38.4 + 2.8 = 41.2 and its label spans 32.24 to
    // 37.28.
    float topCentre = (b.y0 + inset + mid) * 0.5f + b.h() * 0.05f, bottomCentre = (mid + b.y1 - inset) * 0.5f + b.h() * 0.05f;
    auto label = [&](float cy) {
        return outline(rect(b.x(0.5f) - hw * 0.8f, cy - b.h() * 0.16f, b.x(0.5f) + hw * 0.8f, cy - b.h() * 0.07f), line * 0.8f);
    };
    return { roundRect(b.x0, b.y0, b.x1, b.y1, r), unite(top, bottom), unite(handle(topCentre), handle(bottomCentre)),
        unite(label(topCentre), label(bottomCentre)), line };
}

void addCabinetLayers(ImageSet& set, const std::string& prefix, int firstId, Box b, float line)
{
    using Draw = std::function<void(Raster&, const Cabinet&)>;
    std::vector<Draw> layers = {
        [](Raster& r, const Cabinet& c) { shadowOf(r, c.body, c.line * 1.5f, c.line * 1.5f); },
        [](Raster& r, const Cabinet& c) { r.paint(c.body, ink); },
        [](Raster& r, const Cabinet& c) { glowAround(r, c.body, c.line * 4); },
        [](Raster& r, const Cabinet& c) { r.paint(inner(c.body, c.line), ink); },
        [](Raster& r, const Cabinet& c) { r.paint(c.drawers, ink); },
        [](Raster& r, const Cabinet& c) { r.paint(inner(c.drawers, c.line * 0.8f), art::white(0.8f)); },
        [](Raster& r, const Cabinet& c) {
            r.paint(c.handles, ink);
            r.paint(c.labels, art::white(0.7f));
        },
    };
    // Seven layers make the big cabinet fill ids 68 to 74, and the small one starts at 75.
    for (size_t k = 0; k < layers.size(); ++k) {
        std::string name = prefix + std::to_string(k + 1) + "ImageData";
        Draw draw = layers[k];
        set.add(name, Form::Table, 100, 100, [draw, b, line](Raster& r) { draw(r, cabinetIn(b, line)); });
        set.assign(firstId + static_cast<int>(k), name);
    }
}

// Last imports: a tray with an arrow going into it and, when there are items, the pictures lying in it.
struct Tray {
    Shape body, arrow, items;
    float line;
};

Tray trayIn(Box b, float line)
{
    float r = std::max(1.5f, b.h() * 0.08f);
    Shape body = roundRect(b.x0, b.y(0.45f), b.x1, b.y1, r);
    // The slot begins one pixel above the tray, so subtracting it opens the top edge instead of
    // leaving a thin strip there.
    Shape slot = roundRect(b.x(0.22f), b.y(0.45f) - 1, b.x(0.78f), b.y(0.62f), r * 0.5f);
    float cx = b.x(0.5f), aw = b.w() * 0.1f;
    // The shaft ends at 0.22 and the head begins at 0.2, an overlap that avoids a seam. The tip
    // stops at 0.4, just above the tray's edge at 0.45.
    Shape arrow = unite(rect(cx - aw * 0.45f, b.y0, cx + aw * 0.45f, b.y(0.22f)),
        polygon({ { cx - aw * 1.1f, b.y(0.2f) }, { cx + aw * 1.1f, b.y(0.2f) }, { cx, b.y(0.4f) } }));
    Shape items = unite(roundRect(b.x(0.18f), b.y(0.5f), b.x(0.58f), b.y(0.66f), r * 0.4f),
        roundRect(b.x(0.44f), b.y(0.47f), b.x(0.82f), b.y(0.64f), r * 0.4f));
    return { subtract(body, slot), arrow, items, line };
}

void addTrayLayers(ImageSet& set, const std::string& prefix, int firstId, Box b, float line)
{
    using Draw = std::function<void(Raster&, const Tray&)>;
    std::vector<Draw> layers = {
        [](Raster& r, const Tray& t) { shadowOf(r, unite(t.body, t.arrow), t.line * 1.5f, t.line * 1.5f); },
        [](Raster& r, const Tray& t) { r.paint(t.body, ink); },
        [](Raster& r, const Tray& t) { glowAround(r, unite(t.body, t.arrow), t.line * 4); },
        [](Raster& r, const Tray& t) {
            r.paint(inner(t.body, t.line), ink);
            r.paint(t.arrow, ink);
        },
        [](Raster& r, const Tray& t) {
            r.paint(t.items, art::white(0.9f));
            r.paint(inner(t.items, t.line * 0.7f), ink);
        },
    };
    for (size_t k = 0; k < layers.size(); ++k) {
        std::string name = prefix + std::to_string(k + 1) + "ImageData";
        Draw draw = layers[k];
        set.add(name, Form::Table, 100, 100, [draw, b, line](Raster& r) { draw(r, trayIn(b, line)); });
        set.assign(firstId + static_cast<int>(k), name);
    }
}

// Two arrows chasing each other round a circle: the folder follows its disk folder.
Shape refreshArrows(float cx, float cy, float radius, float line)
{
    const float pi = 3.14159265f;
    float head = line * 1.7f;
    // The second arrow is the first turned by half a circle. Each arc covers 0.8π, or 144 degrees,
    // which leaves 36 degrees between one arc and the next.
    return unite(arcArrow(cx, cy, radius, line, pi * 0.95f, pi * 1.75f, head),
        arcArrow(cx, cy, radius, line, -0.05f * pi, pi * 0.75f, head));
}

void addDiskFolderLayers(ImageSet& set, const std::string& prefix, int firstId, int w, int h, float line)
{
    // These icons fill their raster instead of sitting in a 100-pixel square; the inset of one
    // stroke width keeps the edges off the border.
    Box b { line, line, w - line, h - line };
    // The closure holds copies of the box and the stroke width, so it can be copied into the layer
    // lambda below.
    auto arrows = [b, line] { return refreshArrows(b.x(0.5f), b.y(0.62f), b.h() * 0.2f, line * 1.2f); };
    std::vector<std::function<void(Raster&)>> layers = {
        [b, line](Raster& r) { r.paint(folderIn(b, line).back, ink); },
        [arrows](Raster& r) { r.paint(arrows(), ink); },
        [b, line](Raster& r) {
            Folder f = folderIn(b, line);
            r.paint(inner(f.back, line), ink);
            r.paint(intersect(outline(f.front, line), rect(b.x0, 0, b.x1, b.y(0.4f))), art::white(0.8f));
        },
    };
    for (size_t k = 0; k < layers.size(); ++k) {
        std::string name = prefix + std::to_string(k + 1) + "ImageData";
        set.add(name, Form::Table, w, h, layers[k]);
        set.assign(firstId + static_cast<int>(k), name);
    }
}

// The small icons of the column browser and the path bar, drawn on whole pixels with one-pixel lines.
void addSmallIcons(ImageSet& set)
{
    set.setFamily("small icons");
    // Catalogue: a cabinet of two drawers. Shadow, drawer fronts (translucent), frame and handles.
    const Box cab { 1.5f, 1, 13.5f, 13 };
    // The divider is centred at y = 7, the middle of the box, and the handles at 4 and 10, the
    // middles of the two halves.
    auto cabinetFrame = [cab](Raster& r) {
        r.paint(inner(roundRect(cab.x0, cab.y0, cab.x1, cab.y1, 1.5f), 1), ink);
        r.paint(rect(cab.x0 + 1, 6.5f, cab.x1 - 1, 7.5f), ink);
        r.paint(rect(6, 3.5f, 9, 4.5f), ink);
        r.paint(rect(6, 9.5f, 9, 10.5f), ink);
    };
    set.add("SmallLibraryIcon1ImageData", Form::Table, 15, 15, [cab](Raster& r) {
        r.paint(roundRect(cab.x0 + 0.5f, cab.y0 + 1, cab.x1 + 0.5f, cab.y1 + 1, 1.5f), art::white(0.9f));
        // The body is cut out of its own shadow, because the fill in the next layer has an opacity
        // of 0.35 and the shadow would show through it. The group and smart group shadows below
        // are cut out likewise.
        r.erase(roundRect(cab.x0, cab.y0, cab.x1, cab.y1, 1.5f));
    });
    set.add("SmallLibraryIcon2ImageData", Form::Table, 15, 15, [cab](Raster& r) {
        r.paint(roundRect(cab.x0, cab.y0, cab.x1, cab.y1, 1.5f), art::white(0.35f));
    });
    set.add("SmallLibraryIcon3ImageData", Form::Table, 15, 15, cabinetFrame);
    for (int k = 0; k < 3; ++k)
        set.assign(24 + k, "SmallLibraryIcon" + std::to_string(k + 1) + "ImageData");

    // Group: shadow, back, front, the front's edge, the tab's light, the outline.
    Folder g = folderIn({ 1, 1, 14, 11 }, 1);
    set.add("SmallGroupIcon1ImageData", Form::Table, 15, 12, [g](Raster& r) {
        r.paint(moved(g.whole, 0, 1), art::white(0.9f));
        r.erase(g.whole);
    });
    set.add("SmallGroupIcon2ImageData", Form::Table, 15, 12, [g](Raster& r) { r.paint(g.back, art::white(0.55f)); });
    set.add("SmallGroupIcon3ImageData", Form::Table, 15, 12, [g](Raster& r) { r.paint(g.front, art::white(0.9f)); });
    set.add("SmallGroupIcon4ImageData", Form::Table, 15, 12, [g](Raster& r) {
        r.paint(intersect(rect(1.5f, 4, 13.5f, 5), g.front), art::white(0.6f));
    });
    set.add("SmallGroupIcon5ImageData", Form::Table, 15, 12, [g](Raster& r) {
        r.paint(intersect(rect(2, 2, 6, 3), g.back), art::white(0.5f));
    });
    set.add("SmallGroupIcon6ImageData", Form::Table, 15, 12, [g](Raster& r) { r.paint(inner(g.back, 1), art::white(0.3f)); });
    for (int k = 0; k < 6; ++k)
        set.assign(27 + k, "SmallGroupIcon" + std::to_string(k + 1) + "ImageData");

    // Last imports: shadow, tray, arrow, the tray's slot.
    Shape tray = roundRect(1, 6, 14, 12, 1.5f);
    // The shaft overlaps the head by half a pixel, and the tip reaches half a pixel into the tray,
    // whose top is at 6.
    Shape arrow = unite(rect(6.5f, 0, 8.5f, 3.5f), polygon({ { 4.5f, 3 }, { 10.5f, 3 }, { 7.5f, 6.5f } }));
    set.add("SmallLastImportGroupIcon1ImageData", Form::Table, 15, 12, [tray](Raster& r) {
        r.paint(rect(1.5f, 11, 13.5f, 12), art::white(0.8f));
        (void)tray;
    });
    set.add("SmallLastImportGroupIcon2ImageData", Form::Table, 15, 12, [tray](Raster& r) { r.paint(tray, art::white(0.9f)); });
    set.add("SmallLastImportGroupIcon3ImageData", Form::Table, 15, 12, [arrow](Raster& r) { r.paint(arrow, ink); });
    set.add("SmallLastImportGroupIcon4ImageData", Form::Table, 15, 12, [](Raster& r) {
        r.paint(rect(4, 7.5f, 11, 8.5f), art::white(0.8f));
    });
    for (int k = 0; k < 4; ++k)
        set.assign(33 + k, "SmallLastImportGroupIcon" + std::to_string(k + 1) + "ImageData");

    // Smart group: shadow, folder, magnifier. Also the three passes of images 167 and 168.
    Folder s = folderIn({ 1, 2, 14, 13 }, 1);
    set.add("SmallSmartGroupIcon1ImageData", Form::Table, 15, 15, [s](Raster& r) {
        r.paint(moved(s.whole, 0, 1), art::white(0.9f));
        r.erase(s.whole);
    });
    set.add("SmallSmartGroupIcon2ImageData", Form::Table, 15, 15, [s](Raster& r) { r.paint(s.back, art::white(0.9f)); });
    set.add("SmallSmartGroupIcon3ImageData", Form::Table, 15, 15, [](Raster& r) {
        r.paint(ring(6.5f, 8, 2.4f, 1.2f), ink);
        // The handle starts about 2.55 from the lens centre, within the ring's 1.8 to 3, so the
        // two join.
        r.paint(segment(8.3f, 9.8f, 10.5f, 12, 1.5f), ink);
    });
    for (int k = 0; k < 3; ++k)
        set.assign(37 + k, "SmallSmartGroupIcon" + std::to_string(k + 1) + "ImageData");
    // Both ids reuse the masks of 37 to 39 and differ just in the colour of the second pass, so a
    // change to one of these masks shows in all of those places.
    set.assign(167, { { "SmallSmartGroupIcon1ImageData", UIShadowColor }, { "SmallSmartGroupIcon2ImageData", UILightColor },
                        { "SmallSmartGroupIcon3ImageData", UIDarkColor } });
    set.assign(168, { { "SmallSmartGroupIcon1ImageData", UIShadowColor }, { "SmallSmartGroupIcon2ImageData", UISelectColor },
                        { "SmallSmartGroupIcon3ImageData", UIDarkColor } });

    set.add("HieraAutoRefreshFolderImageData", Form::Table, 14, 14, [](Raster& r) {
        Folder f = folderIn({ 0.5f, 1, 13.5f, 12 }, 1);
        r.paint(f.back, art::white(0.3f));
        r.paint(inner(f.back, 1), ink);
        // The erase must come after the folder and before the arrow: it clears a disc in the
        // corner, so the arrow stands apart from the outline instead of running into it.
        r.erase(circle(10, 10, 4.6f));
        r.paint(arcArrow(10, 10, 2.6f, 1.1f, -2.4f, 2.2f, 1.7f), ink);
    });
    set.assign(92, "HieraAutoRefreshFolderImageData");

    set.add("NewSmartFolderIconImageData", Form::Table, 15, 15, [s](Raster& r) {
        r.paint(s.back, art::white(0.3f));
        r.paint(inner(s.back, 1), ink);
        // The cleared square starts at 8 and the plus at 9, which leaves one empty pixel between
        // the sign and the folder.
        r.erase(rect(8, 8, 15, 15));
        r.paint(unite(rect(9, 11, 14, 12), rect(11, 9, 12, 14)), ink);
    });
    set.assign(166, "NewSmartFolderIconImageData");
}

} // namespace

void addFolderImages(ImageSet& set)
{
    set.setFamily("group folder");
    // The first ids follow from the layer counts: 8 group layers give 52 to 59 and 60 to 67, 6
    // smart layers 40 to 45 and 46 to 51. An extra layer in a list would run into the next block.
    addLayers(set, "GroupFolderBig", 52, bigFolderBox, 2, groupLayers());
    addLayers(set, "GroupFolderSmall", 60, smallFolderBox, 1.5f, groupLayers());
    set.setFamily("smart folder");
    addLayers(set, "SmartFolderBig", 40, bigFolderBox, 2, smartLayers());
    addLayers(set, "SmartFolderSmall", 46, smallFolderBox, 1.5f, smartLayers());
    set.setFamily("catalogue folder");
    addCabinetLayers(set, "LibraryFolderBig", 68, { 24, 22, 84, 78 }, 2);
    addCabinetLayers(set, "LibraryFolderSmall", 75, { 39, 33, 70, 63 }, 1.5f);
    set.setFamily("last imports folder");
    addTrayLayers(set, "LastImportsFolderBig", 82, { 20, 20, 88, 76 }, 2);
    addTrayLayers(set, "LastImportsFolderSmall", 87, { 33, 33, 76, 63 }, 1.5f);
    set.setFamily("disk folder");
    addDiskFolderLayers(set, "AutoRefreshFlatFolder", 93, 67, 48, 2);
    addDiskFolderLayers(set, "AutoRefreshFlatSmallFolder", 96, 38, 27, 1.5f);
    addSmallIcons(set);
}

} // namespace imagegen
