#pragma once

// Picture files of a few hundred bytes whose headers declare far more than they hold: pixels,
// strips, metadata blocks. The readers of outside data must check each such size against the
// file's own length before they take memory for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace declaring {

inline std::string little16(uint32_t value) { return { char(value & 0xFF), char(value >> 8 & 0xFF) }; }
inline std::string little32(uint32_t value) { return little16(value & 0xFFFF) + little16(value >> 16); }
inline std::string big16(uint32_t value) { return { char(value >> 8 & 0xFF), char(value & 0xFF) }; }
inline std::string big32(uint32_t value)
{
    return { char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF) };
}

inline uint32_t crc32Of(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

struct TIFFPicture {
    uint32_t width { 1 }, height { 1 };
    uint16_t compression { 1 };
    uint16_t photometric { 1 };
    // The strip's byte count; 0 declares width x height.
    uint32_t storedBytes { 0 };
    // The count of an XMP tag (700) when not 0, its value said to follow the strip.
    uint32_t xmpCount { 0 };
    // The bytes held after the directory.
    size_t heldBytes { 64 };
};

// A little-endian TIFF of one 8-bit grey strip as `picture` declares it.
inline std::string tiffFile(const TIFFPicture& picture)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    std::vector<Entry> entries { { 256, 4, picture.width }, { 257, 4, picture.height }, { 258, 3, 8 },
        { 259, 3, picture.compression }, { 262, 3, picture.photometric }, { 273, 4, 0 }, { 277, 3, 1 },
        { 278, 4, picture.height }, { 279, 4, picture.storedBytes ? picture.storedBytes : picture.width * picture.height } };
    if (picture.xmpCount)
        entries.push_back({ 700, 7, 0 });
    const auto dataAt = uint32_t(8 + 2 + entries.size() * 12 + 4);
    std::string bytes = std::string("II*\0", 4) + little32(8) + little16(uint32_t(entries.size()));
    for (const Entry& entry : entries) {
        uint32_t value = entry.tag == 273 ? dataAt : entry.tag == 700 ? dataAt + 1 : entry.value;
        bytes += little16(entry.tag) + little16(entry.type) + little32(entry.tag == 700 ? picture.xmpCount : 1)
            + (entry.type == 3 ? little16(value) + little16(0) : little32(value));
    }
    bytes += little32(0);
    bytes += std::string(picture.heldBytes, '\x80');
    return bytes;
}

inline std::string pngChunk(const std::string& type, const std::string& data, uint32_t declared)
{
    return big32(declared) + type + data + big32(crc32Of(type + data));
}
inline std::string pngChunk(const std::string& type, const std::string& data)
{
    return pngChunk(type, data, uint32_t(data.size()));
}

// A PNG of width x height RGB pixels: its header, then its XMP text chunk when it declares one
// (which ends the file there), else a stored zlib block of a few zero bytes as its image data
// and its end.
// A lossless WebP of one white colour: its stream has no transform and a one-symbol code for
// each channel, so its pixels take no bits and any width x height up to 16384 x 16384 is 38 bytes.
inline std::string webpFile(uint32_t width, uint32_t height)
{
    // Width - 1 and height - 1 in 14 bits each, no alpha, version 0.
    std::string image = "\x2f" + little32((width - 1) | (height - 1) << 14)
        + std::string("\x07\xd0\xff\xfe\xf7\xbf\xff\x81\x88\xe8\x7f\x00", 12);
    std::string body = "WEBPVP8L" + little32(uint32_t(image.size())) + image + std::string(image.size() % 2, '\0');
    return "RIFF" + little32(uint32_t(body.size())) + body;
}

inline std::string pngFile(uint32_t width, uint32_t height, bool interlaced, uint32_t xmpChunkDeclares = 0)
{
    std::string header = big32(width) + big32(height) + std::string("\x08\x02\x00\x00", 4) + char(interlaced ? 1 : 0);
    std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (xmpChunkDeclares)
        return bytes + pngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + "<x:xmpmeta/>", xmpChunkDeclares);
    // zlib header, one final stored block of 16 zero bytes, and their Adler-32 (1).
    std::string data = std::string("\x78\x01\x01\x10\x00\xEF\xFF", 7) + std::string(16, '\0') + big32(0x00100001);
    return bytes + pngChunk("IDAT", data) + pngChunk("IEND", "");
}

// A Photoshop document's header: width x height in three 8-bit RGB channels.
inline std::string photoshopHeader(uint32_t width, uint32_t height)
{
    return std::string("8BPS") + big16(1) + std::string(6, '\0') + big16(3) + big32(height) + big32(width) + big16(8)
        + big16(3);
}

// The header, empty colour mode, resource and layer sections, then the merged image stored
// with `compression` as `imageData`.
inline std::string photoshopFile(uint32_t width, uint32_t height, uint16_t compression, const std::string& imageData)
{
    return photoshopHeader(width, height) + big32(0) + big32(0) + big32(0) + big16(compression) + imageData;
}

} // namespace declaring
