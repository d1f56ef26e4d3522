#pragma once

#include "core/FileSystemPath.h"
#include "core/String.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace orvel {

// The byte form of the journals beside the metadata store: numbers little-endian in a given
// count of bytes, texts as their UTF-8 length in four bytes and their bytes.
namespace JournalBytes {

inline void putNumber(std::string& out, uint64_t value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        out.push_back(char((value >> (8 * index)) & 0xFF));
}

inline void putText(std::string& out, const String& text)
{
    std::string utf8 = text.asCString();
    putNumber(out, utf8.size(), 4);
    out += utf8;
}

// Reads what the put functions wrote, each length checked against what is left before it is used.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) { }

    bool number(uint64_t& value, int bytes)
    {
        if (!take(size_t(bytes)))
            return false;
        value = 0;
        for (int index = 0; index < bytes; ++index)
            value |= uint64_t(uint8_t(m_bytes[m_at - size_t(bytes) + size_t(index)])) << (8 * index);
        return true;
    }
    bool text(String& value)
    {
        uint64_t length = 0;
        if (!number(length, 4) || length > left() || !take(size_t(length)))
            return false;
        value = std::string(m_bytes.substr(m_at - size_t(length), size_t(length)));
        return true;
    }
    bool mark(const char (&expected)[4])
    {
        return take(4) && std::memcmp(m_bytes.data() + m_at - 4, expected, 4) == 0;
    }
    size_t left() const { return m_bytes.size() - m_at; }

private:
    bool take(size_t count)
    {
        if (count > left())
            return false;
        m_at += count;
        return true;
    }

    std::string_view m_bytes;
    size_t m_at { 0 };
};

// The whole file, up to `largest` bytes; false for a larger one or one that does not read.
inline bool readWhole(const String& path, long long largest, std::string& bytes)
{
    std::ifstream in(stringToPOSIX(path), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    long long size = (long long)in.tellg();
    if (size < 0 || size > largest)
        return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    return bool(in.read(bytes.data(), size));
}

} // namespace JournalBytes

} // namespace orvel
