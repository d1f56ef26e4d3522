#pragma once

#include "platform/linux/SDLGLContext.h"
#include "render/RenderContext.h"

#include <GL/gl.h>

namespace orvel {

// A context that draws where no window is: a framebuffer object of a given size whose colour
// is a rectangle texture of the shared group, in a context of its own on the shared
// context's hidden window. Lent and taken back by the offscreen pool, which alone deletes it.
class OffscreenContext final : public RenderContext {
public:
    // The size is clamped to what the driver can draw into, at least 1 x 1.
    OffscreenContext(int width, int height);
    ~OffscreenContext() override;

    // Binds the framebuffer; after the context was lent, also sets up pixel coordinates with
    // y down over the whole size, blending off, no scissor, and replacing texture colours.
    void lock() override;
    bool tryLock() override;
    void unlock() override;

    // Gives the context back to the pool.
    void release();
    // Makes the drawn image the bound rectangle texture of the context being drawn.
    void beginUse();
    void finishUse();
    // width x height canvas words; rows bottom first, or top first with flip. With the
    // context locked.
    void readPixels(unsigned char* destination, bool flip);
    void updateTimeStamp(bool now);
    // Whether it was given back 10 seconds ago or more.
    bool expired() const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasFramebuffer() const { return m_framebuffer != 0; }

    // The clock of the time stamps; tests put their own.
    static double (*clock)();

private:
    friend class OffscreenContextPool;

    void setUp();

    double m_lastRelease { -1.0 };
    int m_width { 0 };
    int m_height { 0 };
    SDL_GLContext m_context { nullptr };
    SDLGLContext m_native;
    GLuint m_framebuffer { 0 };
    GLuint m_colorTexture { 0 };
    bool m_needsSetup { true };
};

} // namespace orvel
