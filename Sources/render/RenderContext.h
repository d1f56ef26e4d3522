#pragma once

#include "core/Lock.h"
#include "core/Rectangle.h"
#include "render/BlendFunc.h"
#include "render/BoxCornerStyle.h"
#include "render/Color.h"
#include "render/Matrix.h"
#include "render/RepresentationContext.h"
#include "render/SimpleRenderTransform.h"
#include "render/TextLayout.h"

#include <cstdint>

namespace orvel {

class Canvas;
class Font;
class NativeGLContext;
class String;

// Bits of the buffers that clear() empties.
enum RenderBuffer : int {
    ColorBuffer = 1,
    DepthBuffer = 2,
};

// How the dotted separator lines fade.
enum GradientDotLineType : int {
    // From the first colour to the second over the first half, and back over the second.
    DotLineFadeInOut = 0,
    // From the first colour to the second over the first 80 percent, then the second colour.
    DotLineFadeLong = 1,
    // The same over the first 20 percent.
    DotLineFadeShort = 2,
};

// 2D drawing on one OpenGL context: every window is one, so are the hidden shared context and
// the offscreen contexts. After the 2D set-up x grows to the right and y downwards, in pixels;
// lines and outlines are one-pixel quads covering the pixel right of and below a coordinate.
//
// Every GL call lies between lock() and unlock(). Locking takes the process's drawing lock,
// then this context's representation lock, then the context's own lock, always in that order,
// and makes the context current; contexts entered inside each other form one stack, so that
// leaving the inner one makes the outer one current again, and leaving the outermost makes no
// context current.
//
// The viewport, the scissor box and the blend factors are cached: setting the same value
// twice costs no GL call.
class RenderContext : public RepresentationContext {
public:
    RenderContext();
    ~RenderContext() override;

    void lock() override;
    void unlock() override;
    // False at once when another thread holds the drawing lock; otherwise as lock().
    virtual bool tryLock();

    virtual void setBounds(Rectangle bounds);
    virtual void setTransform(const Matrix& matrix);
    virtual void setProjection(const Matrix& matrix);
    virtual void setScissor(Rectangle scissor);
    virtual void setBlend(BlendFunc source, BlendFunc destination);
    // Does nothing while the scissor rectangle has no area.
    virtual void clear(int buffers, Color color);
    virtual bool isZeroToOneZMode() { return false; }

    virtual void drawGradientLine(float x1, float y1, float x2, float y2, Color first, Color second);
    virtual void drawLine(float x1, float y1, float x2, float y2, Color color);
    virtual void fillBox(Rectangle box, Color color);
    // The outline of the pixels from (left, top) to (right, bottom), both included.
    virtual void strokeBox(Rectangle box, Color color);
    // Draws the canvas stretched over (x, y)-(x + width, y + height): tint multiplies the
    // texture (the canvas's own tint replaces it), add is added to its colour channels (all
    // three negative: nothing is added), then the pass chain is drawn the same way.
    virtual void drawCanvas(Canvas* canvas, float x, float y, float z, float width, float height, Color tint,
        Color add, SimpleRenderTransform transform, float centerX, float centerY, float angle, bool nearest);
    // The same with four colours each, for the corners top-left, top-right, bottom-right and
    // bottom-left of the drawn quad; the canvas's tint does not apply.
    virtual void drawCanvas(Canvas* canvas, float x, float y, float z, float width, float height,
        const Color* tints, const Color* adds, SimpleRenderTransform transform, float centerX, float centerY,
        float angle, bool nearest);

    // Rounded boxes and dotted lines (RenderContextShapes.cpp).
    virtual void drawRoundBox(Rectangle box, Color color, BoxCornerStyle topLeft, BoxCornerStyle topRight,
        BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft);
    virtual void strokeRoundBox(Rectangle box, Color color, BoxCornerStyle topLeft, BoxCornerStyle topRight,
        BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft);
    virtual void drawGradientBox(Rectangle box, Color topLeft, Color topRight, Color bottomRight, Color bottomLeft);
    virtual void drawGradientRoundBox(Rectangle box, Color colorTopLeft, Color colorTopRight,
        Color colorBottomRight, Color colorBottomLeft, BoxCornerStyle topLeft, BoxCornerStyle topRight,
        BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft);
    virtual void drawHGradientDotLine(float x1, float x2, float y, Color first, Color second, GradientDotLineType type);
    virtual void drawVGradientDotLine(float y1, float y2, float x, Color first, Color second, GradientDotLineType type);
    // The sunken field behind text inputs, in the palette's colours.
    virtual void drawUIRoundShadowFilled(Rectangle box);
    // An outline without its bottom edge whose sides fade out downwards.
    virtual void strokeRoundTopBoxWithDownGradient(Rectangle box, Color color, BoxCornerStyle topLeft,
        BoxCornerStyle topRight, BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft);

