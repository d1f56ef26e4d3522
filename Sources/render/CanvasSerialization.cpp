#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/Stream.h"
#include "render/Canvas.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

namespace orvel {

namespace {

// The stored pixel bytes are the words little-endian (blue, green, red, alpha) on every host.
constexpr bool hostIsLittleEndian = std::endian::native == std::endian::little;

void swapWords(uint32_t* words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        words[i] = __builtin_bswap32(words[i]);
}

// The pixels of a stored size, or -1 when a side is negative or beyond the largest stored one.
int64_t storedPixelCount(int64_t width, int64_t height)
{
    if (width < 0 || height < 0 || width > Canvas::maxStoredSide || height > Canvas::maxStoredSide)
        return -1;
    return width * height;
}

void writeText(Stream& stream, const char* text) { stream.write(text, static_cast<long long>(std::strlen(text))); }

} // namespace

void Canvas::serialize(Stream& stream) const
{
    if (stream.mode == StreamModeBinary)
        serializeBinary(stream);
    else if (stream.mode == StreamModeXML)
        serializeXML(stream);
}

void Canvas::serializeBinary(Stream& stream) const
{
    std::lock_guard guard(m_pixelLock);
    stream << int32_t(0) << width() << height() << repHint;
    size_t count = size_t(width()) * size_t(height());
    std::vector<uint32_t> swapped;
    const uint32_t* stored = m_pixels;
    if (!hostIsLittleEndian && count > 0) {
        swapped.assign(m_pixels, m_pixels + count);
        swapWords(swapped.data(), count);
        stored = swapped.data();
    }
    // Wrapped, not copied.
    Data pixels(stored, (long long)(count * sizeof(uint32_t)), true);
    pixels.compressOnSerialize = true;
    // Previews are written by the thousand as they are made: the pixel coder, not zlib.
    pixels.pixelRowBytes = (long long)width() * (long long)sizeof(uint32_t);
    pixels.serialize(stream);
}

void Canvas::serializeXML(Stream& stream) const
{
    std::lock_guard guard(m_pixelLock);
    size_t count = size_t(width()) * size_t(height());
    std::vector<uint32_t> swapped;
    const uint32_t* stored = m_pixels;
    if (!hostIsLittleEndian && count > 0) {
        swapped.assign(m_pixels, m_pixels + count);
        swapWords(swapped.data(), count);
        stored = swapped.data();
    }
    auto* pixels = new Data(stored, (long long)(count * sizeof(uint32_t)), true);
    pixels->compressOnSerialize = true;

    Dictionary payload;
    payload.setObject("width", new Integer(width()));
    payload.setObject("height", new Integer(height()));
    payload.setObject("repHint", new Integer(repHint));
    payload.setObject("data", pixels);

    stream.writeXMLIndent();
    writeText(stream, "<canvas>\n");
    ++stream.xmlDepth;
    payload.serialize(stream);
    --stream.xmlDepth;
    stream.writeXMLIndent();
    writeText(stream, "</canvas>\n");
}

void Canvas::deserialize(Stream& stream)
{
    if (stream.mode == StreamModeBinary)
        deserializeBinary(stream);
    else if (stream.mode == StreamModeXML)
        deserializeXML(stream);
}

bool Canvas::setStoredSize(int64_t storedWidth, int64_t storedHeight)
{
    bool sane = storedWidth >= 0 && storedHeight >= 0 && storedWidth <= maxStoredSide && storedHeight <= maxStoredSide
        && storedWidth * storedHeight <= maxStoredPixels;
    if (!sane) {
        setSize(0, 0);
        return false;
    }
    setSize(int32_t(storedWidth), int32_t(storedHeight));
    return width() == storedWidth && height() == storedHeight;
}

void Canvas::deserializeBinary(Stream& stream)
{
    int32_t reserved = 0, storedWidth = 0, storedHeight = 0, storedHint = 0;
    stream >> reserved >> storedWidth >> storedHeight >> storedHint;
    if (stream.hasFailed())
        return;
    repHint = storedHint;

    // The block is read before the canvas is sized: a size is trusted only when the stored
    // pixels are really there, so a few crafted bytes cannot make it allocate what they declare.
    Data block;
    block.deserialize(stream);
    if (stream.hasFailed())
        return;
    int64_t count = storedPixelCount(storedWidth, storedHeight);
    bool whole = count >= 0 && block.size() == count * int64_t(sizeof(uint32_t));
    // Resized before the pixel lock is taken (see setSize).
    if (!whole || !setStoredSize(storedWidth, storedHeight)) {
        setSize(0, 0);
        return;
    }
    if (count == 0)
        return;
    uint32_t* pixels = lockPixels(false);
    std::memcpy(pixels, block.bytes(), size_t(count) * sizeof(uint32_t));
    if (!hostIsLittleEndian)
        swapWords(pixels, size_t(count));
    unlockPixels();
}

void Canvas::deserializeXML(Stream& stream)
{
    Dictionary payload;
    // The opening "canvas" tag, then the elements up to the closing one.
    stream.findNextXMLBlockType(true);
    while (!stream.hasFailed()) {
        long long before = stream.position();
        String tag = stream.findNextXMLBlockType(false);
        if (tag.isEmpty())
            break;
        if (tag == "/canvas") {
            stream.findNextXMLBlockType(true);
            break;
        }
        if (tag == "dictionary")
            payload.deserialize(stream);
        else
            stream.findNextXMLBlockType(true);
        if (stream.position() == before)
            break;
    }

    int64_t storedWidth = payload.objectAsLongInt("width", 0);
    int64_t storedHeight = payload.objectAsLongInt("height", 0);
    repHint = int32_t(std::clamp<int64_t>(payload.objectAsLongInt("repHint", 0), INT32_MIN, INT32_MAX));
    // Sized only when the block holds exactly the declared pixels, as in the binary form.
    Object* stored = payload.object("data");
    auto* data = dynamic_cast<Data*>(stored);
    int64_t count = storedPixelCount(storedWidth, storedHeight);
    bool whole = data && count >= 0 && data->size() == count * int64_t(sizeof(uint32_t));
    if (!whole || !setStoredSize(storedWidth, storedHeight)) {
        setSize(0, 0);
    } else if (count > 0) {
        uint32_t* pixels = lockPixels(false);
        std::memcpy(pixels, data->bytes(), size_t(count) * sizeof(uint32_t));
        if (!hostIsLittleEndian)
            swapWords(pixels, size_t(count));
        unlockPixels();
    }
    if (stored)
        stored->release();
}

} // namespace orvel
