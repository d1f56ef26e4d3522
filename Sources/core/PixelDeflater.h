#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

// Writes a zlib stream (RFC 1950) of 32-bit pixels: each byte is coded as itself or in a copy of
// the pixel before, of the row above or of the last place its four bytes were seen, with Huffman
// codes made for each block from its symbols' frequencies. A photograph's pixels repeat too few
// strings for a search of the window to pay: it comes out as zlib's Z_HUFFMAN_ONLY would code it,
// several times faster, the looks for copies growing sparse where none is found. A drawing's
// pixels are mostly runs and rows like the one above. Read back by any inflater.
class PixelDeflater {
public:
    // Symbols (bytes and copies) coded with one code; a block adapts to the content around it.
    static constexpr size_t blockSymbols = 16384;

    // The stream of `size` bytes from `source`, rows of `rowBytes` (0: no rows), written into
    // `room` bytes at `target`. The length of the stream, or 0 when it does not fit (or the
    // source has 4 GB or more).
    static size_t deflate(const uint8_t* source, size_t size, uint8_t* target, size_t room, size_t rowBytes = 0);
};

} // namespace orvel
