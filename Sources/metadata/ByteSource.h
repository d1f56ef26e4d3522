#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

// The bytes of a file, read by ranges: the metadata writer reads only the places that hold
// metadata, never the image or sound data around them.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual long long size() const = 0;
    // Exactly `count` bytes from `offset` into `out`; false when the source ends first or fails.
    virtual bool read(long long offset, size_t count, std::string& out) const = 0;

    // Up to `count` bytes from `offset`: fewer only where the source ends.
    bool readUpTo(long long offset, size_t count, std::string& out) const
    {
        long long left = offset < size() ? size() - offset : 0;
        return read(offset, size_t(std::min<long long>(left, (long long)count)), out);
    }
};

// Bytes held in memory, for callers that have the whole file already.
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : m_bytes(bytes) { }

    long long size() const override { return (long long)m_bytes.size(); }
    bool read(long long offset, size_t count, std::string& out) const override
    {
        if (offset < 0 || (unsigned long long)offset + count > m_bytes.size())
            return false;
        out.assign(m_bytes.substr(size_t(offset), count));
        return true;
    }

private:
    std::string_view m_bytes;
};

} // namespace orvel
