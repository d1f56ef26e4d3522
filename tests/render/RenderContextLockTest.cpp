#include "CanvasTestSupport.h"
#include "GLTestSupport.h"
#include "render/Canvas.h"

#include <atomic>
#include <memory>
#include <thread>

using namespace orvel;

// The render thread draws canvases while the main thread makes and destroys contexts and
// canvases: every GL use goes through the drawing lock, so neither sees the other's context.
TEST(RenderContextLockOrder, RenderThreadDrawsWhileMainThreadMakesAndDestroysContexts)
{
    ORVEL_REQUIRE_GL();
    constexpr int frames = 40;
    constexpr int churns = 12;
    const Color white { 1, 1, 1, 1 };
    const Color nothingAdded { 0, -1, -1, -1 };

    auto drawing = std::make_unique<OffscreenContext>(8, 8);
    Canvas shown;
    test::setPixels(shown, 8, 8, std::vector<uint32_t>(64, 0xFF204060u));
    std::atomic<int> wrongFrames { 0 };

    std::thread renderThread([&] {
        std::vector<uint32_t> pixels(64);
        for (int frame = 0; frame < frames; ++frame) {
            drawing->lock();
            drawing->prepareRenderContext({});
            drawing->prepareOrthoFor2DClip({ 0, 0, 8, 8 });
            drawing->setScissor({ 0, 0, 8, 8 });
            drawing->clear(ColorBuffer, { 0, 0, 0, 0 });
            gl.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            drawing->drawCanvas(&shown, 0, 0, 0, 8, 8, white, nothingAdded, TransformNone, 0, 0, 0, true);
            drawing->fillBox({ 0, 0, 1, 1 }, { 1, 1, 0, 0 });
            drawing->readPixels(reinterpret_cast<unsigned char*>(pixels.data()), true);
            drawing->unlock();
            if (pixels[0] != 0xFFFF0000u || pixels[63] != 0xFF204060u)
                wrongFrames.fetch_add(1);
        }
    });

    for (int churn = 0; churn < churns; ++churn) {
        auto made = std::make_unique<OffscreenContext>(4 + churn, 4);
        auto passing = std::make_unique<Canvas>();
        test::setPixels(*passing, 4, 4, std::vector<uint32_t>(16, 0xFF00FF00u));
        made->lock();
        made->prepareOrthoFor2DClip({ 0, 0, 4, 4 });
        made->drawCanvas(passing.get(), 0, 0, 0, 4, 4, white, nothingAdded, TransformNone, 0, 0, 0, true);
        made->unlock();
        // The canvas's textures and then the context go while the other thread draws.
        passing.reset();
        made.reset();
    }
    renderThread.join();
    EXPECT_EQ(wrongFrames.load(), 0);
    drawing.reset();
}
