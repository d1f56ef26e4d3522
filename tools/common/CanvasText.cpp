/*
 * Turns a canvas's pixels into the text of an XML document. The words become bytes in a fixed
 * order, the bytes a compressed block with a small header, the block hexadecimal text, and that
 * text the data entry of the canvas's dictionary. Failures to compress surface as
 * std::runtime_error.
 */
#include "CanvasText.h"

#include <cstdio>
#include <stdexcept>
#include <zlib.h>

namespace art {

static std::string tabs(int depth) { return std::string(static_cast<size_t>(depth), '\t'); }

// The stored pixel order is the same on every host: the bytes of each word least significant first.
static std::string pixelBytes(const std::vector<uint32_t>& pixels)
{
    // The word 0x11223344 gives the bytes 44 33 22 11.
    std::string bytes;
    bytes.reserve(pixels.size() * 4);
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(p >> shift & 0xFF));
    return bytes;
}

// "PMOC", the content size big-endian, then one zlib stream at level 6 made in one call.
static std::string zippedBlock(const std::string& content)
{
    // Eight bytes for the header, then three times the content as room for the stream. With no
    // pixels there is no room at all, so the stream cannot finish and the function throws.
    std::string block(8 + content.size() * 3, '\0');
    z_stream stream {};
    if (deflateInit(&stream, 6) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(block.data() + 8);
    stream.avail_out = static_cast<uInt>(content.size() * 3);
    int status = deflate(&stream, Z_FINISH);
    // The count is read before deflateEnd, and the status is checked after it, so the stream's
    // memory is freed on the failing path as well.
    size_t packed = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("pixels too small to zip");
    block[0] = 'P', block[1] = 'M', block[2] = 'O', block[3] = 'C';
    auto size = static_cast<uint32_t>(content.size());
    // A content size of 300 is written as 00 00 01 2c. It is the size before compression.
    for (int i = 0; i < 4; ++i)
        block[4 + i] = static_cast<char>(size >> (24 - 8 * i) & 0xFF);
    block.resize(8 + packed);
    return block;
}

// The prefix carries the length of the whole block, header included, as eight hex digits; 16 bytes
// follow per line. A block of 40 bytes starts with ZIP.00000028 and takes lines of 16, 16 and 8.
static std::string hexText(const std::string& bytes, int depth)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.8x", static_cast<unsigned>(bytes.size()));
    std::string out = tabs(depth) + "ZIP." + buffer;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out += "\n" + tabs(depth);
        // Without the cast, a byte from 0x80 up could be sign-extended and print eight digits
        // instead of two.
        std::snprintf(buffer, sizeof buffer, "%.2x", static_cast<unsigned char>(bytes[i]));
        out += buffer;
    }
    return out;
}

static std::string integerElement(long long value, int depth)
{
    return tabs(depth) + "<integer>" + std::to_string(value) + "</integer>\n";
}

// Width and height are only recorded; they are not compared with the number of pixels, so the
// caller must pass matching values.
std::string canvasXmlText(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvelStruct version=\"1.0\">\n\n";
    out += "<canvas>\n";
    out += tabs(1) + "<dictionary>\n";
    out += tabs(2) + "<key>data</key>\n";
    out += tabs(2) + "<data>" + hexText(zippedBlock(pixelBytes(pixels)), 2) + "</data>\n";
    out += tabs(2) + "<key>height</key>\n" + integerElement(height, 2);
    out += tabs(2) + "<key>repHint</key>\n" + integerElement(0, 2);
    out += tabs(2) + "<key>width</key>\n" + integerElement(width, 2);
    out += tabs(1) + "</dictionary>\n";
    out += "</canvas>\n";
    out += "\n</OrvelStruct>\n";
    return out;
}

} // namespace art
