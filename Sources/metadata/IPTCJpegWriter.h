#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel {

class Stream;

// Puts an IPTC-IIM record into a JPEG file the way image editors store it: as resource 0x0404
// of the Photoshop image-resource block in an APP13 segment whose payload starts with
// "Photoshop 3.0". Everything works on untrusted bytes: every length is checked against what
// is there.
namespace IPTCJpeg {

constexpr unsigned int iptcResourceID = 0x0404;
// "Photoshop 3.0" and its zero byte.
constexpr size_t identifierLength = 14;
constexpr size_t largestSegmentPayload = 65533;
constexpr size_t workBufferSize = 65536;

// A new Photoshop block: the old block's resources (`old` may be null or empty) with the
// first IPTC resource replaced by, or else followed by, one holding `record`. False when the
// old block does not parse or the new one would not fit a segment.
bool buildPhotoshopBlock(const uint8_t* old, size_t oldLength, const uint8_t* record, size_t recordLength,
    std::vector<uint8_t>& block);

} // namespace IPTCJpeg

// Writes the IPTC resource holding the record at `destination` (room for length + 13 bytes)
// and answers its length.
unsigned int iptcJpegWriteIPTCBIM(unsigned char* destination, const unsigned char* record, unsigned int length);

// Walks the segments before the image data, copying them to `output` when one is given. -1
// when the stream is no sound JPEG there; 0 when it stopped at SOS (or, with `stopEarly`, at
// the first segment after SOI that is neither APP0 nor APP1); n > 0 when it stopped at a
// Photoshop APP13 segment whose payload is n bytes. The input is then at that marker.
int iptcJPegSeekToPS3(Stream* input, Stream* output, int stopEarly);

// Copies the JPEG to `output` with `block` as its Photoshop APP13 segment, placed after the
// APP0 and APP1 segments that follow SOI; the first old Photoshop segment before the image
// data is left out. 0 on success, -1 on failure.
int iptcJPegSaveWithPS3(Stream* input, Stream* output, const unsigned char* block, unsigned int length);

} // namespace orvel
