/*
 * Defines the process-wide table gl and fills it with functions that do nothing, so a call through
 * it is valid before a driver is loaded. Callers reach GL through the table's pointers, so
 * replacing an entry redirects later calls made through it. Stubs with an output or a result still
 * give a definite value: zeros or a null string.
 */
#include "render/GLFunctions.h"

namespace orvel {

namespace {

// Until the host has loaded the driver's entry points, calls do what GL does without a
// current context: nothing.
namespace stub {
void begin(GLenum) { }
void end() { }
void vertex3f(GLfloat, GLfloat, GLfloat) { }
void color4f(GLfloat, GLfloat, GLfloat, GLfloat) { }
void secondaryColor3f(GLfloat, GLfloat, GLfloat) { }
void texCoord2f(GLfloat, GLfloat) { }
void enable(GLenum) { }
void disable(GLenum) { }
void blendFunc(GLenum, GLenum) { }
void viewport(GLint, GLint, GLsizei, GLsizei) { }
void scissor(GLint, GLint, GLsizei, GLsizei) { }
void clear(GLbitfield) { }
void clearColor(GLfloat, GLfloat, GLfloat, GLfloat) { }
void matrixMode(GLenum) { }
void loadMatrixf(const GLfloat*) { }
void loadIdentity() { }
void pushMatrix() { }
void popMatrix() { }
void ortho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) { }
// Stores 0, which RenderContext::maxPO2TextureSize() also takes as "not asked yet", so it queries
// again on its next call.
void getIntegerv(GLenum, GLint* values) { *values = 0; }
const GLubyte* getString(GLenum) { return nullptr; }
void finish() { }
void flush() { }
void genTextures(GLsizei count, GLuint* names)
{
    // GL never generates the texture name 0 and ignores it on deletion, so names obtained here can
    // go to a real driver's delete later.
    for (GLsizei i = 0; i < count; ++i)
        names[i] = 0;
}
void deleteTextures(GLsizei, const GLuint*) { }
void bindTexture(GLenum, GLuint) { }
void texImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) { }
void texSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) { }
void texParameteri(GLenum, GLenum, GLint) { }
void texEnvi(GLenum, GLenum, GLint) { }
void pixelStorei(GLenum, GLint) { }
void readPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) { }
void genFramebuffers(GLsizei count, GLuint* names)
{
    for (GLsizei i = 0; i < count; ++i)
        names[i] = 0;
}
void deleteFramebuffers(GLsizei, const GLuint*) { }
void bindFramebuffer(GLenum, GLuint) { }
void framebufferTexture2D(GLenum, GLenum, GLenum, GLuint, GLint) { }
// 0 is not GL_FRAMEBUFFER_COMPLETE, so a caller that compares with that constant sees an
// incomplete framebuffer.
GLenum checkFramebufferStatus(GLenum) { return 0; }
} // namespace stub

} // namespace

// The initialiser is positional and must follow the member order of GLFunctions. Neighbours with
// equal signatures, such as enable and disable, would swap without a compile error.
GLFunctions gl {
    stub::begin,
    stub::end,
    stub::vertex3f,
    stub::color4f,
    stub::secondaryColor3f,
    stub::texCoord2f,
    stub::enable,
    stub::disable,
    stub::blendFunc,
    stub::viewport,
    stub::scissor,
    stub::clear,
    stub::clearColor,
    stub::matrixMode,
    stub::loadMatrixf,
    stub::loadIdentity,
    stub::pushMatrix,
    stub::popMatrix,
    stub::ortho,
    stub::getIntegerv,
    stub::getString,
    stub::finish,
    stub::flush,
    stub::genTextures,
    stub::deleteTextures,
    stub::bindTexture,
    stub::texImage2D,
    stub::texSubImage2D,
    stub::texParameteri,
    stub::texEnvi,
    stub::pixelStorei,
    stub::readPixels,
    stub::genFramebuffers,
    stub::deleteFramebuffers,
    stub::bindFramebuffer,
    stub::framebufferTexture2D,
    stub::checkFramebufferStatus,
};

} // namespace orvel
