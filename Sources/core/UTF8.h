#pragma once

#include <cstddef>
#include <cstdint>

// UTF-8 byte strings as they come from C strings, files and streams. Sizes and positions are
// byte offsets. The functions accept the historical 5- and 6-byte forms and never fail: bad
// input gives 0 (or a position that stays in bounds).

namespace orvel {

// Number of characters of a NUL-terminated string, stepping by the length each lead byte
// announces. A stray continuation byte, 0xFE or 0xFF at a lead position makes the whole count 0.
size_t UTF8Length(const char* s);

// Start of the character after the one at `pos`; `size` when `pos` is already there.
size_t UTF8Next(const char* s, size_t size, size_t pos);

// Start of the character before `pos`; 0 at the start.
size_t UTF8Prev(const char* s, size_t pos);

// Code point of the one character in the first `n` bytes of `s`; 0 when the sequence is cut
// short or broken. Overlong forms decode as they stand.
uint32_t UTF8ToUCS4(const char* s, size_t n);

// Writes the shortest form of `c` to `out` (which holds at least 6 bytes) and returns the
// number of bytes written; 0 for a null `out` or c >= 2^31.
int UTF8FromUCS4(uint32_t c, char* out);

// Whether the `size` bytes are well-formed UTF-8 as other programs read it: no stray or missing
// continuation bytes and lead bytes of 2 to 4 byte forms only (no C0, C1 or F5 to FF).
bool isWellFormedUTF8(const char* s, size_t size);

} // namespace orvel
