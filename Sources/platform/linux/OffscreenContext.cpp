/*
 * Owns a GL context that shares textures with the shared context and draws into a framebuffer
 * backed by a rectangle texture. The constructor builds both; after that a borrower draws between
 * lock() and unlock(), and another context of the group can show the image between beginUse() and
 * finishUse(). The first lock() after each lending resets the drawing state through m_needsSetup.
 * release() hands the object to the pool, which uses the time stamp kept here to decide when to
 * delete it.
 */
#include "platform/linux/OffscreenContext.h"

#include "core/Timer.h"
#include "platform/linux/OffscreenContextPool.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/SharedContext.h"
#include "render/GLFunctions.h"

#include <GL/glext.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvel {

namespace {

constexpr double idleLifetime = 10.0;
// Must stay above idleLifetime, or a context released with `now` would not count as expired at
// once.
constexpr double longAgo = 1000.0;

} // namespace

double (*OffscreenContext::clock)() = Timer::timeStamp;

// Without OpenGL, or when no context can be made, the object still exists with its size set, but
// has no native context and no framebuffer; hasFramebuffer() tells the difference.
OffscreenContext::OffscreenContext(int width, int height)
{
    SharedContext* shared = SharedContext::sharedContext();
    GLint maxViewport[2] = { 0, 0 };
    shared->lock();
    gl.getIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    shared->unlock();
    // The colour is a rectangle texture: it limits the size too.
    int maxWidth = std::min(int(maxViewport[0]), shared->maxRectangleTextureSize());
    int maxHeight = std::min(int(maxViewport[1]), shared->maxRectangleTextureSize());
    // With a limit of 16384, a request for 20000 x 0 becomes 16384 x 1.
    m_width = std::max(std::min(maxWidth, width), 1);
    m_height = std::max(std::min(maxHeight, height), 1);
    if (!shared->hasOpenGL())
        return;

    // The new context is made and set up with the shared one entered, so that it shares its
    // objects and nothing else runs GL meanwhile.
    shared->lock();
    sdl().SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    m_context = sdl().SDL_GL_CreateContext(shared->hiddenWindow());
    // The attribute is global to SDL and would apply to contexts made later, so it is put back
    // before the result is even checked.
    sdl().SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!m_context) {
        std::fprintf(stderr, "Orvel - GL Error: %s at %s:%d\n", sdl().SDL_GetError(), __FILE__, __LINE__);
        shared->unlock();
        return;
    }
    // SDL leaves the new context current after making it. That matters for the framebuffer, since
    // GL does not share framebuffers between contexts; the texture is shared.
    gl.genTextures(1, &m_colorTexture);
    gl.bindTexture(GL_TEXTURE_RECTANGLE_ARB, m_colorTexture);
    gl.texParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.texImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, m_width, m_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
        nullptr);
    gl.bindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    gl.genFramebuffers(1, &m_framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE_ARB, m_colorTexture, 0);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, "Orvel - GL Error: %s at %s:%d\n", "incomplete framebuffer", __FILE__, __LINE__);
    shared->unlock();

    m_native = SDLGLContext(shared->hiddenWindow(), m_context);
    setNativeContext(&m_native);
    initCaps();
}

// The framebuffer name is valid only in this context, so the GL objects go while it is locked. The
// native pointer is cleared before SDL destroys the context behind it.
OffscreenContext::~OffscreenContext()
{
    if (!m_context)
        return;
    RenderContext::lock();
    gl.deleteFramebuffers(1, &m_framebuffer);
    gl.deleteTextures(1, &m_colorTexture);
    RenderContext::unlock();
    std::lock_guard guard(mainLock());
    setNativeContext(nullptr);
    sdl().SDL_GL_DeleteContext(m_context);
}

// Without a native context the base lock is still held on return, so unlock() must follow in that
// case too.
void OffscreenContext::lock()
{
    RenderContext::lock();
    if (!nativeContext())
        return;
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (m_needsSetup)
        setUp();
}

bool OffscreenContext::tryLock()
{
    if (!RenderContext::tryLock())
        return false;
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

void OffscreenContext::unlock()
{
    // What was drawn becomes visible to the other contexts that use the image.
    if (nativeContext())
        gl.flush();
    RenderContext::unlock();
}

void OffscreenContext::setUp()
{
    // The previous borrower's blending and scissor go too, with the cached values, so that
    // the next setBlend() or setScissor() reaches GL.
    resetCachedState();
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    setBounds({ 0, 0, float(m_width), float(m_height) });
    gl.matrixMode(GL_MODELVIEW);
    gl.loadIdentity();
    gl.matrixMode(GL_PROJECTION);
    gl.loadIdentity();
    // Bottom and top are swapped to turn y down: y = 0 lands on the upper edge and y = m_height on
    // the lower one.
    gl.ortho(0, m_width, m_height, 0, -1, 1);
    m_yDown = true;
    m_needsSetup = false;
}

void OffscreenContext::release()
{
    // Not released as `now`, so the context stays available for another borrower of the same size
    // until it expires.
    OffscreenContextPool::sharedPool()->releaseOffscreenContext(this, false);
}

void OffscreenContext::beginUse()
{
    gl.bindTexture(GL_TEXTURE_RECTANGLE_ARB, m_colorTexture);
    gl.texParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.enable(GL_TEXTURE_RECTANGLE_ARB);
}

void OffscreenContext::finishUse()
{
    // Only the texture target is switched off; the texture stays bound.
    gl.disable(GL_TEXTURE_RECTANGLE_ARB);
}

// `destination` must hold width * height * 4 bytes. GL delivers the bottom row first, so a flip
// reads into a scratch buffer and copies the rows in reverse: with 3 rows, row 0 comes from GL row
// 2.
void OffscreenContext::readPixels(unsigned char* destination, bool flip)
{
    gl.flush();
    size_t rowBytes = size_t(m_width) * 4;
    std::unique_ptr<unsigned char[]> flipped;
    unsigned char* target = destination;
    if (flip) {
        flipped = std::make_unique<unsigned char[]>(rowBytes * m_height);
        target = flipped.get();
    }
    // Pack settings persist in the context; these make the rows follow each other without gaps, as
    // rowBytes assumes.
    gl.pixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.pixelStorei(GL_PACK_SKIP_PIXELS, 0);
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.readPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, target);
    if (flip) {
        for (int row = 0; row < m_height; ++row)
            std::memcpy(destination + row * rowBytes, target + (m_height - 1 - row) * rowBytes, rowBytes);
    }
}

void OffscreenContext::updateTimeStamp(bool now)
{
    // Released at clock 50, the context expires at 60; with `now` the stamp is -950 and it has
    // expired already.
    m_lastRelease = clock() - (now ? longAgo : 0.0);
}

bool OffscreenContext::expired() const
{
    return clock() - m_lastRelease >= idleLifetime;
}

} // namespace orvel
