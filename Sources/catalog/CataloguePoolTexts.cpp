#include "catalog/CataloguePoolTexts.h"

#include "core/Stream.h"
#include "core/String.h"

#include <algorithm>
#include <limits>

namespace orvel {

namespace {

// Each entry carries a byte count and an index besides its text.
constexpr long long entryFramingBytes = 8;

} // namespace

void CataloguePoolTexts::read(Stream& stream, int count, long long end)
{
    m_units.clear();
    m_entries.assign(size_t(count), Entry());
    // A unit takes at least one byte of UTF-8: the chunk's text bytes bound the units, and the
    // chunk lies within the stream.
    long long textBytes = std::min(end, stream.position() + stream.bytesLeft()) - stream.position()
        - entryFramingBytes * count;
    if (textBytes > 0)
        m_units.reserve(size_t(std::min<long long>(textBytes, std::numeric_limits<uint32_t>::max())));
    // One text read again and again keeps its buffer.
    String text;
    for (int entry = 0; entry < count && !stream.hasFailed(); ++entry) {
        int index = -1;
        stream >> text >> index;
        if (index < 0 || index >= count || m_units.size() + size_t(text.length()) > std::numeric_limits<uint32_t>::max()) {
            stream.markFailed();
            return;
        }
        m_entries[size_t(index)] = { uint32_t(m_units.size()), text.length() };
        m_units.insert(m_units.end(), text.units(), text.units() + text.length());
    }
}

} // namespace orvel
