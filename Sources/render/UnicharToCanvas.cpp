/*
 * Builds a white canvas whose alpha is the glyph coverage supplied by an installed renderer;
 * without a renderer, or when it fails, the result is null.
 */
#include "render/UnicharToCanvas.h"

#include "render/Canvas.h"

#include <atomic>
#include <cstddef>

namespace orvel {

namespace {

std::atomic<GlyphRenderer> glyphRenderer { nullptr };

} // namespace

void installGlyphRenderer(GlyphRenderer renderer)
{
    glyphRenderer = renderer;
}

Canvas* UnicharToCanvas(uint16_t character, int32_t size)
{
    GlyphRenderer renderer = glyphRenderer.load();
    GlyphCoverage glyph;
    if (!renderer || !renderer(character, size, glyph))
        return nullptr;
    auto* canvas = new Canvas;
    canvas->retain();
    canvas->setSize(glyph.width, glyph.height);
    uint32_t* pixels = canvas->lockPixels(false);
    size_t count = size_t(canvas->width()) * size_t(canvas->height());
    // A coverage of 128 becomes 0x80FFFFFF. When no pixels are obtained the loop is skipped and
    // the canvas is still returned.
    for (size_t i = 0; pixels && i < count; ++i)
        pixels[i] = uint32_t(glyph.coverage[i]) << 24 | 0x00FFFFFFu;
    canvas->unlockPixels();
    return canvas;
}

} // namespace orvel
