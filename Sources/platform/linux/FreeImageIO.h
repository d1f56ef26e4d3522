#pragma once

// The four input/output callbacks through which FreeImage reads and writes an in-memory
// orvel::Data, which is their handle. They match the members of FreeImage's FreeImageIO, so
// that a caller fills that structure with them.

namespace orvel {

// Whole items of `size` bytes transferred.
unsigned FIfunc_ReadProc(void* buffer, unsigned size, unsigned count, void* handle);
unsigned FIfunc_WriteProc(void* buffer, unsigned size, unsigned count, void* handle);
// `origin` is SEEK_SET, SEEK_CUR or SEEK_END; always answers 0.
int FIfunc_SeekProc(void* handle, long offset, int origin);
long FIfunc_TellProc(void* handle);

} // namespace orvel
