#pragma once

#include "platform/linux/OffscreenContext.h"
#include "platform/linux/OffscreenContextPool.h"
#include "platform/linux/SharedContext.h"
#include "render/GLFunctions.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>



namespace orvel::test {

// SDL video and the shared context for the whole test program. SDL itself stays up to the
// end: quitting it unloads the driver, whose kept allocations could then not be told apart.
class GLEnvironment : public ::testing::Environment {
public:
    static bool available() { return s_available; }

    void SetUp() override
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return;
        s_available = SharedContext::sharedContext()->hasOpenGL();
        OffscreenContextPool::init();
    }

    void TearDown() override
    {
        OffscreenContextPool::cleanup();
        SharedContext::cleanupContext();
    }

private:
    static inline bool s_available = false;
};

inline const ::testing::Environment* const glEnvironment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

// Skips where there is no display or no OpenGL, except on CI, which must not skip silently.
#define ORVEL_REQUIRE_GL()                                                                                             \
    do {                                                                                                               \
        if (!::orvel::test::GLEnvironment::available()) {                                                              \
            const char* ci = std::getenv("CI");                                                                        \
            if (ci && std::strcmp(ci, "true") == 0)                                                                    \
                FAIL() << "OpenGL is not available (no display or driver), and CI must run the GL tests";             \
            GTEST_SKIP() << "OpenGL is not available: run under xvfb-run with Mesa";                                   \
        }                                                                                                              \
    } while (false)

// Draws with a lent offscreen context set up for 2D pixel coordinates over the whole size,
// cleared to transparent black, and answers the pixels read back, top row first.
template<typename Draw> std::vector<uint32_t> renderOffscreen(int width, int height, Draw&& draw)
{
    OffscreenContext* context = OffscreenContextPool::sharedPool()->grabOffscreenContext(width, height);
    std::vector<uint32_t> pixels(size_t(context->width()) * size_t(context->height()));
    context->lock();
    context->prepareRenderContext({});
    context->prepareOrthoFor2DClip({ 0, 0, float(width), float(height) });
    context->setScissor({ 0, 0, float(width), float(height) });
    context->clear(ColorBuffer, { 0, 0, 0, 0 });
    // Window contexts keep GL's default texture environment: canvases are tinted.
    gl.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    draw(*context);
    context->readPixels(reinterpret_cast<unsigned char*>(pixels.data()), true);
    context->unlock();
    context->release();
    return pixels;
}

// The largest difference of any channel between two words.
inline int channelDistance(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int difference = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        largest = std::max(largest, difference);
    }
    return largest;
}

// Expects every pixel within tolerance per channel, naming the first that is not.
inline void expectPixelsNear(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected, int width,
    int tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        if (channelDistance(actual[i], expected[i]) > tolerance) {
            ADD_FAILURE() << "pixel (" << i % width << ", " << i / width << ") is " << std::hex << actual[i]
                          << ", expected " << expected[i];
            return;
        }
    }
}

} // namespace orvel::test
