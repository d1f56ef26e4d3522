// Shadows (black, the darkness in alpha) and the pieces of tab-shaped buttons. Each family is cut from one
// rendered picture of the whole shape, so that its pieces join without seams.

#include "ImageSet.h"

namespace imagegen {

using namespace art::shape;
using art::Raster;

namespace {

// A rounded shadow of a filled box, 8 pixels of soft edge around it, cut into corners and one-pixel sides.
Raster roundShadow()
{
    Raster r(48, 48);
    r.paint(roundRect(8, 8, 40, 40, 4), art::black(0.6f));
    r.blur(2.6f);
    return r;
}

// The floating panels' drop shadow: a large soft shadow, a little lower than the panel, that shows only outside it.
// The panel's right edge is at x = 200 and its bottom at y = 300 in this picture.
constexpr int panelRight = 200, panelBottom = 300;

Raster panelShadow()
{
    Raster r(panelRight + 40, panelBottom + 40);
    r.paint(roundRect(-40, 4, panelRight, panelBottom + 3, 10), art::black(0.62f));
    r.blur(7.5f);
    r.erase(rect(-40, 0, panelRight - 1, panelBottom));
    return r;
}

// The right end of a tab-shaped button in image rows: 7 rows of shadow margin, the top edge on row 9 and a rounded
// top-right corner; the side runs down to the bottom.
constexpr int tabWidth = 10, tabHeight = 30, tabTopRow = 9;

art::Shape tabBody() { return roundRect(-12, tabTopRow, tabWidth - 1.0f, tabHeight + 12.0f, 5.5f); }

} // namespace

void addShadowImages(ImageSet& set)
{
    set.setFamily("round shadow");
    struct Piece {
        const char* name;
        int x, y, w, h;
    };
    const Piece pieces[] = {
        { "RoundShadowFilledLTData", 0, 0, 8, 8 },
        { "RoundShadowFilledRTData", 40, 0, 8, 8 },
        { "RoundShadowFilledRBData", 40, 40, 8, 8 },
        { "RoundShadowFilledLBData", 0, 40, 8, 8 },
        { "RoundShadowFilledBData", 24, 40, 1, 8 },
        { "RoundShadowFilledTData", 24, 0, 1, 8 },
        { "RoundShadowFilledLData", 0, 24, 8, 1 },
        { "RoundShadowFilledRData", 40, 24, 8, 1 },
    };
    int id = 113;
    for (const Piece& p : pieces) {
        set.add(p.name, Form::Raw, p.w, p.h, [p](Raster& r) { r = roundShadow().cropped(p.x, p.y, p.w, p.h); },
            Ink::BlackMask);
        set.assign(id++, p.name);
    }

    set.setFamily("tab button");
    set.add("RightTabShadowData", Form::Raw, tabWidth, tabHeight, [](Raster& r) {
        Raster glow(tabWidth + 20, tabHeight + 20);
        glow.paint(moved(tabBody(), 10, 10), art::black(0.55f));
        glow.blur(2.5f);
        glow.erase(moved(tabBody(), 10, 10));
        r = glow.cropped(10, 10, tabWidth, tabHeight);
    }, Ink::BlackMask);
    set.add("RightTabInsideData", Form::Raw, tabWidth, tabHeight, [](Raster& r) { r.paint(tabBody(), art::white()); });
    set.add("RightTabOutlineData", Form::Raw, tabWidth, tabHeight, [](Raster& r) {
        r.paint(inner(tabBody(), 1.0f), art::white());
    });
    set.add("ShadowHLineTopImageData", Form::Raw, 1, 6, [](Raster& r) {
        const float darkness[] = { 0.42f, 0.26f, 0.15f, 0.08f, 0.035f, 0.01f };
        for (int y = 0; y < 6; ++y)
            r.setPixel(0, y, art::black(darkness[y]));
    }, Ink::BlackMask);
    set.assign(127, "RightTabShadowData");
    set.assign(128, "RightTabInsideData");
    set.assign(129, "RightTabOutlineData");
    set.assign(130, "ShadowHLineTopImageData");

    set.setFamily("panel shadow");
    // Placed by the panel: the bottom corner reaches 15 rows above the panel's bottom and 16 columns into it.
    set.add("ShadowBottomRightImageData", Form::Table, 40, 42, [](Raster& r) {
        r = panelShadow().cropped(panelRight - 17, panelBottom - 15, 40, 42);
    }, Ink::BlackMask);
    set.add("ShadowTopRightImageData", Form::Table, 24, 24, [](Raster& r) {
        r = panelShadow().cropped(panelRight - 1, 0, 24, 24);
    }, Ink::BlackMask);
    set.add("ShadowSideRightImageData", Form::Table, 24, 1, [](Raster& r) {
        r = panelShadow().cropped(panelRight - 1, panelBottom / 2, 24, 1);
    }, Ink::BlackMask);
    set.add("ShadowBottomImageData", Form::Table, 1, 27, [](Raster& r) {
        r = panelShadow().cropped(panelRight / 2, panelBottom, 1, 27);
    }, Ink::BlackMask);
    set.assign(169, "ShadowBottomRightImageData");
    set.assign(170, "ShadowTopRightImageData");
    set.assign(171, "ShadowSideRightImageData");
    set.assign(172, "ShadowBottomImageData");
}

} // namespace imagegen
