#include "core/BufferedStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvel {

namespace {

// The small transfers of the typed values are copied as one unit.
void copyBytes(void* to, const void* from, long long count)
{
    switch (count) {
    case 1:
        std::memcpy(to, from, 1);
        break;
    case 2:
        std::memcpy(to, from, 2);
        break;
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    default:
        std::memcpy(to, from, size_t(count));
    }
}

constexpr long long fallbackBufferSize = 1024;

} // namespace

BufferedStream::~BufferedStream()
{
    releaseBuffer();
}

void BufferedStream::releaseBuffer()
{
    delete[] m_buffer;
    m_buffer = nullptr;
}

void BufferedStream::flushBuffer()
{
    if (!hasBuffer() || !m_bufferDirty)
        return;
    setPositionDirect(m_bufferStart, StreamFromStart);
    if (writeDirect(m_buffer, windowLength()) != windowLength())
        markFailed();
    m_bufferDirty = false;
}

void BufferedStream::stream2Buffer(long long position, bool noRead)
{
    if (!hasBuffer())
        return;
    flushBuffer();
    m_bufferStart = position;
    m_bufferEnd = std::max(position, std::min(position + m_bufferSize, sizeDirect()));
    m_bufferOffset = 0;
    if (windowLength() == 0 || noRead)
        return;
    setPositionDirect(m_bufferStart, StreamFromStart);
    long long length = windowLength();
    long long got = readDirect(m_buffer, length);
    if (got != length) {
        // Bytes that could not be read are not part of the window: flushing them would write
        // stale memory over the file.
        markFailed();
        m_bufferEnd = m_bufferStart + std::clamp(got, 0LL, length);
    }
}

void BufferedStream::emptyWindowAt(long long position)
{
    flushBuffer();
    m_bufferStart = position;
    m_bufferEnd = position;
    m_bufferOffset = 0;
}

void BufferedStream::extendWindowTo(long long end)
{
    if (end <= m_bufferEnd)
        return;
    std::memset(m_buffer + windowLength(), 0, size_t(end - m_bufferEnd));
    m_bufferEnd = end;
}

long long BufferedStream::position() const
{
    return hasBuffer() ? m_bufferStart + m_bufferOffset : positionDirect();
}

long long BufferedStream::size() const
{
    // Only a dirty window holds bytes the storage lacks; a clean one may lie past the end after
    // a seek or a read there, which does not make the data any longer.
    return hasBuffer() && m_bufferDirty ? std::max(sizeDirect(), m_bufferEnd) : sizeDirect();
}

void BufferedStream::setPosition(long long offset, StreamRelative relative)
{
    if (!hasBuffer()) {
        setPositionDirect(offset, relative);
        return;
    }
    long long target = 0;
    switch (relative) {
    case StreamFromStart:
        target = offset;
        break;
    case StreamFromEnd:
        target = size() - offset;
        break;
    case StreamFromCurrent:
        target = position() + offset;
        break;
    default:
        return;
    }
    // Beyond the end is allowed (a write there leaves a gap); before the start is not.
    target = std::max(target, 0LL);
    if (windowLength() > 0 && target >= m_bufferStart && target <= m_bufferEnd) {
        m_bufferOffset = target - m_bufferStart;
        return;
    }
    // The window is filled by the next access, not here: a read of a buffer's worth or more
    // then goes straight into the caller's memory, and a seek that is followed by another seek
    // costs nothing.
    emptyWindowAt(target);
}

