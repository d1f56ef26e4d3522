// The product's marks: the small two-layer logo of the main window and the picture of the splash and about windows.
// The about window writes its credits in black from (72, 306) and the version from (404, 422), so the lower part of
// the picture stays light and plain.

#include "ImageSet.h"

#include "GlyphRenderer.h"

namespace imagegen {

using namespace art::shape;
using art::Raster;
using art::Shape;

namespace {

const char* const productName = "Quillframe";

std::string fontPath(const char* file) { return std::string(ORVEL_FONT_DIR) + "/" + file; }

// Two overlapping picture frames, the second one tilted: a catalogue of pictures.
Shape markShape(float x, float y, float size)
{
    float line = std::max(1.5f, size * 0.12f);
    Shape back = inner(roundRect(x, y, x + size * 0.72f, y + size * 0.72f, size * 0.1f), line);
    Shape front = inner(roundRect(x + size * 0.28f, y + size * 0.28f, x + size, y + size, size * 0.1f), line);
    Shape hill = polygon({ { x + size * 0.38f, y + size * 0.88f }, { x + size * 0.58f, y + size * 0.6f },
        { x + size * 0.72f, y + size * 0.76f }, { x + size * 0.8f, y + size * 0.68f }, { x + size * 0.9f, y + size * 0.88f } });
    return unite(subtract(back, roundRect(x + size * 0.28f - line, y + size * 0.28f - line, x + size + line, y + size + line, size * 0.1f)),
        unite(front, hill));
}

constexpr int logoWidth = 100, logoHeight = 18;

void drawLogoText(Raster& r)
{
    art::GlyphRenderer face(fontPath("DejaVuSans-Bold.ttf"));
    face.setPixelSize(13);
    face.drawText(r, productName, 21, 14, art::white());
}

void drawLogoMark(Raster& r) { r.paint(markShape(1, 1, 16), art::white()); }

void drawSplash(Raster& r)
{
    const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
    const art::Rgba pink = art::rgb(255, 0, 125), charcoal = art::rgb(43, 41, 41), paper = art::rgb(244, 243, 243);
    r.paint(rect(0, 0, w, h), [&](float, float y) { return art::mix(paper, art::rgb(226, 225, 225), y / h); });

    // The dark band with the name, in the colours of the program's dark scheme.
    const float band = 196;
    r.paint(rect(0, 0, w, band), [&](float, float y) { return art::mix(art::rgb(58, 56, 56), charcoal, y / band); });
    r.paint(rect(0, band, w, band + 3), pink);

    // A few picture frames in a row, as in the program's grid, one of them selected.
    for (int k = 0; k < 6; ++k) {
        float x = 48 + k * 78.0f, y = 120;
        bool selected = k == 2;
        Shape cell = roundRect(x, y, x + 66, y + 52, 4);
        r.paint(cell, selected ? art::rgb(255, 0, 125, 0.85f) : art::grey(0.22f));
        r.paint(roundRect(x + 6, y + 6, x + 60, y + 46, 2), art::grey(0.34f + 0.05f * (k % 3)));
        r.paint(polygon({ { x + 8, y + 44 }, { x + 24, y + 24 }, { x + 34, y + 34 }, { x + 42, y + 28 }, { x + 58, y + 44 } }),
            art::grey(0.5f + 0.04f * k));
        r.paint(circle(x + 48, y + 16, 4), art::grey(0.62f));
    }

    r.paint(markShape(48, 36, 50), pink);
    art::GlyphRenderer bold(fontPath("DejaVuSans-Bold.ttf"));
    bold.setPixelSize(44);
    bold.setHinting(art::GlyphRenderer::Hinting::Light);
    bold.drawText(r, productName, 112, 84, art::rgb(245, 245, 245));
    art::GlyphRenderer book(fontPath("DejaVuSans.ttf"));
    book.setPixelSize(14);
    book.setHinting(art::GlyphRenderer::Hinting::Light);
    book.drawText(r, "Catalogue, browse and publish your media", 114, 106, art::grey(0.68f));

    // A hairline above the credits.
    r.paint(rect(72, 282, w - 72, 283), art::grey(0.0f, 0.12f));
}

} // namespace

void addSplashImages(ImageSet& set)
{
    set.setFamily("logo");
    set.add("SmallLogo1ImageData", Form::Table, logoWidth, logoHeight, drawLogoText);
    set.add("SmallLogo2ImageData", Form::Table, logoWidth, logoHeight, drawLogoMark);
    set.assign(135, "SmallLogo1ImageData");
    set.assign(136, "SmallLogo2ImageData");
    set.setFamily("splash");
    set.add("SplashImageData", Form::Table, 548, 448, drawSplash, Ink::Colour);
    set.assign(138, "SplashImageData");
}

} // namespace imagegen
