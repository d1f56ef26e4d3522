#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

class Data;

// One base64 step: four 6-bit values become three bytes.
void decodeblock(unsigned char in[4], unsigned char out[3]);

// Appends the bytes of base64 text (RFC 4648 alphabet) to `out`. Anything outside the
// alphabet is passed over, so line ends and the closing "=" do not matter; a last group of
// n characters gives n - 1 bytes.
void base64Decode(const char* text, size_t length, Data& out);

} // namespace orvel
