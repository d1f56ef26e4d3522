#pragma once

#include "core/FileSystemPath.h"
#include "core/String.h"
#include "metadata/FileByteSource.h"

#include <cstdint>
#include <cstring>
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

// Reads what the put functions wrote, each length checked against what is left before it is
// used, each text against the bytes it was read from.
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
        std::string_view bytes = m_bytes.substr(m_at - size_t(length), size_t(length));
        value = std::string(bytes);
        // A text that does not read back as its own bytes (broken UTF-8, a zero byte) is damage:
        // taken as it reads, it would be another text than the one written.
        return value.asCString() == bytes;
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

// The whole file, up to `largest` bytes; false for a larger one, one that is no plain file (a
// folder, a pipe, a device) or one that does not read. Memory is sized by the file's length
// only once that is known to be within `largest`.
inline bool readWhole(const String& path, long long largest, std::string& bytes)
{
    bytes.clear();
    FileByteSource file;
    std::string reason;
    return file.open(stringToPOSIX(path), reason) && file.size() <= largest
        && file.read(0, size_t(file.size()), bytes);
}

} // namespace JournalBytes

} // namespace orvel
