/*
 * Builds a complete little-endian TIFF-style file in one string and can save it to disk. The bytes
 * grow strictly by appending: header, sensor samples, thumbnail, then the directories, because a
 * directory can name only offsets that are already known. IFD gathers encoded entries and writes
 * them out in one go, returning where it began so that a later directory can point to it. The main
 * directory therefore comes last, and its own offset is patched back into the header.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace orvel {

// A small DNG file written by the test itself: a 12-bit RGGB sensor image whose left half is
// red and right half blue, the camera's settings, and optionally an embedded thumbnail.
struct DNGFixture {
    // With none, the sensor image is described by the first directory; with rgb or jpeg the first
    // directory describes the thumbnail and points to a separate sensor directory through tag 330.
    enum class Thumbnail { none, rgb, jpeg };

    int width { 64 };
    int height { 48 };
    int orientation { 1 };
    std::string make { "Quillcam" };
    std::string model { "QC-1" };
    std::string artist { "Ann Example" };
    // Left empty, its tag is omitted altogether rather than written as an empty text.
    std::string software;
    Thumbnail thumbnail { Thumbnail::none };
    int thumbnailWidth { 16 };
    int thumbnailHeight { 12 };
    // The JPEG file of a Thumbnail::jpeg (its size must match the two above).
    std::string jpeg;
    // Exposure time (seconds), f-number and focal length as numerator and denominator.
    uint32_t exposure[2] { 1, 250 };
    uint32_t fNumber[2] { 56, 10 };
    uint32_t focalLength[2] { 50, 1 };
    uint16_t iso { 200 };
    // How much of the sensor data the file holds; the directories still declare all of it.
    size_t sensorBytesKept { size_t(-1) };

    std::string bytes() const;
    bool write(const std::string& path) const
    {
        // Binary mode matters: a newline translation would insert bytes and shift every stored
        // offset.
        std::ofstream out(path, std::ios::binary);
        std::string data = bytes();
        out.write(data.data(), std::streamsize(data.size()));
        return bool(out);
    }
};

namespace dngdetail {

enum Type : uint16_t { byteType = 1, asciiType = 2, shortType = 3, longType = 4, rationalType = 5, sratType = 10 };

// `value` holds bytes already encoded for the file, while `count` is in elements of `type`: one
// rational has count 1 and 8 bytes.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::string value;
};

// Low byte first, as the "II" header announces: 3800 (0x0ED8) becomes D8 0E. Bits above the
// sixteenth are dropped.
inline void put16(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

inline void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

class IFD {
public:
    void shorts(uint16_t tag, std::vector<uint32_t> values)
    {
        std::string v;
        for (uint32_t value : values)
            put16(v, value);
        add(tag, shortType, uint32_t(values.size()), v);
    }
    void longs(uint16_t tag, std::vector<uint32_t> values)
    {
        std::string v;
        for (uint32_t value : values)
            put32(v, value);
        add(tag, longType, uint32_t(values.size()), v);
    }
    void bytes(uint16_t tag, std::vector<uint32_t> values)
    {
        std::string v;
        for (uint32_t value : values)
            v.push_back(char(value));
        add(tag, byteType, uint32_t(values.size()), v);
    }
    // The count includes the terminating NUL, so "QC-1" counts 5 and no longer fits inside its
    // entry.
    void ascii(uint16_t tag, const std::string& text) { add(tag, asciiType, uint32_t(text.size() + 1), text + '\0'); }
    // `pairs` is a flat list of numerator, denominator and so on, so its length must be even: {
    // 56, 10 } gives count 1. Signed rationals share the encoding and differ only in `type`.
    void rationals(uint16_t tag, std::vector<uint32_t> pairs, uint16_t type = rationalType)
    {
        std::string v;
        for (uint32_t value : pairs)
            put32(v, value);
        add(tag, type, uint32_t(pairs.size() / 2), v);
    }
    // Appends the directory and its values at the end of `out`; answers its offset.
    uint32_t writeTo(std::string& out) const
    {
        // TIFF wants entries in ascending tag order, so callers may add them in any order. A tag
        // added twice keeps its last entry.
        std::map<uint16_t, const Entry*> sorted;
        for (const Entry& entry : m_entries)
            sorted[entry.tag] = &entry;
        uint32_t start = uint32_t(out.size());
        // Long values start after the 2-byte entry count, 12 bytes per entry and the 4-byte
        // next-directory offset. Five entries put them 66 bytes past `start`. The size comes from
        // `sorted`, so that replaced duplicates take no room.
        uint32_t data = start + 2 + 12 * uint32_t(sorted.size()) + 4;
        std::string values;
        put16(out, uint32_t(sorted.size()));
        for (const auto& [tag, entry] : sorted) {
            put16(out, entry->tag);
            put16(out, entry->type);
            put32(out, entry->count);
            // Up to 4 bytes sit in the entry itself, zero-filled at the end; anything longer is
            // replaced by its offset. Two shorts fit, three do not.
            if (entry->value.size() > 4) {
                put32(out, data + uint32_t(values.size()));
                values += entry->value;
                // Padding keeps the next value, and whatever is appended after this directory, on
                // an even offset. The entry's count still excludes the pad byte.
                if (values.size() % 2)
                    values.push_back('\0');
            } else {
                out += entry->value;
                out.append(4 - entry->value.size(), '\0');
            }
        }
        // Zero ends the directory chain, so the other directories are reachable only through the
        // offsets stored in tags.
        put32(out, 0);
        out += values;
        return start;
    }

private:
    void add(uint16_t tag, uint16_t type, uint32_t count, std::string value)
    {
        m_entries.push_back({ tag, type, count, std::move(value) });
    }
    std::vector<Entry> m_entries;
};

} // namespace dngdetail

inline std::string DNGFixture::bytes() const
{
    using namespace dngdetail;
    std::string out = "II*";
    out.push_back('\0');
    put32(out, 0); // the first directory's offset, set at the end

    // Sensor data: RGGB, red on the left half, blue on the right, as far as the file keeps it.
    uint32_t rawOffset = uint32_t(out.size());
    // The declared size, multiplied in 64 bits so that the product cannot overflow an int; `kept`
    // is what is really stored.
    auto rawBytes = uint32_t(uint64_t(width) * uint64_t(height) * 2);
    size_t kept = std::min<size_t>(rawBytes, sensorBytesKept);
    // The limit is tested before each 2-byte sample, so an odd limit overshoots by one byte:
    // keeping 5 writes 6, and the resize below trims it.
    for (int y = 0; y < height && out.size() - rawOffset < kept; ++y)
        for (int x = 0; x < width && out.size() - rawOffset < kept; ++x) {
            bool left = x < width / 2;
            bool redSite = y % 2 == 0 && x % 2 == 0;
            bool blueSite = y % 2 == 1 && x % 2 == 1;
            // Red sites are bright on the left and blue sites on the right; the two green sites
            // stay at 300 throughout. All values stay below the 4095 declared in tag 50717.
            uint32_t value = redSite ? (left ? 3800 : 200) : blueSite ? (left ? 200 : 3800) : 300;
            put16(out, value);
        }
    out.resize(rawOffset + kept);

    uint32_t thumbOffset = uint32_t(out.size());
    std::string thumbBytes;
    if (thumbnail == Thumbnail::rgb) {
        for (int y = 0; y < thumbnailHeight; ++y)
            for (int x = 0; x < thumbnailWidth; ++x) {
                thumbBytes.push_back(char(x < thumbnailWidth / 2 ? 255 : 0));
                thumbBytes.push_back(char(0));
                thumbBytes.push_back(char(x < thumbnailWidth / 2 ? 0 : 255));
            }
    } else if (thumbnail == Thumbnail::jpeg) {
        thumbBytes = jpeg;
    }
    out += thumbBytes;
    // An odd sensor cut or thumbnail size would otherwise start the next directory on an odd
    // offset.
    if (out.size() % 2)
        out.push_back('\0');

    IFD exif;
    exif.rationals(33434, { exposure[0], exposure[1] });
    exif.rationals(33437, { fNumber[0], fNumber[1] });
    exif.shorts(34855, { iso });
    exif.ascii(36867, "2024:05:06 07:08:09");
    exif.rationals(37386, { focalLength[0], focalLength[1] });
    uint32_t exifOffset = exif.writeTo(out);

    // Fills whichever directory describes the sensor image. It declares the full height and
    // `rawBytes` even when fewer bytes were kept, which is how a truncated file is imitated.
    auto addSensorTags = [&](IFD& ifd) {
        ifd.longs(254, { 0 });
        ifd.longs(256, { uint32_t(width) });
        ifd.longs(257, { uint32_t(height) });
        ifd.shorts(258, { 16 });
        ifd.shorts(259, { 1 });
        ifd.shorts(262, { 32803 });
        ifd.longs(273, { rawOffset });
        ifd.shorts(277, { 1 });
        ifd.longs(278, { uint32_t(height) });
        ifd.longs(279, { rawBytes });
        ifd.shorts(284, { 1 });
        ifd.shorts(33421, { 2, 2 });
        ifd.bytes(33422, { 0, 1, 1, 2 });
        ifd.longs(50714, { 0 });
        ifd.longs(50717, { 4095 });
    };

    IFD main;
    main.ascii(271, make);
    main.ascii(272, model);
    main.shorts(274, { uint32_t(orientation) });
    if (!software.empty())
        main.ascii(305, software);
    main.ascii(306, "2024:05:06 07:08:09");
    main.ascii(315, artist);
    main.longs(34665, { exifOffset });
    main.bytes(50706, { 1, 4, 0, 0 });
    main.ascii(50708, make + " " + model);
    // Nine signed rationals forming a 3x3 identity matrix: 10000/10000 on the diagonal, 0/10000
    // elsewhere.
    main.rationals(50721,
        { 10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000 },
        sratType);
    main.rationals(50728, { 1, 1, 1, 1, 1, 1 });
    main.shorts(50778, { 21 });
    if (thumbnail == Thumbnail::none) {
        // The sensor image is the first directory itself.
        addSensorTags(main);
    } else {
        IFD raw;
        addSensorTags(raw);
        // Must be written before the main directory, which stores this offset.
        uint32_t rawIFD = raw.writeTo(out);
        main.longs(254, { 1 });
        main.longs(256, { uint32_t(thumbnailWidth) });
        main.longs(257, { uint32_t(thumbnailHeight) });
        main.shorts(258, { 8, 8, 8 });
        main.shorts(259, { thumbnail == Thumbnail::jpeg ? 7u : 1u });
        main.shorts(262, { thumbnail == Thumbnail::jpeg ? 6u : 2u });
        main.longs(273, { thumbOffset });
        main.shorts(277, { 3 });
        main.longs(278, { uint32_t(thumbnailHeight) });
        // Taken from `thumbBytes`, so the alignment byte appended after the thumbnail is not
        // counted.
        main.longs(279, { uint32_t(thumbBytes.size()) });
        main.shorts(284, { 1 });
        main.longs(330, { rawIFD });
    }
    uint32_t first = main.writeTo(out);
    // Overwrites the four placeholder bytes after the 4-byte signature, low byte first. Nothing
    // changes length, so the offsets already stored stay right.
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((first >> (8 * i)) & 0xFF);
    return out;
}

} // namespace orvel