long long BufferedStream::read(void* bytes, long long count)
{
    if (count <= 0)
        return 0;
    if (!hasBuffer())
        return readDirect(bytes, count);

    long long start = position();
    // A seek leaves the window empty; a small read fills it here, once.
    if (windowLength() == 0 && count < m_bufferSize)
        stream2Buffer(start, false);
    if (start + count <= m_bufferEnd && windowLength() > 0) {
        copyBytes(bytes, m_buffer + m_bufferOffset, count);
        m_bufferOffset += count;
        return count;
    }

    // A read of a buffer's worth or more gains nothing from the window: it goes straight into
    // the caller's memory, and the next window is filled only when something reads from it.
    if (count >= m_bufferSize) {
        flushBuffer();
        setPositionDirect(start, StreamFromStart);
        long long got = readDirect(bytes, count);
        emptyWindowAt(start + count);
        return got;
    }

    // The position moves on by the whole count, also past the end of the data.
    long long available = std::clamp(size() - start, 0LL, count);
    auto* to = static_cast<uint8_t*>(bytes);
    long long at = start;
    for (long long left = count; left > 0;) {
        long long chunk = std::min(left, m_bufferSize);
        stream2Buffer(at, false);
        std::memcpy(to, m_buffer, size_t(std::clamp(windowLength(), 0LL, chunk)));
        to += chunk;
        at += chunk;
        left -= chunk;
    }
    m_bufferOffset = at - m_bufferStart;
    return available;
}

long long BufferedStream::write(const void* bytes, long long count)
{
    if (count <= 0)
        return 0;
    if (!hasBuffer())
        return writeDirect(bytes, count);

    // As for reads: a buffer's worth or more goes straight from the caller's memory, after the
    // dirty window; the window then holds nothing that the write could have made stale.
    if (count >= m_bufferSize) {
        long long start = position();
        flushBuffer();
        setPositionDirect(start, StreamFromStart);
        long long put = writeDirect(bytes, count);
        if (put != count)
            markFailed();
        emptyWindowAt(start + count);
        return put;
    }
    if (windowLength() == 0)
        stream2Buffer(position(), false);

    if (m_bufferOffset + count <= m_bufferSize) {
        long long start = position();
        extendWindowTo(start);
        copyBytes(m_buffer + m_bufferOffset, bytes, count);
        m_bufferOffset += count;
        m_bufferDirty = true;
        m_bufferEnd = std::max(m_bufferEnd, start + count);
        return count;
    }

    auto* from = static_cast<const uint8_t*>(bytes);
    long long at = position();
    for (long long left = count; left > 0;) {
        long long chunk = std::min(left, m_bufferSize);
        // A chunk that fills the whole window need not read the bytes it replaces; a shorter
        // one must, so that the bytes after it stay valid.
        stream2Buffer(at, chunk == m_bufferSize);
        std::memcpy(m_buffer, from, size_t(chunk));
        m_bufferDirty = true;
        from += chunk;
        at += chunk;
        left -= chunk;
        m_bufferEnd = std::max(m_bufferEnd, at);
    }
    m_bufferOffset = at - m_bufferStart;
    return count;
}

void BufferedStream::setSize(long long size)
{
    size = std::max(size, 0LL);
    if (!hasBuffer()) {
        setSizeDirect(size);
        return;
    }
    if (size < this->size()) {
        long long remembered = position();
        flushBuffer();
        setSizeDirect(size);
        stream2Buffer(std::min(remembered, size), false);
        return;
    }
    if (windowLength() == 0)
        stream2Buffer(position(), false);
    // The window grows over the new bytes only when it already reaches the end of the storage;
    // otherwise it would take in bytes it never read.
    if (size >= m_bufferStart && size <= m_bufferStart + m_bufferSize && m_bufferEnd >= sizeDirect()) {
        extendWindowTo(size);
        m_bufferDirty = true;
    } else {
        setSizeDirect(size);
    }
}

void BufferedStream::setBufferSize(long long size)
{
    flushBuffer();
    releaseBuffer();
    m_bufferSize = 0;
    if (size > 0) {
        m_buffer = new (std::nothrow) uint8_t[size_t(size)];
        if (!m_buffer && size != fallbackBufferSize) {
            size = fallbackBufferSize;
            m_buffer = new (std::nothrow) uint8_t[size_t(size)];
        }
        if (m_buffer)
            m_bufferSize = size;
    }
    m_bufferStart = 0;
    m_bufferEnd = 0;
    m_bufferOffset = 0;
    m_bufferDirty = false;
}

void BufferedStream::resetBuffer()
{
    flushBuffer();
    m_bufferStart = 0;
    m_bufferEnd = 0;
    m_bufferOffset = 0;
}

} // namespace orvel
