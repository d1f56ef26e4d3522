/*
 * Encodes canvas words as a PNG in memory: rows are reordered to RGBA and compressed in one go,
 * then wrapped in header, data and end chunks. The file is written only once all of that has
 * succeeded, and false reports a failure of compression or of writing.
 */
#include "PngWriter.h"

#include "Raster.h"
#include "SourceWriter.h"

#include <zlib.h>

namespace art {

static void appendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
}

static void appendChunk(std::string& out, const char* type, const std::string& body)
{
    // The length covers the body alone, whereas the checksum covers the type and the body, as PNG
    // requires.
    appendBigEndian(out, static_cast<uint32_t>(body.size()));
    std::string typed = std::string(type, 4) + body;
    out += typed;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(out, static_cast<uint32_t>(crc));
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    std::string rows;
    rows.reserve(static_cast<size_t>(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            // The caller must supply at least width × height words. The word 0x80FF2010 is stored
            // as FF 20 10 80, alpha last.
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            rows.push_back(static_cast<char>(p >> 16 & 0xFF));
            rows.push_back(static_cast<char>(p >> 8 & 0xFF));
            rows.push_back(static_cast<char>(p & 0xFF));
            rows.push_back(static_cast<char>(p >> 24 & 0xFF));
        }
    }
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then
    // replaces packedSize with the real length, to which the string is cut.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
            static_cast<uLong>(rows.size()), 9)
        != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter set, no interlace

    std::string file("\x89PNG\r\n\x1a\n", 8);
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", packed);
    appendChunk(file, "IEND", "");
    return writeFileAtomically(path, file);
}

// PNG colours are not multiplied by alpha; words() already undoes the raster's premultiplication.
bool writePng(const std::string& path, const Raster& raster)
{
    return writePng(path, raster.width(), raster.height(), raster.words());
}

} // namespace art
