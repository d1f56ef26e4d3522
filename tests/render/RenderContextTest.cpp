/*
 * Checks RenderContext at two levels. The version, cache, lock and gradient tests need no driver:
 * CountingTable swaps entries of the gl table for counting lambdas, and FakeContext shows which
 * native context is current. The RenderContextDrawing tests need real GL: they render offscreen
 * and compare the pixels with the software canvas, with computed colours or with a cached caption.
 * The counting lambdas share the global counts, which each new CountingTable sets back to zero, so
 * a test reads them while its own table is alive.
 */
#include "CanvasTestSupport.h"
#include "GLTestSupport.h"
#include "core/String.h"
#include "render/CaptionCache.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/NativeGLContext.h"
#include "render/RenderContext.h"

#include <atomic>
#include <thread>

using namespace orvel;

namespace {

// The calls that reach GL, counted through the function table.
struct CallCounts {
    int enableBlend = 0;
    int disableBlend = 0;
    int enableScissor = 0;
    int blendFunc = 0;
    int scissor = 0;
    int viewport = 0;
    int clear = 0;
    // The factors of the latest blendFunc call. GL_ZERO is also 0, so these say nothing until
    // blendFunc has been counted.
    GLenum lastSource = 0;
    GLenum lastDestination = 0;
};

// Global because the lambdas in the table are plain function pointers and can't capture.
CallCounts counts;

// Replaces the whole table with counting entries for the life of a test, so that these tests
// need no driver and no other test's GL calls are counted.
class CountingTable {
public:
    // The copy is taken in the initialiser, before the body overwrites anything. Entries not
    // assigned below keep what gl held, so a test that reaches a further GL function without a
    // driver needs an entry for it here.
    CountingTable()
        : m_saved(gl)
    {
        counts = {};
        gl.enable = [](GLenum capability) {
            // The comparison adds 1 or 0, so enabling any other capability leaves both counts
            // alone.
            counts.enableBlend += capability == GL_BLEND;
            counts.enableScissor += capability == GL_SCISSOR_TEST;
        };
        gl.disable = [](GLenum capability) { counts.disableBlend += capability == GL_BLEND; };
        gl.blendFunc = [](GLenum source, GLenum destination) {
            ++counts.blendFunc;
            counts.lastSource = source;
            counts.lastDestination = destination;
        };
        gl.scissor = [](GLint, GLint, GLsizei, GLsizei) { ++counts.scissor; };
        gl.viewport = [](GLint, GLint, GLsizei, GLsizei) { ++counts.viewport; };
        gl.clear = [](GLbitfield) { ++counts.clear; };
        // These last three count nothing. They only give the context something to call when it
        // clears or sets up its matrices.
        gl.clearColor = [](GLfloat, GLfloat, GLfloat, GLfloat) { };
        gl.matrixMode = [](GLenum) { };
        gl.loadMatrixf = [](const GLfloat*) { };
    }
    // Puts every entry back in one assignment, also when a test leaves early through a failed
    // assertion.
    ~CountingTable() { gl = m_saved; }

private:
    GLFunctions m_saved;
};

// A native context that records which context is current.
class RecordingNative final : public NativeGLContext {
public:
    explicit RecordingNative(int id)
        : m_id(id)
    {
    }
    void makeCurrent() override { current = m_id; }
    void releaseCurrent() override { current = 0; }

    // The id of the context made current last, or 0 for none, so ids given to contexts must not be
    // 0. It is shared by all instances, as GL's current context is, and atomic because one test
    // locks from a second thread.
    static inline std::atomic<int> current { 0 };

private:
    int m_id;
};

// A context over a native one that it holds itself, so that lock and unlock can be followed in
// RecordingNative::current. The member is built after the base class, which is why its address is
// handed over in the constructor body.
class FakeContext : public RenderContext {
public:
    explicit FakeContext(int id)
        : m_native(id)
    {
        setNativeContext(&m_native);
    }

private:
    RecordingNative m_native;
};

} // namespace

