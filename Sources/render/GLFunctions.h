#pragma once

#include <GL/gl.h>

namespace orvel {

// Every OpenGL entry point the framework calls, in one table. The platform's host fills it
// from the driver once a context exists. Tests may put counting wrappers in front of single
// entries.
struct GLFunctions {
    // Immediate mode
    void (*begin)(GLenum mode);
    void (*end)();
    void (*vertex3f)(GLfloat x, GLfloat y, GLfloat z);
    void (*color4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void (*secondaryColor3f)(GLfloat red, GLfloat green, GLfloat blue);
    void (*texCoord2f)(GLfloat s, GLfloat t);

    // State
    void (*enable)(GLenum capability);
    void (*disable)(GLenum capability);
    void (*blendFunc)(GLenum source, GLenum destination);
    void (*viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*scissor)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*clear)(GLbitfield buffers);
    void (*clearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void (*matrixMode)(GLenum mode);
    void (*loadMatrixf)(const GLfloat* matrix);
    void (*loadIdentity)();
    void (*pushMatrix)();
    void (*popMatrix)();
    void (*ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near, GLdouble far);
    void (*getIntegerv)(GLenum name, GLint* values);
    const GLubyte* (*getString)(GLenum name);
    void (*finish)();
    void (*flush)();

    // Textures and pixel transfer
    void (*genTextures)(GLsizei count, GLuint* names);
    void (*deleteTextures)(GLsizei count, const GLuint* names);
    void (*bindTexture)(GLenum target, GLuint name);
    void (*texImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
        GLenum format, GLenum type, const void* pixels);
    void (*texSubImage2D)(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
        GLenum type, const void* pixels);
    void (*texParameteri)(GLenum target, GLenum name, GLint value);
    void (*texEnvi)(GLenum target, GLenum name, GLint value);
    void (*pixelStorei)(GLenum name, GLint value);
    void (*readPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);

    // Framebuffer objects (the offscreen contexts draw into one)
    void (*genFramebuffers)(GLsizei count, GLuint* names);
    void (*deleteFramebuffers)(GLsizei count, const GLuint* names);
    void (*bindFramebuffer)(GLenum target, GLuint name);
    void (*framebufferTexture2D)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level);
    GLenum (*checkFramebufferStatus)(GLenum target);
};

// The process's table: constant-initialised, usable before any constructor runs; its entries do
// nothing until the host has loaded the driver's.
extern GLFunctions gl;

} // namespace orvel
