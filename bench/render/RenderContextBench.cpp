// Drawing canvases through the render context against plain texture uploads of the same data.
#include "platform/linux/OffscreenContext.h"
#include "platform/linux/SharedContext.h"
#include "render/Canvas.h"
#include "render/GLFunctions.h"
#include "render/RepresentationSource.h"

#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace orvel;

namespace {

// At 256 x 256 pixels of four bytes, the 500 canvases hold 125 MiB, which is what a pass with
// uploads has to move.
constexpr int canvasCount = 500;
constexpr int side = 256;
// Drawn as a grid of thumbnails, as the preview grid does: rasterising stays small beside the
// uploads being measured.
constexpr int columns = 25;
constexpr int cell = 32;
constexpr int targetWidth = columns * cell;
// The division comes first and drops a remainder: 500 / 25 = 20 full rows, times 32 gives a height
// of 640. A count that is not a multiple of the columns would leave its last row outside the
// target.
constexpr int targetHeight = canvasCount / columns * cell;
const Color white { 1, 1, 1, 1 };
const Color nothingAdded { 0, -1, -1, -1 };

// The state all benchmarks here share. When available is false, target is null and canvases is
// empty, so a benchmark checks it before anything else.
struct Scene {
    std::unique_ptr<OffscreenContext> target;
    std::vector<std::unique_ptr<Canvas>> canvases;
    bool available = false;

    Scene()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SharedContext::sharedContext()->hasOpenGL())
            return;
        available = true;
        target = std::make_unique<OffscreenContext>(targetWidth, targetHeight);
        uint32_t state = 1;
        for (int i = 0; i < canvasCount; ++i) {
            auto canvas = std::make_unique<Canvas>();
            canvas->setSize(side, side);
            uint32_t* pixels = canvas->lockPixels(false);
            for (int p = 0; p < side * side; ++p) {
                state = state * 1664525u + 1013904223u;
                // Full alpha in the top byte makes every pixel opaque. The generator runs on from
                // canvas to canvas, so their contents differ.
                pixels[p] = state | 0xFF000000u;
            }
            canvas->unlockPixels();
            canvases.push_back(std::move(canvas));
        }
    }

    // Locks the target and sets one unit per pixel over the 800 x 640 area. Each call needs a
    // matching end(), which gives up the lock.
    void begin()
    {
        target->lock();
        target->prepareRenderContext({});
        target->prepareOrthoFor2DClip({ 0, 0, float(targetWidth), float(targetHeight) });
    }

    void end()
    {
        // llvmpipe draws lazily: the frame counts once it is done.
        gl.finish();
        target->unlock();
    }

    void drawAll()
    {
        for (int i = 0; i < canvasCount; ++i)
            target->drawCanvas(canvases[i].get(), cellX(i), cellY(i), 0, cell, cell, white, nothingAdded, TransformNone,
                0, 0, 0, false);
    }

    // Canvas 27 lands in column 27 % 25 = 2 and row 27 / 25 = 1, so its corner is at (64, 32).
    static float cellX(int i) { return float(i % columns * cell); }
    static float cellY(int i) { return float(i / columns * cell); }

    // Drops the textures but not the pixels, so that the next drawAll() has to upload every canvas
    // again.
    void forgetTextures()
    {
        for (auto& canvas : canvases)
            canvas->representationSource()->deleteRepresentations();
    }
};

Scene& scene()
{
    // Built on first use, which each benchmark does ahead of its timed loop, and never deleted, so
    // no destructor touches OpenGL while the program exits.
    static auto* shared = new Scene;
    return *shared;
}

// Draws the texture already bound to the target, in white so that its colours are not tinted. The
// first row uploaded falls on the edge at y, the last on the edge at y + cell.
void quad(GLenum target, float x, float y)
{
    gl.enable(target);
    gl.color4f(1, 1, 1, 1);
    gl.begin(GL_QUADS);
    gl.texCoord2f(0, 1);
    gl.vertex3f(x, y + cell, 0);
    gl.texCoord2f(1, 1);
    gl.vertex3f(x + cell, y + cell, 0);
    gl.texCoord2f(1, 0);
    gl.vertex3f(x + cell, y, 0);
    gl.texCoord2f(0, 0);
    gl.vertex3f(x, y, 0);
    gl.end();
    gl.disable(target);
}

// Every canvas drawn once, its texture made and uploaded on the way.
void BM_DrawCanvasesFirstPass(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.available) {
        state.SkipWithError("no OpenGL");
        return;
    }
    for (auto _ : state) {
        // Only the deletion is left out of the time; the uploads, the drawing and the wait in
        // end() all count.
        state.PauseTiming();
        s.forgetTextures();
        state.ResumeTiming();
        s.begin();
        s.drawAll();
        s.end();
    }
    state.SetItemsProcessed(state.iterations() * canvasCount);
}
BENCHMARK(BM_DrawCanvasesFirstPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same data through glTexImage2D and one textured quad per canvas, in the drawing context.
void BM_PlainTexImageAndQuad(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.available) {
        state.SkipWithError("no OpenGL");
        return;
    }
    std::vector<GLuint> names(canvasCount);
    for (auto _ : state) {
        s.begin();
        gl.genTextures(canvasCount, names.data());
        for (int i = 0; i < canvasCount; ++i) {
            const uint32_t* pixels = s.canvases[i]->lockPixels(true);
            gl.bindTexture(GL_TEXTURE_2D, names[i]);
            // The default minifying filter expects mipmaps, and only level 0 is uploaded; without
            // this line the texture would be incomplete and would not be sampled.
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // This format and type read each word as 0xAARRGGBB, the layout the scene filled in.
            // OpenGL has taken its copy when the call returns, so the pixels can be unlocked
            // straight after.
            gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
            s.canvases[i]->unlockPixels();
            quad(GL_TEXTURE_2D, Scene::cellX(i), Scene::cellY(i));
        }
        s.end();
        state.PauseTiming();
        // end() has released the target, so it is locked again for the deletion. The finish keeps
        // that work out of the next timed pass, and without the deletion every iteration would
        // leave another 500 textures behind.
        s.target->lock();
        gl.deleteTextures(canvasCount, names.data());
        gl.finish();
        s.target->unlock();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * canvasCount);
}
BENCHMARK(BM_PlainTexImageAndQuad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every canvas drawn again, unchanged: no upload.
void BM_DrawCanvasesAgain(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.available) {
        state.SkipWithError("no OpenGL");
        return;
    }
    // An untimed pass makes the textures first, so the loop measures plain redrawing whichever
    // benchmarks ran earlier.
    s.begin();
    s.drawAll();
    s.end();
    for (auto _ : state) {
        s.begin();
        s.drawAll();
        s.end();
    }
    state.SetItemsProcessed(state.iterations() * canvasCount);
}
BENCHMARK(BM_DrawCanvasesAgain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
