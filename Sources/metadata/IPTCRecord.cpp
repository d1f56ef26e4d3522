/*
 * Writes and reads runs of datasets that share a five-byte header followed by data. Writing clamps
 * the length and grows the caller's buffer; reading walks the bytes from one header to the next
 * and stops at the first fault, giving its kind and offset.
 */
#include "metadata/IPTCRecord.h"

#include "core/Data.h"

#include <algorithm>
#include <cstring>

namespace orvel::IPTCRecord {

bool appendDataset(Data& record, uint8_t dataset, size_t length, const void* data)
{
    size_t n = std::min(length, maxStandardDataLength);
    // The old size is kept as the place to write and as the size to fall back to when growth
    // fails.
    long long start = record.size();
    long long end = start + static_cast<long long>(headerLength + n);
    record.setSize(end);
    if (record.size() != end) {
        record.setSize(start);
        return false;
    }
    uint8_t* out = record.bytes() + start;
    out[0] = tagMarker;
    out[1] = applicationRecord;
    out[2] = dataset;
    // The high byte goes first: 300 bytes (0x012C) give 0x01, 0x2C. The clamp to 0x7FFF keeps the
    // top bit clear, which `parse` requires.
    out[3] = static_cast<uint8_t>(n >> 8);
    out[4] = static_cast<uint8_t>(n & 0xFF);
    if (n > 0)
        std::memcpy(out + headerLength, data, n);
    return true;
}

ParseResult parse(const uint8_t* bytes, size_t size, std::vector<Dataset>& datasets)
{
    datasets.clear();
    size_t offset = 0;
    while (offset < size) {
        size_t remaining = size - offset;
        const uint8_t* header = bytes + offset;
        // The loop condition ensures one byte here, so the marker can be tested before the
        // header's length; a stray last byte thus reports BadMarker, not TruncatedHeader.
        if (header[0] != tagMarker)
            return { ParseError::BadMarker, offset };
        if (remaining < headerLength)
            return { ParseError::TruncatedHeader, offset };
        if (header[3] & 0x80)
            return { ParseError::ExtendedLength, offset };
        size_t length = (size_t(header[3]) << 8) | header[4];
        // The subtraction cannot wrap, since at least five bytes remain. A length equal to what is
        // left is accepted.
        if (length > remaining - headerLength)
            return { ParseError::TruncatedData, offset };
        const char* data = reinterpret_cast<const char*>(header + headerLength);
        datasets.push_back({ header[1], header[2], std::string(data, length) });
        offset += headerLength + length;
    }
    return {};
}

const char* describe(ParseError error)
{
    switch (error) {
    case ParseError::None:
        return "no error";
    case ParseError::BadMarker:
        return "IPTC dataset without its 0x1C marker";
    case ParseError::TruncatedHeader:
        return "IPTC dataset header cut short";
    case ParseError::ExtendedLength:
        return "IPTC extended-length dataset is not supported";
    case ParseError::TruncatedData:
        return "IPTC dataset longer than the bytes that hold it";
    }
    return "unknown IPTC error";
}

} // namespace orvel::IPTCRecord
