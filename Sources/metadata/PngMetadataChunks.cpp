/*
 * Walks a PNG file's chunks from the signature to IEND, noting where the XMP text chunk, the first
 * image data and the EXIF chunk begin, and later hands a FileSplice the byte ranges to replace.
 * `parse` has to succeed before the rebuild methods are called, since they work only from the
 * offsets and copies it left. An offset of zero means "not found", which is unambiguous because
 * the signature fills the first eight bytes. The rebuild methods change neither the offsets nor
 * the copies, so these describe the file as it was parsed, not as spliced.
 */
#include "metadata/PngMetadataChunks.h"

#include "metadata/ByteSource.h"
#include "metadata/FileSplice.h"
#include "metadata/WriteReasonText.h"

#include <cstdint>
#include <zlib.h>

namespace orvel {

namespace {

const std::string signature("\x89PNG\r\n\x1a\n", 8);
const std::string xmpKeyword("XML:com.adobe.xmp");
// A packet larger than this is no packet of metadata.
constexpr size_t largestPacket = 64u << 20;
// EXIF data is at most what one JPEG segment holds.
constexpr uint32_t largestExifChunk = 65533;

// The caller guarantees four bytes from `at`. Going through unsigned char matters where char is
// signed: a byte of 0x80 or more would otherwise extend its sign over the higher bytes. The bytes
// 00 00 01 02 give 258.
uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

void appendBigEndian32(std::string& out, uint32_t value)
{
    out += char(value >> 24);
    out += char(value >> 16 & 0xFF);
    out += char(value >> 8 & 0xFF);
    out += char(value & 0xFF);
}

// Appends to `text`, so the caller passes it empty. Only a stream that reaches its proper end
// succeeds: when the input runs out early, inflate stops making progress and returns an error
// status, which ends the loop.
bool inflateText(const std::string& compressed, std::string& text)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(buffer, sizeof buffer - stream.avail_out);
        // Checked after each buffer, so a small chunk that expands enormously is stopped at most
        // 16384 bytes past the limit. This also turns a stream that has just ended into a failure
        // if it is too large.
        if (text.size() > largestPacket)
            status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// The text of a text chunk holding the XMP keyword; false for any other chunk.
bool xmpOfTextChunk(const std::string& type, const std::string& data, std::string& packet, bool& damaged)
{
    size_t keywordEnd = data.find('\0');
    if (keywordEnd == std::string::npos || data.compare(0, keywordEnd, xmpKeyword) != 0 || keywordEnd != xmpKeyword.size())
        return false;
    size_t at = keywordEnd + 1;
    // From here the chunk is known to carry the XMP keyword, so every early return is true with
    // `damaged` still set; the flag is cleared only once the packet has been taken out whole.
    damaged = true;
    if (type == "tEXt") {
        packet = data.substr(at);
    } else if (type == "zTXt") {
        // One byte, the compression method, stands between the keyword's terminator and the zlib
        // stream.
        if (at >= data.size() || !inflateText(data.substr(at + 1), packet))
            return true;
    } else {
        // An iTXt chunk continues with a compression flag, a method byte, a language tag and a
        // translated keyword, the last two each ended by a zero byte. The text starts after the
        // second of those zeros.
        if (at + 2 > data.size())
            return true;
        bool compressed = data[at] != 0;
        size_t language = data.find('\0', at + 2);
        size_t translated = language == std::string::npos ? language : data.find('\0', language + 1);
        if (translated == std::string::npos)
            return true;
        std::string text = data.substr(translated + 1);
        if (compressed) {
            if (!inflateText(text, packet))
                return true;
        } else {
            packet = std::move(text);
        }
    }
    damaged = false;
    return true;
}

} // namespace

bool PngMetadataChunks::parse(const ByteSource& file, std::string& reason)
{
    // Cleared first so that a second parse, even one that fails, does not mix in positions from an
    // earlier file.
    m_xmpBegin = m_xmpEnd = m_firstImageData = m_exifBegin = 0;
    m_xmpPacket.clear();
    m_exifData.clear();
    std::string bytes;
    if (!file.read(0, signature.size(), bytes) || bytes != signature) {
        reason = WriteReasonText::of("the file is not a PNG file");
        return false;
    }
    const long long size = file.size();
    long long at = (long long)signature.size();
    for (;;) {
        // The smallest chunk takes 12 bytes: four of length, four of type and four of checksum.
        // The walk must meet IEND before fewer than that remain.
        if (at + 12 > size || !file.read(at, 8, bytes)) {
            reason = WriteReasonText::of("the PNG file ends without its end chunk");
            return false;
        }
        uint32_t length = bigEndian32(bytes, 0);
        std::string type = bytes.substr(4, 4);
        // PNG limits a chunk's length to 31 bits. The sum is made in 64 bits, so a huge length
        // cannot wrap around and pass the check.
        if (length > 0x7FFFFFFF || at + 12 + (long long)length > size) {
            reason = WriteReasonText::of("a PNG chunk runs past the end of the file");
            return false;
        }
        long long end = at + 12 + length;
        if (type == "IDAT" && !m_firstImageData)
            m_firstImageData = size_t(at);
        // The EXIF chunk is read whole only when small enough to be one; another is left as it is.
        if (type == "eXIf" && !m_exifBegin && length <= largestExifChunk) {
            if (!file.read(at + 8, length, m_exifData)) {
                reason = WriteReasonText::of("the PNG file cannot be read");
                return false;
            }
            m_exifBegin = size_t(at);
        }
        // A text chunk is read whole only when its keyword is the one of XMP.
        std::string data;
        bool isText = type == "iTXt" || type == "tEXt" || type == "zTXt";
        // Reads at most 18 bytes, the keyword and its zero, to spare loading unrelated text. A
        // chunk shorter than that passes if its bytes are a prefix of the keyword;
        // `xmpOfTextChunk` then turns it down for lack of the terminator.
        if (isText && (!file.read(at + 8, std::min<size_t>(length, xmpKeyword.size() + 1), data)
                || data.compare(0, std::string::npos, xmpKeyword + '\0', 0, data.size()) != 0))
            isText = false;
        if (isText && length > largestPacket) {
            reason = WriteReasonText::of("the PNG file's XMP chunk is too large to be a packet");
            return false;
        }
        if (isText && !file.read(at + 8, length, data)) {
            reason = WriteReasonText::of("the PNG file cannot be read");
            return false;
        }
        if (isText) {
            std::string packet;
            bool damaged = false;
            if (xmpOfTextChunk(type, data, packet, damaged)) {
                // A second packet is refused rather than ignored, because `rebuild` replaces one
                // range only and would leave the other packet in the file.
                if (damaged || m_xmpBegin) {
                    reason = damaged ? WriteReasonText::of("the PNG file's XMP chunk does not read") : WriteReasonText::of("the PNG file holds two XMP packets");
                    return false;
                }
                m_xmpBegin = size_t(at);
                m_xmpEnd = size_t(end);
                m_xmpPacket = std::move(packet);
            }
        }
        if (type == "IEND")
            break;
        at = end;
    }
    // The first IDAT is where `rebuild` inserts a packet when there was none, so a file without
    // one cannot be accepted.
    if (!m_firstImageData) {
        reason = WriteReasonText::of("the PNG file holds no image data");
        return false;
    }
    return true;
}

void PngMetadataChunks::rebuild(const std::string& packet, FileSplice& out) const
{
    if (packet.empty()) {
        if (m_xmpBegin)
            out.replace((long long)m_xmpBegin, (long long)(m_xmpEnd - m_xmpBegin), std::string());
        return;
    }
    // The five zero bytes are the keyword's terminator, the flag for uncompressed text, the
    // method, and the ends of an empty language tag and an empty translated keyword. The explicit
    // count is needed because a plain C string would stop at the first zero.
    std::string chunk = "iTXt" + xmpKeyword + std::string("\0\0\0\0\0", 5) + packet;
    std::string encoded;
    // The length field leaves out the four type bytes, while the checksum below covers them. A
    // 100-byte packet gives 17 + 5 + 100 = 122 as the length and 134 bytes for the whole encoded
    // chunk.
    appendBigEndian32(encoded, uint32_t(chunk.size() - 4));
    encoded += chunk;
    appendBigEndian32(encoded, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
    // Without an old chunk both ends are the first IDAT's offset, so the range is empty and the
    // splice inserts without removing anything.
    size_t begin = m_xmpBegin ? m_xmpBegin : m_firstImageData;
    size_t end = m_xmpBegin ? m_xmpEnd : m_firstImageData;
    out.replace((long long)begin, (long long)(end - begin), std::move(encoded));
}

ExifRatingTags PngMetadataChunks::ratingTags() const
{
    if (!m_exifBegin)
        return {};
    return ExifRatingTags::inTiffStructure(m_exifData, 0, m_exifData.size());
}

void PngMetadataChunks::rebuildExif(const ExifRatingTags::Values& values, FileSplice& out) const
{
    ExifRatingTags tags = ratingTags();
    if (!tags.any())
        return;
    // The ratings are written into a copy, as `m_exifData` must go on matching the parsed file.
    std::string data = m_exifData;
    tags.write(data, values);
    std::string chunk = "eXIf" + data;
    std::string encoded;
    appendBigEndian32(encoded, uint32_t(data.size()));
    encoded += chunk;
    appendBigEndian32(encoded, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
    // The chunk keeps its length: it takes the old one's bytes exactly.
    long long length = (long long)encoded.size();
    out.replace((long long)m_exifBegin, length, std::move(encoded));
}

} // namespace orvel
