/*
 * Tests the pool that lends offscreen contexts: lending and reuse, set-up of a returned context,
 * expiry by idle time, and the pixels that come back from drawing. The fixture sets the shared
 * pool up afresh before each test and puts fakeClock in place of the real clock, so idle time
 * passes only when a test moves fakeNow. Tests borrow contexts from the pool and draw or read
 * between lock and unlock. The last test looks at the shared context and does without the fixture.
 */
#include "GLTestSupport.h"

#include "core/Timer.h"

#include <GL/glext.h>

using namespace orvel;

namespace {

// fakeClock takes no arguments, so its time lives here, where a test can move it forward.
double fakeNow = 0.0;
double fakeClock()
{
    return fakeNow;
}

class OffscreenContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_GL();
        // A pool of its own, so that contexts lent by other tests don't count here.
        OffscreenContextPool::cleanup();
        OffscreenContextPool::init();
        // Fetched after cleanup and init, so that a test never works with a pointer obtained
        // before them.
        pool = OffscreenContextPool::sharedPool();
        OffscreenContext::clock = fakeClock;
        // Set for each test, since the expiry test leaves the time ten seconds further on.
        fakeNow = 100.0;
    }
    // The clock is static and outlives the fixture: without this, later tests would go on reading
    // fakeNow.
    void TearDown() override { OffscreenContext::clock = Timer::timeStamp; }

    OffscreenContextPool* pool = nullptr;
};

} // namespace

TEST_F(OffscreenContextTest, LendsDistinctContextsAndReusesReturnedOnes)
{
    OffscreenContext* first = pool->grabOffscreenContext(320, 240);
    OffscreenContext* second = pool->grabOffscreenContext(320, 240);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->hasFramebuffer());
    EXPECT_EQ(first->width(), 320);
    EXPECT_EQ(first->height(), 240);

    second->release();
    // Only second is free at this moment, so an equal request must get it back and not a new one.
    EXPECT_EQ(pool->grabOffscreenContext(320, 240), second);
    EXPECT_NE(pool->grabOffscreenContext(160, 120), second);
    // The three are first, second (lent again) and the 160 by 120 one.
    EXPECT_EQ(pool->inUseCount(), 3u);
    EXPECT_EQ(pool->freeCount(), 0u);
}

TEST_F(OffscreenContextTest, AReturnedContextIsSetUpAgainWhenLent)
{
    // Both are static so that the lambda below can use them without a capture and still fit a
    // plain GL function entry.
    static int blendCalls = 0;
    static decltype(gl.blendFunc) realBlend = nullptr;
    // Assigned here and not in the initialiser, which would run only once even if the test is
    // repeated in one process.
    realBlend = gl.blendFunc;
    OffscreenContext* context = pool->grabOffscreenContext(8, 8);
    context->lock();
    EXPECT_TRUE(context->isYDown());
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    context->unlock();
    context->release();

    // The rest only has meaning for the same object: another context would have no remembered
    // blend factors to forget.
    ASSERT_EQ(pool->grabOffscreenContext(8, 8), context);
    blendCalls = 0;
    gl.blendFunc = [](GLenum source, GLenum destination) {
        ++blendCalls;
        realBlend(source, destination);
    };
    context->lock();
    // The set-up switched blending off: the same factors must reach GL again.
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    context->unlock();
    gl.blendFunc = realBlend;
    EXPECT_EQ(blendCalls, 1);
}

TEST_F(OffscreenContextTest, ZeroSizeGivesTheSmallestContext)
{
    // Each side is raised to 1, so even an empty request has a framebuffer to draw into.
    OffscreenContext* context = pool->grabOffscreenContext(0, 0);
    EXPECT_EQ(context->width(), 1);
    EXPECT_EQ(context->height(), 1);
    EXPECT_TRUE(context->hasFramebuffer());
}

