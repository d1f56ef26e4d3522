/*
 * Switches which OpenGL context the calling thread draws with and fills the gl table with the
 * driver's functions. Every SDL call goes through the library object that sdl() returns. A context
 * has to be current before loadGLFunctions runs, and the table has to be filled before anything
 * draws through it.
 */
#include "platform/linux/SDLGLContext.h"

#include "platform/linux/SdlLibrary.h"
#include "render/GLFunctions.h"

#include <cstdio>

namespace orvel {

void SDLGLContext::makeCurrent()
{
    // Both have to match: the same context may be current on another window, and drawing would
    // then land there.
    if (sdl().SDL_GL_GetCurrentContext() == m_context && sdl().SDL_GL_GetCurrentWindow() == m_window)
        return;
    sdl().SDL_GL_MakeCurrent(m_window, m_context);
}

void SDLGLContext::releaseCurrent()
{
    // A null context detaches whatever is current on this thread, even if it is another object's.
    // Another thread can take a context only after this.
    sdl().SDL_GL_MakeCurrent(m_window, nullptr);
}

int SDLGLContext::virtualScreen() const
{
    // Without a window the answer is -1, negative like SDL's own failure result.
    return m_window ? sdl().SDL_GetWindowDisplayIndex(m_window) : -1;
}

namespace {

template<typename Function> bool loadEntry(Function& entry, const char* name)
{
    void* address = sdl().SDL_GL_GetProcAddress(name);
    if (!address) {
        std::fprintf(stderr, "Orvel - GL Error: no entry point %s at %s:%d\n", name, __FILE__, __LINE__);
        // The entry is left untouched, so it keeps what the table held before.
        return false;
    }
    entry = reinterpret_cast<Function>(address);
    return true;
}

} // namespace

bool loadGLFunctions()
{
    bool complete = true;
    // loadEntry stands left of && so that it runs even after a failure. The other way round, the
    // first missing name would leave all later entries unloaded.
    auto load = [&complete](auto& entry, const char* name) { complete = loadEntry(entry, name) && complete; };
    load(gl.begin, "glBegin");
    load(gl.end, "glEnd");
    load(gl.vertex3f, "glVertex3f");
    load(gl.color4f, "glColor4f");
    load(gl.secondaryColor3f, "glSecondaryColor3f");
    load(gl.texCoord2f, "glTexCoord2f");
    load(gl.enable, "glEnable");
    load(gl.disable, "glDisable");
    load(gl.blendFunc, "glBlendFunc");
    load(gl.viewport, "glViewport");
    load(gl.scissor, "glScissor");
    load(gl.clear, "glClear");
    load(gl.clearColor, "glClearColor");
    load(gl.matrixMode, "glMatrixMode");
    load(gl.loadMatrixf, "glLoadMatrixf");
    load(gl.loadIdentity, "glLoadIdentity");
    load(gl.pushMatrix, "glPushMatrix");
    load(gl.popMatrix, "glPopMatrix");
    load(gl.ortho, "glOrtho");
    load(gl.getIntegerv, "glGetIntegerv");
    load(gl.getString, "glGetString");
    load(gl.finish, "glFinish");
    load(gl.flush, "glFlush");
    load(gl.genTextures, "glGenTextures");
    load(gl.deleteTextures, "glDeleteTextures");
    load(gl.bindTexture, "glBindTexture");
    load(gl.texImage2D, "glTexImage2D");
    load(gl.texSubImage2D, "glTexSubImage2D");
    load(gl.texParameteri, "glTexParameteri");
    load(gl.texEnvi, "glTexEnvi");
    load(gl.pixelStorei, "glPixelStorei");
    load(gl.readPixels, "glReadPixels");
    load(gl.genFramebuffers, "glGenFramebuffers");
    load(gl.deleteFramebuffers, "glDeleteFramebuffers");
    load(gl.bindFramebuffer, "glBindFramebuffer");
    load(gl.framebufferTexture2D, "glFramebufferTexture2D");
    load(gl.checkFramebufferStatus, "glCheckFramebufferStatus");
    return complete;
}

} // namespace orvel
