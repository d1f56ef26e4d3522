#include "platform/linux/FreeImageIO.h"

#include "core/Data.h"

#include <cstdio>

namespace orvel {

namespace {

Data& dataOf(void* handle) { return *static_cast<Data*>(handle); }

// The byte count in 64 bits: size × count may not fit the 32 bits of the arguments.
long long byteCount(unsigned size, unsigned count) { return (long long)size * (long long)count; }

} // namespace

unsigned FIfunc_ReadProc(void* buffer, unsigned size, unsigned count, void* handle)
{
    if (size == 0)
        return 0;
    return unsigned(dataOf(handle).read(buffer, byteCount(size, count)) / size);
}

unsigned FIfunc_WriteProc(void* buffer, unsigned size, unsigned count, void* handle)
{
    if (size == 0)
        return 0;
    return unsigned(dataOf(handle).write(buffer, byteCount(size, count)) / size);
}

int FIfunc_SeekProc(void* handle, long offset, int origin)
{
    Data& data = dataOf(handle);
    switch (origin) {
    case SEEK_SET:
        data.setPosition(offset, StreamFromStart);
        break;
    case SEEK_CUR:
        data.setPosition(offset, StreamFromCurrent);
        break;
    case SEEK_END:
        data.setPosition(-(long long)offset, StreamFromEnd);
        break;
    }
    return 0;
}

long FIfunc_TellProc(void* handle) { return long(dataOf(handle).position()); }

} // namespace orvel
