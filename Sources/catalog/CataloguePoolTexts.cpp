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
    // The bytes of one text, read again and again into the same buffer.
    std::vector<char> utf8;
    for (int entry = 0; entry < count && !stream.hasFailed(); ++entry) {
        size_t offset = m_units.size();
        appendText(stream, utf8);
        int index = -1;
        stream >> index;
        if (index < 0 || index >= count || m_units.size() > std::numeric_limits<uint32_t>::max()) {
            stream.markFailed();
            return;
        }
        m_entries[size_t(index)] = { uint32_t(offset), int32_t(m_units.size() - offset) };
    }
}

// The text's units go straight into the pool's buffer, decoded as a String reads them.
void CataloguePoolTexts::appendText(Stream& stream, std::vector<char>& utf8)
{
    if (stream.mode != StreamModeBinary) {
        String text;
        stream >> text;
        m_units.insert(m_units.end(), text.units(), text.units() + text.length());
        return;
    }
    unsigned int size = 0;
    stream >> size;
    // The size comes from the file: it must not ask for more than the stream holds.
    if (stream.hasFailed() || !stream.expectBytes(size))
        return;
    utf8.resize(size_t(size) + 1);
    if (stream.read(utf8.data(), size) != size) {
        stream.markFailed();
        return;
    }
    // The text ends at an embedded NUL, as it always did.
    utf8[size] = '\0';
    String::appendUTF8Units(utf8.data(), m_units);
}

} // namespace orvel