TEST(RenderContextVersion, ParsesMajorAndMinorNumbers)
{
    struct Case {
        const char* version;
        bool atLeast12;
    };
    // Major and minor are compared as whole numbers: "1.10" has minor 10 and passes, though as a
    // decimal or as text it would sort before "1.2". Text after the numbers is ignored, and a
    // null, empty or wordy string counts as too old.
    const Case cases[] = {
        { "1.0", false },
        { "1.1 Mesa", false },
        { "1.2", true },
        { "1.10", true },
        { "2.1.0", true },
        { "4.1", true },
        { "21.0", true },
        { "4.5 (Compatibility Profile) Mesa 22.3.6", true },
        { "", false },
        { "Mesa", false },
        { nullptr, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderContext::versionIsAtLeast12(c.version), c.atLeast12) << (c.version ? c.version : "null");
}

TEST(RenderContextCache, BlendTurnsGLBlendingOnAndOffAndSkipsRepeats)
{
    CountingTable table;
    FakeContext context(1);
    // One with Zero stores the source unchanged, which is how a new context starts out, so nothing
    // is sent to GL.
    context.setBlend(BlendFunc::One, BlendFunc::Zero);
    EXPECT_EQ(counts.blendFunc, 0);

    context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    EXPECT_EQ(counts.enableBlend, 1);
    EXPECT_EQ(counts.blendFunc, 1);
    EXPECT_EQ(counts.lastSource, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(counts.lastDestination, GLenum(GL_ONE_MINUS_SRC_ALPHA));

    context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    EXPECT_EQ(counts.blendFunc, 1);

    // Blending is already on, so only the factors are sent: the second blendFunc call, with no
    // enable or disable.
    context.setBlend(BlendFunc::DstColor, BlendFunc::Zero);
    EXPECT_EQ(counts.enableBlend, 1);
    EXPECT_EQ(counts.disableBlend, 0);

    // Switching off sends the factors as well as the disable, which makes this the third blendFunc
    // call. The skipped repeat was not counted.
    context.setBlend(BlendFunc::One, BlendFunc::Zero);
    EXPECT_EQ(counts.disableBlend, 1);
    EXPECT_EQ(counts.blendFunc, 3);
    EXPECT_EQ(counts.lastSource, GLenum(GL_ONE));
    EXPECT_EQ(counts.lastDestination, GLenum(GL_ZERO));
}

TEST(RenderContextCache, ScissorAndClear)
{
    CountingTable table;
    FakeContext context(1);
    // Nothing has area yet.
    context.clear(ColorBuffer, Color::white);
    EXPECT_EQ(counts.clear, 0);

    // An empty rectangle switches the test on but leaves GL's box alone.
    context.setScissor({ 5, 0, 5, 10 });
    EXPECT_EQ(counts.enableScissor, 1);
    EXPECT_EQ(counts.scissor, 0);
    // The scissor runs from x = 5 to x = 5 and has no area, so there is nothing to clear.
    context.clear(ColorBuffer, Color::white);
    EXPECT_EQ(counts.clear, 0);

    context.setScissor({ 0, 0, 10, 10 });
    context.setScissor({ 0, 0, 10, 10 });
    // The second, equal rectangle is skipped, and the test was already on from the empty one.
    EXPECT_EQ(counts.scissor, 1);
    EXPECT_EQ(counts.enableScissor, 1);
    context.clear(ColorBuffer | DepthBuffer, Color::white);
    context.clear(DepthBuffer, Color::white);
    // Clears are not cached: the second reaches GL although the first had already cleared the
    // depth buffer.
    EXPECT_EQ(counts.clear, 2);

    // A new frame: the same rectangle reaches GL again.
    context.prepareRenderContext({});
    context.setScissor({ 0, 0, 10, 10 });
    EXPECT_EQ(counts.scissor, 2);

    context.setBounds({ 0, 0, 10, 10 });
    context.setBounds({ 0, 0, 10, 10 });
    context.prepareOrthoFor2DClip({ 0, 0, 10, 10 });
    // Three requests for the same bounds, two direct and one through prepareOrthoFor2DClip, make a
    // single viewport call.
    EXPECT_EQ(counts.viewport, 1);
    EXPECT_TRUE(context.isYDown());
}

TEST(RenderContextLock, NestedContextsRestoreTheOuterOne)
{
    FakeContext a(1);
    FakeContext b(2);
    a.lock();
    EXPECT_EQ(RecordingNative::current, 1);
    b.lock();
    EXPECT_EQ(RecordingNative::current, 2);
    // Locks nest per context. The first unlock of b only undoes this one, so b stays current, and
    // a comes back with the second.
    b.lock();
    b.unlock();
    EXPECT_EQ(RecordingNative::current, 2);
    b.unlock();
    EXPECT_EQ(RecordingNative::current, 1);
    a.unlock();
    EXPECT_EQ(RecordingNative::current, 0);

    // A context that only holds shared objects leaves the outer one current.
    FakeContext objects(3);
    objects.setHoldsObjectsOnly(true);
    a.lock();
    objects.lock();
    EXPECT_EQ(RecordingNative::current, 1);
    objects.unlock();
    EXPECT_EQ(RecordingNative::current, 1);
    a.unlock();
    // With no outer context to rely on, the same kind of context does become current itself.
    objects.lock();
    EXPECT_EQ(RecordingNative::current, 3);
    objects.unlock();
    EXPECT_EQ(RecordingNative::current, 0);

    RenderContext unowned;
    unowned.lock();
    // A tryLock that fails takes nothing, so the single unlock below balances the single lock
    // above.
    EXPECT_FALSE(unowned.tryLock());
    unowned.unlock();
}

TEST(RenderContextLock, TryLockFailsAtOnceWhileAnotherThreadDraws)
{
    FakeContext held(1);
    FakeContext other(2);
    // The lock is common to all contexts: holding this one must keep another thread out of other,
    // too.
    held.lock();
    // Starts as true, so that the false checked below can only come from tryLock.
    bool taken = true;
    std::thread([&] { taken = other.tryLock(); }).join();
    EXPECT_FALSE(taken);
    held.unlock();
    std::thread([&] {
        // The lock is given back on the thread that took it, before that thread ends.
        taken = other.tryLock();
        if (taken)
            other.unlock();
    }).join();
    EXPECT_TRUE(taken);
}

TEST(RenderContextGradient, InterpolatesAndExtrapolates)
{
    Color out;
    Rectangle box { 0, 0, 10, 10 };
    Color black { 1, 0, 0, 0 };
    Color white { 1, 1, 1, 1 };
    // The corners go round from the top left: black on the left, white on the right. Only x
    // matters here, and 5 of 10 gives 0.5.
    findColorGrandientForXY(box, black, white, white, black, 5, 3, out);
    EXPECT_FLOAT_EQ(out.red, 0.5f);
    // Points outside the box are not clamped: x = 20 in a box 10 wide gives 2.0.
    findColorGrandientForXY(box, black, white, white, black, 20, 0, out);
    EXPECT_FLOAT_EQ(out.red, 2.0f);
    // A box without width or height must not divide by zero; red comes out as 0.
    findColorGrandientForXY({ 4, 4, 4, 4 }, black, white, white, black, 4, 4, out);
    EXPECT_FLOAT_EQ(out.red, 0.0f);
}

// What the GL path draws, against what the software canvas draws for the same shapes.
class RenderContextDrawing : public ::testing::Test {
protected:
    void SetUp() override { ORVEL_REQUIRE_GL(); }

    // Draws the expected picture on a transparent canvas. draw is a plain function pointer, so the
    // lambdas passed in can't capture and spell out their colours again.
    static std::vector<uint32_t> software(int width, int height, void (*draw)(Canvas&))
    {
        Canvas canvas;
        canvas.setSize(width, height);
        canvas.clear({ 0, 0, 0, 0 });
        draw(canvas);
        return test::pixelsOf(canvas);
    }
};

TEST_F(RenderContextDrawing, BoxesAndLinesCoverTheSamePixels)
{
    const Color blue { 1, 0, 0, 1 };
    const Color green { 1, 0, 1, 0 };
    auto drawn = test::renderOffscreen(16, 12, [&](RenderContext& context) {
        context.fillBox({ 2, 1, 7, 5 }, blue);
        // The end point is left out: this line covers x from 1 to 11, which is the rectangle { 1,
        // 8, 12, 9 } in the software picture.
        context.drawLine(1, 8, 12, 8, green);
        context.drawLine(14, 2, 14, 11, green);
        // A line of no length draws nothing. The point lies inside the blue box, where a green
        // pixel would be noticed.
        context.drawLine(3, 3, 3, 3, green);
    });
    auto expected = software(16, 12, [](Canvas& canvas) {
        canvas.drawRect({ 2, 1, 7, 5 }, { 1, 0, 0, 1 });
        canvas.drawRect({ 1, 8, 12, 9 }, { 1, 0, 1, 0 });
        canvas.drawRect({ 14, 2, 15, 11 }, { 1, 0, 1, 0 });
    });
    test::expectPixelsNear(drawn, expected, 16, 0);
}

TEST_F(RenderContextDrawing, StrokeBoxSetsEachBorderPixelOnce)
{
    // Additive blending shows a pixel drawn twice.
    auto drawn = test::renderOffscreen(12, 7, [](RenderContext& context) {
        context.setBlend(BlendFunc::One, BlendFunc::One);
        // Unlike fillBox, strokeBox includes the right and bottom coordinates: the frame spans x 0
        // to 9 and y 0 to 4.
        context.strokeBox({ 0, 0, 9, 4 }, { 0.5f, 0.5f, 0.5f, 0.5f });
        context.setBlend(BlendFunc::One, BlendFunc::Zero);
    });
    int border = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 12; ++x) {
            uint32_t word = drawn[size_t(y) * 12 + size_t(x)];
            bool onBorder = x <= 9 && y <= 4 && (x == 0 || x == 9 || y == 0 || y == 4);
            if (onBorder) {
                ++border;
                // One pass at 0.5 gives about 0x80 in each channel; a second pass would add up to
                // about 0xFF.
                EXPECT_LE(test::channelDistance(word, 0x80808080u), 1) << x << ", " << y;
            } else {
                EXPECT_EQ(word, 0u) << x << ", " << y;
            }
        }
    }
    // Two rows of 10 and two columns of the 3 rows between them: 20 + 6.
    EXPECT_EQ(border, 26);
}

