#include "core/StreamRecordWriter.h"

namespace orvel {

StreamRecordWriter& StreamRecordWriter::operator<<(const Date& date)
{
    // In the order of the stream's own operator.
    return *this << date.second << date.minute << date.hour << date.day << date.month << date.year;
}

void StreamRecordWriter::flush()
{
    if (m_used == 0)
        return;
    m_stream.write(m_bytes, (long long)m_used);
    m_used = 0;
}

} // namespace orvel
