/*
 * Builds the contents of catalogue files byte by byte. The appenders write at the end of one
 * buffer and return the object, so calls chain into a whole file: a header, then chunks whose
 * payloads are built in objects of their own. Wrong lengths and cut ends can be made as easily as
 * well-formed files.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace orvel {

// The bytes of a catalogue file, big-endian, written by hand.
class CatalogueBytes {
public:
    CatalogueBytes& u8(uint8_t value)
    {
        bytes.push_back(char(value));
        return *this;
    }
    CatalogueBytes& i32(int32_t value)
    {
        // The cast to unsigned keeps the shift plain for negative values; 258 becomes 00 00 01 02.
        for (int shift = 24; shift >= 0; shift -= 8)
            u8(uint8_t(uint32_t(value) >> shift));
        return *this;
    }
    CatalogueBytes& i64(int64_t value)
    {
        for (int shift = 56; shift >= 0; shift -= 8)
            u8(uint8_t(uint64_t(value) >> shift));
        return *this;
    }
    CatalogueBytes& f64(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return i64(int64_t(bits));
    }
    CatalogueBytes& boolean(bool value) { return u8(0).u8(value ? 1 : 0); }
    // Second, minute, hour, day, month, year.
    CatalogueBytes& date(int day, int month, int year) { return i32(0).i32(0).i32(12).i32(day).i32(month).i32(year); }
    CatalogueBytes& add(const CatalogueBytes& other)
    {
        bytes += other.bytes;
        return *this;
    }
    CatalogueBytes& text(const std::string& value)
    {
        // The length counts bytes, not characters.
        i32(int32_t(value.size()));
        bytes += value;
        return *this;
    }
    CatalogueBytes& header(int version) { return raw("TYlb").i32(version); }
    CatalogueBytes& raw(const std::string& value)
    {
        bytes += value;
        return *this;
    }
    CatalogueBytes& cutLast(size_t count)
    {
        // count must not exceed the size, or the subtraction wraps around.
        bytes.resize(bytes.size() - count);
        return *this;
    }
    CatalogueBytes& chunk(uint8_t tag, const CatalogueBytes& payload) { return chunk(tag, int64_t(payload.bytes.size()), payload); }
    CatalogueBytes& chunk(uint8_t tag, int64_t length, const CatalogueBytes& payload)
    {
        // The length is written as given and may differ from the payload's, which the overload
        // above takes from its size.
        u8(tag).i64(length);
        bytes += payload.bytes;
        return *this;
    }
    static CatalogueBytes previewInfo(const std::string& url, int orientation, int count)
    {
        CatalogueBytes payload;
        payload.text(url).i32(orientation).i32(count);
        return payload;
    }
    static CatalogueBytes sorterCounter()
    {
        CatalogueBytes payload;
        payload.i32(4);
        return payload;
    }

    std::string bytes;
};

} // namespace orvel
