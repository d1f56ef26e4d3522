#pragma once

#include "core/Date.h"
#include "core/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orvel {

// The numbers of one record of known size, taken from a binary stream in one read and given
// as the stream's own operators give them: a record of many numbers costs one call of the
// stream's read instead of one a number. A record cut short by the end of the stream gives
// what its operators would (the missing bytes read as zero) and marks the stream failed. On a
// stream of another form each value comes from the stream's operator.
class StreamRecordReader {
public:
    // `size` is the bytes of every value the record will give, at most 512.
    StreamRecordReader(Stream& stream, size_t size);
    StreamRecordReader(const StreamRecordReader&) = delete;
    StreamRecordReader& operator=(const StreamRecordReader&) = delete;

    StreamRecordReader& operator>>(int32_t& value) { return take(value); }
    StreamRecordReader& operator>>(long long& value) { return take(value); }
    StreamRecordReader& operator>>(double& value) { return take(value); }
    StreamRecordReader& operator>>(Date& date);

private:
    template<typename T> StreamRecordReader& take(T& value)
    {
        static_assert(sizeof(T) == 4 || sizeof(T) == 8);
        if (!m_binary) {
            m_stream >> value;
            return *this;
        }
        std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> bits = 0;
        // Beyond the size given the record has nothing: such a value reads as zero.
        if (m_used + sizeof bits <= m_size)
            std::memcpy(&bits, m_bytes + m_used, sizeof bits);
        m_used += sizeof bits;
        if (m_stream.swapBytes) {
            if constexpr (sizeof(T) == 4)
                bits = __builtin_bswap32(bits);
            else
                bits = __builtin_bswap64(bits);
        }
        std::memcpy(&value, &bits, sizeof bits);
        return *this;
    }

    Stream& m_stream;
    bool m_binary;
    size_t m_size { 0 };
    size_t m_used { 0 };
    unsigned char m_bytes[512];
};

} // namespace orvel
