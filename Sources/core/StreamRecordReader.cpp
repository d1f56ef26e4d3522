#include "core/StreamRecordReader.h"

#include <algorithm>

namespace orvel {

StreamRecordReader::StreamRecordReader(Stream& stream, size_t size)
    : m_stream(stream)
    , m_binary(stream.mode == StreamModeBinary)
    , m_size(std::min(size, sizeof m_bytes))
{
    if (!m_binary)
        return;
    long long got = std::max(stream.read(m_bytes, (long long)m_size), 0LL);
    if (got == (long long)m_size)
        return;
    // Bytes the stream does not have read as zero, as a value cut short does.
    std::memset(m_bytes + got, 0, m_size - size_t(got));
    stream.markFailed();
}

StreamRecordReader& StreamRecordReader::operator>>(Date& date)
{
    // In the order of the stream's own operator.
    return *this >> date.second >> date.minute >> date.hour >> date.day >> date.month >> date.year;
}

} // namespace orvel
