#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

// Writes a zlib stream (RFC 1950) whose deflate blocks code every byte as a literal, with a
// Huffman code made for each block from its bytes' frequencies: what zlib's Z_HUFFMAN_ONLY
// strategy writes, several times faster, and read back by any inflater. For contents whose
// bytes repeat in few strings, pixels of photographs above all.
class HuffmanDeflater {
public:
    // Bytes coded with one code; a block adapts to the content around it.
    static constexpr size_t blockBytes = 16384;

    // The stream of `size` bytes from `source`, written into `room` bytes at `target`. The
    // length of the stream, or 0 when it does not fit.
    static size_t deflate(const uint8_t* source, size_t size, uint8_t* target, size_t room);
};

} // namespace orvel