// A clear within part of the viewport: an opaque one may be drawn as a box, which must leave
// the same pixels, the matrices as they were, and a translucent one is stored, not blended.
TEST_F(RenderContextDrawing, AClearCutByTheScissorReplacesItsBoxOnly)
{
    const Color blue { 1, 0, 0, 1 };
    const Color green { 1, 0, 1, 0 };
    const Color red { 1, 1, 0, 0 };
    auto drawn = test::renderOffscreen(16, 12, [&](RenderContext& context) {
        context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        context.fillBox({ 0, 0, 16, 12 }, blue);
        // The scissor counts rows from the bottom: rows 5 to 8 from the top.
        context.setScissor({ 2, 3, 9, 7 });
        context.clear(ColorBuffer, green);
        // Of 12 rows, 9 to 11 from the bottom are rows 1 and 2 from the top, the ones patched into
        // the expected picture below.
        context.setScissor({ 11, 9, 13, 11 });
        // Blending is still on here. The word must nevertheless be stored as it is, 0x80FF0000,
        // with no blue mixed in.
        context.clear(ColorBuffer, { 0.5f, 1, 0, 0 });
        context.setScissor({ 0, 0, 16, 12 });
        // Drawn after the clears to show that the matrices survived: a changed projection would
        // move this box out of its corner.
        context.fillBox({ 14, 10, 16, 12 }, red);
    });
    auto expected = software(16, 12, [](Canvas& canvas) {
        canvas.drawRect({ 0, 0, 16, 12 }, { 1, 0, 0, 1 });
        canvas.drawRect({ 2, 5, 9, 9 }, { 1, 0, 1, 0 });
        canvas.drawRect({ 14, 10, 16, 12 }, { 1, 1, 0, 0 });
    });
    for (int y = 1; y < 3; ++y)
        for (int x = 11; x < 13; ++x)
            expected[size_t(y) * 16 + size_t(x)] = 0x80FF0000u;
    test::expectPixelsNear(drawn, expected, 16, 1);
}

