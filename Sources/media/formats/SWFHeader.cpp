/*
 * Reads the start of a Flash file and fills a SWFHeader with its version, declared length, frame
 * size, rate and count. read() loads up to 4096 bytes and hands them to parse(), which checks the
 * signature and takes the fields of the 8 uncompressed lead bytes. The rest goes to parseBody(),
 * directly for "FWS" or through inflateStart() for "CWS", and is decoded there with a BitReader. A
 * failure at any step returns false with a message, and fields set before it keep their values.
 */
#include "media/formats/SWFHeader.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace orvel {

namespace {

// The longest header after the first 8 bytes: a frame rectangle of 5 + 4 x 31 bits, the
// rate and the count.
constexpr size_t headerBodyBytes = 17 + 4;
constexpr size_t leadBytes = 8;

// Bits of a byte string, most significant first.
class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t count)
        : m_bytes(bytes)
        , m_count(count)
    {
    }
    bool read(int bits, uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < bits; ++i) {
            size_t byte = m_position >> 3;
            if (byte >= m_count)
                return false;
            // Position 10, for instance, is byte 1 shifted right by 5.
            value = (value << 1) | ((m_bytes[byte] >> (7 - (m_position & 7))) & 1);
            ++m_position;
        }
        return true;
    }
    bool readSigned(int bits, int32_t& value)
    {
        uint32_t raw = 0;
        if (!read(bits, raw))
            return false;
        // Sign extension from the field's top bit: the 5 bits 10110 are 22 and become -10. A width
        // of 0 reads as 0, and the shift stays defined because widths here come from a 5-bit
        // field, at most 31.
        if (bits > 0 && (raw >> (bits - 1)) & 1)
            raw |= ~uint32_t(0) << bits;
        value = int32_t(raw);
        return true;
    }
    // The byte after the bits read.
    size_t nextByte() const { return (m_position + 7) >> 3; }

private:
    const uint8_t* m_bytes;
    size_t m_count;
    size_t m_position { 0 };
};

// Inflates from the compressed body only until `wanted` bytes came out.
size_t inflateStart(const uint8_t* body, size_t count, uint8_t* out, size_t wanted)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    stream.next_in = const_cast<uint8_t*>(body);
    stream.avail_in = uInt(count);
    stream.next_out = out;
    stream.avail_out = uInt(wanted);
    while (stream.avail_out > 0) {
        int result = inflate(&stream, Z_SYNC_FLUSH);
        // The end of the stream and a data error both stop here, yet the bytes already made still
        // count; parseBody() decides whether they suffice.
        if (result != Z_OK)
            break;
        if (stream.avail_in == 0)
            break;
    }
    size_t made = wanted - stream.avail_out;
    inflateEnd(&stream);
    return made;
}

bool parseBody(const uint8_t* body, size_t count, SWFHeader& header, std::string& error)
{
    BitReader bits(body, count);
    uint32_t size = 0;
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // The first 5 bits give the width shared by all four edges, so the order of these reads
    // matters.
    if (!bits.read(5, size) || !bits.readSigned(int(size), xMin) || !bits.readSigned(int(size), xMax)
        || !bits.readSigned(int(size), yMin) || !bits.readSigned(int(size), yMax)) {
        error = "the frame rectangle is cut short";
        return false;
    }
    // The rectangle is padded to a whole byte: with 15-bit edges it takes 65 bits, so the next
    // field starts at byte 9.
    size_t next = bits.nextByte();
    if (next + 4 > count) {
        error = "the header is cut short";
        return false;
    }
    // Twips to pixels, each edge rounded toward zero as the format's players do.
    header.frameWidth = xMax / 20 - xMin / 20;
    header.frameHeight = yMax / 20 - yMin / 20;
    // The rate is 8.8 fixed point, low byte first; body[next] holds the fraction, which is
    // dropped, so 12.5 gives 12.
    header.frameRate = body[next + 1];
    header.frameCount = body[next + 2] | body[next + 3] << 8;
    if (header.frameWidth <= 0 || header.frameHeight <= 0) {
        error = "the frame has no size";
        return false;
    }
    return true;
}

} // namespace

bool SWFHeader::parse(const uint8_t* bytes, size_t count, SWFHeader& header, std::string& error)
{
    header = SWFHeader();
    if (count < leadBytes) {
        error = "the header is cut short";
        return false;
    }
    bool plain = std::memcmp(bytes, "FWS", 3) == 0;
    header.compressed = std::memcmp(bytes, "CWS", 3) == 0;
    if (!plain && !header.compressed) {
        error = "not a Flash file";
        return false;
    }
    header.version = bytes[3];
    header.fileLength = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16
        | uint32_t(bytes[7]) << 24;
    if (plain)
        return parseBody(bytes + leadBytes, count - leadBytes, header, error);
    uint8_t body[headerBodyBytes];
    size_t made = inflateStart(bytes + leadBytes, count - leadBytes, body, sizeof body);
    if (made == 0) {
        error = "the compressed body cannot be inflated";
        return false;
    }
    return parseBody(body, made, header, error);
}

bool SWFHeader::read(const std::string& path, SWFHeader& header, std::string& error)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = path + ": cannot be opened";
        return false;
    }
    // Enough compressed bytes for the header's few: deflate does not expand 21 bytes beyond
    // this, and a stored block header is 5 bytes.
    std::vector<uint8_t> start(4096);
    ssize_t got = 0;
    size_t total = 0;
    // A read may return fewer bytes than asked, hence the loop. End of file and a read error both
    // end it, and parse() judges what arrived.
    while (total < start.size() && (got = ::read(descriptor, start.data() + total, start.size() - total)) > 0)
        total += size_t(got);
    ::close(descriptor);
    bool parsed = parse(start.data(), total, header, error);
    if (!parsed)
        error = path + ": " + error;
    return parsed;
}

} // namespace orvel