    // Draws a cached caption of the text tinted with color, x being its left edge, centre or
    // right edge by the alignment; cut to width with an ellipsis by the clip mode. Answers the
    // text's width in pixels.
    virtual int drawText(const String& text, Font* font, int width, float x, float y, float z, Color color,
        TextAlignement alignement, TextClipMode clip, TextWrap wrap);

    virtual int getVirtualScreenID();
    virtual int maxPO2TextureSize();
    virtual void notifyReset() { }

    // Per frame: the next setScissor() reaches GL whatever it is given.
    virtual void prepareRenderContext(Rectangle);
    // Pixel coordinates over the whole of area, origin at its top left, y down.
    virtual void prepareOrthoFor2DClip(Rectangle area);
    // Only the scissor: area in window coordinates (y down) of a window windowHeight high.
    virtual void prepareBackground2DClip(Rectangle area, float, float windowHeight);
    // The view's own coordinates for a view at frame (window coordinates), touching only clip.
    virtual void prepare2DClip(Rectangle frame, Rectangle clip, float windowHeight);
    // Reads the driver's version and extensions; the owner calls it once the native context is set.
    virtual void initCaps();
    // The context that holds the textures of canvases: the shared one unless told otherwise.
    virtual RenderContext* dataRepresentationContext();

    NativeGLContext* nativeContext() const { return m_nativeContext; }
    // Set by the owner; while it is null locking does nothing.
    void setNativeContext(NativeGLContext* context) { m_nativeContext = context; }

    bool isYDown() const { return m_yDown; }
    bool isGL12OrLater() const { return m_isGL12OrLater; }
    bool hasTextureRectangle() const { return m_hasTextureRectangle; }
    bool hasEdgeClamp() const { return m_hasEdgeClamp; }
    int clampMode() const { return m_clampMode; }
    int maxRectangleTextureSize() const { return m_maxRectangleTextureSize; }
    // Textures made for this context stay within size (also below the driver's limit).
    void limitMaxTextureSize(int size);
    void setUseSharedContextForData(bool use) { m_useSharedContextForData = use; }
    // For a context that only holds objects for its share group (the shared context): entered
    // inside another context of the group, it leaves that one current, since the objects made
    // or deleted there are the same. Every context of the process must then share with it.
    void setHoldsObjectsOnly(bool objectsOnly) { m_holdsObjectsOnly = objectsOnly; }

    // The process's drawing lock, taken first by every lock().
    static Lock& mainLock();
    // Whether a version text such as "2.1 Mesa 22.3.6" names OpenGL 1.2 or later.
    static bool versionIsAtLeast12(const char* version);

protected:
    // Blending and the scissor test off in GL and in the cache, the cached viewport
    // forgotten: for a context whose GL state someone else may have left behind.
    void resetCachedState();

    // Written by subclasses whose set-up leaves the projection y-down.
    bool m_yDown { false };

private:
    void enter();
    bool clearsAsBox(int buffers, Color color) const;
    void fillScissorBox(Color color);
    void drawCanvasPass(Canvas* canvas, float x, float y, float z, float width, float height, const Color* tints,
        const Color* adds, bool perCorner, SimpleRenderTransform transform, float centerX, float centerY, float angle,
        bool nearest);

    bool m_scissorEnabled { false };
    Rectangle m_scissor {};
    bool m_scissorEmpty { true };
    Rectangle m_bounds {};
    NativeGLContext* m_nativeContext { nullptr };
    // The context's own lock, taken inside the representation lock.
    Lock m_contextLock;
    bool m_hasTextureRectangle { false };
    bool m_hasClientStorage { false };
    bool m_hasPackedPixel { false };
    bool m_hasEdgeClamp { false };
    bool m_isGL12OrLater { false };
    int m_clampMode { 0x812F };
    int m_maxTextureSize { 0 };
    int m_maxRectangleTextureSize { 0 };
    BlendFunc m_blendSource { BlendFunc::One };
    BlendFunc m_blendDestination { BlendFunc::Zero };
    bool m_useSharedContextForData { true };
    bool m_holdsObjectsOnly { false };
    // A software rasterizer keeps what each textured draw needs, its whole state included, until
    // the frame is flushed: a grid of hundreds of previews and captions held tens of MB. Flushed
    // every few such draws, it rasterizes them meanwhile and reuses that memory.
    static constexpr int texturedDrawsPerFlush = 4;
    bool m_flushesOften { false };
    int m_texturedDrawsSinceFlush { 0 };
};

// The process's shared context, made on first use by the platform's host.
RenderContext* mainSharedRenderContext();

// The colour at (x, y) interpolated bilinearly between the corner colours of box; points
// outside it extrapolate.
void findColorGrandientForXY(const Rectangle& box, const Color& topLeft, const Color& topRight,
    const Color& bottomRight, const Color& bottomLeft, float x, float y, Color& out);

} // namespace orvel
