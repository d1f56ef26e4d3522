/*
 * Manages a pixel array together with the representations made from it. The lock depth and the
 * modified flag are changed only under the pixel lock, which lets nested accesses end in a single
 * update at the outermost unlock. The same lock covers the replacement of the array and the
 * pointer to the next pass.
 */
#include "render/Canvas.h"

#include "core/BufferMemory.h"
#include "core/String.h"
#include "render/RepresentationSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace orvel {

namespace {

class CanvasFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Canvas; }
};

CanvasFactory canvasFactory { "canvas", Canvas::classTypeAsID() };

// Widened before multiplying, as the byte count can exceed 32 bits. Allocation and release both
// use it, so their sizes agree.
size_t pixelBytes(int32_t width, int32_t height) { return size_t(width) * size_t(height) * sizeof(uint32_t); }

} // namespace

Canvas::Canvas()
    : m_repSource(std::make_unique<RepresentationSource>())
{
}

// Delegating first makes the object complete, so the destructor still runs if a later step throws.
Canvas::Canvas(Canvas* source)
    : Canvas()
{
    if (!source)
        return;
    setSize(source->width(), source->height());
    // One and Zero with every channel enabled replace the new, uninitialised pixels outright.
    drawFull(source, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
}

Canvas::~Canvas()
{
    if (m_nextPass)
        m_nextPass->release();
    // The representations go before the pixels they were made from.
    m_repSource.reset();
    // The size is computed from width and height, which must therefore still describe this array.
    freeBufferBytes(m_pixels, pixelBytes(width(), height()));
}

void Canvas::setSize(int32_t newWidth, int32_t newHeight)
{
    if (newWidth == width() && newHeight == height())
        return;
    if (newWidth < 0 || newHeight < 0)
        newWidth = newHeight = 0;
    {
        std::lock_guard guard(m_pixelLock);
        // The old array goes before the new one is requested, so the two never exist together.
        // Width and height still hold the old size here.
        freeBufferBytes(m_pixels, pixelBytes(width(), height()));
        m_pixels = static_cast<uint32_t*>(allocateBufferBytes(pixelBytes(newWidth, newHeight)));
        // Keeps the rule that a canvas without an array has both sides zero, on which the bounds
        // checks rely.
        if (!m_pixels)
            newWidth = newHeight = 0;
        m_width.store(newWidth, std::memory_order_relaxed);
        m_height.store(newHeight, std::memory_order_relaxed);
    }
    // Outside the pixel lock: deleting representations takes the drawing locks, inside which a
    // texture upload takes the pixel lock.
    m_repSource->deleteRepresentations();
}

uint32_t* Canvas::lockPixels(bool readOnly)
{
    m_pixelLock.lock();
    ++m_lockDepth;
    // Set at any depth, so a write nested inside a read-only lock still triggers the update at the
    // outermost unlock.
    if (!readOnly)
        m_pixelsModified = true;
    return m_pixels;
}

void Canvas::unlockPixels()
{
    if (--m_lockDepth == 0 && m_pixelsModified) {
        // Runs before the lock is released, so no other thread can change the pixels between the
        // update and the reset of the flag.
        m_repSource->updateRepresentations();
        m_pixelsModified = false;
    }
    m_pixelLock.unlock();
}

Color Canvas::readColor(int32_t x, int32_t y)
{
    Color color;
    // Locked for writing: like hasAlpha(), reading counts as a change of the canvas.
    const uint32_t* pixels = lockPixels(false);
    // On an empty canvas the test fails for every x and y, so the null array is never indexed.
    if (x >= 0 && y >= 0 && x < width() && y < height())
        color = Color::fromPixelWord(pixels[ptrdiff_t(y) * width() + x]);
    unlockPixels();
    return color;
}

void Canvas::writeColor(int32_t x, int32_t y, Color color)
{
    uint32_t word = color.pixelWord();
    uint32_t* pixels = lockPixels(false);
    if (x >= 0 && y >= 0 && x < width() && y < height())
        pixels[ptrdiff_t(y) * width() + x] = word;
    unlockPixels();
}

bool Canvas::hasAlpha()
{
    const uint32_t* pixels = lockPixels(false);
    size_t count = size_t(width()) * size_t(height());
    // Stops at the first pixel with alpha below 255; an empty canvas gives false.
    bool found = std::any_of(pixels, pixels + count, [](uint32_t word) { return (word >> 24) < 255; });
    unlockPixels();
    return found;
}

void Canvas::flipEndian()
{
    uint32_t* pixels = lockPixels(false);
    size_t count = size_t(width()) * size_t(height());
    for (size_t i = 0; i < count; ++i)
        pixels[i] = __builtin_bswap32(pixels[i]);
    unlockPixels();
}

RepresentationSource* Canvas::representationSource() { return m_repSource.get(); }

void Canvas::setNextPassCanvas(Canvas* next)
{
    std::lock_guard guard(m_pixelLock);
    // Retained before the old one is released, so setting the same canvas again can't destroy it.
    if (next)
        next->retain();
    if (m_nextPass)
        m_nextPass->release();
    m_nextPass = next;
}

Canvas* Canvas::nextPassCanvas()
{
    std::lock_guard guard(m_pixelLock);
    // Retaining under the lock keeps another thread from replacing and releasing the canvas before
    // the caller owns a reference.
    if (m_nextPass)
        m_nextPass->retain();
    return m_nextPass;
}

// Copies size and pixels only; the tint, the hint and the pass chain keep their defaults.
Object* Canvas::clone() const
{
    auto* copy = new Canvas;
    std::lock_guard guard(m_pixelLock);
    // The copy is new and has no representations, so resizing it here cannot meet the drawing locks.
    copy->setSize(width(), height());
    uint32_t* target = copy->lockPixels(false);
    // The target is null if the copy's allocation failed, and the copy is then returned empty.
    if (target && m_pixels)
        std::memcpy(target, m_pixels, size_t(width()) * size_t(height()) * sizeof(uint32_t));
    copy->unlockPixels();
    return copy;
}

String Canvas::asString() const
{
    // Two 11-character numbers, the fixed text and the terminator need 33 bytes at most.
    char text[48];
    std::snprintf(text, sizeof text, "Canvas (%dx%d)", width(), height());
    return text;
}

String Canvas::typeAsString() const { return classTypeAsString(); }

ObjectTypeID Canvas::typeAsID() const { return classTypeAsID(); }

String Canvas::classTypeAsString() { return "canvas"; }

} // namespace orvel
