/*
 * Checks that canvases drawn through OpenGL match the software canvas, and that their textures are
 * created, reused and replaced at the right moments. Most tests draw into an offscreen context,
 * read the pixels back and compare them with words computed directly or by the software routines.
 * Other tests look up the texture form a canvas holds for the shared context, which exists only
 * after a draw, or swap entries of the global GL function table to count calls. Such swapped
 * entries must be put back before the test ends, since later tests draw through the same table.
 */
#include "CanvasTestSupport.h"
#include "GLTestSupport.h"
#include "render/Canvas.h"
#include "render/GLCanvas.h"
#include "render/GLCanvasFinder.h"
#include "render/RepresentationSource.h"

#include <GL/glext.h>
#include <cmath>

using namespace orvel;

namespace {

const Color white { 1, 1, 1, 1 };
// Negative colour parts mean that there is no second colour at all. That differs from zero, which
// adds nothing but still switches colour sum on.
const Color nothingAdded { 0, -1, -1, -1 };

class GLCanvasTest : public ::testing::Test {
protected:
    // The macro has to expand directly in this function: its skip and failure return from here,
    // and Google Test then leaves out the test body.
    void SetUp() override { ORVEL_REQUIRE_GL(); }

    // The texture form the shared context holds for the canvas, once it was drawn.
    static GLCanvas* formOf(Canvas& canvas)
    {
        // The lookup uses the main shared context although the drawing happens in offscreen ones.
        // It gives null when the canvas holds no form, as it does after a resize.
        GLCanvasFinder finder;
        return static_cast<GLCanvas*>(canvas.representationSource()->representation(mainSharedRenderContext(), &finder));
    }

    static void drawOnce(Canvas& canvas)
    {
        // The target can be 4 by 4 whatever the canvas size, because callers want only the texture
        // form that the draw creates and not the pixels.
        test::renderOffscreen(4, 4, [&](RenderContext& context) {
            context.drawCanvas(&canvas, 0, 0, 0, 4, 4, white, nothingAdded, TransformNone, 0, 0, 0, true);
        });
    }

    static std::vector<uint32_t> opaqueNoise(int width, int height, uint32_t seed)
    {
        auto words = test::noisePixels(size_t(width) * size_t(height), seed);
        // The top byte is alpha; forcing it to 255 leaves the noise in the three colour bytes.
        for (auto& word : words)
            word |= 0xFF000000u;
        return words;
    }
};

// Counts uploads through the function table while a test runs.
struct UploadCounter {
    // The state is static because the replacements are lambdas without captures, the only kind
    // that converts to a plain function pointer. Only one counter may live at a time: a second one
    // would save the counting function as the real one, which would then call itself without end.
    static inline int created = 0;
    static inline int updated = 0;
    static inline decltype(gl.texImage2D) realCreate = nullptr;
    static inline decltype(gl.texSubImage2D) realUpdate = nullptr;

    UploadCounter()
    {
        created = updated = 0;
        realCreate = gl.texImage2D;
        realUpdate = gl.texSubImage2D;
        gl.texImage2D = [](GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                            GLenum type, const void* pixels) {
            ++created;
            realCreate(target, level, internal, w, h, border, format, type, pixels);
        };
        gl.texSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                               GLenum type, const void* pixels) {
            ++updated;
            realUpdate(target, level, x, y, w, h, format, type, pixels);
        };
    }
    ~UploadCounter()
    {
        // Restoring in the destructor also covers a test that returns early from a failed
        // assertion.
        gl.texImage2D = realCreate;
        gl.texSubImage2D = realUpdate;
    }
};

} // namespace

