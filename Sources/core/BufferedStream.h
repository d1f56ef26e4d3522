#pragma once

#include "core/Stream.h"

#include <cstdint>

namespace orvel {

// A Stream that keeps one window of the underlying bytes in memory, so that the typed values
// (a few bytes each) and the XML readers (one byte at a time) do not reach the storage on
// every call. Subclasses supply the unbuffered "Direct" operations on the real storage.
//
// Without a buffer (after construction, or after setBufferSize(0)) every operation passes
// straight to its Direct operation. With one, the window [bufferStart, bufferEnd) is held in
// the first bytes of the buffer and moves only after a dirty window has been written out, so at
// most one window is ever unwritten. A seek out of the window leaves it empty at the new
// position, filled by the next small access; reads and writes of a buffer's worth or more go
// straight between the storage and the caller's memory. A failed write marks the stream failed,
// so that a file writer can refuse to take it for success.
class BufferedStream : public Stream {
public:
    BufferedStream() = default;
    // Frees the buffer without writing it: a subclass flushes first.
    ~BufferedStream() override;

    BufferedStream(const BufferedStream&) = delete;
    BufferedStream& operator=(const BufferedStream&) = delete;

    long long read(void* bytes, long long count) override;
    long long write(const void* bytes, long long count) override;
    void setPosition(long long offset, StreamRelative relative) override;
    long long position() const override;
    // Bytes written into the window count before they are flushed.
    long long size() const override;
    void setSize(long long size) override;
    void flushBuffer() override;

    // Writes out the window and replaces the buffer by one of `size` bytes (none for 0), the
    // window empty at position 0. When that much memory cannot be had, the buffer is 1024
    // bytes, or none.
    virtual void setBufferSize(long long size);
    // Writes out the window and empties it at position 0, keeping the buffer.
    virtual void resetBuffer();

    long long bufferSize() const { return m_bufferSize; }
    long long bufferStart() const { return m_bufferStart; }
    long long bufferEnd() const { return m_bufferEnd; }
    bool isBufferDirty() const { return m_bufferDirty; }

protected:
    // The real storage: each reads or writes at the underlying position and advances it.
    virtual long long readDirect(void* bytes, long long count) = 0;
    virtual long long writeDirect(const void* bytes, long long count) = 0;
    virtual void setPositionDirect(long long offset, StreamRelative relative) = 0;
    virtual long long positionDirect() const = 0;
    virtual long long sizeDirect() const = 0;
    virtual void setSizeDirect(long long size) = 0;

    // Writes out the window and moves it to `position`, filled from the storage unless
    // `noRead` (the caller is about to overwrite the whole window).
    virtual void stream2Buffer(long long position, bool noRead);

private:
    bool hasBuffer() const { return m_buffer != nullptr; }
    long long windowLength() const { return m_bufferEnd - m_bufferStart; }
    // Moves the window's end out to `end`, zeroing the bytes that it takes in beyond the old
    // end, so that a gap left by seeking past the end reads and flushes as zeros.
    void extendWindowTo(long long end);
    // Writes out the window and leaves an empty one at `position`, filled by the next access.
    void emptyWindowAt(long long position);
    void releaseBuffer();

    uint8_t* m_buffer { nullptr };
    long long m_bufferSize { 0 };
    long long m_bufferStart { 0 };
    long long m_bufferEnd { 0 };
    long long m_bufferOffset { 0 };
    bool m_bufferDirty { false };
};

} // namespace orvel
