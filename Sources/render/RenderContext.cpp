/*
 * Turns the toolkit's drawing calls into immediate-mode OpenGL and decides which context is
 * current on the calling thread. Apart from drawCanvasPass() creating a texture form, the drawing
 * and state methods take no lock, so callers put them between lock() and unlock(). Viewport,
 * scissor and blend are cached in members to skip repeated GL calls, and resetCachedState() brings
 * cache and GL back in step. The prepare methods set up clip and projection before views draw, and
 * canvases and text end in drawCanvasPass(), which finds or creates the texture form.
 */
#include "render/RenderContext.h"

#include "core/String.h"
#include "render/CaptionCache.h"
#include "render/Canvas.h"
#include "render/Font.h"
#include "render/GLCanvas.h"
#include "render/GLCanvasFinder.h"
#include "render/GLFunctions.h"
#include "render/NativeGLContext.h"
#include "render/RepresentationSource.h"

#include <GL/glext.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

namespace orvel {

namespace {

// The starting value for the std::min calls in initCaps(), so that whatever the driver reports
// wins.
constexpr int unlimitedSize = 0x7FFFFFFF;

// The contexts entered by the thread that holds the drawing lock, innermost last. One stack
// for the process, touched only under the drawing lock. Never destroyed: threads may still
// draw while static destructors run.
std::vector<RenderContext*>& enteredStack()
{
    static auto* stack = new std::vector<RenderContext*>;
    return *stack;
}

// Indexed by the numeric value of BlendFunc, so the order must match that enumeration.
constexpr GLenum blendFactors[blendFuncCount] = {
    GL_ZERO,
    GL_ONE,
    GL_DST_COLOR,
    GL_SRC_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_SRC_ALPHA_SATURATE,
};

GLenum glBlendFactor(BlendFunc factor)
{
    int index = int(factor);
    return index >= 0 && index < blendFuncCount ? blendFactors[index] : GL_ONE;
}

// GL keeps the current colour until the next call, so a colour has to be sent before the vertices
// it applies to.
void sendColor(const Color& color)
{
    gl.color4f(color.red, color.green, color.blue, color.alpha);
}

void sendVertex(float x, float y)
{
    gl.vertex3f(x, y, 0.0f);
}

bool contains(const char* text, const char* word)
{
    // A null text counts as not containing the word, which covers getString() giving nothing.
    return text && std::strstr(text, word);
}

const char* glText(GLenum name)
{
    return reinterpret_cast<const char*>(gl.getString(name));
}

// Mesa's rasterizers that run on the processor, by their renderer texts.
bool isSoftwareRasterizer(const char* renderer)
{
    return contains(renderer, "llvmpipe") || contains(renderer, "softpipe") || contains(renderer, "Software Rasterizer");
}

} // namespace

Lock& RenderContext::mainLock()
{
    static auto* lock = new Lock;
    return *lock;
}

RenderContext::RenderContext() = default;

RenderContext::~RenderContext()
{
    // The textures held here go while the native context still exists.
    deleteRepresentations();
}

// The locks are taken in a fixed order: the process-wide drawing lock, then the representation
// lock, then the context's own. Without a native context both lock() and unlock() do nothing, so
// the native context must not be set or cleared between the two.
void RenderContext::lock()
{
    if (!m_nativeContext)
        return;
    mainLock().lock();
    enter();
}

void RenderContext::enter()
{
    RepresentationContext::lock();
    m_contextLock.lock();
    auto& stack = enteredStack();
    // Switching contexts is costly (the driver flushes): a context that only holds shared
    // objects is not made current inside another context of its group.
    bool switches = stack.empty() || (stack.back() != this && !m_holdsObjectsOnly);
    if (switches)
        m_nativeContext->makeCurrent();
    // Pushed even when the context was not made current, because unlock() pops one entry for each
    // lock().
    stack.push_back(this);
}

void RenderContext::unlock()
{
    if (!m_nativeContext)
        return;
    // The stack and the current context are changed while the drawing lock is still held. When the
    // last entry goes, the native context is released, since GL lets a context be current on one
    // thread at a time and another thread may want it next. The locks are then given back in the
    // reverse order of taking.
    auto& stack = enteredStack();
    if (!stack.empty())
        stack.pop_back();
    // Making the outer context current again costs nothing when it still is.
    if (stack.empty())
        m_nativeContext->releaseCurrent();
    else if (stack.back() != this)
        stack.back()->m_nativeContext->makeCurrent();
    m_contextLock.unlock();
    RepresentationContext::unlock();
    mainLock().unlock();
}

// Returns false without a native context, where lock() returns silently. unlock() may follow only
// a true result, otherwise it would pop an entry and release locks that this call did not take.
bool RenderContext::tryLock()
{
    if (!m_nativeContext || !mainLock().tryLock())
        return false;
    // The inner locks are waited for: only the drawing lock is tried.
    enter();
    return true;
}

void RenderContext::setBounds(Rectangle bounds)
{
    if (bounds == m_bounds)
        return;
    // Origin and size are truncated separately: left 10.6 and right 20.4 give origin 10 and width
    // 9.
    gl.viewport(GLint(bounds.left), GLint(bounds.top), GLsizei(bounds.right - bounds.left),
        GLsizei(bounds.bottom - bounds.top));
    m_bounds = bounds;
}

void RenderContext::setTransform(const Matrix& matrix)
{
    gl.matrixMode(GL_MODELVIEW);
    gl.loadMatrixf(matrix.m);
}

void RenderContext::setProjection(const Matrix& matrix)
{
    gl.matrixMode(GL_PROJECTION);
    gl.loadMatrixf(matrix.m);
    // Tells whether y = 0 lands in the upper half of the viewport. prepareOrthoFor2DClip() sets
    // element 13 to 1, which gives true; an identity matrix has 0 there and gives false.
    m_yDown = matrix.m[13] > 0.0f;
}

void RenderContext::setScissor(Rectangle scissor)
{
    if (scissor == m_scissor)
        return;
    m_scissor = scissor;
    // The negated form also counts a reversed rectangle, or one with a NaN edge, as empty.
    m_scissorEmpty = !(scissor.left < scissor.right && scissor.top < scissor.bottom);
    if (!m_scissorEnabled) {
        gl.enable(GL_SCISSOR_TEST);
        m_scissorEnabled = true;
    }
    // An empty rectangle leaves GL's box as it was; clear() skips while it is empty.
    if (!m_scissorEmpty)
        gl.scissor(GLint(scissor.left), GLint(scissor.top), GLsizei(scissor.right - scissor.left),
            GLsizei(scissor.bottom - scissor.top));
}

void RenderContext::setBlend(BlendFunc source, BlendFunc destination)
{
    if (source == m_blendSource && destination == m_blendDestination)
        return;
    // One/Zero stores the source unchanged, so that pair stands for blending switched off.
    // GL_BLEND is toggled only on entering or leaving the pair; a change between two other pairs
    // sends just the factors.
    bool wasOff = m_blendSource == BlendFunc::One && m_blendDestination == BlendFunc::Zero;
    bool turnsOff = source == BlendFunc::One && destination == BlendFunc::Zero;
    if (wasOff)
        gl.enable(GL_BLEND);
    else if (turnsOff)
        gl.disable(GL_BLEND);
    m_blendSource = source;
    m_blendDestination = destination;
    gl.blendFunc(glBlendFactor(source), glBlendFactor(destination));
}

// Puts GL and the cached members into one known state, for use when GL may have been changed
// behind the cache. Blend factors need not be sent, as GL ignores them while blending is disabled.
// Because the scissor is marked empty, clear() does nothing until setScissor() receives a
// rectangle with an area.
void RenderContext::resetCachedState()
{
    gl.disable(GL_BLEND);
    gl.disable(GL_SCISSOR_TEST);
    m_blendSource = BlendFunc::One;
    m_blendDestination = BlendFunc::Zero;
    m_scissorEnabled = false;
    m_scissor = {};
    m_scissorEmpty = true;
    m_bounds = {};
}

// Whether a box in the colour leaves the pixels a clear would: an opaque colour under a blend
// that keeps the source as it is, and a scissor inside the viewport. A clear of the whole
// viewport stays one: that is GL's fast path.
bool RenderContext::clearsAsBox(int buffers, Color color) const
{
    if (buffers != ColorBuffer || color.alpha < 1.0f || m_scissor == m_bounds)
        return false;
    // With alpha 1, InvSrcAlpha is 0 and SrcAlpha is 1, so both accepted source factors leave
    // exactly the source colour.
    bool replaces = m_blendDestination == BlendFunc::Zero
        ? m_blendSource == BlendFunc::One
        : m_blendDestination == BlendFunc::InvSrcAlpha
            && (m_blendSource == BlendFunc::SrcAlpha || m_blendSource == BlendFunc::One);
    // GL's clear ignores the viewport, while a box ends at its edge. A scissor reaching outside
    // would therefore leave pixels that a clear covers.
    return replaces && m_scissor.left >= m_bounds.left && m_scissor.top >= m_bounds.top
        && m_scissor.right <= m_bounds.right && m_scissor.bottom <= m_bounds.bottom;
}

// The viewport's square in normalised coordinates, cut by the scissor.
void RenderContext::fillScissorBox(Color color)
{
    // With both matrices at identity, the box from -1 to 1 spans the whole viewport whatever
    // projection is loaded. Each pop acts on the stack of the selected mode, so the modelview
    // matrix is restored before the mode changes to projection. The method ends with GL_MODELVIEW
    // selected.
    gl.matrixMode(GL_PROJECTION);
    gl.pushMatrix();
    gl.loadIdentity();
    gl.matrixMode(GL_MODELVIEW);
    gl.pushMatrix();
    gl.loadIdentity();
    fillBox({ -1, -1, 1, 1 }, color);
    gl.popMatrix();
    gl.matrixMode(GL_PROJECTION);
    gl.popMatrix();
    gl.matrixMode(GL_MODELVIEW);
}

void RenderContext::clear(int buffers, Color color)
{
    if (m_scissorEmpty)
        return;
    // A clear cut by the scissor is a quad to Mesa, with shaders of its own that llvmpipe
    // compiles on first use: some 60 ms within a frame, while every thread that waits for the
    // frame waits too. A box takes the pipeline the views' own boxes have compiled.
    if (clearsAsBox(buffers, color)) {
        fillScissorBox(color);
        return;
    }
    if (buffers & ColorBuffer) {
        gl.clearColor(color.red, color.green, color.blue, color.alpha);
        // Colour and depth go in a single call when both are asked for. A value with neither bit
        // clears nothing.
        gl.clear(GL_COLOR_BUFFER_BIT | ((buffers & DepthBuffer) ? GL_DEPTH_BUFFER_BIT : 0));
    } else if (buffers & DepthBuffer) {
        gl.clear(GL_DEPTH_BUFFER_BIT);
    }
}

void RenderContext::drawLine(float x1, float y1, float x2, float y2, Color color)
{
    // Horizontal and vertical lines are drawn as boxes one unit thick, growing down or to the
    // right: (0, 5) to (10, 5) covers x 0 to 10 and y 5 to 6. The comparison is exact, so a slight
    // slant already takes the GL_LINES branch. Two equal points give a box of no width, which
    // draws nothing.
    if (y1 == y2) {
        gl.begin(GL_POLYGON);
        sendColor(color);
        sendVertex(x1, y1);
        sendVertex(x2, y1);
        sendVertex(x2, y1 + 1);
        sendVertex(x1, y1 + 1);
    } else if (x1 == x2) {
        gl.begin(GL_POLYGON);
        sendColor(color);
        sendVertex(x1, y1);
        sendVertex(x1 + 1, y1);
        sendVertex(x1 + 1, y2);
        sendVertex(x1, y2);
    } else {
        gl.begin(GL_LINES);
        sendColor(color);
        sendVertex(x1, y1);
        sendVertex(x2, y2);
    }
    gl.end();
}

void RenderContext::drawGradientLine(float x1, float y1, float x2, float y2, Color first, Color second)
{
    if (y1 == y2) {
        // The vertex order differs from drawLine() so that both vertices of one end follow each
        // other and share a colour; GL blends between the ends.
        gl.begin(GL_POLYGON);
        sendColor(first);
        sendVertex(x1, y1 + 1);
        sendVertex(x1, y1);
        sendColor(second);
        sendVertex(x2, y1);
        sendVertex(x2, y1 + 1);
    } else if (x1 == x2) {
        gl.begin(GL_POLYGON);
        sendColor(first);
        sendVertex(x1, y1);
        sendVertex(x1 + 1, y1);
        sendColor(second);
        sendVertex(x1 + 1, y2);
        sendVertex(x1, y2);
    } else {
        gl.begin(GL_LINES);
        sendColor(first);
        sendVertex(x1, y1);
        sendColor(second);
        sendVertex(x2, y2);
    }
    gl.end();
}

void RenderContext::fillBox(Rectangle box, Color color)
{
    gl.begin(GL_POLYGON);
    sendColor(color);
    sendVertex(box.left, box.top);
    sendVertex(box.right, box.top);
    sendVertex(box.right, box.bottom);
    sendVertex(box.left, box.bottom);
    gl.end();
}

void RenderContext::strokeBox(Rectangle box, Color color)
{
    // The four strips meet without overlapping, so a translucent colour is not applied twice at
    // the corners. For a box 0, 0, 10, 10 the top covers x 1 to 10, the left y 0 to 10, the bottom
    // x 0 to 10 at y 10 to 11, and the right y 0 to 11 at x 10 to 11. The outline therefore
    // reaches one unit past the right and bottom edges.
    drawLine(box.left + 1, box.top, box.right, box.top, color);
    drawLine(box.left, box.bottom, box.right, box.bottom, color);
    drawLine(box.left, box.top, box.left, box.bottom, color);
    drawLine(box.right, box.top, box.right, box.bottom + 1, color);
}

void RenderContext::drawGradientBox(Rectangle box, Color topLeft, Color topRight, Color bottomRight, Color bottomLeft)
{
    gl.begin(GL_POLYGON);
    sendColor(topLeft);
    sendVertex(box.left, box.top);
    sendColor(topRight);
    sendVertex(box.right, box.top);
    sendColor(bottomRight);
    sendVertex(box.right, box.bottom);
    sendColor(bottomLeft);
    sendVertex(box.left, box.bottom);
    gl.end();
}

void RenderContext::drawCanvas(Canvas* canvas, float x, float y, float z, float width, float height, Color tint,
    Color add, SimpleRenderTransform transform, float centerX, float centerY, float angle, bool nearest)
{
    if (!canvas)
        return;
    // The canvas's own pass colour replaces the tint for this pass alone: the recursion below
    // hands on the original tint. The chain ends at the first canvas without a next pass, and each
    // next canvas is released once its passes are drawn.
    Color passTint = canvas->passColor ? *canvas->passColor : tint;
    drawCanvasPass(canvas, x, y, z, width, height, &passTint, &add, false, transform, centerX, centerY, angle, nearest);
    if (Canvas* next = canvas->nextPassCanvas()) {
        drawCanvas(next, x, y, z, width, height, tint, add, transform, centerX, centerY, angle, nearest);
        next->release();
    }
}

void RenderContext::drawCanvas(Canvas* canvas, float x, float y, float z, float width, float height,
    const Color* tints, const Color* adds, SimpleRenderTransform transform, float centerX, float centerY,
    float angle, bool nearest)
{
    if (!canvas)
        return;
    // Here the colours are per-corner arrays, announced by the true flag, and passColor is not
    // consulted.
    drawCanvasPass(canvas, x, y, z, width, height, tints, adds, true, transform, centerX, centerY, angle, nearest);
    if (Canvas* next = canvas->nextPassCanvas()) {
        drawCanvas(next, x, y, z, width, height, tints, adds, transform, centerX, centerY, angle, nearest);
        next->release();
    }
}

void RenderContext::drawCanvasPass(Canvas* canvas, float x, float y, float z, float width, float height,
    const Color* tints, const Color* adds, bool perCorner, SimpleRenderTransform transform, float centerX,
    float centerY, float angle, bool nearest)
{
    RenderContext* data = dataRepresentationContext();
    GLCanvasFinder finder;
    // The cast is unchecked and the finder accepts the first form offered, so the data context
    // must hold nothing but GLCanvas forms for a canvas's source.
    auto* form = static_cast<GLCanvas*>(canvas->representationSource()->representation(data, &finder));
    if (!form) {
        // A new form belongs to the data context, so that context is locked while the form is
        // built. The drawing itself goes to this context, which may be a different one.
        data->lock();
        form = new GLCanvas(canvas, data);
        data->unlock();
    } else {
        form->prepare();
    }
    form->draw(this, x, y, z, width, height, tints, adds, perCorner, transform, centerX, centerY, angle, nearest);
    // The counter advances only where m_flushesOften is set, so other renderers never get this
    // extra flush.
    if (m_flushesOften && ++m_texturedDrawsSinceFlush >= texturedDrawsPerFlush) {
        m_texturedDrawsSinceFlush = 0;
        gl.flush();
    }
}

int RenderContext::drawText(const String& text, Font* font, int width, float x, float y, float z, Color color,
    TextAlignement alignement, TextClipMode clip, TextWrap wrap)
{
    // Without a font nothing can be measured, so the text stays uncut even in ellipsis mode.
    String shown = clip == TextClipMode::Ellipsis && font ? font->stringForWidth(text, width) : text;
    int32_t textWidth = 0;
    Canvas* caption = CaptionToCanvas(shown, font, wrap, alignement, width, true, true, &textWidth);
    if (!caption)
        return textWidth;
    float left = x;
    bool known = true;
    switch (alignement) {
    case TextAlignement::Left:
        break;
    case TextAlignement::Centered:
        // x is the centre here, and the result is cut to a whole number: x 100 with a text width
        // of 31 gives 84.5, then 84. Right alignment treats x as the right edge and gives 69.
        left = float(int(double(x) - 0.5 * double(textWidth)));
        break;
    case TextAlignement::Right:
        left = float(int(x - float(textWidth)));
        break;
    default:
        // An unknown alignment draws nothing, yet the caption is still released and the width
        // returned.
        known = false;
    }
    if (known)
        drawCanvas(caption, left, y, z, float(caption->width()), float(caption->height()), color, { 0, 0, 0, 0 },
            TransformNone, 0, 0, 0, false);
    caption->release();
    return textWidth;
}

int RenderContext::getVirtualScreenID()
{
    return m_nativeContext ? m_nativeContext->virtualScreen() : -1;
}

int RenderContext::maxPO2TextureSize()
{
    // 0 means that the driver has not been asked, so the first call needs a current context.
    if (m_maxTextureSize == 0) {
        GLint size = 0;
        gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        m_maxTextureSize = size;
    }
    return m_maxTextureSize;
}

void RenderContext::limitMaxTextureSize(int size)
{
    // A limit set before any query becomes the stored size itself, and maxPO2TextureSize() then no
    // longer asks the driver. initCaps() still lowers it if the driver allows less: a limit of
    // 1024 against a driver's 16384 stays 1024.
    m_maxTextureSize = m_maxTextureSize == 0 ? size : std::min(m_maxTextureSize, size);
}

void RenderContext::prepareRenderContext(Rectangle)
{
    // Makes the cached scissor differ from ordinary clips, so the next setScissor() is not skipped
    // as a repeat. GL itself is not touched.
    m_scissor = { -1.0f, -1.0f, -1.0f, -1.0f };
}

// Maps coordinates relative to the area's top-left corner onto the viewport, with y growing
// downwards. At a width of 200, x = 50 gives 0.01 * 50 - 1 = -0.5. The area needs a width and a
// height, as both are divisors.
void RenderContext::prepareOrthoFor2DClip(Rectangle area)
{
    setBounds(area);
    setTransform(Matrix::identity());
    float width = area.right - area.left;
    float height = area.bottom - area.top;
    Matrix projection;
    projection.kind = Matrix::Orthographic;
    projection.m[0] = 2.0f / width;
    projection.m[5] = -2.0f / height;
    projection.m[10] = 1.0f;
    projection.m[12] = -1.0f;
    projection.m[13] = 1.0f;
    projection.m[14] = -0.0f;
    projection.m[15] = 1.0f;
    setProjection(projection);
}

void RenderContext::prepareBackground2DClip(Rectangle area, float, float windowHeight)
{
    // GL counts y from the bottom of the window. With a window height of 600, an area from 10 to
    // 110 becomes 490 to 590, with the smaller value still in top as setScissor() expects.
    setScissor({ area.left, windowHeight - area.bottom, area.right, windowHeight - area.top });
}

void RenderContext::prepare2DClip(Rectangle frame, Rectangle clip, float windowHeight)
{
    // The clip's edges in the frame's own coordinates, so a view draws relative to its frame
    // however much of it is visible. They are cut to whole numbers and must still differ
    // afterwards, because their differences are divisors below.
    float left = float(int(clip.left - frame.left));
    float top = float(int(clip.top - frame.top));
    float right = float(int(clip.right - frame.left));
    float bottom = float(int(clip.bottom - frame.top));
    Rectangle flipped { clip.left, windowHeight - clip.bottom, clip.right, windowHeight - clip.top };
    // Scissor and viewport get the same rectangle, so clear() finds them equal and uses GL's own
    // clear.
    setScissor(flipped);
    setBounds(flipped);
    setTransform(Matrix::identity());
    Matrix projection;
    projection.kind = Matrix::Orthographic;
    // With a frame at 100 and a clip from 120 to 220, left is 20 and right 120. Elements 0 and 12
    // are then 0.02 and -1.4, which send x = 20 to -1 and x = 120 to 1.
    projection.m[0] = 2.0f / (right - left);
    projection.m[5] = 2.0f / (top - bottom);
    projection.m[10] = 1.0f;
    projection.m[12] = -(right + left) / (right - left);
    projection.m[13] = (top + bottom) / (bottom - top);
    projection.m[14] = -0.0f;
    projection.m[15] = 1.0f;
    setProjection(projection);
}

bool RenderContext::versionIsAtLeast12(const char* version)
{
    if (!version)
        return false;
    // The number is the leading run of digits and points ("4.5 (Compatibility Profile) Mesa").
    size_t length = 0;
    // The cast is needed because std::isdigit is undefined for negative char values.
    while (length < 32 && version[length] && (std::isdigit(static_cast<unsigned char>(version[length])) || version[length] == '.'))
        ++length;
    const char* end = version + length;
    int major = 0;
    int minor = 0;
    auto [afterMajor, majorError] = std::from_chars(version, end, major);
    if (majorError != std::errc())
        return false;
    // A failed parse leaves minor at 0, so "1" counts as 1.0 and is refused, while "1.2.3" reads
    // as 1 and 2 and passes.
    if (afterMajor < end && *afterMajor == '.')
        std::from_chars(afterMajor + 1, end, minor);
    return major > 1 || (major == 1 && minor >= 2);
}

// Asks the driver once for its abilities and limits, under lock() because the queries need a
// current context.
void RenderContext::initCaps()
{
    lock();
    m_hasTextureRectangle = m_hasClientStorage = m_hasPackedPixel = m_hasEdgeClamp = m_isGL12OrLater = true;
    // Keeps a limit that limitMaxTextureSize() set earlier; 0 would otherwise win the std::min
    // below.
    m_maxTextureSize = m_maxTextureSize == 0 ? unlimitedSize : m_maxTextureSize;
    m_maxRectangleTextureSize = unlimitedSize;
    const char* version = glText(GL_VERSION);
    const char* extensions = glText(GL_EXTENSIONS);
    // Mesa names rectangle textures after the ARB; the enums are the same.
    m_hasTextureRectangle
        = contains(extensions, "GL_EXT_texture_rectangle") || contains(extensions, "GL_ARB_texture_rectangle");
    m_hasClientStorage = contains(extensions, "GL_APPLE_client_storage");
    m_hasPackedPixel = contains(extensions, "GL_APPLE_packed_pixel");
    m_hasEdgeClamp = contains(extensions, "GL_SGIS_texture_edge_clamp");
    m_isGL12OrLater = versionIsAtLeast12(version);
    m_flushesOften = isSoftwareRasterizer(glText(GL_RENDERER));
    GLint size = 0;
    gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    m_maxTextureSize = std::min(m_maxTextureSize, int(size));
    // Asked only with the extension present, since GL rejects the enum otherwise. Without it the
    // rectangle limit stays at unlimitedSize and says nothing about support.
    if (m_hasTextureRectangle) {
        size = 0;
        gl.getIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &size);
        m_maxRectangleTextureSize = std::min(m_maxRectangleTextureSize, int(size));
    }
    // GL_CLAMP_TO_EDGE is core from OpenGL 1.2. The fallback GL_CLAMP can mix the border colour
    // into edge texels under linear filtering.
    m_clampMode = m_isGL12OrLater || m_hasEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    unlock();
}

