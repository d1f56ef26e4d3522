#pragma once

#include "core/Date.h"
#include "core/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orvel {

// The numbers of one record, gathered and handed to a binary stream in one write, in the form
// the stream's own operators give them: a record of many numbers costs one call of the
// stream's write instead of one a number. On a stream of another form each value goes to the
// stream's operator as it comes. Whatever else is written to the stream meanwhile must wait
// for flush().
class StreamRecordWriter {
public:
    explicit StreamRecordWriter(Stream& stream)
        : m_stream(stream)
        , m_binary(stream.mode == StreamModeBinary)
    {
    }
    ~StreamRecordWriter() { flush(); }
    StreamRecordWriter(const StreamRecordWriter&) = delete;
    StreamRecordWriter& operator=(const StreamRecordWriter&) = delete;

    StreamRecordWriter& operator<<(int32_t value) { return put(value); }
    StreamRecordWriter& operator<<(long long value) { return put(value); }
    StreamRecordWriter& operator<<(double value) { return put(value); }
    StreamRecordWriter& operator<<(const Date& date);

    // What was gathered goes to the stream.
    void flush();
    // Where the next value lands in the stream.
    long long position() const { return m_stream.position() + (long long)m_used; }

private:
    template<typename T> StreamRecordWriter& put(T value)
    {
        static_assert(sizeof(T) == 4 || sizeof(T) == 8);
        if (!m_binary) {
            m_stream << value;
            return *this;
        }
        if (m_used + sizeof(T) > sizeof m_bytes)
            flush();
        std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> bits;
        std::memcpy(&bits, &value, sizeof bits);
        if (m_stream.swapBytes) {
            if constexpr (sizeof(T) == 4)
                bits = __builtin_bswap32(bits);
            else
                bits = __builtin_bswap64(bits);
        }
        std::memcpy(m_bytes + m_used, &bits, sizeof bits);
        m_used += sizeof bits;
        return *this;
    }

    Stream& m_stream;
    bool m_binary;
    size_t m_used { 0 };
    unsigned char m_bytes[512];
};

} // namespace orvel
