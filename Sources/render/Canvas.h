#pragma once

#include "core/Lock.h"
#include "core/Object.h"
#include "core/Rectangle.h"
#include "render/BlendFunc.h"
#include "render/BoxCornerStyle.h"
#include "render/Color.h"
#include "render/SimpleRenderTransform.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace orvel {

class RepresentationSource;

// The framework's image: width x height 32-bit pixels alpha<<24 | red<<16 | green<<8 | blue,
// straight alpha, rows top to bottom, stride equal to the width.
//
// Any thread may fill a canvas while another draws it: every pixel access lies between
// lockPixels() and unlockPixels(). The outermost unlock after a write marks the representations
// (the textures made from it) for an update.
//
// Lock order: a texture upload takes the pixel lock inside the drawing locks, and resizing
// deletes representations, which takes the drawing locks. So setSize() must never be called
// while this thread holds the canvas's pixel lock: read the size, resize, then lock and fill.
class Canvas : public Object {
public:
    Canvas();
    // A copy of the source's size and pixels; no pass chain, tint or hint.
    explicit Canvas(Canvas* source);
    ~Canvas() override;

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Width and height may be read without the lock; they are stable while the caller holds it.
    int32_t width() const { return m_width.load(std::memory_order_relaxed); }
    int32_t height() const { return m_height.load(std::memory_order_relaxed); }
    bool isEmpty() const { return width() == 0; }

    // A new, uninitialised pixel array; the content is not kept. A negative side, a zero side
    // or a failed allocation gives an empty canvas. A real change deletes the representations.
    virtual void setSize(int32_t width, int32_t height);
    virtual void clear(Color color);
    // Outside the canvas: transparent black.
    virtual Color readColor(int32_t x, int32_t y);
    virtual void writeColor(int32_t x, int32_t y, Color color);

    // Drawing (CanvasDrawing.cpp, CanvasShapes.cpp, CanvasColorPicker.cpp).
    virtual void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Color color);
    virtual void drawRect(Rectangle rect, Color color);
    virtual void drawRoundBox(Rectangle rect, Color color, BoxCornerStyle topLeft, BoxCornerStyle topRight,
        BoxCornerStyle bottomRight, BoxCornerStyle bottomLeft);
    virtual void drawColorWheel();
    virtual void drawFull(
        Canvas* source, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask);
    virtual void draw(Canvas* source, Rectangle srcRect, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor,
        uint32_t channelMask);
    // The part srcRect of the source scaled into dstRect, nearest pixel.
    virtual void draw(Canvas* source, Rectangle srcRect, Rectangle dstRect, BlendFunc srcFactor, BlendFunc dstFactor,
        uint32_t channelMask);
    virtual void draw(
        Canvas* source, Rectangle dstRect, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask);
    // Scales the whole source onto the whole canvas, averaging when shrinking and interpolating
    // when enlarging. False when the working memory cannot be allocated or the source is empty.
    virtual bool drawAntiAliasedScaled(Canvas* source);
    // The saturation-brightness square of one hue in degrees.
    virtual void drawHSBSquare(double hue);

    // Transforms and scaling (CanvasTransforms.cpp, CanvasScaling.cpp). This canvas receives the
    // result and takes its size from it; the source must be another canvas.
    virtual void produce90Rotated(Canvas* source);
    virtual void produce90CCRotated(Canvas* source);
    virtual void produceFlippedX(Canvas* source);
    virtual void produceFlippedY(Canvas* source);
    virtual void produceAntialiasedPropScaled(Canvas* source, int32_t maxWidth, int32_t maxHeight);
    virtual void producePropScaled(Canvas* source, int32_t maxWidth, int32_t maxHeight);
    // Values outside the eight orientations change nothing.
    virtual void produceTransformed(SimpleRenderTransform transform, Canvas* source);

    // A null rectangle stands for the whole canvas.
    virtual void fill(Color color, Rectangle* rect, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask);
    virtual void fillAlpha(uint8_t alpha, Rectangle* rect);

    // The pixel array (null when empty) with the pixel lock held; with readOnly false the
    // canvas counts as modified. Locks nest.
    virtual uint32_t* lockPixels(bool readOnly);
    virtual void unlockPixels();

    virtual RepresentationSource* representationSource();
    // Retains next (null ends the chain) and releases the previous one.
    virtual void setNextPassCanvas(Canvas* next);
    // Retained for the caller, who releases it; null at the end of the chain.
    virtual Canvas* nextPassCanvas();

    // Reverses the bytes of every word, for pixels that arrived in the other byte order.
    virtual void flipEndian();
    // Every channel p becomes p x c / 255 with the colour's matching channel c.
    virtual void modulate(Color color);
    // Whether any pixel is not opaque.
    virtual bool hasAlpha();

    // The size given by fitting a source into a box with its proportions kept.
    static void fitProportionally(int32_t sourceWidth, int32_t sourceHeight, int32_t maxWidth, int32_t maxHeight,
        int32_t& fittedWidth, int32_t& fittedHeight);

    // Reading refuses sizes beyond these (the result is an empty canvas), so that a damaged
    // file cannot ask for gigabytes.
    static constexpr int32_t maxStoredSide = 65535;
    static constexpr int64_t maxStoredPixels = int64_t(1) << 28;

    Object* clone() const override;
    // Binary: reserved 0, width, height, representation hint, then the pixels as a compressed
    // Data block (bytes blue, green, red, alpha). XML: a "canvas" element around a dictionary
    // of "data", "height", "repHint" and "width".
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    // "Canvas (640x480)".
    String asString() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("CANV"); }

    // The tint with which a render context draws this canvas: a palette colour, not owned, set
    // directly. The software operations ignore it and the pass chain.
    const Color* passColor { nullptr };
    // Stored and serialised; nothing reads it.
    int32_t repHint { 0 };

private:
    void copyPixelsFrom(Canvas* source);
    void serializeBinary(Stream&) const;
    void serializeXML(Stream&) const;
    void deserializeBinary(Stream&);
    void deserializeXML(Stream&);
    // Resizes to a stored size, refusing absurd ones; true when the canvas has that size.
    bool setStoredSize(int64_t width, int64_t height);

    std::unique_ptr<RepresentationSource> m_repSource;
    std::atomic<int32_t> m_width { 0 };
    std::atomic<int32_t> m_height { 0 };
    uint32_t* m_pixels { nullptr };
    mutable Lock m_pixelLock;
    int32_t m_lockDepth { 0 };
    bool m_pixelsModified { false };
    Canvas* m_nextPass { nullptr };
};

} // namespace orvel