RenderContext* RenderContext::dataRepresentationContext()
{
    return m_useSharedContextForData ? mainSharedRenderContext() : this;
}

void findColorGrandientForXY(const Rectangle& box, const Color& topLeft, const Color& topRight,
    const Color& bottomRight, const Color& bottomLeft, float x, float y, Color& out)
{
    float width = box.right - box.left;
    float height = box.bottom - box.top;
    // A box without width or height has one colour across that direction.
    float u = width != 0.0f ? (x - box.left) / width : 0.0f;
    float v = height != 0.0f ? (y - box.top) / height : 0.0f;
    // Interpolates along the top and bottom edges, then between them. With tl 0, tr 1, br 0, bl 1,
    // u 0.25 and v 0.5, top is 0.25, bottom 0.75 and the result 0.5. Nothing is clamped, so a
    // point outside the box extrapolates.
    auto mix = [u, v](float tl, float tr, float br, float bl) {
        float top = (1 - u) * tl + u * tr;
        float bottom = (1 - u) * bl + u * br;
        return (1 - v) * top + v * bottom;
    };
    // Each channel is computed from that channel alone, so out may be the same object as one of
    // the corner colours.
    out.alpha = mix(topLeft.alpha, topRight.alpha, bottomRight.alpha, bottomLeft.alpha);
    out.red = mix(topLeft.red, topRight.red, bottomRight.red, bottomLeft.red);
    out.green = mix(topLeft.green, topRight.green, bottomRight.green, bottomLeft.green);
    out.blue = mix(topLeft.blue, topRight.blue, bottomRight.blue, bottomLeft.blue);
}

} // namespace orvel
