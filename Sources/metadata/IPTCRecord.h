#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

class Data;

// The IPTC-IIM dataset form: marker 0x1C, record, dataset, 16-bit big-endian length, data.
// Only standard datasets are written: their 16-bit length keeps its top bit clear.
namespace IPTCRecord {

constexpr uint8_t tagMarker = 0x1C;
constexpr uint8_t applicationRecord = 2;
constexpr size_t headerLength = 5;
// The limit of a text dataset the IIM gives none for; see IPTCFieldValues::textLimit.
constexpr size_t maxDataLength = 256;
constexpr size_t maxStandardDataLength = 0x7FFF;

struct Dataset {
    uint8_t record { 0 };
    uint8_t dataset { 0 };
    std::string data;

    bool operator==(const Dataset&) const = default;
};

// Appends one dataset of the application record at the end of `record`. Only the first
// `maxStandardDataLength` bytes of `data` go in, even where that splits a UTF-8 character. False when
// the buffer could not grow; `record` is then unchanged.
bool appendDataset(Data& record, uint8_t dataset, size_t length, const void* data);

enum class ParseError {
    None,
    BadMarker,           // a dataset does not start with 0x1C
    TruncatedHeader,     // fewer than five bytes left for a dataset header
    ExtendedLength,      // the length's top bit announces an extended dataset, not supported
    TruncatedData,       // the length runs past the end of the bytes
};

struct ParseResult {
    ParseError error { ParseError::None };
    // Where the faulty dataset starts.
    size_t offset { 0 };

    explicit operator bool() const { return error == ParseError::None; }
};

// Reads the datasets of untrusted bytes. On failure `datasets` holds those before the fault.
ParseResult parse(const uint8_t* bytes, size_t size, std::vector<Dataset>& datasets);

const char* describe(ParseError);

} // namespace IPTCRecord

} // namespace orvel