TEST_F(OffscreenContextTest, ReturnedContextsExpireAfterTenIdleSeconds)
{
    OffscreenContext* now = pool->grabOffscreenContext(4, 4);
    OffscreenContext* later = pool->grabOffscreenContext(4, 4);
    // With true, a context goes at the next renderThreadSpendTime without any idle time: the free
    // count falls from 2 to 1 while the clock still stands at 100.
    pool->releaseOffscreenContext(now, true);
    later->release();
    EXPECT_EQ(pool->freeCount(), 2u);

    pool->renderThreadSpendTime();
    EXPECT_EQ(pool->freeCount(), 1u);

    fakeNow += 9.9;
    pool->renderThreadSpendTime();
    EXPECT_EQ(pool->freeCount(), 1u);

    // At 109.9 the other context was kept; at 110, ten seconds after its release, it goes.
    fakeNow += 0.1;
    pool->renderThreadSpendTime();
    EXPECT_EQ(pool->freeCount(), 0u);
}

TEST_F(OffscreenContextTest, ReadsBackWithAndWithoutTheFlip)
{
    OffscreenContext* context = pool->grabOffscreenContext(2, 2);
    uint32_t plain[4] {};
    uint32_t flipped[4] {};
    context->lock();
    context->prepareOrthoFor2DClip({ 0, 0, 2, 2 });
    // Colours are written alpha first, and y runs down: red fills the upper row and blue the
    // lower.
    context->fillBox({ 0, 0, 2, 1 }, { 1, 1, 0, 0 });
    context->fillBox({ 0, 1, 2, 2 }, { 1, 0, 0, 1 });
    context->readPixels(reinterpret_cast<unsigned char*>(plain), false);
    context->readPixels(reinterpret_cast<unsigned char*>(flipped), true);
    context->unlock();
    // GL reads the bottom row first; the flip gives canvas order, top row first.
    const uint32_t red = 0xFFFF0000u;
    const uint32_t blue = 0xFF0000FFu;
    EXPECT_EQ(plain[0], blue);
    EXPECT_EQ(plain[1], blue);
    EXPECT_EQ(plain[2], red);
    EXPECT_EQ(flipped[0], red);
    EXPECT_EQ(flipped[1], red);
    EXPECT_EQ(flipped[2], blue);
    EXPECT_EQ(flipped[3], blue);
}

TEST_F(OffscreenContextTest, DrawnImageIsATextureForAnotherContext)
{
    OffscreenContext* source = pool->grabOffscreenContext(4, 4);
    source->lock();
    source->prepareOrthoFor2DClip({ 0, 0, 4, 4 });
    source->fillBox({ 0, 0, 4, 4 }, { 1, 0, 1, 0 });
    // White covers the top left quarter and green the rest, so a flipped or mirrored copy would
    // show up in the corners checked below.
    source->fillBox({ 0, 0, 2, 2 }, { 1, 1, 1, 1 });
    source->unlock();

    // source has not been released, so the pool has to lend a different context here.
    OffscreenContext* target = pool->grabOffscreenContext(4, 4);
    uint32_t pixels[16] {};
    target->lock();
    target->prepareOrthoFor2DClip({ 0, 0, 4, 4 });
    source->beginUse();
    gl.begin(GL_QUADS);
    // Texture coordinates count pixels, 0 to 4. Texture row 0 is the bottom of the image, so it is
    // paired with y = 4, the bottom edge when y runs down.
    gl.texCoord2f(0, 0);
    gl.vertex3f(0, 4, 0);
    gl.texCoord2f(4, 0);
    gl.vertex3f(4, 4, 0);
    gl.texCoord2f(4, 4);
    gl.vertex3f(4, 0, 0);
    gl.texCoord2f(0, 4);
    gl.vertex3f(0, 0, 0);
    gl.end();
    source->finishUse();
    target->readPixels(reinterpret_cast<unsigned char*>(pixels), true);
    target->unlock();
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[3], 0xFF00FF00u);
    EXPECT_EQ(pixels[15], 0xFF00FF00u);
}

// A lent offscreen context answers true to isYDown, the shared one false. It also serves as its
// own context for data representations.
TEST(SharedContextTest, SharedContextIsNotYDown)
{
    ORVEL_REQUIRE_GL();
    EXPECT_FALSE(SharedContext::sharedContext()->isYDown());
    EXPECT_TRUE(SharedContext::sharedContext()->isGL12OrLater());
    EXPECT_TRUE(SharedContext::sharedContext()->hasTextureRectangle());
    EXPECT_EQ(SharedContext::sharedContext()->clampMode(), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(SharedContext::sharedContext()->dataRepresentationContext(), SharedContext::sharedContext());
}
