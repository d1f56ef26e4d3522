/*
 * Carries FreeImage's read, write, seek and tell requests over to the program's streams. The
 * Stream functions do the work; those that take a Data handle convert it and call their Stream
 * counterpart. No state is kept here: the position belongs to the stream.
 */
#include "platform/linux/FreeImageIO.h"

#include "core/Data.h"
#include "core/Stream.h"

#include <cstdio>

namespace orvel {

namespace {

Stream& streamOf(void* handle) { return *static_cast<Stream*>(handle); }

// A Data handle seen as the Stream it also is.
void* dataAsStream(void* handle) { return static_cast<Stream*>(static_cast<Data*>(handle)); }

// The byte count in 64 bits: size × count may not fit the 32 bits of the arguments.
long long byteCount(unsigned size, unsigned count) { return (long long)size * (long long)count; }

} // namespace

unsigned FIfunc_StreamReadProc(void* buffer, unsigned size, unsigned count, void* handle)
{
    if (size == 0)
        return 0;
    // Integer division drops an incomplete last item: 10 bytes read with a size of 4 count as 2.
    // The check above keeps 0 out of the division.
    return unsigned(streamOf(handle).read(buffer, byteCount(size, count)) / size);
}

unsigned FIfunc_StreamWriteProc(void* buffer, unsigned size, unsigned count, void* handle)
{
    if (size == 0)
        return 0;
    return unsigned(streamOf(handle).write(buffer, byteCount(size, count)) / size);
}

int FIfunc_StreamSeekProc(void* handle, long offset, int origin)
{
    Stream& stream = streamOf(handle);
    switch (origin) {
    case SEEK_SET:
        stream.setPosition(offset, StreamFromStart);
        break;
    case SEEK_CUR:
        stream.setPosition(offset, StreamFromCurrent);
        break;
    case SEEK_END:
        // The sign is turned: an offset of -16 goes in as 16. Widening comes first, so that
        // negating the lowest 32-bit long cannot overflow.
        stream.setPosition(-(long long)offset, StreamFromEnd);
        break;
    }
    return 0;
}

long FIfunc_StreamTellProc(void* handle) { return long(streamOf(handle).position()); }

unsigned FIfunc_ReadProc(void* buffer, unsigned size, unsigned count, void* handle)
{
    // The Stream part may lie at another address than the Data, so the handle cannot be passed on
    // unconverted.
    return FIfunc_StreamReadProc(buffer, size, count, dataAsStream(handle));
}

unsigned FIfunc_WriteProc(void* buffer, unsigned size, unsigned count, void* handle)
{
    return FIfunc_StreamWriteProc(buffer, size, count, dataAsStream(handle));
}

int FIfunc_SeekProc(void* handle, long offset, int origin)
{
    return FIfunc_StreamSeekProc(dataAsStream(handle), offset, origin);
}

long FIfunc_TellProc(void* handle) { return FIfunc_StreamTellProc(dataAsStream(handle)); }

} // namespace orvel