TEST_F(GLCanvasTest, TextureKindFollowsTheSize)
{
    struct Case {
        int width, height;
        GLCanvas::Kind kind;
        // In the tiled cases the last column and row hold what the full tiles leave over: 3000 is
        // 1024 + 1024 + 952, and 500 is 256 + 244. When the size divides evenly, the last tile is
        // a full one, as with 1024 by 1024.
        int columns, rows, tileWidth, tileHeight, lastColumnWidth, lastRowHeight;
        // A last column or row smaller than the tile is a rectangle texture, even if its size is a
        // power of two: 10 rows split into 8 + 2, and the row of 2 is still a rectangle.
        GLenum lastColumnTarget, lastRowTarget;
    };
    constexpr GLenum flat = GL_TEXTURE_2D;
    constexpr GLenum rect = GL_TEXTURE_RECTANGLE_ARB;
    const Case cases[] = {
        { 256, 128, GLCanvas::PowerOfTwoTexture, 0, 0, 0, 0, 0, 0, flat, flat },
        { 300, 200, GLCanvas::RectangleTexture, 0, 0, 0, 0, 0, 0, flat, flat },
        { 1024, 1024, GLCanvas::Tiled, 1, 1, 1024, 1024, 1024, 1024, flat, flat },
        { 3000, 500, GLCanvas::Tiled, 3, 2, 1024, 256, 952, 244, rect, rect },
        { 1024, 10, GLCanvas::Tiled, 1, 2, 1024, 8, 1024, 2, flat, rect },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Canvas canvas;
        canvas.setSize(c.width, c.height);
        canvas.clear(white);
        drawOnce(canvas);
        GLCanvas* form = formOf(canvas);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->kind(), c.kind);
        // The tile numbers are compared only here; the zeros in the other cases just fill the
        // fields.
        if (c.kind == GLCanvas::Tiled) {
            EXPECT_EQ(form->textureCount(), c.columns * c.rows);
            EXPECT_EQ(form->columns(), c.columns);
            EXPECT_EQ(form->rows(), c.rows);
            EXPECT_EQ(form->tileWidth(), c.tileWidth);
            EXPECT_EQ(form->tileHeight(), c.tileHeight);
            EXPECT_EQ(form->lastColumnWidth(), c.lastColumnWidth);
            EXPECT_EQ(form->lastRowHeight(), c.lastRowHeight);
            EXPECT_EQ(form->lastColumnTarget(), c.lastColumnTarget);
            EXPECT_EQ(form->lastRowTarget(), c.lastRowTarget);
        } else {
            EXPECT_EQ(form->textureCount(), 1);
            EXPECT_EQ(form->target(), c.kind == GLCanvas::PowerOfTwoTexture ? flat : rect);
        }
    }
    // A canvas that was never given a size still gets a form when drawn, so emptiness shows in the
    // kind and not as a null pointer.
    Canvas empty;
    drawOnce(empty);
    ASSERT_NE(formOf(empty), nullptr);
    EXPECT_EQ(formOf(empty)->kind(), GLCanvas::Empty);
}

TEST_F(GLCanvasTest, EveryKindDrawsThePixelsExactly)
{
    // A 2D texture, a rectangle and tiles whose last column and row are rectangles.
    const int sizes[][2] = { { 16, 8 }, { 13, 7 }, { 1100, 300 } };
    for (const auto& size : sizes) {
        int width = size[0];
        int height = size[1];
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Canvas canvas;
        auto words = opaqueNoise(width, height, uint32_t(width));
        test::setPixels(canvas, width, height, words);
        // The target has the size of the canvas, so each texel lands on one pixel and the
        // tolerance can be 0, also across the seams between tiles.
        auto drawn = test::renderOffscreen(width, height, [&](RenderContext& context) {
            context.drawCanvas(&canvas, 0, 0, 0, float(width), float(height), white, nothingAdded, TransformNone, 0,
                0, 0, true);
        });
        test::expectPixelsNear(drawn, words, width, 0);
    }
}

TEST_F(GLCanvasTest, EightOrientationsMatchTheSoftwareTransforms)
{
    constexpr int scale = 4;
    Canvas source;
    test::setPixels(source, 3, 2, test::numberedPixels(3, 2));
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(testing::Message() << "transform " << t);
        auto transform = SimpleRenderTransform(t);
        Canvas turned;
        turned.produceTransformed(transform, &source);
        // The size comes from the turned canvas because quarter turns swap the sides: 3 by 2
        // becomes 2 by 3, and the target 8 by 12 instead of 12 by 8.
        int width = turned.width() * scale;
        int height = turned.height() * scale;
        auto drawn = test::renderOffscreen(width, height, [&](RenderContext& context) {
            context.drawCanvas(&source, 0, 0, 0, float(width), float(height), white, nothingAdded, transform, 0, 0,
                0, true);
        });
        std::vector<uint32_t> expected;
        // Each source pixel must fill a 4 by 4 block with hard edges, so dividing by the scale
        // finds its colour: target columns 4 to 7 all show column 1. Smoothing between texels
        // would break the exact match.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                expected.push_back(test::pixelAt(turned, x / scale, y / scale));
        test::expectPixelsNear(drawn, expected, width, 0);
    }
}