TEST_F(RenderContextDrawing, GradientBoxMatchesTheInterpolatedColours)
{
    const Rectangle box { 0, 0, 8, 8 };
    const Color black { 1, 0, 0, 0 };
    const Color blue { 1, 0, 0, 1 };
    auto drawn = test::renderOffscreen(8, 8, [&](RenderContext& context) {
        context.drawGradientBox(box, black, black, blue, blue);
    });
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            Color expected;
            // GL samples at pixel centres, hence the half: row 0 is compared at y = 0.5, a
            // sixteenth of the way from black to blue.
            findColorGrandientForXY(box, black, black, blue, blue, x + 0.5f, y + 0.5f, expected);
            // GL rounds where the colour word truncates.
            EXPECT_LE(test::channelDistance(drawn[size_t(y) * 8 + size_t(x)], expected.pixelWord()), 2);
        }
    }
}

TEST_F(RenderContextDrawing, TextIsTheCachedCaptionPlacedByItsAlignment)
{
    InitCaptionToCanvasCache();
    Font* font = GetDefaultFont(DefaultFontSmall);
    const String text("Quillframe");
    const Color tint { 1, 1, 1, 0 };
    int32_t textWidth = 0;
    // Fills textWidth with the width of the drawn text, from which the cases below work out where
    // each caption starts.
    Canvas* caption = CaptionToCanvas(text, font, TextWrap::OneLine, TextAlignement::Left, 200, true, true, &textWidth);
    ASSERT_NE(caption, nullptr);
    ASSERT_GT(textWidth, 0);

    struct Case {
        TextAlignement alignement;
        float x;
        int left;
    };
    // x is the left edge, the middle or the right edge of the text, depending on the alignement.
    // The centred start drops its fraction: a width of 51 would give 34.5 and so 34.
    const Case cases[] = {
        { TextAlignement::Left, 3, 3 },
        { TextAlignement::Centered, 60, int(60 - 0.5 * textWidth) },
        { TextAlignement::Right, 110, 110 - textWidth },
    };
    for (const Case& c : cases) {
        int answered = 0;
        auto drawn = test::renderOffscreen(128, 16, [&](RenderContext& context) {
            context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
            answered = context.drawText(text, font, 200, c.x, 1, 0, tint, c.alignement, TextClipMode(0), TextWrap::OneLine);
        });
        auto expected = test::renderOffscreen(128, 16, [&](RenderContext& context) {
            context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
            context.drawCanvas(caption, float(c.left), 1, 0, float(caption->width()), float(caption->height()), tint,
                { 0, 0, 0, 0 }, TransformNone, 0, 0, 0, false);
        });
        // drawText answers with the width of the text, not with the 200 it was allowed.
        EXPECT_EQ(answered, textWidth);
        test::expectPixelsNear(drawn, expected, 128, 0);
    }

    // Cut to the width with an ellipsis, the text is drawn as the font cuts it.
    String cut = font->stringForWidth(text, 30);
    // This overwrites textWidth with the width of the cut text, which is what drawText has to
    // answer below.
    Canvas* cutCaption = CaptionToCanvas(cut, font, TextWrap::OneLine, TextAlignement::Left, 30, true, true, &textWidth);
    ASSERT_NE(cutCaption, nullptr);
    auto clipped = test::renderOffscreen(128, 16, [&](RenderContext& context) {
        context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        EXPECT_EQ(context.drawText(text, font, 30, 0, 0, 0, tint, TextAlignement::Left, TextClipMode::Ellipsis,
                      TextWrap::OneLine),
            textWidth);
    });
    auto expectedCut = test::renderOffscreen(128, 16, [&](RenderContext& context) {
        context.setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
        context.drawCanvas(cutCaption, 0, 0, 0, float(cutCaption->width()), float(cutCaption->height()), tint,
            { 0, 0, 0, 0 }, TransformNone, 0, 0, 0, false);
    });
    test::expectPixelsNear(clipped, expectedCut, 128, 0);
    // The test gives back both canvases it got from CaptionToCanvas before the cache is cleaned
    // up.
    cutCaption->release();
    caption->release();
    CleanupCaptionToCanvasCache();
}
