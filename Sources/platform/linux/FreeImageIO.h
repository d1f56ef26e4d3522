#pragma once

// The four input/output callbacks through which FreeImage reads and writes the program's
// streams. They match the members of FreeImage's FreeImageIO, so that a caller fills that
// structure with them.

namespace orvel {

// Over an in-memory orvel::Data, which is their handle.
// Whole items of `size` bytes transferred.
unsigned FIfunc_ReadProc(void* buffer, unsigned size, unsigned count, void* handle);
unsigned FIfunc_WriteProc(void* buffer, unsigned size, unsigned count, void* handle);
// `origin` is SEEK_SET, SEEK_CUR or SEEK_END; always answers 0.
int FIfunc_SeekProc(void* handle, long offset, int origin);
long FIfunc_TellProc(void* handle);

// The same over any orvel::Stream (an open File, for one), whose handle is the Stream*
// itself. A Data passed here goes as static_cast<Stream*>: it is an Object first.
unsigned FIfunc_StreamReadProc(void* buffer, unsigned size, unsigned count, void* handle);
unsigned FIfunc_StreamWriteProc(void* buffer, unsigned size, unsigned count, void* handle);
int FIfunc_StreamSeekProc(void* handle, long offset, int origin);
long FIfunc_StreamTellProc(void* handle);

} // namespace orvel