TEST_F(GLCanvasTest, AngleTurnsAboutTheCentre)
{
    Canvas source;
    test::setPixels(source, 4, 4, test::numberedPixels(4, 4));
    // The pivot (4, 4) is the middle of the 8 by 8 square, so a quarter turn maps the square onto
    // itself and the result can be compared with the fixed transform pixel by pixel.
    auto turnedByAngle = test::renderOffscreen(8, 8, [&](RenderContext& context) {
        context.drawCanvas(&source, 0, 0, 0, 8, 8, white, nothingAdded, TransformNone, 4, 4, float(M_PI / 2), true);
    });
    auto turnedByTransform = test::renderOffscreen(8, 8, [&](RenderContext& context) {
        context.drawCanvas(&source, 0, 0, 0, 8, 8, white, nothingAdded, TransformRotate90CC, 0, 0, 0, true);
    });
    test::expectPixelsNear(turnedByAngle, turnedByTransform, 8, 0);
}

TEST_F(GLCanvasTest, TintMultipliesAndColourSumAdds)
{
    const int width = 5;
    const int height = 3;
    auto words = opaqueNoise(width, height, 7);
    Canvas canvas;
    test::setPixels(canvas, width, height, words);
    // Alpha comes first: red is halved, green is kept and blue is quartered.
    const Color tint { 1, 0.5f, 1, 0.25f };

    // The software tint goes to a copy, because the untinted canvas is drawn again below. A
    // channel of 255 times 0.5 is 127.5, which may end as 127 or 128, hence the tolerance of 1.
    Canvas tinted(&canvas);
    tinted.modulate(tint);
    auto drawn = test::renderOffscreen(width, height, [&](RenderContext& context) {
        context.drawCanvas(&canvas, 0, 0, 0, width, height, tint, nothingAdded, TransformNone, 0, 0, 0, true);
    });
    // GL rounds the products where the software truncates.
    test::expectPixelsNear(drawn, test::pixelsOf(tinted), width, 1);

    // A zero second colour keeps colour sum on and adds nothing; a positive one adds, clamped.
    auto unchanged = test::renderOffscreen(width, height, [&](RenderContext& context) {
        context.drawCanvas(&canvas, 0, 0, 0, width, height, white, { 0, 0, 0, 0 }, TransformNone, 0, 0, 0, true);
    });
    test::expectPixelsNear(unchanged, words, width, 0);
    auto lightened = test::renderOffscreen(width, height, [&](RenderContext& context) {
        context.drawCanvas(&canvas, 0, 0, 0, width, height, white, { 0, 0.2f, 0.2f, 0.2f }, TransformNone, 0, 0, 0,
            true);
    });
    std::vector<uint32_t> expected;
    for (uint32_t word : words) {
        uint32_t result = word & 0xFF000000u;
        // 0.2 of 255 is 51. A channel of 240 would reach 291 and is held at 255; the loop stops
        // before bit 24, so alpha stays as it was.
        for (int shift = 0; shift < 24; shift += 8)
            result |= std::min(((word >> shift) & 0xFFu) + 51u, 255u) << shift;
        expected.push_back(result);
    }
    test::expectPixelsNear(lightened, expected, width, 1);
}

TEST_F(GLCanvasTest, ColourSumIsSwitchedOnlyForASecondColour)
{
    // Static, so that the lambda below can use them without a capture and still convert to a
    // function pointer.
    static int colorSumEnabled = 0;
    static decltype(gl.enable) realEnable = gl.enable;
    // A static initialiser runs only once per program, so both values are set again in case the
    // test is repeated.
    realEnable = gl.enable;
    colorSumEnabled = 0;
    gl.enable = [](GLenum capability) {
        // The comparison adds 1 for this capability and 0 for others. It counts calls, not the
        // current state, so the numbers expected below are running totals.
        colorSumEnabled += capability == GL_COLOR_SUM;
        realEnable(capability);
    };
    Canvas canvas;
    test::setPixels(canvas, 2, 2, opaqueNoise(2, 2, 3));
    test::renderOffscreen(2, 2, [&](RenderContext& context) {
        context.drawCanvas(&canvas, 0, 0, 0, 2, 2, white, nothingAdded, TransformNone, 0, 0, 0, true);
        EXPECT_EQ(colorSumEnabled, 0);
        context.drawCanvas(&canvas, 0, 0, 0, 2, 2, white, { 0, 0, 0, 0 }, TransformNone, 0, 0, 0, true);
        EXPECT_EQ(colorSumEnabled, 1);
        // Per-corner colours always switch it on.
        const Color tints[4] = { white, white, white, white };
        const Color adds[4] = { nothingAdded, nothingAdded, nothingAdded, nothingAdded };
        context.drawCanvas(&canvas, 0, 0, 0, 2, 2, tints, adds, TransformNone, 0, 0, 0, true);
        EXPECT_EQ(colorSumEnabled, 2);
    });
    gl.enable = realEnable;
}

TEST_F(GLCanvasTest, PassChainDrawsEachCanvasWithItsOwnTint)
{
    const int width = 4;
    const int height = 4;
    Canvas base;
    test::setPixels(base, width, height, std::vector<uint32_t>(width * height, 0xFFFF0000u));
    // The chain retains the canvas it holds: the object model owns it from then on.
    auto* overlay = new Canvas;
    test::setPixels(*overlay, width, height, std::vector<uint32_t>(width * height, 0x80FFFFFFu));
    static const Color blue { 1, 0, 0, 1 };
    // The canvas is given the address of the colour, not a value, which is why the colour is
    // static and outlives the draw.
    overlay->passColor = &blue;
    base.setNextPassCanvas(overlay);

    // The white tint passed here is for the base; the overlay takes its own from passColor.
    // Half-transparent blue over solid red leaves red near 127 and blue near 128.
    auto drawn = test::renderOffscreen(width, height, [&](RenderContext& context) {
        context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        context.drawCanvas(&base, 0, 0, 0, width, height, white, nothingAdded, TransformNone, 0, 0, 0, true);
    });

    Canvas expected;
    expected.setSize(width, height);
    expected.clear({ 0, 0, 0, 0 });
    // The reference repeats the chain by hand in the same order, base first, because blending the
    // two the other way round gives another result.
    expected.drawFull(&base, 0, 0, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
    Canvas tintedOverlay(overlay);
    tintedOverlay.modulate(blue);
    expected.drawFull(&tintedOverlay, 0, 0, BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha, allChannelsMask);
    // Two blended passes can each round differently from the software, so the tolerance is 2.
    test::expectPixelsNear(drawn, test::pixelsOf(expected), width, 2);
    // Unlinked last, since the overlay is still read above for the reference and should not be
    // used once the chain lets go of it.
    base.setNextPassCanvas(nullptr);
}

TEST_F(GLCanvasTest, UploadsOnceAndAgainOnlyAfterAChange)
{
    Canvas canvas;
    test::setPixels(canvas, 3, 3, opaqueNoise(3, 3, 11));
    auto drawInto = [&canvas](int size) {
        return test::renderOffscreen(size, size, [&](RenderContext& context) {
            context.drawCanvas(&canvas, 0, 0, 0, 3, 3, white, nothingAdded, TransformNone, 0, 0, 0, true);
        });
    };
    // Both offscreen contexts exist before counting: making one uploads its own image.
    test::renderOffscreen(5, 5, [](RenderContext&) { });
    test::renderOffscreen(6, 6, [](RenderContext&) { });

    UploadCounter counter;
    // Two contexts draw the same canvas but only one texture is created, because the texture is
    // shared between them.
    drawInto(5);
    drawInto(6);
    EXPECT_EQ(UploadCounter::created, 1);
    EXPECT_EQ(UploadCounter::updated, 0);

    uint32_t* pixels = canvas.lockPixels(false);
    // Index 4 of the 3 by 3 canvas is column 1, row 1. In the 5 pixel wide target the same pixel
    // is at 1 * 5 + 1 = 6, which is the index checked below.
    pixels[4] = 0xFF123456u;
    canvas.unlockPixels();
    auto drawn = drawInto(5);
    // The size did not change, so the new pixels go into the existing texture and no second one is
    // created.
    EXPECT_EQ(UploadCounter::created, 1);
    EXPECT_EQ(UploadCounter::updated, 1);
    EXPECT_EQ(drawn[size_t(1) * 5 + 1], 0xFF123456u);
    // The update made for the first context also serves the second, so the count stays at 1.
    drawInto(6);
    EXPECT_EQ(UploadCounter::updated, 1);
}

TEST_F(GLCanvasTest, ResizedCanvasGetsNewTextures)
{
    Canvas canvas;
    test::setPixels(canvas, 2, 2, opaqueNoise(2, 2, 5));
    drawOnce(canvas);
    ASSERT_NE(formOf(canvas), nullptr);
    auto words = opaqueNoise(3, 2, 9);
    test::setPixels(canvas, 3, 2, words);
    // The old form is already gone before the next draw, so a texture of the former size cannot be
    // drawn with the new pixels.
    EXPECT_EQ(formOf(canvas), nullptr);
    auto drawn = test::renderOffscreen(3, 2, [&](RenderContext& context) {
        context.drawCanvas(&canvas, 0, 0, 0, 3, 2, white, nothingAdded, TransformNone, 0, 0, 0, true);
    });
    test::expectPixelsNear(drawn, words, 3, 0);
    // A width of 3 is not a power of two, so the new form is a rectangle texture.
    EXPECT_EQ(formOf(canvas)->kind(), GLCanvas::RectangleTexture);
}
